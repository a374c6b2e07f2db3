// Tests of the ISO-2022-JP converter's fast runs against their plain loops, and of the converter fed
// in pieces against the same converter fed one byte at a time (which leaves the runs to the byte rules).
#include "charset/iso2022jp_converter.h"
#include "charset/iso2022jp_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#define ESC "\x1B"

namespace {

// A run function: reads from s (n bytes), writes at out, returns the bytes read.
using Run = std::size_t (*)(const unsigned char*, std::size_t, char*);

struct RunResult {
  std::size_t read;
  std::string written;  // the first `read` bytes of the output
  bool pastEndKept;     // nothing was written past n
};

RunResult CallRun(Run run, const std::string& text) {
  constexpr char kGuard = '\x55';
  std::vector<char> out(text.size() + 64, kGuard);
  const std::size_t read = run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
  bool kept = true;
  for (std::size_t k = text.size(); k < out.size(); ++k) kept = kept && out[k] == kGuard;
  return {read, std::string(out.data(), read), kept};
}

// The fast forms of a run that this processor can take: 16 bytes at a time, and 32 with AVX2.
std::vector<Run> FastPairRuns() {
  std::vector<Run> runs = {charset::jis::ConvertPairRun};
#if defined(PLUMEREAD_JIS_RUNS_AVX2)
  if (charset::jis::wide::HasAvx2()) runs.push_back(charset::jis::wide::ConvertPairRun);
#endif
  return runs;
}
std::vector<Run> FastTextRuns() {
  std::vector<Run> runs = {charset::jis::CopyTextRun};
#if defined(PLUMEREAD_JIS_RUNS_AVX2)
  if (charset::jis::wide::HasAvx2()) runs.push_back(charset::jis::wide::CopyTextRun);
#endif
  return runs;
}

void ExpectSameRun(const std::vector<Run>& fastRuns, Run plain, const std::string& text) {
  const RunResult p = CallRun(plain, text);
  for (const Run fast : fastRuns) {
    const RunResult f = CallRun(fast, text);
    ASSERT_EQ(f.read, p.read) << testing::PrintToString(text);
    ASSERT_EQ(f.written, p.written) << testing::PrintToString(text);
    ASSERT_TRUE(f.pastEndKept) << testing::PrintToString(text);
  }
}

// Bytes that end or cut a run, or sit just inside the ranges.
const unsigned char kEdgeBytes[] = {0x00, 0x0A, 0x0D, 0x0E, 0x0F, 0x1B, 0x1F, 0x20, 0x21, 0x5E, 0x5F,
                                    0x60, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFE, 0xFF};

// Every JIS X 0208 pair, at every place in a block of 32.
TEST(Iso2022JpRunsTest, EveryPairConvertsAsThePlainLoopDoes) {
  std::string all;
  for (int first = 0x21; first <= 0x7E; ++first) {
    for (int second = 0x21; second <= 0x7E; ++second) {
      all += static_cast<char>(first);
      all += static_cast<char>(second);
    }
  }
  for (std::size_t shift = 0; shift < 32; shift += 2) {
    const std::string text = all.substr(shift);
    ExpectSameRun(FastPairRuns(), charset::jis::ConvertPairRunPlain, text);
    EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain, text).read, text.size());
  }
}

// Runs of every length up to a few blocks, cut by an edge byte anywhere or not at all.
TEST(Iso2022JpRunsTest, RunsEndWhereThePlainLoopsEnd) {
  std::mt19937 random(14);
  for (std::size_t length = 0; length <= 100; ++length) {
    for (int trial = 0; trial < 60; ++trial) {
      std::string text;
      for (std::size_t k = 0; k < length; ++k) text += static_cast<char>(0x21 + random() % 94);
      if (length > 0 && trial % 4 != 0) {
        const int cuts = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < cuts; ++c) text[random() % length] = static_cast<char>(kEdgeBytes[random() % sizeof kEdgeBytes]);
      }
      ExpectSameRun(FastPairRuns(), charset::jis::ConvertPairRunPlain, text);
      // Text runs: the same bytes with the upper half mixed in, which goes out as it is.
      for (char& b : text) {
        if (random() % 5 == 0) b = static_cast<char>(0x80 + random() % 128);
      }
      ExpectSameRun(FastTextRuns(), charset::jis::CopyTextRunPlain, text);
    }
  }
}

// Feeds the converter `text` cut at `cuts` (increasing offsets); returns what it wrote, Finish included.
std::string Convert(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text,
                    const std::vector<std::size_t>& cuts) {
  charset::Iso2022JpConverter converter(unmappable, breaks);
  std::string result;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    // Each piece in a buffer of its own size, so that reading past it is caught by the sanitizers.
    const std::vector<char> piece(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<char> out(charset::Iso2022JpConverter::RoomFor(piece.size()));
    const char* end = converter.Convert(piece.data(), piece.size(), out.data());
    result.append(out.data(), static_cast<std::size_t>(end - out.data()));
    from = to;
  };
  for (const std::size_t cut : cuts) feed(cut);
  feed(text.size());
  std::vector<char> out(charset::Iso2022JpConverter::RoomFor(0));
  result.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  return result;
}

// One byte a piece: no run is ever taken fast, so every byte goes through the converter's byte rules.
std::string ConvertByteByByte(charset::Unmappable unmappable, charset::LineBreaks breaks, const std::string& text) {
  std::vector<std::size_t> cuts;
  for (std::size_t k = 1; k < text.size(); ++k) cuts.push_back(k);
  return Convert(unmappable, breaks, text, cuts);
}

// A mail-like text: kanji runs of any length, ASCII runs, escapes whole and broken, line breaks of
// every kind (also inside kanji runs), SO / SI, and bytes that fit nowhere.
std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      ESC "$B", ESC "$B", ESC "$B", ESC "$@", ESC "(B", ESC "(B", ESC "(J", ESC "(I", ESC "$(D", ESC "&@" ESC "$B",
      ESC, ESC "$", ESC "(", ESC "$(", ESC "&", ESC "(X", "\r\n", "\r\n", "\r", "\n", "\n\r", "\x0e", "\x0f",
      "\x36\x5e", "\x4a\x5f", "\xb6\xde", " ", "\x7f", "\x80", "\xff", "\x00"};
  std::string text;
  for (int k = static_cast<int>(random() % 40); k > 0; --k) {
    switch (random() % 3) {
      case 0: text += kPieces[random() % kPieces.size()]; break;
      case 1:
        for (int m = static_cast<int>(random() % 60); m > 0; --m) text += static_cast<char>(0x21 + random() % 94);
        break;
      default:
        for (int m = static_cast<int>(random() % 24); m > 0; --m) text += static_cast<char>(0x20 + random() % 95);
        break;
    }
  }
  return text;
}

TEST(Iso2022JpConverterTest, PiecesGiveWhatByteByByteGives) {
  std::mt19937 random(2022);
  for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
    for (const auto breaks : {charset::LineBreaks::CrLf, charset::LineBreaks::Lf}) {
      for (int n = 0; n < 1500; ++n) {
        const std::string text = RandomText(random);
        const std::string expected = ConvertByteByByte(unmappable, breaks, text);
        ASSERT_EQ(Convert(unmappable, breaks, text, {}), expected) << testing::PrintToString(text);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < text.size(); at += 1 + random() % 40) cuts.push_back(at);
        ASSERT_EQ(Convert(unmappable, breaks, text, cuts), expected) << testing::PrintToString(text);
        if (n % 50 == 0) {  // one cut at every place
          for (std::size_t at = 0; at <= text.size(); ++at) {
            ASSERT_EQ(Convert(unmappable, breaks, text, {at}), expected) << at << testing::PrintToString(text);
          }
        }
      }
    }
  }
}

// Runs longer than a block, ended by every way out of the two-byte mode, give the known characters.
TEST(Iso2022JpConverterTest, LongKanjiRunsGiveTheirCharacters) {
  const std::string nihongo = "F|K\\8l";                        // 日本語
  const std::string nihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
  const std::string kanji = "0!t&", kanjiSjis = "\x88\x9F\xEA\xA4";  // 亜 (row 16) and 熙, the last of row 84
  std::string run, runSjis;
  for (int k = 0; k < 7; ++k) {
    run += nihongo + kanji;
    runSjis += nihongoSjis + kanjiSjis;
  }
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {ESC "$B" + run + ESC "(B" "ab", runSjis + "ab"},
      {ESC "$B" + run + "\r\n" + run + ESC "(B", runSjis + "\r\n" + runSjis},
      {ESC "$B" + run + "\n!" ESC "(B", runSjis + "\r\n"},                   // a lone first byte is dropped
      {ESC "$B" + run + "F\r\n" + run, runSjis + "\r\n" + runSjis},         // as one cut short by a line break
      {ESC "$B" + run + " F|", runSjis + "\x93\xFA"},                        // a space cannot start a character
      {ESC "$B" + run + "\x0e" "1", runSjis + "\x83\x41"},                   // SO: katakana
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(charset::Unmappable::Substitute, charset::LineBreaks::CrLf, c.text, {}), c.expected)
        << testing::PrintToString(c.text);
  }
}

}  // namespace
