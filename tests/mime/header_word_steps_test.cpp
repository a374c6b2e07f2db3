// The steps a header text goes through, case by case in both result forms: words of one charset read
// after those of another, damaged words, raw text beside words, and characters that cp932 has no form
// for. A label stays as written outside the words it names, and a charset's words are read apart from
// the text that earlier steps left in Shift_JIS; a few results are still odd (a Latin-1 word detected
// as Shift_JIS, an EUC-JP word of JIS X 0212 left encoded) and are written down as they are.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mime/header_words.h"

namespace {

using mime::TextCode;

// The Unicode result's text is the Shift_JIS result's, byte for byte.
const char* const kSame = nullptr;

struct StepsCase {
  const char* name;
  TextCode code;
  std::string text;
  bool changed;
  std::string shiftJis;  // the Shift_JIS result; empty when unchanged
  const char* unicode;   // the Unicode result (kept characters in their six bytes), or kSame
};
void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name; }

class HeaderWordStepsTest : public testing::TestWithParam<StepsCase> {};

TEST_P(HeaderWordStepsTest, GivesTodaysTextInBothResultForms) {
  const StepsCase& c = GetParam();
  mime::DecodeOptions options;
  options.textCode = c.code;
  std::string shiftJis;
  ASSERT_EQ(mime::DecodeHeaderWordsOf(c.text, shiftJis, options), c.changed);
  if (c.changed) {
    EXPECT_EQ(shiftJis, c.shiftJis);
  }

  options.resultCode = mime::ResultCode::Unicode;
  std::string unicode;
  ASSERT_EQ(mime::DecodeHeaderWordsOf(c.text, unicode, options), c.changed);
  if (c.changed) {
    EXPECT_EQ(unicode, c.unicode == kSame ? c.shiftJis : std::string(c.unicode));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderWordStepsTest,
    testing::Values(
        StepsCase{"Utf8WordThenEucWordDecodeEachInItsCode", TextCode::Auto, "S: =?utf-8?B?5pel?= =?EUC-JP?B?xvzL3Ljs?=", true, "S: \x93\xfa \x93\xfa\x96{\x8c\xea", kSame},
        StepsCase{"EucWordBeforeAUtf8WordDecodesToo", TextCode::Auto, "S: =?EUC-JP?B?xvzL3Ljs?= =?utf-8?B?5pel?=", true, "S: \x93\xfa\x96{\x8c\xea \x93\xfa", kSame},
        StepsCase{"JisWordBeforeAUtf8Word", TextCode::Auto, "S: =?ISO-2022-JP?B?GyRCJCIbKEI=?= =?utf-8?B?5pel?=", true, "S: \x82\xa0 \x93\xfa", kSame},
        StepsCase{"ShiftJisWordBeforeAUtf8Word", TextCode::Auto, "S: =?SHIFT_JIS?B?k/o=?= =?utf-8?B?5pel?=", true, "S: \x93\xfa \x93\xfa", kSame},
        StepsCase{"Utf7WordBeforeAUtf8Word", TextCode::Auto, "S: =?utf-7?B?K1plVS0=?= =?utf-8?B?5pel?=", true, "S: \x93\xfa \x93\xfa", kSame},
        StepsCase{"Utf8WordBeforeAUtf7WordIsNotReadAsUtf7", TextCode::Auto, "S: =?utf-8?B?8J+YgA==?= =?utf-7?Q?+ZeU-?=", true, "S: \x81\xac \x93\xfa", "S: \x85\xaf\x86\xd4\x86\xaf \x93\xfa"},
        StepsCase{"EmojiWordBeforeAJisWord", TextCode::Auto, "S: =?utf-8?B?8J+YgA==?= =?ISO-2022-JP?B?GyRCJCIbKEI=?=", true, "S: \x81\xac \x82\xa0", "S: \x85\xaf\x86\xd4\x86\xaf \x82\xa0"},
        StepsCase{"IgnorableWordBeforeAShiftJisWord", TextCode::Auto, "S: =?utf-8?B?4oCN?= =?shift_jis?B?k/o=?=", true, "S:  \x93\xfa", "S: \x85\xa1\x86\xf8\x86\xbc \x93\xfa"},
        StepsCase{"QWordsOfOneCharsetJoinAndKeepUnderscores", TextCode::Auto, "S: =?utf-8?Q?a_b?= =?utf-8?Q?=E6=97=A5?=", true, "S: a_b\x93\xfa", kSame},
        StepsCase{"FoldedWordsJoin", TextCode::Auto, "S: =?utf-8?b?5pel?=\r\n =?utf-8?b?5pys?=", true, "S: \x93\xfa\r\n \x96{", kSame},
        StepsCase{"UnknownLabelBesideAUtf8Word", TextCode::Auto, "S: =?GB2312?B?xOO6ww==?= =?utf-8?B?5pel?=", true, "S: =?GB2312?B?xOO6ww==?= \x93\xfa", kSame},
        StepsCase{"LabelOutsideAWordStaysAsWritten", TextCode::Auto, "S: ?utf-8? hello =?utf-8?B?5pel?=", true, "S: ?utf-8? hello \x93\xfa", kSame},
        StepsCase{"WordOfAnotherEncodingKeepsItsLabel", TextCode::Auto, "S: =?utf-8?X?abc?= =?utf-8?B?5pel?=", true, "S: =?utf-8?X?abc?= \x93\xfa", kSame},
        StepsCase{"UnclosedWordAfterAWordKeepsItsLabel", TextCode::Auto, "S: =?euc-jp?B?xvw=?= =?euc-jp?B?xvw=", true, "S: \x93\xfa =?euc-jp?B?xvw=", kSame},
        StepsCase{"PlusSignBesideAUtf7WordStaysPlain", TextCode::Auto, "S: a+b-c =?utf-7?Q?+ZeU-?=", true, "S: a+b-c \x93\xfa", kSame},
        StepsCase{"RawShiftJisBesideAUtf8Word", TextCode::Auto, "S: \x96{ =?utf-8?B?5pel?=", true, "S: \x96{ \x93\xfa", kSame},
        StepsCase{"Latin1WordOfUtf8BytesIsDetectedAsShiftJis", TextCode::Auto, "S: =?ISO-8859-1?Q?=E6=97=A5?=", true, "S: \xe6\x97\x81" "E", kSame},
        StepsCase{"Latin1WordThatNoCodeReadsLeavesTheLine", TextCode::Auto, "S: =?ISO-8859-1?Q?caf=E9?=", false, "", kSame},
        StepsCase{"Utf8WordCutInsideACharacter", TextCode::Auto, "S: =?utf-8?B?5pe?= tail", true, "S: \x81\xac tail", "S: \x85\xa3\x86\xfa\x86\xab tail"},
        StepsCase{"QuestionMarkInsideABPayload", TextCode::Auto, "S: =?utf-8?B?5p?el?= tail", true, "S: =?utf-8?B?5p?el?= tail", kSame},
        StepsCase{"JisWordWithoutTheReturnToAscii", TextCode::Auto, "S: =?ISO-2022-JP?B?GyRCJCI?= x", true, "S: \x82\xa0", kSame},
        StepsCase{"EucWordOfJisX0212StaysEncoded", TextCode::Auto, "S: =?euc-jp?B?j7DB?=", true, "S: =?euc-jp?B?j7DB?=", kSame},
        StepsCase{"MisspeltLabelReadsTheWholeLineAsQuotedPrintable", TextCode::Auto, "S: =?ISO-2202-JP?Q?=1B$B$\"=1B(B?= a=3Db", true, "S: \x82\xa0 a=b", kSame},
        StepsCase{"RawJisBesidePlainText", TextCode::Auto, "S: \x1b$B$\"\x1b(B plain", true, "S: \x82\xa0 plain", kSame},
        StepsCase{"EmojiWord", TextCode::Auto, "S: =?utf-8?B?8J+YgA==?=", true, "S: \x81\xac", "S: \x85\xaf\x86\xd4\x86\xaf"},
        StepsCase{"HangulWord", TextCode::Auto, "S: =?utf-8?B?7ZWc?= x", true, "S: \x81\xac x", "S: \x85\xa7\x86\xb2\x86\xa7 x"},
        StepsCase{"IgnorableBetweenKanji", TextCode::Auto, "S: =?utf-8?B?5pel4oCN5pys?=", true, "S: \x93\xfa\x96{", "S: \x93\xfa\x85\xa1\x86\xf8\x86\xbc\x96{"},
        StepsCase{"EmojiWordBeforeAnEucWord", TextCode::Auto, "S: =?utf-8?B?8J+YgA==?= =?EUC-JP?B?xvzL3Ljs?=", true, "S: \x81\xac \x93\xfa\x96{\x8c\xea", "S: \x85\xaf\x86\xd4\x86\xaf \x93\xfa\x96{\x8c\xea"},
        StepsCase{"RawEmojiBesideAJisWord", TextCode::Auto, "S: \xf0\x9f\x98\x80 =?ISO-2022-JP?B?GyRCJCIbKEI=?=", true, "S: \x81\xac \x82\xa0", "S: \x85\xaf\x86\xd4\x86\xaf \x82\xa0"},
        StepsCase{"RawKanjiBesideAnEmojiWord", TextCode::Auto, "S: \xe6\x97\xa5 =?utf-8?B?8J+YgA==?=", true, "S: \x93\xfa \x81\xac", "S: \x93\xfa \x85\xaf\x86\xd4\x86\xaf"},
        StepsCase{"IgnorableWordAfterAnEucWord", TextCode::Auto, "S: =?EUC-JP?B?xvzL3Ljs?= =?utf-8?B?4oCN?=", true, "S: \x93\xfa\x96{\x8c\xea", kSame},
        StepsCase{"IgnorableWordBeforeAnEucWord", TextCode::Auto, "S: =?utf-8?Q?=E2=80=8D?= =?EUC-JP?B?xvzL3Ljs?=", true, "S: \x93\xfa\x96{\x8c\xea", kSame},
        StepsCase{"IgnorableWordBeforeAJisX0212EucWord", TextCode::Auto, "S: =?utf-8?B?4oCN?= =?EUC-JP?B?j7DB?=", true, "S:  =?EUC-JP?B?j7DB?=", "S: \x85\xa1\x86\xf8\x86\xbc =?EUC-JP?B?j7DB?="},
        StepsCase{"ChosenUtf8RawEmoji", TextCode::Utf8, "S: \xf0\x9f\x98\x80 x", true, "S: \x81\xac x", "S: \x85\xaf\x86\xd4\x86\xaf x"},
        StepsCase{"ChosenEucRawJisX0212", TextCode::EucJp, "S: \x8f\xb0\xc1 x", true, "S: \x81\xac x", "S: \x85\xd5\x86\xa8\x86\xe1 x"},
        StepsCase{"ChosenShiftJisRawHalfWidthKana", TextCode::ShiftJis, "S: \xb6\xde =?utf-8?B?8J+YgA==?=", true, "S: \x83K \x81\xac", "S: \x83K \x85\xaf\x86\xd4\x86\xaf"},
        // Kept characters in raw runs alone: the Unicode result settles with the runs' Shift_JIS form.
        StepsCase{"ChosenEucRawJisX0212BesideAJisWord", TextCode::EucJp, "S: \x8f\xb0\xc1 =?ISO-2022-JP?B?GyRCJCIbKEI=?=", true, "S: \x81\xac \x82\xa0", "S: \x85\xd5\x86\xa8\x86\xe1 \x82\xa0"},
        StepsCase{"ChosenJisLoneLeadBeforeAJisX0212RunTakesTheShiftJisText", TextCode::Iso2022Jp, "S: \x81\x1b$(D0A\x1b(B x", true, "S: \x81\x81\xac x", kSame},
        StepsCase{"ChosenJisRawAndAnEmojiWord", TextCode::Iso2022Jp, "S: \x1b$B$\"\x1b(B =?utf-8?B?8J+YgA==?=", true, "S: \x82\xa0 \x81\xac", "S: \x82\xa0 \x85\xaf\x86\xd4\x86\xaf"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Pieces of header text whose pairs, in every text code, take each step after every other: words of
// each label (some with characters cp932 cannot hold, some damaged), raw text of each code, and plain
// text that a step reads as well.
constexpr const char* kPieces[] = {
    "=?utf-8?B?8J+YgA==?=", "=?utf-8?B?5pel?=", "=?EUC-JP?B?xvzL3Ljs?=", "=?shift_jis?B?k/o=?=",
    "=?ISO-2022-JP?B?GyRCJCIbKEI=?=", "=?utf-7?Q?+ZeU-?=", "=?utf-8?B?7ZWc?=", "=?utf-8?B?4oCN?=",
    "=?utf-8?Q?=E2=80=8D?=", "=?utf-8?B?77u/5pel?=", "=?EUC-JP?B?j7DB?=", "=?ISO-2022-JP?B?GyQoRDBBGyhC?=",
    "=?ISO-8859-1?Q?=85=A1?=", "=?ISO-2202-JP?Q?=1B$B$\"=1B(B?=", "=?utf-8?B?5pe?=", "=?utf-8?B?77yN?=",
    "\xf0\x9f\x98\x80", "\xe6\x97\xa5", "\xef\xbb\xbf\xe6\x97\xa5", "\x1b$B$\"\x1b(B", "\x1b$(D0A\x1b(B",
    "\x8f\xb0\xc1", "\x85\xa1\x86\xa1", "\xb6\xde", "\x93\xfa", "?utf-8? +2D3eAA-", "a  b",
};

TEST(HeaderWordsOnePassTest, AgreesWithBothFormsForEveryPairOfPieces) {
  constexpr TextCode kCodes[] = {TextCode::Auto, TextCode::Iso2022Jp, TextCode::ShiftJis, TextCode::EucJp,
                                 TextCode::Utf8};
  int keptSeen = 0;
  for (const TextCode code : kCodes) {
    mime::DecodeOptions options;
    options.textCode = code;
    options.resultCode = mime::ResultCode::Unicode;
    for (const char* first : kPieces) {
      for (const char* second : kPieces) {
        const std::string text = std::string("Subject: ") + first + " " + second;
        std::string onePass;
        std::string bothForms;
        const bool changed = mime::DecodeHeaderWordsOf(text, onePass, options);
        ASSERT_EQ(mime::DecodeHeaderWordsInBothForms(text, bothForms, options), changed) << text;
        if (changed) {
          EXPECT_EQ(onePass, bothForms) << text;
          if (onePass.find('\x85') != std::string::npos) ++keptSeen;
        }
      }
    }
  }
  EXPECT_GT(keptSeen, 100);  // the pairs reach the kept characters' side, not only the single pass
}

}  // namespace
