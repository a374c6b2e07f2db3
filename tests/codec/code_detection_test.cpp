// Tests of character-code detection and of the reduction to conversion kinds.
#include "codec/code_detection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Pins the numbers that detection gives for short byte texts, then the smaller set of kinds and
// the names those numbers map to. The helpers build longer texts with a known count of errors,
// because the answer depends on how errors weigh against good pairs. The table feeds one
// parameterised test, and the later tests check the length limit and the lookups by number,
// including -1 and 22 just outside the range. ESC is a string literal so that it joins with the
// literals beside it.
#define ESC "\x1B"

namespace {

std::string repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// `pairs` Shift_JIS pairs; before each pair whose index is in `broken_before`, the byte 80.
std::string sjis_pairs_with_80(const std::string& pair, int pairs, const std::vector<int>& broken_before) {
  // Pair indexes count from 0, so with two-byte pairs index 50 puts the byte 80 after 100 good
  // bytes. An index not below `pairs` adds nothing.
  std::string s;
  for (int i = 0; i < pairs; ++i) {
    for (const int at : broken_before)
      if (at == i) s += '\x80';
    s += pair;
  }
  return s;
}

// A JIS text whose first line breaks inside two-byte mode, followed by `more_pairs` pairs.
std::string jis_with_line_break_error(int more_pairs) {
  // With the pair ahead of the line break, 9 more make 10 pairs to one error, which gives 12; 7
  // more make 8 pairs to one error, which gives 21.
  return ESC "$B" "$\"" "\n" "X" ESC "$B" + repeat("$\"", more_pairs) + ESC "(B";
}

struct DetectionCase {
  const char* name;
  std::string text;
  int expected;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class DetectionTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, NamesTheCode) {
  const DetectionCase& c = GetParam();
  EXPECT_EQ(detect_japanese_code(c.text.data(), c.text.size()), c.expected);
}

// Near neighbours mark the borders. B1 B2 is one whole EUC-JP pair and gives 16; a further B3 has
// no partner there, but all three are half-width katakana in Shift_JIS, and the answer is 19. In
// 100 pairs, one stray 80 gives 20 and thirteen give 21. "\x83" and "A" are separate literals
// because A would otherwise be read as a hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectionTest,
    ::testing::Values(
        DetectionCase{"Empty", "", -1},
        DetectionCase{"OnlyControls", "\r\n\t", -1},
        DetectionCase{"PlainEnglish", "Hello, world.\r\n", 1},
        DetectionCase{"JisRoman", ESC "(J" "plain text", 2},
        DetectionCase{"NewJis", ESC "$B" "$\"" ESC "(B", 9},
        DetectionCase{"OldJis", ESC "$@" "$\"" ESC "(B", 5},
        DetectionCase{"JisX0212", ESC "$(D" "$\"" ESC "(B", 4},
        DetectionCase{"KanaBeforeNewJis", ESC "(I" "1" ESC "$B" "$\"" ESC "(B", 10},
        DetectionCase{"Jis1990AnnouncementReplaced", ESC "&@" ESC "$B" "$\"" ESC "(B", 9},
        DetectionCase{"JisFewErrorsIsBroken", jis_with_line_break_error(9), 12},
        DetectionCase{"JisRateTwelveIsData", jis_with_line_break_error(7), 21},
        DetectionCase{"EucWinsOnPairs", "\xA4\xA2", 16},
        DetectionCase{"EucJisX0212", "\x8F\xB0\xA1\xA4\xA2", 17},
        DetectionCase{"SjisHiragana", "\x82\xA0", 19},
        DetectionCase{"SjisWinsOnWeight", "\xB1\xB2\xB3", 19},
        DetectionCase{"TwoKanaBytesAreEuc", "\xB1\xB2", 16},
        DetectionCase{"Undecided", "\xE0\xA1", 0},
        DetectionCase{"SjisFewErrors", sjis_pairs_with_80("\x83" "A", 100, {50}), 20},
        DetectionCase{"SjisManyErrors",
                      sjis_pairs_with_80("\x83" "A", 100, {1, 8, 15, 22, 29, 36, 43, 50, 57, 64, 71, 78, 85}), 21},
        DetectionCase{"SjisNeverRecovers", sjis_pairs_with_80("\x82\xA0", 100, {50}), -1},
        DetectionCase{"LoneLeadByte", "\x82", -1},
        // "題名" and docomo's emoji F8D7: the user-defined codes F040-F9FC are characters.
        DetectionCase{"SjisUserDefinedCode", "\x91\xE8\x96\xBC\xF8\xD7", 19},
        DetectionCase{"SjisIbmExtension", "\x91\xE8\xFB\xFC", 19},
        // Alone, such a code is as much EUC-JP as Shift_JIS; EUC-JP whose second bytes they are stays EUC-JP.
        DetectionCase{"SjisUserDefinedCodeAloneUndecided", "\xF8\xD7", 0},
        DetectionCase{"EucSecondByteF4StaysEuc", "\xC9\xF4\xCA\xAC", 16},
        DetectionCase{"SjisUserDefinedLeadWithoutTrail", "\x91\xE8\xF8 ", -1}),
    [](const ::testing::TestParamInfo<DetectionCase>& case_info) { return std::string(case_info.param.name); });

// The first two bytes are one Shift_JIS character. The 80 bytes lie past the given length and must
// not count as errors.
TEST(DetectionTest, ScansOnlyTheGivenLength) {
  const std::string text = "\x82\xA0\x80\x80";
  EXPECT_EQ(detect_japanese_code(text.data(), 2), 19);
}

TEST(CodeKindTest, ReducesEveryDetailedResult) {
  // The index is the detailed code. Both JIS variants such as 9 and 10 fall to 2, EUC-JP's 16 and
  // 17 to 3, and clean Shift_JIS, 19, to 4; the results with few errors, 12 and 20, share 5, apart
  // from data, 21, which is 6.
  const int expected[] = {0, 1, 2, 2, 2, 2, 2, 2, 5, 2, 2, 2, 5, 2, 2, 5, 3, 3, 5, 4, 5, 6};
  for (int code = 0; code <= 21; ++code) EXPECT_EQ(code_kind_of(code), expected[code]) << "code " << code;
  EXPECT_EQ(code_kind_of(-1), -1);
  EXPECT_EQ(code_kind_of(22), -1);
}

TEST(CodeNameTest, NamesKnownAndUnknownCodes) {
  // STREQ compares the characters, not the pointers.
  EXPECT_STREQ(code_short_name(0), "euc-jp/sjis");
  EXPECT_STREQ(code_short_name(9), "newjis");
  EXPECT_STREQ(code_long_name(9), "JIS X 0208-1983");
  EXPECT_STREQ(code_short_name(21), "data");
  EXPECT_STREQ(code_long_name(21), "Binary Data");
  EXPECT_STREQ(code_short_name(-1), "unknown");
  EXPECT_STREQ(code_long_name(22), "Unknown");
}

}  // namespace
