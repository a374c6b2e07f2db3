// Tests of the conversion to Shift_JIS: each source code, the normalisations, malformed bytes and
// the caller-buffer contract.
#include "charset/euc_jp_converter.h"
#include "charset/iso2022jp_converter.h"
#include "charset/shift_jis_converter.h"
#include "codec/sjis_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "buffer_check.h"
#include "codec/code_kind.h"

// Runs Japanese text in several source codes through the conversion to Shift_JIS and compares
// result code and bytes with written-out expectations. Table cases go through both the C form,
// called on a guarded buffer of chosen capacity, and the string form, which appends. Separate
// tests cover unusable kinds, buffers that are too small and state carried between calls. The last
// test feeds random text piecemeal to the streaming converters and takes the whole-text conversion
// as its reference.
#define ESC "\x1B"

namespace {

using codec_test::BufferCall;
using codec_test::call_with_buffer;

// Capacity is the full buffer size, terminating zero included. The text goes in as a C string, so
// a zero byte inside it would end the input there. Target 4 is Shift_JIS, the one target the
// conversion accepts.
BufferCall convert(int source_kind, const std::string& text, std::size_t capacity, int target_kind = 4) {
  return call_with_buffer(capacity, [&](char* out, std::size_t cap) {
    return convert_japanese_text(source_kind, text.c_str(), target_kind, out, cap);
  });
}

// Source kinds are 1 ASCII, 2 ISO-2022-JP, 3 EUC-JP, 4 Shift_JIS and -1 for detection. A result of
// 1 means converted, 0 means copied as plain ASCII or as a bare line break, and -1 means failed.
// The expected text must be the complete output, because the buffer sizes are computed from its
// length.
struct ConversionCase {
  const char* name;
  int source_kind;
  std::string text;
  std::string expected;
  int result;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Both parameterised tests below run for each case of the WellFormed and Malformed tables, so a
// new table row is checked through the buffer form and the string form alike.
class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Every case runs on a buffer of exactly the size its result needs, then one byte smaller.
TEST_P(ConversionTest, ConvertsIntoAnExactBuffer) {
  const ConversionCase& c = GetParam();
  // The extra byte is for the terminating zero: two expected bytes need a capacity of three.
  const BufferCall exact = convert(c.source_kind, c.text, c.expected.size() + 1);
  EXPECT_EQ(exact.result, c.result);
  EXPECT_EQ(exact.text, c.expected);
  EXPECT_TRUE(exact.rest_cleared);
  EXPECT_TRUE(exact.guard_intact);

  // Copies are left out because they report 0 even when cut, and an empty result would leave a
  // capacity of 0, with no room for the terminator.
  if (!c.expected.empty() && c.result == 1) {
    const BufferCall tight = convert(c.source_kind, c.text, c.expected.size());
    EXPECT_EQ(tight.result, -1);
    EXPECT_TRUE(tight.terminated);
    // The cut point is left open: the output may end before the last usable byte, but what is
    // there must be a prefix of the full result.
    EXPECT_EQ(tight.text, c.expected.substr(0, tight.text.size()));
    EXPECT_TRUE(tight.guard_intact);
  }
}

TEST_P(ConversionTest, StringFormAgrees) {
  const ConversionCase& c = GetParam();
  // Text already in the string must survive, which shows that the string form appends and does not
  // overwrite.
  std::string out = "kept";
  EXPECT_EQ(codec::convert_japanese_text_to(c.source_kind, c.text, 4, out, charset::Unmappable::Substitute), c.result);
  EXPECT_EQ(out, "kept" + c.expected);
}

// Rows 63 and 64 share the lead byte E0: cell 1 gets the second byte 40 in the odd row and 9F in
// the even one. Half-width kana widen, and a following sound mark merges only where a combined
// character is produced: B6 DE gives 83 4B, while B3 DE stays two characters, 83 45 and 81 4A. In
// LineBreaksFolded, CR CR LF counts as two breaks, a lone CR and a CR LF pair.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, ConversionTest,
    ::testing::Values(
        ConversionCase{"JisKanjiThenAscii", 2, ESC "$B" "$\"" ESC "(B" "abc\r\n", "\x82\xA0" "abc\n", 1},
        ConversionCase{"JisVoicedKana", 2, ESC "(I" "6^7" ESC "(B", "\x83K\x83L", 1},
        ConversionCase{"JisSemiVoicedOnlyOnHaRow", 2, ESC "(I" "J_6_" ESC "(B", "\x83p\x83J\x81K", 1},
        ConversionCase{"ShiftOutKana", 2, "\x0E" "6^" "\x0F" "a", "\x83K" "a", 1},
        ConversionCase{"JisX0212IsGeta", 2, ESC "$(D" "!!" ESC "(B" "x", "\x81\xAC" "x", 1},
        ConversionCase{"LastRowLastCell", 2, ESC "$B" "~~", "\xEF\xFC", 1},
        ConversionCase{"Row63", 2, ESC "$B" "_!", "\xE0\x40", 1},
        ConversionCase{"Row64", 2, ESC "$B" "`!", "\xE0\x9F", 1},
        ConversionCase{"Jis1990Announcement", 2, ESC "&@" ESC "$B" "$\"" ESC "(B", "\x82\xA0", 1},
        ConversionCase{"AsciiModeKeepsHighBytes", 2, "a\xE9" "b", "a\xE9" "b", 1},
        ConversionCase{"EucMixed", 3,
                       "\xA4\xA2\x8E\xB6\x8E\xDE\x8E\xB6\x8E\xB7\x8F\xB0\xA1" "x\xFF",
                       "\x82\xA0\x83K\x83J\x83L\x81\xAC" "x\xFF", 1},
        ConversionCase{"EucSemiVoiced", 3, "\x8E\xCA\x8E\xDF", "\x83p", 1},
        ConversionCase{"SjisKanaCombined", 4, "\x82\xA0\xB6\xDE\xCA\xDF", "\x82\xA0\x83K\x83p", 1},
        ConversionCase{"SjisUncombinableMark", 4, "\xB3\xDE", "\x83" "E\x81J", 1},
        ConversionCase{"SjisDropsStrayBytes", 4, "\x80\xA0\xF0\xFD" "A", "A", 1},
        ConversionCase{"SjisIbmExtension", 4, "\xFB\xFC\xFA\x40", "\xFB\xFC\xFA\x40", 1},
        ConversionCase{"SjisUserDefinedCodes", 4, "\xF0\x40\xF8\xD7\xF9\xFC", "\xF0\x40\xF8\xD7\xF9\xFC", 1},
        ConversionCase{"DetectsSjisUserDefinedCode", -1, "\x91\xE8\x96\xBC\xF8\xD7", "\x91\xE8\x96\xBC\xF8\xD7", 1},
        ConversionCase{"LineBreaksFolded", 4, "a\r\nb\rc\nd\r\r\ne", "a\nb\nc\nd\n\ne", 1},
        ConversionCase{"KanaBeforeLoneCr", 4, "\xB6\r" "A", "\x83J\nA", 1},
        ConversionCase{"KanaBeforeCrLf", 4, "\xB6\r\n" "A", "\x83J\nA", 1},
        ConversionCase{"DetectsEuc", -1, "\xA4\xA2", "\x82\xA0", 1},
        ConversionCase{"DetectsJis", -1, ESC "$B" "$\"" ESC "(B", "\x82\xA0", 1},
        ConversionCase{"AsciiCopy", 1, "a\r\nb", "a\nb", 0},
        ConversionCase{"DetectedAscii", -1, "plain\r\n", "plain\n", 0},
        ConversionCase{"BareCrLfUnchanged", -1, "\r\n", "\r\n", 0},
        ConversionCase{"BareLfUnchanged", 2, "\n", "\n", 0},
        ConversionCase{"EmptyJis", 2, "", "", 1}),
    [](const ::testing::TestParamInfo<ConversionCase>& case_info) { return std::string(case_info.param.name); });

// A byte that cannot belong to the character under way never becomes a zero byte and never takes a
// line break with it; the character is dropped and the rest of the text converts.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ConversionTest,
    ::testing::Values(
        ConversionCase{"JisLineBreakInKanjiMode", 2, ESC "$B" "$\"\n$$" ESC "(B", "\x82\xA0\n\x82\xA2", 1},
        ConversionCase{"JisDanglingFirstByteBeforeCrLf", 2, ESC "$B" "$\"$\r\n$$" ESC "(B", "\x82\xA0\n\x82\xA2", 1},
        ConversionCase{"JisSpaceInKanjiMode", 2, ESC "$B" "$ $\"", "\x82\xA0", 1},
        ConversionCase{"JisEscapeCutsCharacter", 2, ESC "$B" "$" ESC "(B" "a", "a", 1},
        ConversionCase{"JisKanjiModeAtEnd", 2, ESC "$B" "$\"$", "\x82\xA0", 1},
        ConversionCase{"JisX0212LineBreak", 2, ESC "$(D" "!\n!!" ESC "(B", "\n\x81\xAC", 1},
        ConversionCase{"JisKanaModeLineBreak", 2, ESC "(I" "6\n7" ESC "(B", "\x83J\n\x83L", 1},
        ConversionCase{"JisKanaModeStrayBytes", 2, ESC "(I" "6 \x80" "7", "\x83J\x83L", 1},
        ConversionCase{"EucSecondByteLineBreak", 3, "\xA4\n\xA4\xA2", "\n\x82\xA0", 1},
        ConversionCase{"EucSecondByteAscii", 3, "\xA4" "A", "A", 1},
        ConversionCase{"EucLone8E", 3, "\x8E\n" "A\x8E", "\nA", 1},
        ConversionCase{"EucKanaThen8EAndLineBreak", 3, "\x8E\xB6\x8E\r\n" "A", "\x83J\nA", 1},
        ConversionCase{"EucJisX0212LineBreak", 3, "\x8F\xB0\n" "A", "\nA", 1},
        ConversionCase{"SjisDanglingLeadBeforeLineBreak", 4, "\x82\xA0\xB6\xDE\xCA\xDF\x82\n\x80\xA0\xF0\xFE" "A",
                       "\x82\xA0\x83K\x83p\nA", 1},
        ConversionCase{"SjisDanglingLeadBeforeCrLf", 4, "\x82\r\nA", "\nA", 1},
        ConversionCase{"SjisLeadBeforeSpace", 4, "\x82 A", " A", 1},
        ConversionCase{"SjisLeadAtEnd", 4, "A\x82", "A", 1}),
    [](const ::testing::TestParamInfo<ConversionCase>& case_info) { return std::string(case_info.param.name); });

// One text, three codes: the result is the same Shift_JIS.
class SameTextTest : public ::testing::TestWithParam<std::pair<int, std::string>> {};

// Literals are split where the next character is a hex digit, as in "\x81" "E", since a hex escape
// would otherwise swallow the E. Line breaks are LF here although the sources use CR LF.
const std::string kExpectedSjis =
    "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83\x81\x81[\x83\x8B\n\x94\xBC\x8Ap\x83K\x83M\x81" "E\x83" "e\x83X\x83g\nOK \x83p\x83X";

TEST_P(SameTextTest, ConvertsToTheSameShiftJis) {
  const auto& [kind, text] = GetParam();
  // The named kind gets the exact size, while detection below gets ample room, so a failure there
  // points to the detection and not to capacity.
  const BufferCall named = convert(kind, text, kExpectedSjis.size() + 1);
  EXPECT_EQ(named.result, 1);
  EXPECT_EQ(named.text, kExpectedSjis);
  EXPECT_TRUE(named.guard_intact);
  const BufferCall detected = convert(-1, text, 1024);
  EXPECT_EQ(detected.result, 1);
  EXPECT_EQ(detected.text, kExpectedSjis);
}

// The sources mix full-width characters with half-width kana and separate sound marks, so equal
// results also require the same kana merging in each code.
INSTANTIATE_TEST_SUITE_P(
    Codes, SameTextTest,
    ::testing::Values(
        std::pair<int, std::string>{2, ESC "$BF|K\\8l$N%a!<%k" ESC "(B\r\n" ESC "$BH>3Q" ESC "(I6^7^" ESC
                                       "$B!&%F%9%H" ESC "(B\r\nOK " ESC "(IJ_=" ESC "(B"},
        std::pair<int, std::string>{3, "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xE1\xA1\xBC\xA5\xEB\r\n\xC8\xBE\xB3\xD1"
                                       "\x8E\xB6\x8E\xDE\x8E\xB7\x8E\xDE\xA1\xA6\xA5\xC6\xA5\xB9\xA5\xC8\r\nOK "
                                       "\x8E\xCA\x8E\xDF\x8E\xBD"},
        std::pair<int, std::string>{4, "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83\x81\x81[\x83\x8B\r\n\x94\xBC\x8Ap\xB6\xDE"
                                       "\xB7\xDE\x81" "E\x83" "e\x83X\x83g\r\nOK \xCA\xDF\xBD"}));

TEST(ConversionFailureTest, UnusableSourceKindsLeaveTheBufferCleared) {
  // The value -1 is absent because it asks for detection. The text is plain ASCII, so only the
  // kind can cause the failure.
  for (const int kind : {0, 5, 6, 7, -2}) {
    const BufferCall r = convert(kind, "abc", 16);
    EXPECT_EQ(r.result, -1) << "kind " << kind;
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.rest_cleared);
  }
}

TEST(ConversionFailureTest, DetectionWithoutAnswerFails) {
  // Empty text fails only because there is nothing to detect; with a named kind, as in the
  // EmptyJis case, it converts to nothing and returns 1.
  EXPECT_EQ(convert(-1, "", 16).result, -1);
  // E0 A1 is a valid two-byte pair in both codes.
  EXPECT_EQ(convert(-1, "\xE0\xA1", 16).result, -1);  // undecided between EUC-JP and Shift_JIS
}

TEST(ConversionFailureTest, OnlyShiftJisIsOfferedAsTarget) {
  // The same source text converts with target 4, so the refusal comes from the target alone.
  for (const int target : {-1, 1, 2, 3, 5}) {
    const BufferCall r = convert(4, "abc", 16, target);
    EXPECT_EQ(r.result, -1) << "target " << target;
    EXPECT_TRUE(r.rest_cleared);
  }
}

TEST(ConversionCapacityTest, HalfWidthKanaNeedTwiceTheirLengthPlusOne) {
  const std::string kana = "\xB1\xB2\xB3\xB4\xB5";
  // Five one-byte kana become ten bytes, and the terminator makes eleven.
  EXPECT_EQ(convert(4, kana, 11).result, 1);
  const BufferCall short_by_one = convert(4, kana, 10);
  EXPECT_EQ(short_by_one.result, -1);
  EXPECT_TRUE(short_by_one.terminated);
  EXPECT_TRUE(short_by_one.guard_intact);
}

TEST(ConversionCapacityTest, AsciiCopyReportsCopiedEvenWhenCut) {
  // Capacity 4 holds three characters and the zero. The result stays 0, so a caller can't learn
  // from it that text was lost.
  const BufferCall r = convert(1, "abcdef", 4);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.text, "abc");
  EXPECT_TRUE(r.guard_intact);
}

TEST(ConversionCapacityTest, BareLineBreakIsCutToCapacity) {
  // A text that is nothing but a line break is copied without folding, whatever the source kind,
  // so the cut leaves a CR and not an LF.
  const BufferCall r = convert(4, "\r\n", 2);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.text, "\r");
  EXPECT_TRUE(r.guard_intact);
}

TEST(ConversionStringFormTest, TakesTheTextUpToItsFirstZero) {
  std::string out;
  // The explicit length 5 keeps the zero and the kana after it in the string; without it the
  // constructor would stop at the zero and the test would prove nothing.
  EXPECT_EQ(codec::convert_japanese_text_to(4, std::string("ab\0\x82\xA0", 5), 4, out, charset::Unmappable::Substitute), 1);
  EXPECT_EQ(out, "ab");
}

TEST(ConversionTest, CallsDoNotShareState) {
  // A CR at the very end of one conversion must not swallow the LF that opens the next.
  EXPECT_EQ(convert(4, "a\r", 16).text, "a\n");
  // A remembered CR would take this LF as the second half of a pair and return only "b".
  EXPECT_EQ(convert(4, "\nb", 16).text, "\nb");
  // Nor does a half-finished kana leave a byte behind.
  EXPECT_EQ(convert(4, "\xB6", 16).text, "\x83J");
  EXPECT_EQ(convert(4, "x", 16).text, "x");
}

}  // namespace

namespace {

// Feeds `text` to `converter` in pieces of 1-5 bytes.
template <typename Converter>
std::string FeedInPieces(Converter converter, std::string_view text, std::mt19937& random) {
  std::string streamed;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n_bytes = std::min<std::size_t>(1 + random() % 5, text.size() - pos);
    // Each piece gets a buffer of just the promised size, so the conversion also relies on RoomFor
    // being large enough for output held over from earlier pieces.
    std::vector<char> out(Converter::RoomFor(n_bytes));
    const char* end = converter.Convert(text.data() + pos, n_bytes, out.data());
    streamed.append(out.data(), static_cast<std::size_t>(end - out.data()));
    pos += n_bytes;
  }
  // Finish may still write what was held back at the end of the input, such as a kana waiting for
  // a possible sound mark, so it needs room even for zero new bytes.
  std::vector<char> out(Converter::RoomFor(0));
  streamed.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  return streamed;
}

// The converters in pieces, line breaks as CR LF, must give what the whole-text conversion gives,
// wherever the text is cut, in both result forms.
TEST(StreamingConversionTest, AgreesWithTheWholeTextConversion) {
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 random(12);
  // Whole characters and escape sequences are mixed with fragments such as a lone ESC, "$" or a
  // lead byte, which join by chance into valid or broken sequences.
  const std::vector<std::string> pieces = {
      "ab", " ", "\r\n", "\r", "\n", ESC "$B", ESC "(B", ESC "(J", ESC "(I", ESC "$@", ESC "$(D", ESC "&@" ESC "$B",
      ESC, "$", "(", "$\"", "F|", "\x21", "\x7f", "\x0e", "\x0f", "\x36\x5e", "\x4a\x5f", "\xa4\xa2", "\xa4",
      "\x8e\xb6", "\x8e\xde", "\x8e\xca\x8e\xdf", "\x8e", "\x8f\xb0\xa1", "\x8f", "\xff", "\x80", "\xa0", "\xb1\xde",
      "\x82\xa0", "\x82", "\xf0\x40", "\xb6\xde", "\xca\xdf"};
  constexpr charset::LineBreaks kCrLf = charset::LineBreaks::CrLf;
  for (const int kind : {codec::kIso2022Jp, codec::kEucJp, codec::kShiftJis}) {
    for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
      for (int n = 0; n < 3000; ++n) {
        std::string text;
        // Between 3 and 32 pieces are joined.
        for (int k = static_cast<int>(3 + random() % 30); k > 0; --k) text += pieces[random() % pieces.size()];
        std::string whole;
        // Only a text reported as converted can serve as reference.
        if (codec::convert_japanese_text_to(kind, text, codec::kShiftJis, whole, unmappable) != 1) continue;
        std::string expected;
        // The whole-text form writes LF. Replacing it byte by byte is correct because 0A can't be
        // the second byte of a Shift_JIS character.
        for (const char c : whole) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);

        std::string streamed;
        // A new converter for each text keeps leftovers of one round out of the next. The
        // Shift_JIS converter takes no unmappable setting, so both settings test it alike.
        if (kind == codec::kIso2022Jp) streamed = FeedInPieces(charset::Iso2022JpConverter(unmappable, kCrLf), text, random);
        else if (kind == codec::kEucJp) streamed = FeedInPieces(charset::EucJpConverter(unmappable, kCrLf), text, random);
        else streamed = FeedInPieces(charset::ShiftJisConverter(kCrLf), text, random);
        ASSERT_EQ(streamed, expected) << kind << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
