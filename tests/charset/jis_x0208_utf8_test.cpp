// Tests of the UTF-8 of JIS X 0208 codes: the table against the plain reading of the codes' Shift_JIS
// pairs through ICU, and the fast runs against their plain loops.
#include "charset/cp932_tables.h"
#include "charset/jis_runs.h"
#include "charset/jis_x0208_utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The baked table is the one laid out at run time from the edge's table (itself checked against ICU).
TEST(JisX0208Utf8Test, BakedTableEqualsTheOneMadeFromTheEdgeTable) {
  const std::vector<unicode::Utf8OfCode> made = charset::jis::Utf8OfJisCodesFromEdgeTable();
  ASSERT_EQ(made.size(), charset::jis::kJisCodeIndices);
  const unicode::Utf8OfCode* baked = charset::jis::Utf8OfJisCodes();
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(baked[i].length, made[i].length) << i;
    ASSERT_EQ(std::string(baked[i].bytes, baked[i].length), std::string(made[i].bytes, made[i].length)) << i;
  }
}

// Each code the table gives is what the edge's plain reading makes of its Shift_JIS pair, alone and
// between two codes of the table's (so nothing around it changes it); the ones it lacks are exactly
// those the edge does not read from its own table.
TEST(JisX0208Utf8Test, TableGivesThePlainReadingOfEachPair) {
  const unicode::Utf8OfCode* table = charset::jis::Utf8OfJisCodes();
  std::size_t given = 0;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const std::string pair = {static_cast<char>(charset::jis::SjisLead(row)), static_cast<char>(charset::jis::SjisTrail(row, cell))};
      const unicode::Utf8OfCode code = table[charset::jis::JisCodeIndex(static_cast<unsigned>(row + 0x20), static_cast<unsigned>(cell + 0x20))];
      const unicode::Utf8OfCode edge = unicode::Cp932PairAsUtf8(static_cast<unsigned char>(pair[0]), static_cast<unsigned char>(pair[1]));
      ASSERT_EQ(code.length, edge.length) << row << "-" << cell;
      if (code.length == 0) continue;
      ++given;
      const std::string utf8(code.bytes, code.length);
      ASSERT_EQ(unicode::Cp932ToUtf8ThroughIcu(pair, unicode::KeptCharacters::Read), utf8) << row << "-" << cell;
      ASSERT_EQ(unicode::Cp932ToUtf8ThroughIcu("\x82\xA0" + pair + "\x88\x9F", unicode::KeptCharacters::Read),
                "\xE3\x81\x82" + utf8 + "\xE4\xBA\x9C")
          << row << "-" << cell;
    }
  }
  // Rows 1-8 and 16-84 hold most of JIS X 0208 and NEC's row 13; the rest of rows 9-15 and 85-94 is empty.
  EXPECT_GT(given, 6800u);
  EXPECT_EQ(table[charset::jis::JisCodeIndex(0x2A, 0x21)].length, 0);  // row 10: lead byte 85, which kept characters take
}

using PairRun = std::size_t (*)(const unsigned char*, std::size_t, char*&, const unicode::Utf8OfCode*);
using TextRun = std::size_t (*)(const unsigned char*, std::size_t, char*);

struct Written {
  std::size_t read;
  std::string out;
  bool guardKept;
};

constexpr char kGuard = '\x55';

Written CallPairRun(PairRun run, const std::string& text) {
  std::vector<char> out(3 * text.size() / 2 + 1 + 32, kGuard);
  char* o = out.data();
  const std::size_t read = run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), o, charset::jis::Utf8OfJisCodes());
  bool kept = true;
  for (std::size_t k = 3 * text.size() / 2 + 1; k < out.size(); ++k) kept = kept && out[k] == kGuard;
  return {read, std::string(out.data(), o), kept};
}

Written CallTextRun(TextRun run, const std::string& text) {
  std::vector<char> out(text.size() + 32, kGuard);
  const std::size_t read = run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
  bool kept = true;
  for (std::size_t k = text.size(); k < out.size(); ++k) kept = kept && out[k] == kGuard;
  return {read, std::string(out.data(), read), kept};
}

std::vector<PairRun> FastPairRuns() {
  std::vector<PairRun> runs = {charset::jis::WritePairRunAsUtf8};
#if defined(PLUMEREAD_JIS_UTF8_AVX2)
  if (__builtin_cpu_supports("avx2")) runs.push_back(charset::jis::wide::WritePairRunAsUtf8);
#endif
  return runs;
}

std::vector<TextRun> FastTextRuns() {
  std::vector<TextRun> runs = {charset::jis::CopyTextRun<charset::jis::TextBytes::Ascii>};
#if defined(PLUMEREAD_JIS_RUNS_AVX2)
  if (__builtin_cpu_supports("avx2")) runs.push_back(charset::jis::wide::CopyTextRun<charset::jis::TextBytes::Ascii>);
#endif
  return runs;
}

// Kanji runs of every length up to a few blocks, with codes the table lacks, bytes outside 21-7E and
// upper-half bytes mixed in: the fast runs stop where the plain loops stop and write the same. One run
// in three is kana with now and then a Greek letter (two bytes of UTF-8), so that many steps hold
// only codes of three bytes, and some one of two; half of those are Greek letters only.
TEST(JisX0208Utf8Test, FastRunsGiveWhatThePlainLoopsGive) {
  const unsigned char kStops[] = {0x00, 0x0A, 0x0D, 0x1B, 0x1F, 0x20, 0x7F, 0x80, 0xA1, 0xFF};
  std::mt19937 random(208);
  for (std::size_t length = 0; length <= 100; ++length) {
    for (int trial = 0; trial < 60; ++trial) {
      std::string text;
      for (std::size_t k = 0; k < length; ++k) text += static_cast<char>(0x21 + random() % 94);
      if (trial % 3 == 1) {
        for (std::size_t k = 0; k + 1 < length; k += 2) {
          const bool greek = trial % 2 == 0 || random() % 40 == 0;
          text[k] = greek ? '\x26' : '\x24';
          text[k + 1] = static_cast<char>(0x21 + random() % (greek ? 24 : 83));
        }
      }
      if (length > 1 && trial % 4 != 0) {
        for (int c = 1 + static_cast<int>(random() % 3); c > 0; --c) {
          const std::size_t at = random() % (length - 1);
          if (random() % 2 == 0) text[at] = static_cast<char>(kStops[random() % sizeof kStops]);
          else text[at & ~std::size_t{1}] = '\x2A';  // row 10: a code the table lacks
        }
      }
      if (trial % 2 == 1) text += "\x1B(B" + std::string(40, 'a');  // the run's end well before the piece's
      const Written plain = CallPairRun(charset::jis::WritePairRunAsUtf8Plain, text);
      ASSERT_TRUE(plain.guardKept) << testing::PrintToString(text);
      for (const PairRun run : FastPairRuns()) {
        const Written fast = CallPairRun(run, text);
        ASSERT_EQ(fast.read, plain.read) << testing::PrintToString(text);
        ASSERT_EQ(fast.out, plain.out) << testing::PrintToString(text);
        ASSERT_TRUE(fast.guardKept) << testing::PrintToString(text);
      }
      if (trial % 4 == 0) {  // undamaged: the plain loop reads up to the first code the table lacks
        std::size_t known = 0;
        while (known + 1 < length &&
               charset::jis::Utf8OfJisCodes()[charset::jis::JisCodeIndex(static_cast<unsigned char>(text[known]),
                                                                         static_cast<unsigned char>(text[known + 1]))].length != 0)
          known += 2;
        ASSERT_EQ(plain.read, known);
      }
      for (char& b : text) {
        if (random() % 7 == 0) b = static_cast<char>(kStops[random() % sizeof kStops]);
      }
      const Written plainText = CallTextRun(charset::jis::CopyTextRunPlain<charset::jis::TextBytes::Ascii>, text);
      for (const TextRun run : FastTextRuns()) {
        const Written fastText = CallTextRun(run, text);
        ASSERT_EQ(fastText.read, plainText.read) << testing::PrintToString(text);
        ASSERT_EQ(fastText.out, plainText.out) << testing::PrintToString(text);
        ASSERT_TRUE(fastText.guardKept) << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
