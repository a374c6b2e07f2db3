// Tests of the fast forms of the stateless runs (16 bytes at a time, and 32 with AVX2) against their
// plain loops, for both ways of writing a JIS X 0208 pair (ISO-2022-JP's and EUC-JP's) and both kinds
// of text run.
#include "charset/jis_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using charset::jis::PairBytes;
using charset::jis::TextBytes;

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
template <PairBytes kBytes>
std::vector<Run> FastPairRuns() {
  std::vector<Run> runs = {charset::jis::ConvertPairRun<kBytes>};
#if defined(PLUMEREAD_JIS_RUNS_AVX2)
  if (charset::jis::wide::HasAvx2()) runs.push_back(charset::jis::wide::ConvertPairRun<kBytes>);
#endif
  return runs;
}
template <TextBytes kText>
std::vector<Run> FastTextRuns() {
  std::vector<Run> runs = {charset::jis::CopyTextRun<kText>};
#if defined(PLUMEREAD_JIS_RUNS_AVX2)
  if (charset::jis::wide::HasAvx2()) runs.push_back(charset::jis::wide::CopyTextRun<kText>);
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

template <PairBytes kBytes>
void ExpectSamePairRun(const std::string& text) {
  ExpectSameRun(FastPairRuns<kBytes>(), charset::jis::ConvertPairRunPlain<kBytes>, text);
}
template <TextBytes kText>
void ExpectSameTextRun(const std::string& text) {
  ExpectSameRun(FastTextRuns<kText>(), charset::jis::CopyTextRunPlain<kText>, text);
}

// Bytes that end or cut a run, or sit just inside the ranges (the single shifts 8E and 8F among them).
const unsigned char kEdgeBytes[] = {0x00, 0x0A, 0x0D, 0x0E, 0x0F, 0x1B, 0x1F, 0x20, 0x21, 0x5E, 0x5F, 0x60, 0x7E,
                                    0x7F, 0x80, 0x8E, 0x8F, 0xA0, 0xA1, 0xDE, 0xDF, 0xE0, 0xFE, 0xFF};

// Every JIS X 0208 pair, at every place in a block of 32, in both forms; the EUC-JP form (the top bit
// set) gives what the ISO-2022-JP form gives.
TEST(JisRunsTest, EveryPairConvertsAsThePlainLoopDoes) {
  std::string jis, euc;
  for (int first = 0x21; first <= 0x7E; ++first) {
    for (int second = 0x21; second <= 0x7E; ++second) {
      jis += {static_cast<char>(first), static_cast<char>(second)};
      euc += {static_cast<char>(first | 0x80), static_cast<char>(second | 0x80)};
    }
  }
  for (std::size_t shift = 0; shift < 32; shift += 2) {
    const std::string jisText = jis.substr(shift), eucText = euc.substr(shift);
    ExpectSamePairRun<PairBytes::Jis>(jisText);
    ExpectSamePairRun<PairBytes::Euc>(eucText);
    const RunResult fromJis = CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Jis>, jisText);
    EXPECT_EQ(fromJis.read, jisText.size());
    EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Euc>, eucText).written, fromJis.written);
  }
  // Neither form takes the other's bytes.
  EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Jis>, euc).read, 0u);
  EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Euc>, jis).read, 0u);
}

TEST(JisRunsTest, KnownPairs) {
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA\x88\x9F\xEA\xA4";  // 日本語, 亜 (row 16), 熙 (the last of row 84)
  EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Jis>, "F|K\\8l0!t&").written, sjis);
  EXPECT_EQ(CallRun(charset::jis::ConvertPairRunPlain<PairBytes::Euc>, "\xC6\xFC\xCB\xDC\xB8\xEC\xB0\xA1\xF4\xA6").written, sjis);
}

// Runs of every length up to a few blocks, cut by an edge byte anywhere or not at all.
TEST(JisRunsTest, RunsEndWhereThePlainLoopsEnd) {
  std::mt19937 random(14);
  for (std::size_t length = 0; length <= 100; ++length) {
    for (int trial = 0; trial < 60; ++trial) {
      std::string text;
      for (std::size_t k = 0; k < length; ++k) text += static_cast<char>(0x21 + random() % 94);
      if (length > 0 && trial % 4 != 0) {
        const int cuts = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < cuts; ++c) text[random() % length] = static_cast<char>(kEdgeBytes[random() % sizeof kEdgeBytes]);
      }
      ExpectSamePairRun<PairBytes::Jis>(text);
      std::string topBitSet = text;
      for (char& b : topBitSet) b = static_cast<char>(b ^ 0x80);  // the pairs in EUC-JP, the edges moved
      ExpectSamePairRun<PairBytes::Euc>(topBitSet);
      ExpectSamePairRun<PairBytes::Euc>(text);
      // Text runs: the same bytes with the upper half mixed in, which ends an ASCII run only.
      for (char& b : text) {
        if (random() % 5 == 0) b = static_cast<char>(0x80 + random() % 128);
      }
      ExpectSameTextRun<TextBytes::FromSpace>(text);
      ExpectSameTextRun<TextBytes::Ascii>(text);
    }
  }
}

// Where each kind of text run stops.
TEST(JisRunsTest, TextRunsStopAtTheirBytes) {
  struct Case {
    std::string text;
    std::size_t fromSpace, ascii;
  };
  const Case cases[] = {
      {"abc def~\x7F", 9, 9},
      {"abc\x80" "def", 7, 3},
      {"abc\xFF", 4, 3},
      {"abc\r\nd", 3, 3},
      {"abc\x1F" "d", 3, 3},
      {"\x1B$B", 0, 0},
  };
  for (const Case& c : cases) {
    // Long enough that the fast forms see the stop inside a whole block.
    const std::string text = std::string(40, 'x') + c.text;
    EXPECT_EQ(CallRun(charset::jis::CopyTextRun<TextBytes::FromSpace>, text).read, 40 + c.fromSpace) << testing::PrintToString(c.text);
    EXPECT_EQ(CallRun(charset::jis::CopyTextRun<TextBytes::Ascii>, text).read, 40 + c.ascii) << testing::PrintToString(c.text);
    ExpectSameTextRun<TextBytes::FromSpace>(text);
    ExpectSameTextRun<TextBytes::Ascii>(text);
  }
}

}  // namespace
