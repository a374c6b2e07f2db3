// Raw text in header lines read in a code of its own: the runs found and converted, the markers that
// hold their places, and header lines read in the user's text code.
#include "mime/raw_header_runs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mime/header_words.h"

namespace {

using mime::TextCode;

mime::DecodeOptions WithCode(TextCode code) {
  mime::DecodeOptions options;
  options.textCode = code;
  return options;
}

struct RunsCase {
  const char* name;
  std::string text;
  TextCode code;
  bool found;
  std::string marked;                  // with "#" for the marker
  std::vector<std::string> converted;  // Shift_JIS
};
void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class FindRawHeaderRunsTest : public testing::TestWithParam<RunsCase> {};

TEST_P(FindRawHeaderRunsTest, FindsAndConvertsTheRuns) {
  const RunsCase& c = GetParam();
  const auto runs = mime::FindRawHeaderRuns(c.text, WithCode(c.code));
  ASSERT_EQ(runs.has_value(), c.found);
  if (!runs) return;
  std::string marked = runs->marked;
  for (char& ch : marked)
    if (ch == runs->marker) ch = '#';
  EXPECT_EQ(marked, c.marked);
  EXPECT_EQ(runs->converted, c.converted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindRawHeaderRunsTest,
    testing::Values(
        RunsCase{"Utf8Runs", "S: \xe6\x97\xa5 a \xe6\x9c\xac", TextCode::Auto, true, "S: # a #", {"\x93\xfa", "\x96\x7b"}},
        RunsCase{"AsciiHasNone", "S: abc =?UTF-8?B?5pys?=", TextCode::Auto, false, "", {}},
        RunsCase{"OneBadByteAndNoneIsUtf8", "S: \xe6\x97\xa5 \xff", TextCode::Auto, false, "", {}},
        RunsCase{"SurrogateIsNotUtf8", "S: \xed\xa0\x80", TextCode::Auto, false, "", {}},
        RunsCase{"RawJisIsLeftToTheWords", "S: \x1b$B$\"\x1b(B", TextCode::Auto, false, "", {}},
        // The user's code: its characters, whatever they are.
        RunsCase{"ShiftJisTakesAsciiTrailBytes", "S: \x83\x5c\x83\x41 x \xb6", TextCode::ShiftJis, true, "S: # x #",
                 {"\x83\x5c\x83\x41", "\x83\x4a"}},
        RunsCase{"EucJp", "S: \xc6\xfc\xcb\xdc", TextCode::EucJp, true, "S: #", {"\x93\xfa\x96\x7b"}},
        RunsCase{"Iso2022JpFromEscapeToAscii", "S: \x1b$B$\"\x1b(B x \x1b$B$$", TextCode::Iso2022Jp, true, "S: # x #",
                 {"\x82\xa0", "\x82\xa2"}},
        RunsCase{"Utf8ChosenReadsBadBytesAsGeta", "S: \xe6\x97\xa5\xff", TextCode::Utf8, true, "S: #", {"\x93\xfa\x81\xac"}},
        // The marker is a control byte the text does not hold.
        RunsCase{"MarkerAvoidsTheTextsOwnBytes", "\x01\x02S: \xe6\x97\xa5", TextCode::Auto, true, "\x01\x02S: #", {"\x93\xfa"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(PutRawRunsBackTest, NeedsOneMarkerForEachRun) {
  const auto runs = mime::FindRawHeaderRuns("S: \xe6\x97\xa5 \xe6\x9c\xac", {});
  ASSERT_TRUE(runs.has_value());
  const std::string marker(1, runs->marker);
  std::string decoded = "T: " + marker + "-" + marker;
  ASSERT_TRUE(mime::PutRawRunsBack(decoded, *runs));
  EXPECT_EQ(decoded, "T: \x93\xfa-\x96\x7b");
  // A run lost (inside an encoded word, say) or a marker too many: nothing is put back.
  for (std::string wrong : {"T: " + marker, "T: " + marker + marker + marker}) {
    const std::string before = wrong;
    EXPECT_FALSE(mime::PutRawRunsBack(wrong, *runs));
    EXPECT_EQ(wrong, before);
  }
}

// A header line read in the user's text code: the raw text in that code, encoded words by their own
// labels.
struct OverrideCase {
  const char* name;
  TextCode code;
  std::string text;
  std::string result;
};
void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }

class HeaderTextCodeTest : public testing::TestWithParam<OverrideCase> {};

TEST_P(HeaderTextCodeTest, ReadsRawTextInTheChosenCode) {
  const OverrideCase& c = GetParam();
  std::string decoded;
  ASSERT_TRUE(mime::DecodeHeaderWordsOf(c.text, decoded, WithCode(c.code)));
  EXPECT_EQ(decoded, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTextCodeTest,
    testing::Values(
        OverrideCase{"EucJpBesideAUtf8Word", TextCode::EucJp, "Subject: \xc6\xfc =?UTF-8?B?5pys?=",
                     "Subject: \x93\xfa \x96\x7b"},
        OverrideCase{"ShiftJisReadsUtf8BytesAsShiftJis", TextCode::ShiftJis, "Subject: \xe6\x97\xa5",
                     "Subject: \xe6\x97\x81\x45"},
        OverrideCase{"Utf8ReadsEucBytesAsGeta", TextCode::Utf8, "Subject: \xc6\xfc", "Subject: \x81\xac\x81\xac"},
        OverrideCase{"Iso2022JpBesideAWord", TextCode::Iso2022Jp, "Subject: \x1b$B$\"\x1b(B =?UTF-8?B?5pys?=",
                     "Subject: \x82\xa0 \x96\x7b"},
        OverrideCase{"EncodedWordsKeepTheirLabels", TextCode::ShiftJis, "Subject: =?EUC-JP?B?xvzL3Ljs?=",
                     "Subject: \x93\xfa\x96\x7b\x8c\xea"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// What standing aside means for the line around a run: the run takes no part in the words' reading
// (it keeps two words apart and is not detected with their bytes), a run inside a quoted-printable
// word goes back inside it, and a run the steps lose (inside a base64 word) leaves the line to be read
// whole, as does a line holding every control byte a run could stand aside as. Read whole, raw UTF-8
// is detected with the words' bytes and comes out as Shift_JIS mojibake: a known fault of the
// markers, written down as it is.
struct LineCase {
  const char* name;
  std::string text;
  std::string result;  // Shift_JIS
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class RawRunsInTheLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RawRunsInTheLineTest, ReadsTheLineAroundTheRuns) {
  const LineCase& c = GetParam();
  std::string decoded;
  ASSERT_TRUE(mime::DecodeHeaderWordsOf(c.text, decoded, WithCode(TextCode::Auto)));
  EXPECT_EQ(decoded, c.result);
}

const std::string kEveryMarker("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1d\x1e\x1f");

INSTANTIATE_TEST_SUITE_P(
    Cases, RawRunsInTheLineTest,
    testing::Values(
        LineCase{"RunKeepsTwoWordsApart", "S: =?ISO-2022-JP?B?GyRCJCIbKEI=?= \xe6\x97\xa5 =?ISO-2022-JP?B?GyRCJCIbKEI=?=", "S: \x82\xa0 \x93\xfa \x82\xa0"},
        LineCase{"RunIsNotDetectedWithTheWords", "S: \xe6\x97\xa5=?EUC-JP?B?xvw=?=", "S: \x93\xfa\x93\xfa"},
        LineCase{"RunInsideAQuotedPrintableWordGoesBackInside", "S: =?ISO-2022-JP?Q?a\xe6\x97\xa5" "b?= x", "S: a\x93\xfa" "b x"},
        LineCase{"RunInsideABase64WordLeavesTheLineWhole", "S: \xe6\x9c\xac =?ISO-2022-JP?B?GyRC\xe6\x97\xa5JCIbKEI=?=", "S: \xe6\x9c\x83\x83 "},
        LineCase{"RunBesideRawJis", "S: \x1b$B$\"\x1b(B\xe6\x97\xa5", "S: \x82\xa0\x93\xfa"},
        LineCase{"NoFreeMarkerLeavesTheLineWhole", "S: \xe6\x97\xa5\xe6\x9c\xac =?ISO-2022-JP?B?GyRCJCIbKEI=?= " + kEveryMarker, "S: \xe6\x97\x81" "E\xe6\x9c\x83\x83 \x82\xa0 " + kEveryMarker}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
