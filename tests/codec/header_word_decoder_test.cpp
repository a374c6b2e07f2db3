// Tests of the encoded-word decoder for header texts.
#include "codec/header_word_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "buffer_check.h"

namespace {

using codec_test::BufferCall;
using codec_test::call_with_buffer;

// Checks how header text with encoded words is decoded into a caller's buffer, and what is left
// there on failure. This helper runs the decoder on a guarded buffer, so the tests can see the
// result, the text, the cleared rest and any write past capacity. Target -1 keeps the decoded
// bytes as they are, while 4 converts the joined text to Shift_JIS. The table covers successful
// decoding with ample room; the separate tests cover failed conversion, exact capacities and a
// very long input.
BufferCall decode(const std::string& text, int target_kind, std::size_t capacity) {
  return call_with_buffer(capacity, [&](char* out, std::size_t cap) {
    return decode_mime_header(text.c_str(), out, cap, target_kind);
  });
}

// "=?ISO-2022-JP?B?" words: ESC $ B 24 22 ESC ( B (あ) and "ABC", "DEF".
const std::string kJisA = "=?ISO-2022-JP?B?GyRCJCIbKEI=?=";
const std::string kAbc = "=?ISO-2022-JP?B?QUJD?=";
const std::string kDef = "=?ISO-2022-JP?B?REVG?=";

struct HeaderCase {
  const char* name;
  std::string text;
  int target_kind;
  std::string expected;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderWordTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderWordTest, Decodes) {
  const HeaderCase& c = GetParam();
  // Conversion can double a byte, as with half-width katakana, so twice the length plus 1024 keeps
  // capacity out of these cases and gives the empty text a buffer too.
  const BufferCall r = decode(c.text, c.target_kind, 2 * c.text.size() + 1024);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text, c.expected);
  EXPECT_TRUE(r.rest_cleared);
  EXPECT_TRUE(r.guard_intact);
}

// Spaces depend on their neighbours: between two words they vanish, elsewhere a run folds to one,
// and at the end they go. CR LF stays with target -1 but becomes LF with target 4. In "?Q?=41?="
// the characters "?=" already occur where the opening meets the content, so the closing mark must
// be sought after the opening, or the word would end empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeaderWordTest,
    ::testing::Values(
        HeaderCase{"JisWordToShiftJis", kJisA, 4, "\x82\xA0"},
        HeaderCase{"LowerCaseOpening", "=?iso-2022-jp?b?GyRCJCIbKEI=?=", 4, "\x82\xA0"},
        HeaderCase{"EucWord", "=?JAPANESE_EUC?B?xvzL3Ljs?=", 4, "\x93\xFA\x96{\x8C\xEA"},
        HeaderCase{"RawBytesKept", kJisA, -1, "\x1B$B$\"\x1B(B"},
        HeaderCase{"SpaceBetweenWordsVanishes", kAbc + " " + kDef, -1, "ABCDEF"},
        HeaderCase{"SpaceAfterPlainTextStays", "Re: " + kAbc, -1, "Re: ABC"},
        HeaderCase{"SpaceBeforePlainTextStays", kAbc + "  x", -1, "ABC x"},
        HeaderCase{"SpaceRunsFoldAndTrailingSpaceGoes", "a  b ", -1, "a b"},
        HeaderCase{"TabsAndLineBreaksArePlain", "a\r\n\tb", -1, "a\r\n\tb"},
        HeaderCase{"OtherCharsetIsPlain", "=?UTF-8?B?QUJD?=", -1, "=?UTF-8?B?QUJD?="},
        HeaderCase{"QuotedPrintableWord", "=?ISO-8859-1?Q?a=41_b?=", -1, "aA_b"},
        HeaderCase{"CloseSearchStartsAfterOpening", "=?ISO-2022-JP?Q?=41?=", -1, "A"},
        HeaderCase{"PlainAsciiFoldsLineBreaks", "Subject: hi\r\n there", 4, "Subject: hi\n there"},
        HeaderCase{"EmptyTextUnconverted", "", -1, ""},
        // An opening never closed is plain text; words before it still decode.
        HeaderCase{"UnclosedOpeningIsPlain", "Subject: =?ISO-2022-JP?B?QUJD", -1, "Subject: =?ISO-2022-JP?B?QUJD"},
        HeaderCase{"UnclosedAfterWord", kAbc + " x  " + "=?SHIFT_JIS?B?REVG  y", -1, "ABC x =?SHIFT_JIS?B?REVG y"},
        HeaderCase{"UnclosedStillConverted", "Re: " + kJisA + " =?ISO-2022-JP?B?abc", 4,
                   "Re: \x82\xA0 =?ISO-2022-JP?B?abc"}),
    [](const ::testing::TestParamInfo<HeaderCase>& case_info) { return std::string(case_info.param.name); });

// An empty text fails here with target 4, though the table has it succeed with -1. The JIS word
// that converts to 4 is refused for targets 2 and 3.
TEST(HeaderWordFailureTest, ConversionFailuresClearTheBuffer) {
  for (const auto& [text, target] : {std::pair<std::string, int>{"", 4},
                                     {"=?SHIFT_JIS?B?4KE=?=", 4},  // E0 A1: EUC-JP or Shift_JIS undecided
                                     {kJisA, 2},
                                     {kJisA, 3}}) {
    const BufferCall r = decode(text, target, 256);
    EXPECT_EQ(r.result, -1) << text << " target " << target;
    // An empty text together with a cleared rest means that all 256 bytes are zero, so no
    // half-converted text remains.
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.rest_cleared);
  }
}

TEST(HeaderWordFailureTest, NullTextFails) {
  char out[8];
  EXPECT_EQ(decode_mime_header(nullptr, out, sizeof out, -1), -1);
}

TEST(HeaderWordCapacityTest, WordMustFitTheRemainingCapacity) {
  const std::string text = "ab " + std::string("=?ISO-2022-JP?B?QUJDREVG?=");  // content needs 7 bytes
  // "ab " takes 3 bytes, and the word's 6 decoded bytes plus the closing zero take 7, so 10 is the
  // smallest capacity that works. At 9 the call fails rather than cutting the word.
  const BufferCall fits = decode(text, -1, 3 + 7);
  EXPECT_EQ(fits.result, 1);
  EXPECT_EQ(fits.text, "ab ABCDEF");
  EXPECT_TRUE(fits.guard_intact);
  const BufferCall refused = decode(text, -1, 3 + 6);
  EXPECT_EQ(refused.result, -1);
  EXPECT_TRUE(refused.guard_intact);
}

// Unlike a word, plain text may be cut: capacity 4 holds three characters and the closing zero,
// and the call still returns 1.
TEST(HeaderWordCapacityTest, PlainTextStopsWhenTheBufferIsFull) {
  const BufferCall r = decode("abcdefgh", -1, 4);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text, "abc");
  EXPECT_TRUE(r.guard_intact);
}

TEST(HeaderWordCapacityTest, ConvertedTextThatDoesNotFitFails) {
  // Five half-width katakana become ten bytes.
  const BufferCall r = decode("=?SHIFT_JIS?B?sbKztLU=?=", 4, 10);
  // The five undoubled bytes would fit in 10. Converted they need 10 plus a closing zero, so 11 is
  // the first capacity that succeeds, and at 10 the buffer is cleared.
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.text, "");
  EXPECT_TRUE(r.rest_cleared);
  EXPECT_TRUE(r.guard_intact);
  EXPECT_EQ(decode("=?SHIFT_JIS?B?sbKztLU=?=", 4, 11).text, "\x83\x41\x83\x43\x83\x45\x83G\x83I");
}

// The text is 1.8 million bytes with no closing mark. Searching to the end again for each opening
// would read about 90 billion bytes, so this also shows up a decoder whose time grows with the
// square of the length.
TEST(HeaderWordTest, ManyUnclosedOpeningsPassThrough) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "=?ISO-2022-JP?B?x ";
  const BufferCall r = decode(text, -1, text.size() + 1);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text, text.substr(0, text.size() - 1));  // the trailing space goes
}

}  // namespace
