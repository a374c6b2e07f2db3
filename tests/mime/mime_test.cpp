// Boundary parameter, part bodies (whole and streamed), header words, attachment headers and part
// decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "mime/attachment_header.h"
#include "mime/body_stream.h"
#include "mime/boundary.h"
#include "mime/boundary_list.h"
#include "mime/charset.h"
#include "mime/header_words.h"
#include "mime/part.h"
#include "mime/part_body.h"
#include "mime/sender_carrier.h"
#include "mime/text_stream.h"
#include "charset/utf8_converter.h"
#include "text/line_reader.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "charset/unicode_conversion.h"

namespace {

// ---- Boundary parameter ----
struct BoundaryCase {
  const char* line;
  bool found;
  const char* delimiter;
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.line; }

class ExtractBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(ExtractBoundaryTest, GivesTheClosingDelimiter) {
  std::string delimiter = "stale";
  EXPECT_EQ(mime::ExtractBoundary(GetParam().line, delimiter), GetParam().found);
  EXPECT_EQ(delimiter, GetParam().delimiter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBoundaryTest,
    testing::Values(BoundaryCase{"Content-Type: multipart/mixed; boundary=\"abc\"", true, "--abc--"},
                    BoundaryCase{"Content-Type: multipart/mixed; boundary=abc", true, "--abc--"},
                    BoundaryCase{"\tBOUNDARY=AbC; charset=x", true, "--AbC--"},
                    BoundaryCase{" boundary=\"abc\" ", true, "--abc\"--"},  // the space is what gets dropped
                    BoundaryCase{" boundary=", false, ""}, BoundaryCase{" boundary=\"\"", false, ""},
                    BoundaryCase{" boundary=\"", false, ""}, BoundaryCase{" boundary=\"a;b\"", false, ""},
                    BoundaryCase{" boundary=\"abcd;e\"", true, "--abc--"},
                    BoundaryCase{" xboundary=q", true, "--q--"}, BoundaryCase{"no parameter", false, ""}));

// ---- Part bodies ----
struct BodyCase {
  const char* name;
  const char* body;
  mime::TransferEncoding encoding;
  bool decoded;
  const char* result;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kNone = mime::TransferEncoding::None;
constexpr auto kBase64 = mime::TransferEncoding::Base64;
constexpr auto kQuotedPrintable = mime::TransferEncoding::QuotedPrintable;

class DecodePartBodyTest : public testing::TestWithParam<BodyCase> {};

TEST_P(DecodePartBodyTest, UndoesTheTransferEncoding) {
  std::string text = GetParam().body;
  EXPECT_EQ(mime::DecodePartBody(text, GetParam().encoding), GetParam().decoded);
  EXPECT_EQ(text, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodePartBodyTest,
    testing::Values(
        BodyCase{"Base64LinesDecodeOneByOne", "QUJD\r\nREVG\r\n", kBase64, true, "ABCDEF"},
        BodyCase{"Base64OddWrapping", "QUI=\r\nQ0Q=\r\n", kBase64, true, "ABCD"},
        BodyCase{"Base64DotLineEndsBlock", "QUJDIA0K\r\n.\r\nREVG\r\n", kBase64, true, "ABC\r\n.\r\nDEF"},
        BodyCase{"Base64EmptyLinesVanish", "QUJD\r\n\r\n\r\nREVG\r\n\r\n", kBase64, true, "ABCDEF"},
        BodyCase{"Base64OnlyEmptyLines", "\r\n\r\n", kBase64, false, "\r\n\r\n"},
        // Lines cut inside a group of four: the characters past the last whole group go in front of
        // the next non-empty line; at the end of the body or before a "." line they decode alone.
        BodyCase{"Base64CutInsideAGroup", "QUJ\r\nDREVG\r\n", kBase64, true, "ABCDEF"},
        BodyCase{"Base64CutAcrossEmptyLines", "QU\r\n\r\n  \r\nJDRE\r\nVG\r\n", kBase64, true, "ABCDEF"},
        BodyCase{"Base64KeptBackBeforeADotLine", "QUJDRA\r\n.\r\nREVG\r\n", kBase64, true, "ABCD\r\n.\r\nDEF"},
        BodyCase{"Base64KeptBackAtTheEnd", "QUJDREVGRw\r\n", kBase64, true, "ABCDEFG"},
        BodyCase{"Base64PaddingInsideALineDecodesAlone", "QUI=QUJ\r\nQ0Q=\r\n", kBase64, true, "ABCD"},
        BodyCase{"Base64ZeroByteEndsTheJoinedLine", "QUJ\r\nDAABC\r\n", kBase64, true, "ABC"},
        // A zero that ends the group made of kept-back characters is inside the line, not padding.
        BodyCase{"Base64ZeroEndingTheJoinedGroupEndsTheLine", "QUI\r\nAQUJD\r\n", kBase64, true, "AB"},
        BodyCase{"QuotedPrintableSoftBreak", "ab=\r\ncd=3D\r\n\r\nef  \r\n\r\n", kQuotedPrintable, true, "abcd=\r\n\r\nef"},
        BodyCase{"QuotedPrintableKeepsDotLine", "a\r\n.\r\nb", kQuotedPrintable, true, "a\r\n.\r\nb"},
        BodyCase{"QuotedPrintableOnlyEmptyLines", "\r\n\r\n", kQuotedPrintable, true, ""},
        BodyCase{"NoEncoding", "QUJD", kNone, false, "QUJD"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- Header words ----
std::string B(const char* base64Jis) { return std::string("=?ISO-2022-JP?B?") + base64Jis + "?="; }
constexpr const char* kJisA = "GyRCJCIbKEI=";   // ESC $ B 24 22 ESC ( B: あ
constexpr const char* kJisI = "GyRCJCQbKEI=";   // い

struct HeaderCase {
  const char* name;
  std::string text;
  bool changed;
  std::string result;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class DecodeHeaderWordsTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(DecodeHeaderWordsTest, DecodesToShiftJis) {
  std::string text = GetParam().text;
  EXPECT_EQ(mime::DecodeHeaderWords(text, mime::DecodeOptions{}), GetParam().changed);
  EXPECT_EQ(text, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHeaderWordsTest,
    testing::Values(
        HeaderCase{"AdjacentWordsJoin", "Subject: " + B(kJisA) + " " + B(kJisI), true, "Subject: \x82\xa0\x82\xa2"},
        HeaderCase{"SpacesInsideBWord", "Subject: =?ISO-2022-JP?B?GyRCJC IbKEI=?=", true, "Subject: \x82\xa0"},
        HeaderCase{"LowerCaseUtf8B", "Subject: =?utf-8?b?5pel?=", true, "Subject: \x93\xfa"},
        HeaderCase{"Utf8QThreeEscapes", "Subject: =?UTF-8?Q?=E6=97=A5?=", true, "Subject: \x93\xfa"},
        HeaderCase{"Utf7Legacy", "Subject: =?unicode-1-1-utf-7?Q?+ZeU-?=", true, "Subject: \x93\xfa"},
        // A UTF-7 word that decodes to U+0000 ends the converted text there.
        HeaderCase{"Utf7NulEndsTheText", "Subject: =?utf-7?Q?A+AAA-B?= tail", true, "Subject: A"},
        HeaderCase{"EucB", "Subject: =?EUC-JP?B?xvzL3Ljs?=", true, "Subject: \x93\xfa\x96\x7b\x8c\xea"},
        HeaderCase{"ShiftJisDashB", "Subject: =?SHIFT-JIS?B?k/qWe4zq?=", true, "Subject: \x93\xfa\x96\x7b\x8c\xea"},
        HeaderCase{"UnknownLabelStays", "Subject: =?GB2312?B?xOO6ww==?=", true, "Subject: =?GB2312?B?xOO6ww==?="},
        HeaderCase{"RunsOfSpacesShrink", "X-A: a   b ", true, "X-A: a b"},
        HeaderCase{"LineBreaksBecomeCrLf", "X-A: a\nb", true, "X-A: a\r\nb"},
        // An opening without "?=" is plain text; the B-word space removal still applies to it.
        HeaderCase{"UnterminatedWordIsKept", "Subject: " + B(kJisA) + " tail =?ISO-2022-JP?B?GyRC x", true,
                   "Subject: \x82\xa0 tail =?ISO-2022-JP?B?GyRCx"},
        HeaderCase{"Empty", "", false, ""},
        // Raw UTF-8 (strict, a multi-byte sequence at least) is read as UTF-8, each run once, beside
        // the words, which decode as they would without it.
        HeaderCase{"RawUtf8", "Subject: \xe6\x97\xa5\xe6\x9c\xac", true, "Subject: \x93\xfa\x96\x7b"},
        HeaderCase{"RawUtf8BesideAJisWord", "Subject: \xe6\x97\xa5 " + B(kJisA), true, "Subject: \x93\xfa \x82\xa0"},
        HeaderCase{"RawUtf8BesideAUtf8Word", "Subject: \xe6\x97\xa5 =?UTF-8?B?5pys?=", true, "Subject: \x93\xfa \x96\x7b"},
        HeaderCase{"RawUtf8HalfWidthKanaStaysHalfWidth", "X: \xef\xbd\xb6\xef\xbe\x9e", true, "X: \xb6\xde"},
        HeaderCase{"RawUtf8OneSequenceIsEnough", "X: a\xc3\xa4", true, "X: a\x81\xac"},
        HeaderCase{"RawUtf8ThatIsOnlyTheRun", "\xe6\x97\xa5", true, "\x93\xfa"},
        // Not strict UTF-8: the line reads as before (here as Shift_JIS).
        HeaderCase{"ShiftJisIsNotUtf8", "Subject: \x93\xfa\x96\x7b", true, "Subject: \x93\xfa\x96\x7b"},
        HeaderCase{"OverlongIsNotUtf8", "X: \xc0\xaf\x93\xfa", true, "X: \x83\x5e\x83\x62\x93\xfa"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RemoveSpacesInBWordsTest, DropsSpacesOnlyInsideBPayloads) {
  std::string out = "untouched";
  EXPECT_FALSE(mime::RemoveSpacesInBWords("no words here", out));
  EXPECT_EQ(out, "untouched");
  ASSERT_TRUE(mime::RemoveSpacesInBWords("a b =?X?B?Q U I=?= c =?X?Q?a b?= d", out));
  // A Q word leaves the machine in the label state, so its spaces survive.
  EXPECT_EQ(out, "a b =?X?B?QUI=?= c =?X?Q?a b?= d");
  ASSERT_TRUE(mime::RemoveSpacesInBWords("=?X?B?a\tb?=", out));
  EXPECT_EQ(out, "=?X?B?a\tb?=");
}

TEST(CharsetConversionTest, ConvertsByTheDeclaredCharset) {
  std::string sjis = "\x82\xa0";
  EXPECT_FALSE(mime::ConvertTextCharset(sjis, mime::CharsetCode::ShiftJis, charset::Unmappable::Substitute));
  EXPECT_EQ(sjis, "\x82\xa0");
  std::string jis = "\x1b$B$\"\x1b(B\n";
  EXPECT_TRUE(mime::ConvertTextCharset(jis, mime::CharsetCode::None, charset::Unmappable::Substitute));
  EXPECT_EQ(jis, "\x82\xa0\r\n");
  std::string badUtf8 = "\xff\xfe";
  EXPECT_FALSE(mime::ConvertTextCharset(badUtf8, mime::CharsetCode::Utf8, charset::Unmappable::Substitute));
  EXPECT_EQ(badUtf8, "\xff\xfe");
  EXPECT_FALSE(mime::ConvertUnicodeText("abc", mime::CharsetCode::Iso2022Jp, charset::Unmappable::Substitute).has_value());
  // UTF-7 that decodes to U+0000 ends there; a UTF-8 text is cut at its first NUL byte before it is read.
  std::string utf7Nul = "A+AAA-B\r\nmore\r\n";
  EXPECT_TRUE(mime::ConvertTextCharset(utf7Nul, mime::CharsetCode::Utf7, charset::Unmappable::Substitute));
  EXPECT_EQ(utf7Nul, "A");
  std::string utf8Nul = std::string("A\0\xff", 3);
  EXPECT_TRUE(mime::ConvertTextCharset(utf8Nul, mime::CharsetCode::Utf8, charset::Unmappable::Substitute));
  EXPECT_EQ(utf8Nul, "A");
  // Half-width katakana double in size; a long run of them still converts.
  std::string eucKana;
  for (int i = 0; i < 10000; ++i) eucKana += "\x8e\xb1";
  ASSERT_TRUE(mime::ConvertTextCharset(eucKana, mime::CharsetCode::EucJp, charset::Unmappable::Substitute));
  EXPECT_EQ(eucKana.size(), 20000u);
}

// ---- Body readings: raw UTF-8 under a label that leaves room for it, and the user's text code ----
using mime::CharsetCode;

struct ReadingCase {
  const char* name;
  mime::BodyReading reading;
  std::string text;
  bool converted;
  std::string result;
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class ConvertBodyTextTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(ConvertBodyTextTest, ReadsTheBodyAsTheReadingSays) {
  const ReadingCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(mime::ConvertBodyText(text, c.reading), c.converted);
  EXPECT_EQ(text, c.result);
}

constexpr charset::Unmappable kSubstitute = charset::Unmappable::Substitute;
const std::string kUtf8Nihon = "\xe6\x97\xa5\xe6\x9c\xac\n";  // two multi-byte sequences
const std::string kSjisNihon = "\x93\xfa\x96\x7b\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBodyTextTest,
    testing::Values(
        ReadingCase{"RawUtf8WithoutALabel", {CharsetCode::None, true, false, kSubstitute}, kUtf8Nihon, true, kSjisNihon},
        ReadingCase{"RawUtf8UnderIso2022Jp", {CharsetCode::Iso2022Jp, true, false, kSubstitute}, kUtf8Nihon, true, kSjisNihon},
        ReadingCase{"RawUtf8UnderShiftJis", {CharsetCode::ShiftJis, true, false, kSubstitute}, kUtf8Nihon, true, kSjisNihon},
        ReadingCase{"RawUtf8UnderEucJp", {CharsetCode::EucJp, true, false, kSubstitute}, kUtf8Nihon, true, kSjisNihon},
        ReadingCase{"NotLookedForWhereNotAllowed", {CharsetCode::None, false, false, kSubstitute}, kUtf8Nihon, false, kUtf8Nihon},
        // One multi-byte sequence is not enough: a short EUC-JP text stays EUC-JP.
        ReadingCase{"OneSequenceStaysEucJp", {CharsetCode::EucJp, true, false, kSubstitute}, "a\xc3\xa4", true, "a\x92\x43"},
        ReadingCase{"OneSequenceWithoutALabelStays", {CharsetCode::None, true, false, kSubstitute}, "a\xc3\xa4", false, "a\xc3\xa4"},
        // An ESC anywhere: the ISO-2022-JP reading, as before.
        ReadingCase{"EscLeavesItToIso2022Jp", {CharsetCode::Iso2022Jp, true, false, kSubstitute}, "\xe6\x97\xa5\xe6\x9c\xac\x1b$B$\"\x1b(B",
                    true, "\xe6\x97\xa5\xe6\x9c\xac\x82\xa0"},
        ReadingCase{"EucJpIsNotUtf8", {CharsetCode::EucJp, true, false, kSubstitute}, "\xc6\xfc\xcb\xdc", true, "\x93\xfa\x96\x7b"},
        // Without a label, EUC-JP that the detection names without doubt is read as EUC-JP; Shift_JIS,
        // an undecided text, Latin-1 and a text under another charset's label stay as they came.
        ReadingCase{"UnlabelledEucJp", {CharsetCode::None, true, false, kSubstitute}, "\xc6\xfc\xcb\xdc\xb8\xec\n", true,
                    "\x93\xfa\x96\x7b\x8c\xea\r\n"},
        ReadingCase{"UnlabelledShiftJisStays", {CharsetCode::None, true, false, kSubstitute}, kSjisNihon, false, kSjisNihon},
        ReadingCase{"UnlabelledUndecidedStays", {CharsetCode::None, true, false, kSubstitute}, "\xe0\xa1", false, "\xe0\xa1"},
        ReadingCase{"UnlabelledLatin1Stays", {CharsetCode::None, true, false, kSubstitute}, "caf\xe9", false, "caf\xe9"},
        ReadingCase{"EucJpUnderAnotherLabelStays", {CharsetCode::Unlisted, false, false, kSubstitute}, "\xc6\xfc\xcb\xdc", false,
                    "\xc6\xfc\xcb\xdc"},
        ReadingCase{"ChosenShiftJisLeavesEucJp", {CharsetCode::ShiftJis, false, true, kSubstitute}, "\xc6\xfc\xcb\xdc", false,
                    "\xc6\xfc\xcb\xdc"},
        // The user's code: that code alone, no ISO-2022-JP and no UTF-8 reading beside it.
        ReadingCase{"ChosenShiftJisLeavesUtf8", {CharsetCode::ShiftJis, false, true, kSubstitute}, kUtf8Nihon, false, kUtf8Nihon},
        ReadingCase{"ChosenShiftJisLeavesEsc", {CharsetCode::ShiftJis, false, true, kSubstitute}, "\x1b$B$\"\x1b(B", false,
                    "\x1b$B$\"\x1b(B"},
        ReadingCase{"ChosenEucJpKeepsEsc", {CharsetCode::EucJp, false, true, kSubstitute}, "\xc6\xfc\x1b$B$\"\x1b(B", true,
                    "\x93\xfa\x1b$B$\"\x1b(B"},
        ReadingCase{"ChosenUtf8", {CharsetCode::Utf8, false, true, kSubstitute}, kUtf8Nihon, true, kSjisNihon},
        ReadingCase{"ChosenUtf8InvalidStays", {CharsetCode::Utf8, false, true, kSubstitute}, "\xc6\xfc", false, "\xc6\xfc"},
        ReadingCase{"ChosenIso2022Jp", {CharsetCode::Iso2022Jp, false, true, kSubstitute}, "\x1b$B$\"\x1b(B", true, "\x82\xa0"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(BodyReadingTest, TheLabelOrTheUsersCode) {
  mime::DecodeOptions options;
  // Raw UTF-8 is looked for under no label, us-ascii and the Japanese labels, never under another.
  for (const CharsetCode code : {CharsetCode::None, CharsetCode::Iso2022Jp, CharsetCode::ShiftJis, CharsetCode::EucJp})
    EXPECT_TRUE(mime::ReadingOf(code, options).rawUtf8) << static_cast<int>(code);
  for (const CharsetCode code : {CharsetCode::Unlisted, CharsetCode::Utf8, CharsetCode::Utf7})
    EXPECT_FALSE(mime::ReadingOf(code, options).rawUtf8) << static_cast<int>(code);
  options.textCode = mime::TextCode::EucJp;
  const mime::BodyReading chosen = mime::ReadingOf(CharsetCode::Utf8, options);
  EXPECT_EQ(chosen.charset, CharsetCode::EucJp);
  EXPECT_TRUE(chosen.forced);
  EXPECT_FALSE(chosen.rawUtf8);
}

TEST(CharsetNamedInLineTest, TellsAnotherLabelFromNone) {
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain"), CharsetCode::None);
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain; charset=us-ascii"), CharsetCode::None);
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain; CHARSET=\"US-ASCII\"; format=flowed"), CharsetCode::None);
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain; charset=iso-8859-1"), CharsetCode::Unlisted);
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain; charset=us-ascii-x"), CharsetCode::Unlisted);
  EXPECT_EQ(mime::CharsetNamedInLine("Content-Type: text/plain; charset=\"EUC-JP\""), CharsetCode::EucJp);
  EXPECT_EQ(mime::CharsetOf("Content-Type: text/plain; charset=gb2312\r\n"), CharsetCode::Unlisted);
  EXPECT_EQ(mime::CharsetOf("Content-Type: text/plain; charset=us-ascii\r\n"), CharsetCode::None);
  EXPECT_EQ(mime::CharsetOf("Content-Type: text/plain; charset=utf-8\r\n"), CharsetCode::Utf8);
}

// ---- Attachment headers ----
TEST(RewriteAttachmentHeaderTest, UnfoldsByTheFoldKind) {
  std::string header =
      "--b\r\nContent-Type: application/pdf;\r\n\tname=\"" + B(kJisA) + ".pdf\"\r\nSubject: " + B(kJisA) + "\r\n " +
      B(kJisI) + "\r\nContent-Disposition: attachment\r\n filename*0*=UTF-8''%E6;\r\n filename*1*=%97\r\n\r\n";
  mime::RewriteAttachmentHeader(header, {});
  EXPECT_EQ(header,
            "--b\r\nContent-Type: application/pdf;\r\n name=\"\x82\xa0.pdf\"\r\nSubject: \x82\xa0\x82\xa2\r\n"
            "Content-Disposition: attachment\r\n filename*0*=UTF-8''%E6;\r\n filename*1*=%97\r\n\r\n");
  std::string empty;
  mime::RewriteAttachmentHeader(empty, {});
  EXPECT_EQ(empty, "");
}

// ---- Parts ----
// A chunk as the message decoder hands it on: its header (its lines up to the first empty line after
// the first one, each followed by CR LF) and the lines of its body, in a text closed or not; the lines
// end where `to` says (a line start, or text::EndOfLines).
std::string Written(const std::string& chunk, bool hide, bool closed, bool last, mime::PartWork* kept, std::size_t to) {
  const text::SourceText source{chunk, closed};
  text::LineCursor cursor(source, 0, to);
  text::Line line;
  std::string header;
  std::size_t bodyFrom = to;
  for (bool first = true; cursor.Next(line); first = false) {
    header.append(line.text).append("\r\n");
    if (!first && line.text.empty()) {
      bodyFrom = line.next;
      break;
    }
  }
  mime::PartSource part;
  part.header = header;
  part.source = &source;
  part.bodyFrom = bodyFrom;
  part.bodyTo = std::max(bodyFrom, to);
  part.last = last;
  mime::DecodeOptions options;
  options.hideFileCode = hide;
  mime::PartWork work;
  std::string written;
  mime::StringSink sink(written);
  mime::TextStream stream(sink, false);
  mime::WritePart(part, options, stream, kept != nullptr ? *kept : work);
  stream.Flush();
  return written;
}

// A chunk's text as the message decoder makes it: its lines, each followed by CR LF.
std::string Decoded(const std::string& part, bool hide = true) {
  return Written(part, hide, false, false, nullptr, part.size());
}

TEST(DecodePartTest, TextPartIsConvertedAndFollowedByAnEmptyLine) {
  EXPECT_EQ(Decoded("--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n\x1b$B$\"\x1b(B\r\n"),
            "--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n\x82\xa0\r\n\r\n");
}

TEST(DecodePartTest, FieldValuesAfterAnySpacingOrNone) {
  // The kind and the transfer encoding are read past any run of spaces and tabs after the colon.
  for (const std::string gap : {"", " ", "  ", "\t", " \t "}) {
    const std::string text = "Content-Type:" + gap + "text/plain; charset=iso-2022-jp\r\n";
    EXPECT_EQ(mime::PartKindOf(text), mime::PartKind::Text) << gap.size();
    EXPECT_EQ(mime::PartKindOf("X: 1\r\ncontent-type:" + gap + "Message/RFC822\r\n"), mime::PartKind::Message);
    EXPECT_EQ(mime::TransferEncodingOf("Content-Transfer-Encoding:" + gap + "BASE64\r\n"), mime::TransferEncoding::Base64);
    EXPECT_EQ(mime::TransferEncodingOf("X: 1\r\nContent-Transfer-Encoding:" + gap + "quoted-printable\r\n"),
              mime::TransferEncoding::QuotedPrintable);
    const std::string part = "--b\r\n" + text + "\r\n\x1b$B$\"\x1b(B\r\n";
    EXPECT_EQ(Decoded(part), "--b\r\n" + text + "\r\n\x82\xa0\r\n\r\n");
  }
  // Only at the start of a line, and only spaces and tabs between.
  EXPECT_EQ(mime::PartKindOf("X-Content-Type: text/plain\r\n"), mime::PartKind::Other);
  EXPECT_EQ(mime::PartKindOf("Content-Type:\r\n text/plain\r\n"), mime::PartKind::Other);
  EXPECT_EQ(mime::TransferEncodingOf("Content-Transfer-Encoding:=base64\r\n"), mime::TransferEncoding::None);
}

TEST(DecodePartTest, CharsetAtTheStartOfALineIsNotFound) {
  EXPECT_EQ(mime::CharsetOf("Content-Type: text/plain;\r\ncharset=iso-2022-jp\r\n"), mime::CharsetCode::None);
  EXPECT_EQ(mime::CharsetOf("Content-Type: text/plain;\r\n charset=\"UTF-8\"\r\n"), mime::CharsetCode::Utf8);
}

TEST(DecodePartTest, AttachmentContentGoesWithHideFileCode) {
  const std::string part = "--b\r\nContent-Type: image/png; name=a.png\r\n\r\niVBORw0KGgo=\r\n";
  EXPECT_EQ(Decoded(part, true), "--b\r\nContent-Type: image/png; name=a.png\r\n\r\n\r\n");
  EXPECT_EQ(Decoded(part, false), part);
  EXPECT_EQ(Decoded("--b\r\nContent-Type: image/png; name=a.png\r\n\r\n"),
            "--b\r\nContent-Type: image/png; name=a.png\r\n\r\n");
}

TEST(DecodePartTest, EmbeddedMessageWithoutHeaderFieldsPassesThrough) {
  const std::string part = "--b\r\nContent-Type: message/rfc822\r\n\r\nX-Other: 1\r\n\r\nbody\r\n";
  EXPECT_EQ(Decoded(part), part);
}

TEST(DecodePartTest, EmbeddedQuotedPrintableMessageIsDecoded) {
  const std::string part =
      "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: x\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\na=3Db=\r\nc\r\n";
  EXPECT_EQ(Decoded(part),
            "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: x\r\nContent-Transfer-Encoding: "
            "quoted-printable\r\n\r\na=bc\r\n\r\n\r\n\r\n");
}

TEST(DecodePartTest, EmbeddedMessageHeaderIsDecodedLikeAMessageHeader) {
  // Folded subject of two adjacent words, joined and decoded; the part's own options need nothing more.
  const std::string part = "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: " + B(kJisA) + "\r\n " + B(kJisI) +
                           "\r\nX-Note: plain\r\n\r\nbody\r\n";
  EXPECT_EQ(Decoded(part), "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: \x82\xa0\x82\xa2\r\nX-Note: plain\r\n\r\n"
                           "body\r\n\r\n\r\n");
}

TEST(DecodePartTest, EmbeddedMessageBodyMayBeRawUtf8LikeATextPart) {
  const std::string head = "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: x\r\n";
  // Two multi-byte sequences under no label, under a Japanese label: UTF-8.
  EXPECT_EQ(Decoded(head + "\r\n\xe3\x81\x82\xe3\x81\x84\r\n"), head + "\r\n\x82\xa0\x82\xa2\r\n\r\n");
  EXPECT_EQ(Decoded(head + "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n\xe3\x81\x82\xe3\x81\x84\r\n"),
            head + "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n\x82\xa0\x82\xa2\r\n\r\n");
  // One sequence, or another charset's label: as it came.
  EXPECT_EQ(Decoded(head + "\r\n\xc3\xa9 abc\r\n"), head + "\r\n\xc3\xa9 abc\r\n\r\n\r\n");
  EXPECT_EQ(Decoded(head + "Content-Type: text/plain; charset=iso-8859-1\r\n\r\n\xe3\x81\x82\xe3\x81\x84\r\n"),
            head + "Content-Type: text/plain; charset=iso-8859-1\r\n\r\n\xe3\x81\x82\xe3\x81\x84\r\n\r\n\r\n");
}

TEST(DecodePartTest, PreambleAndClosingChunksPassThrough) {
  EXPECT_EQ(Decoded("--b--\r\n"), "--b--\r\n");
  EXPECT_EQ(Decoded("preamble\r\n\r\ntext\r\n"), "preamble\r\n\r\ntext\r\n");
  EXPECT_EQ(Decoded(""), "");
}

}  // namespace

namespace {

// The one-pass file-name test finds what the two file-name patterns find.
TEST(NamesAFileTest, AgreesWithTheFileNamePatterns) {
  const auto byPatterns = [](const std::string& header) {
    return pattern::RegMatch("/^Content-Type:.*\\n?.*name=/kmi", header) ||
           pattern::RegMatch("/^Content-Disposition:.*\\n?.*filename[=\\*]/kmi", header);
  };
  const std::vector<std::string> fixed = {
      "Content-Type: image/png; name=a.png\r\n",
      "content-type: image/png;\r\n\tNAME=a.png\r\n",
      "Content-Type: image/png;\r\n\r\n name=a.png\r\n",
      "X: 1\r\nContent-Disposition: attachment; filename*=UTF-8''a\r\n",
      "Content-Disposition: attachment;\r\n filename=\"a\"\r\n",
      "Content-Disposition: attachment; filename: a\r\n",
      " Content-Type: x; name=a\r\n",
      "Content-Type: x\r\nname=\r\n",
      "Content-Type: \x83\x6e\x61me=\r\n",  // "name=" hidden behind the lead byte 83
      "Content-Type: x; boundary=y\r\n",
  };
  for (const auto& header : fixed) EXPECT_EQ(mime::NamesAFile(header), byPatterns(header)) << header;

  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"Content-Type:", "Content-Disposition:", "name=", "filename",  "=",
                                           "*",             "\r\n",                 "\n",    " ",         "\x83",
                                           "N",             "aMe=",                 "x",     "\x82\xa0", "\t"};
  for (int n = 0; n < 3000; ++n) {
    std::string header;
    const int count = static_cast<int>(random() % 12);
    for (int k = 0; k < count; ++k) header += pieces[random() % pieces.size()];
    EXPECT_EQ(mime::NamesAFile(header), byPatterns(header)) << testing::PrintToString(header);
  }
}

}  // namespace

// ---- Streamed bodies and parts ----

namespace {

using mime::BodyForm;
using mime::CharsetCode;
using mime::TransferEncoding;

// The lines of a text (closed: followed by one more CR LF), each followed by CR LF: what the
// whole-text functions are given.
std::string LinesWithCrLf(std::string text, bool closed) {
  if (closed) text += "\r\n";
  if (text.empty()) return "";
  return text::NormaliseLineBreaks(text) + "\r\n";
}

// The body as the whole-text functions make it (a carrier's emoji codes shown as ConvertBodyCopy shows
// them).
std::string WholeTextBody(const std::string& source, bool closed, TransferEncoding encoding,
                          const mime::BodyReading& reading, BodyForm form) {
  std::string body = LinesWithCrLf(source, closed);
  if (form == BodyForm::EmbeddedMessage && encoding == TransferEncoding::QuotedPrintable) {
    // One text, a CR LF after its lines, its blanks kept unless it converts.
    body = codec::decode_quoted_printable_text(body + "\r\n");
    mime::ConvertBodyCopy(body, reading);
    return body;
  }
  if (form != BodyForm::Message) {
    (void)mime::DecodePartBody(body, encoding);
    mime::ConvertBodyCopy(body, reading);
    return body;
  }
  if (encoding != TransferEncoding::None) {
    body = mime::DecodeTransferLines(body, encoding);
    if (body.empty()) return body;
  }
  body.resize(text::TrimRight(body).size());
  mime::ConvertBodyCopy(body, reading);
  return body;
}

std::string StreamedBody(const std::string& source, bool closed, TransferEncoding encoding,
                         const mime::BodyReading& reading, BodyForm form, bool crLfForm, mime::BodyScratch& scratch) {
  std::string out;
  mime::StringSink sink(out);
  mime::TextStream stream(sink, crLfForm);
  const text::SourceText text{source, closed};
  mime::WriteBody(text, 0, text::EndOfLines(text), encoding, reading, form, stream, scratch);
  stream.Flush();
  return out;
}

std::string Base64Of(std::string_view bytes) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Random decoded text in the codes a mail body comes in, with the bytes the rules care about: line
// breaks of every kind, blanks, ESC sequences, bytes that no code reads, zero bytes.
std::string RandomContent(std::mt19937& random, std::size_t pieces) {
  static const std::vector<std::string> kPieces = {
      "abc", " ", "  ", "\t", "\r\n", "\n", "\r", "x y", "\x1b$B$\"$$\x1b(B", "\x1b$B", "\x1b(B", "$\"", "\x1b",
      "\xa4\xa2", "\xa4", "\x8e\xb6\x8e\xde", "\x8e\xca\x8e\xdf", "\x8f\xb0\xa1", "\x82\xa0", "\x82", "\xb1\xde",
      "\xe3\x81\x82", "\xe6\x97\xa5\xe6\x9c\xac", "\xe3\x81", "\xf0\x9f\x98\x80", "\xef\xbb\xbf", "\xc0\xaf",
      "\xed\xa0\x80", "\xff", "\x80", "+ZeU-", "+", "~", ".", std::string(1, '\0'), "\x0e\x31\x0f", "\x1b(I\x36\x5e"};
  std::string out;
  for (std::size_t i = 0; i < pieces; ++i) out += kPieces[random() % kPieces.size()];
  return out;
}

// A transfer-encoded body for `content`, with the irregular lines mail has: odd wrapping, blanks
// around lines, "." lines, empty lines, characters outside the alphabet, escapes cut at a line end.
std::string Encode(std::mt19937& random, const std::string& content, TransferEncoding encoding) {
  const char* const breaks[] = {"\r\n", "\r\n", "\n", "\r"};
  std::string out;
  auto lineBreak = [&] { out += breaks[random() % 4]; };
  if (encoding == TransferEncoding::None) return content;
  if (encoding == TransferEncoding::Base64) {
    for (std::size_t pos = 0; pos < content.size();) {
      const std::size_t n = 1 + random() % 60;
      std::string line = Base64Of(content.substr(pos, n));
      pos += n;
      switch (random() % 12) {
        case 0: line = " " + line + " "; break;
        case 1: line.pop_back(); break;
        case 2: line[line.size() / 2] = '!'; break;
        case 3: out += "."; lineBreak(); break;
        case 4: lineBreak(); break;
        default: break;
      }
      out += line;
      lineBreak();
    }
    if (random() % 3 == 0) {
      out += ".";
      lineBreak();
    }
    return out;
  }
  std::size_t column = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const auto b = static_cast<unsigned char>(content[i]);
    char escape[4];
    std::snprintf(escape, sizeof escape, "=%02X", b);
    if (b == '\r' || b == '\n') {
      out += content[i];
      column = 0;
    } else if (b < 0x20 || b >= 0x7f || b == '=' || random() % 5 == 0) {
      out += escape;
      column += 3;
    } else {
      out += content[i];
      ++column;
    }
    if (column > 20 && random() % 4 == 0) {
      out += random() % 6 == 0 ? "=4" : "=";  // a soft break, now and then an escape cut by the line end
      lineBreak();
      column = 0;
    }
  }
  return out;
}

TEST(WriteBodyTest, AgreesWithTheWholeTextFunctions) {
  std::mt19937 random(20240601);
  const TransferEncoding encodings[] = {TransferEncoding::None, TransferEncoding::Base64,
                                        TransferEncoding::QuotedPrintable};
  const CharsetCode charsets[] = {CharsetCode::None, CharsetCode::Iso2022Jp, CharsetCode::EucJp,
                                  CharsetCode::ShiftJis, CharsetCode::Utf7, CharsetCode::Utf8};
  mime::BodyScratch scratch;
  for (int n = 0; n < 6000; ++n) {
    const TransferEncoding encoding = encodings[random() % 3];
    const CharsetCode charset = charsets[random() % 6];
    // By the label, by the label or as raw UTF-8, or in the charset alone (the user's text code).
    const int readingMode = static_cast<int>(random() % 3);
    // Both result forms: the Unicode result's kept characters too.
    const auto unmappable = n % 2 == 0 ? charset::Unmappable::Substitute : charset::Unmappable::Keep;
    const mime::BodyReading reading{charset, readingMode == 1, readingMode == 2, unmappable};
    const BodyForm form = std::array{BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}[random() % 3];
    const bool closed = random() % 2 != 0;
    std::string content = RandomContent(random, random() % 40);
    // Now and then a text with no byte outside one code, so that the conversions succeed too.
    if (random() % 3 == 0) {
      std::erase_if(content, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\0'; });
      if (charset == CharsetCode::Utf8 || reading.rawUtf8) content += "\xe6\x97\xa5";
      if (reading.rawUtf8 && random() % 2 == 0) content += "\xc3\xa9";
    }
    // A source never holds a zero byte: the decode command cuts it there.
    if (encoding == TransferEncoding::None) std::erase(content, '\0');
    const std::string source = Encode(random, content, encoding);
    const std::string expected = WholeTextBody(source, closed, encoding, reading, form);
    ASSERT_EQ(StreamedBody(source, closed, encoding, reading, form, false, scratch), expected)
        << testing::PrintToString(source) << " encoding " << static_cast<int>(encoding) << " charset "
        << static_cast<int>(charset) << " reading " << readingMode << " form " << static_cast<int>(form)
        << " closed " << closed << " unmappable " << static_cast<int>(unmappable);
    ASSERT_EQ(StreamedBody(source, closed, encoding, reading, form, true, scratch), text::NormaliseLineBreaks(expected))
        << testing::PrintToString(source);
  }
}

// Bodies from each phone carrier's sender (the Unicode result), with the carriers' codes among the
// bytes, stream through the emoji stage as the whole text shows them: under every label and reading,
// every transfer encoding and form, short ones and ones long enough to reach the stage in several
// pieces, codes cut between them.
TEST(WriteBodyTest, CarrierBodiesAgreeWithTheWholeText) {
  std::mt19937 random(2027);
  static const std::vector<std::string> kCodes = {"\xF8\xD7", "\xF9\x87", "\xF6\x60", "\xF7\x41", "\xF9\x40",
                                                  "\xF0\x40", "\xF8", "\xF8\xF8", "\x82\xA0", "\xe3\x81\x82",
                                                  "\xee\x98\xbe", "\x82"};
  const TransferEncoding encodings[] = {TransferEncoding::None, TransferEncoding::Base64,
                                        TransferEncoding::QuotedPrintable};
  const CharsetCode charsets[] = {CharsetCode::None, CharsetCode::Iso2022Jp, CharsetCode::EucJp,
                                  CharsetCode::ShiftJis, CharsetCode::Utf8, CharsetCode::Unlisted};
  mime::BodyScratch scratch;
  for (const codec::Carrier carrier : {codec::Carrier::Docomo, codec::Carrier::Au, codec::Carrier::SoftBank}) {
    int shown = 0;
    for (int n = 0; n < 1500; ++n) {
      const TransferEncoding encoding = encodings[random() % 3];
      const CharsetCode charset = charsets[random() % 6];
      const int readingMode = static_cast<int>(random() % 3);
      const mime::BodyReading reading{charset, readingMode == 1, readingMode == 2, charset::Unmappable::Keep, carrier};
      const BodyForm form = std::array{BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}[random() % 3];
      const bool closed = random() % 2 != 0;
      std::string content;
      const bool isLong = n % 50 == 0;
      for (std::size_t i = 0, pieces = isLong ? 60000 : random() % 30; i < pieces; ++i)
        content += random() % 2 == 0 ? kCodes[random() % kCodes.size()] : RandomContent(random, 1);
      if (encoding == TransferEncoding::None) std::erase(content, '\0');
      const std::string source = Encode(random, content, encoding);
      const std::string expected = WholeTextBody(source, closed, encoding, reading, form);
      mime::BodyReading plain = reading;
      plain.carrier = codec::Carrier::None;
      shown += expected != WholeTextBody(source, closed, encoding, plain, form) ? 1 : 0;
      ASSERT_EQ(StreamedBody(source, closed, encoding, reading, form, false, scratch), expected)
          << testing::PrintToString(source.substr(0, 2000)) << " carrier " << static_cast<int>(carrier) << " encoding "
          << static_cast<int>(encoding) << " charset " << static_cast<int>(charset) << " reading " << readingMode
          << " form " << static_cast<int>(form) << " closed " << closed;
      ASSERT_EQ(StreamedBody(source, closed, encoding, reading, form, true, scratch), text::NormaliseLineBreaks(expected))
          << testing::PrintToString(source.substr(0, 2000));
    }
    // The carrier's codes are shown in many of these bodies: the agreement is not of untouched text alone.
    EXPECT_GT(shown, 300) << static_cast<int>(carrier);
  }
}

// Tiny texts come out as the whole text has them: a bare line break and one byte more, which the
// ISO-2022-JP and EUC-JP readings hand back unconverted (in the source's lines it is three bytes, its
// break CR LF), texts of blanks alone, which nothing converts, and raw UTF-8 with an ESC among its
// trimmed blanks.
TEST(WriteBodyTest, TinyTextsAgreeWithTheWholeText) {
  const std::string contents[] = {"\nX", "\rX", "\r\nX", "\n\xa4", "\r\xa4\xa2", "X", "\xa4", "\x82", "ab",
                                  "\n", "  \r\n", "\t", "\nX \r\n", "\r\n.\r\n", "\x1b$B", "\nX\r\n\r\n",
                                  // raw UTF-8 with an ESC among the blanks the trimming takes off
                                  "\xd1\xa4\xce\x8e\n\t\x1b"};
  const TransferEncoding encodings[] = {TransferEncoding::None, TransferEncoding::Base64,
                                        TransferEncoding::QuotedPrintable};
  const CharsetCode charsets[] = {CharsetCode::None, CharsetCode::Iso2022Jp, CharsetCode::EucJp,
                                  CharsetCode::ShiftJis, CharsetCode::Utf8, CharsetCode::Unlisted};
  mime::BodyScratch scratch;
  for (const std::string& content : contents) {
    for (const TransferEncoding encoding : encodings) {
      std::string source = content;
      if (encoding == TransferEncoding::Base64) source = Base64Of(content) + "\r\n";
      if (encoding == TransferEncoding::QuotedPrintable) {
        source.clear();
        for (const char c : content) {
          char escape[4];
          std::snprintf(escape, sizeof escape, "=%02X", static_cast<unsigned char>(c));
          source += escape;
        }
      }
      for (const CharsetCode charset : charsets) {
        for (int readingMode = 0; readingMode < 3; ++readingMode) {
          for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
            const mime::BodyReading reading{charset, readingMode == 1, readingMode == 2, unmappable};
            for (const BodyForm form : {BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}) {
              for (const bool closed : {false, true}) {
                const std::string expected = WholeTextBody(source, closed, encoding, reading, form);
                EXPECT_EQ(StreamedBody(source, closed, encoding, reading, form, false, scratch), expected)
                    << testing::PrintToString(source) << " encoding " << static_cast<int>(encoding) << " charset "
                    << static_cast<int>(charset) << " reading " << readingMode << " form " << static_cast<int>(form)
                    << " closed " << closed;
              }
            }
          }
        }
      }
    }
  }
}

// Runs of blanks longer than the stream holds back, before "." lines that trim them and before text
// that keeps them, stream as the whole text has them.
TEST(WriteBodyTest, LongTrimmedRunsAgreeWithTheWholeText) {
  const std::string dot = "\x01";  // stands for a "." line in the cases below
  const std::string cases[] = {
      "abc" + std::string(70000, ' ') + dot + "def",
      "abc" + std::string(70000, ' ') + "x" + dot,
      "abc" + std::string(70000, '\n') + dot + std::string(70000, '\t') + dot + "z",
      std::string(70000, ' ') + dot + "\x1b$B$\"\x1b(B",
      "abc" + std::string(200000, ' ') + dot + "def" + std::string(65537, ' ') + dot + "g" +
          std::string(65536, ' ') + dot + "h",
      "abc" + std::string(70000, ' ') + dot + std::string(70000, ' '),
      "\xe6\x97\xa5" + std::string(70000, '\r') + "\xe6\x97\xa5" + std::string(66000, ' ') + dot + dot,
  };
  mime::BodyScratch scratch;
  for (const std::string& content : cases) {
    // Base64 lines of up to 57 bytes each; a "." line where the case says.
    std::string source;
    std::size_t pos = 0;
    while (pos < content.size()) {
      const std::size_t dotAt = content.find(dot, pos);
      const std::size_t end = dotAt == std::string::npos ? content.size() : dotAt;
      for (; pos < end; pos += std::min<std::size_t>(57, end - pos))
        source += Base64Of(content.substr(pos, std::min<std::size_t>(57, end - pos))) + "\r\n";
      if (dotAt != std::string::npos) {
        source += ".\r\n";
        pos = dotAt + 1;
      }
    }
    for (const CharsetCode charset : {CharsetCode::ShiftJis, CharsetCode::Iso2022Jp, CharsetCode::Utf8}) {
      const mime::BodyReading reading{charset, false, false, kSubstitute};
      for (const BodyForm form : {BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}) {
        const std::string expected = WholeTextBody(source, true, TransferEncoding::Base64, reading, form);
        EXPECT_EQ(StreamedBody(source, true, TransferEncoding::Base64, reading, form, false, scratch), expected)
            << "case " << (&content - cases) << " charset " << static_cast<int>(charset) << " form "
            << static_cast<int>(form);
      }
    }
  }
}

TEST(WriteBodyTest, LongBodiesAgreeAcrossBatchesAndSlices) {
  std::mt19937 random(77);
  mime::BodyScratch scratch;
  struct Long {
    const char* name;
    std::string content;
  };
  std::string japanese;
  for (int i = 0; i < 30000; ++i) japanese += i % 50 == 0 ? "\r\n" : "\xe6\x97\xa5\xe6\x9c\xac ";
  std::string jis;
  for (int i = 0; i < 30000; ++i) jis += i % 40 == 0 ? "\x1b(B\r\nab \x1b$B" : "F|";
  const Long cases[] = {
      {"Utf8", japanese},
      {"Jis", "\x1b$B" + jis},
      // A "." line after long runs of blanks: one it may hold back, one it leaves to the whole text.
      {"DotAfterHeldBlanks", "abc" + std::string(60000, ' ')},
      {"DotAfterLongBlanks", "abc" + std::string(70000, '\n')},
      {"OneLongLine", std::string(100000, 'x')},
  };
  for (const Long& c : cases) {
    for (const TransferEncoding encoding : {TransferEncoding::None, TransferEncoding::Base64,
                                            TransferEncoding::QuotedPrintable}) {
      std::string source = Encode(random, c.content, encoding);
      if (encoding == TransferEncoding::Base64) {
        source += ".\r\n" + Base64Of("tail") + "\r\n";
        // One line of the whole content too: decoded in slices.
        source += Base64Of(c.content) + "\r\n";
      }
      for (const mime::BodyReading reading : {mime::BodyReading{CharsetCode::Utf8, false, false, kSubstitute}, mime::BodyReading{CharsetCode::Iso2022Jp, false, false, kSubstitute},
                                              mime::BodyReading{CharsetCode::None, true, false, kSubstitute},
                                              mime::BodyReading{CharsetCode::EucJp, false, true, kSubstitute}}) {
        const CharsetCode charset = reading.charset;
        for (const BodyForm form : {BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}) {
          EXPECT_EQ(StreamedBody(source, true, encoding, reading, form, false, scratch),
                    WholeTextBody(source, true, encoding, reading, form))
              << c.name << " encoding " << static_cast<int>(encoding) << " charset " << static_cast<int>(charset);
        }
      }
    }
  }
}

// Bodies with an ESC, which stream under the labels that read raw ISO-2022-JP: the ESC $ B may stand
// in the text, appear only once EUC-JP or UTF-8 drops a character, or stand among the blanks trimmed
// off.
TEST(WriteBodyTest, EscBodiesAgreeWithTheWholeText) {
  std::mt19937 random(14);
  mime::BodyScratch scratch;
  const std::string jis = "\x1b$B$3$s$K$A$O\x1b(B hello\r\n";
  const std::string contents[] = {
      jis + jis,
      "\xa4\xa2\xa4\xa4 euc \x1b\xa4$B$3$s\x1b(B and more text\r\n",  // the cut A4 goes: ESC $ B
      "\xa4\xa2\xa4\xa4 euc \x1b\x8e$B$3\x1b(B\r\n\x8f\xb0\xa1 tail",
      "\xa4\xa2\xa4\xa4 plain euc with an ESC \x1b( but no kanji-in\r\n",
      "\xa4\xa2\xa4\xa4 euc text\r\n\x1b \r\n",                       // the ESC is trimmed off
      "ascii text\r\n\x1b\r\n",
      "\xa4\xa2\xa4\xa4\xa4\xa6 euc with no ESC of its own\r\n",  // base64 adds one a "." line trims
      "\xe6\x97\xa5\xe6\x9c\xac utf-8 then \x1b$B$3$s\x1b(B\r\n",
      "\xe6\x97\xa5 utf-8 \x1b\xe2\x80\x8b$B$3$s\x1b(B\r\n",  // the zero-width space goes: ESC $ B
      "\xe6\x97\xa5 utf-8 \x1b(B only\r\n",
      "\xff not utf-8 \x1b$B$3$s\x1b(B\r\n",
  };
  for (const std::string& content : contents) {
    for (const TransferEncoding encoding : {TransferEncoding::None, TransferEncoding::Base64,
                                            TransferEncoding::QuotedPrintable}) {
      std::string source = Encode(random, content, encoding);
      // A "." line that trims blanks holding an ESC.
      if (encoding == TransferEncoding::Base64) source += Base64Of("x \x1b  ") + "\r\n.\r\n" + Base64Of("end") + "\r\n";
      for (const CharsetCode charset : {CharsetCode::None, CharsetCode::EucJp, CharsetCode::ShiftJis, CharsetCode::Iso2022Jp,
                                        CharsetCode::Utf8}) {
        for (const bool rawUtf8 : {false, true}) {
          for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
            const mime::BodyReading reading{charset, rawUtf8, false, unmappable};
            for (const BodyForm form : {BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}) {
              EXPECT_EQ(StreamedBody(source, true, encoding, reading, form, false, scratch),
                        WholeTextBody(source, true, encoding, reading, form))
                  << testing::PrintToString(source) << " charset " << static_cast<int>(charset) << " raw UTF-8 "
                  << rawUtf8 << " form " << static_cast<int>(form);
            }
          }
        }
      }
    }
  }
}

// UTF-7 bodies, which stream once the first pass has read them through: texts that read, texts that do
// not (deep inside, or only at their very end), readings that hold ESC $ B only once decoded, a
// U+0000 that ends the reading, and blanks at the end that T does not have (which would not read
// after a run) before the end or before a "." line that trims them.
TEST(WriteBodyTest, Utf7BodiesAgreeWithTheWholeText) {
  std::mt19937 random(7);
  mime::BodyScratch scratch;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 9 == 0 ? "+2D3eAA- 1 +- 1 ~\\\r\n" : "+ZeVnLIqe- text, +AKI-\r\n";
  const std::string contents[] = {
      text,
      text + "+ZeV",                                    // leftover bits at the very end
      text.substr(0, text.size() / 2) + "\x80" + text,  // an 8-bit byte deep inside
      "+ABsAJABC-$3$s+ABsAKABC- decoded ESC $ B\r\n" + text,
      "\x1b$B$3$s\x1b(B +ZeV- does not read\r\n" + text,
      "\x1b$B$3$s\x1b(B +ZeU- reads\r\n",
      "+/v8-a leading byte-order mark +IAs- " + text,
      "abc+AAA-\x1b$B$3$s\x1b(B after the end\r\n",
      text + "+AAA\x01 \x01\r\n",
      "ab +ZeU- cd+AAA\x01 \x01\r\n",
  };
  // The content encoded without the damage Encode adds, which seldom leaves a long UTF-7 text readable.
  const auto encodeCleanly = [](const std::string& content, TransferEncoding encoding) {
    std::string out;
    if (encoding == TransferEncoding::Base64) {
      for (std::size_t at = 0; at < content.size(); at += 57) out += Base64Of(content.substr(at, 57)) + "\r\n";
      return out;
    }
    for (const char c : content) {
      const auto b = static_cast<unsigned char>(c);
      char escape[4];
      std::snprintf(escape, sizeof escape, "=%02X", b);
      out += (b < 0x20 && b != '\r' && b != '\n') || b >= 0x7f || b == '=' ? std::string(escape) : std::string(1, c);
    }
    return out;
  };
  for (const std::string& content : contents) {
    for (const auto& [encoding, clean] : {std::pair{TransferEncoding::None, false}, std::pair{TransferEncoding::Base64, false},
                                          std::pair{TransferEncoding::QuotedPrintable, false},
                                          std::pair{TransferEncoding::Base64, true},
                                          std::pair{TransferEncoding::QuotedPrintable, true}}) {
      std::string source = clean ? encodeCleanly(content, encoding) : Encode(random, content, encoding);
      // A "." line that trims blanks after a run, which the run does not read with.
      if (encoding == TransferEncoding::Base64) source += Base64Of("+AAA\x01 ") + "\r\n.\r\n" + Base64Of("end") + "\r\n";
      for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
        const mime::BodyReading reading{CharsetCode::Utf7, false, false, unmappable};
        for (const BodyForm form : {BodyForm::Message, BodyForm::TextPart, BodyForm::EmbeddedMessage}) {
          const std::string expected = WholeTextBody(source, true, encoding, reading, form);
          // The long text that reads does convert: 日 is 93 FA.
          if (clean && &content == &contents[0]) {
            EXPECT_NE(expected.find("\x93\xFA"), std::string::npos);
          }
          EXPECT_EQ(StreamedBody(source, true, encoding, reading, form, false, scratch), expected)
              << testing::PrintToString(content.substr(0, 80)) << " encoding " << static_cast<int>(encoding)
              << " form " << static_cast<int>(form) << " unmappable " << static_cast<int>(unmappable);
          EXPECT_EQ(StreamedBody(source, true, encoding, reading, form, true, scratch), text::NormaliseLineBreaks(expected));
        }
      }
    }
  }
}

// A base64 body as most senders write it: the whole content's groups cut into lines of one width,
// with now and then a line that is not like the others (blanks after it, a character outside the
// alphabet, a "." or an empty line before it, a character short), and line breaks of every kind.
std::string EncodeInLinesOfOneWidth(std::mt19937& random, const std::string& content, std::size_t width) {
  const char* const breaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  const std::string groups = Base64Of(content);
  std::string out;
  for (std::size_t pos = 0; pos < groups.size(); pos += width) {
    std::string line = groups.substr(pos, width);
    switch (random() % 16) {
      case 0: line += " "; break;
      case 1: line[random() % line.size()] = '!'; break;
      case 2: out += ".\r\n"; break;
      case 3: out += "\r\n"; break;
      case 4: line.pop_back(); break;
      default: break;
    }
    out += line;
    // The last line may end the source without a break.
    if (pos + width < groups.size() || random() % 2 == 0) out += breaks[random() % 5];
  }
  return out;
}

// Lines of one width are mostly read straight from the source, a run of them at a time; what they
// give must be what the whole-text functions give, the irregular lines among them included.
TEST(WriteBodyTest, LinesOfOneWidthAgreeWithTheWholeTextFunctions) {
  std::mt19937 random(5150);
  mime::BodyScratch scratch;
  for (int n = 0; n < 4000; ++n) {
    const std::size_t width = std::vector<std::size_t>{4, 8, 32, 36, 60, 64, 76}[random() % 7];
    std::string content = RandomContent(random, random() % 200);
    if (random() % 2 == 0) std::erase(content, '\0');
    if (random() % 3 == 0) {
      std::erase_if(content, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\x1b'; });
      content += "\xe6\x97\xa5";
    }
    const std::string source = EncodeInLinesOfOneWidth(random, content, width);
    const CharsetCode charset = random() % 2 ? CharsetCode::Utf8 : CharsetCode::None;
    const auto unmappable = n % 2 == 0 ? charset::Unmappable::Substitute : charset::Unmappable::Keep;
    const mime::BodyReading reading{charset, false, false, unmappable};
    const BodyForm form = random() % 2 ? BodyForm::Message : BodyForm::TextPart;
    const bool closed = random() % 2 != 0;
    ASSERT_EQ(StreamedBody(source, closed, TransferEncoding::Base64, reading, form, false, scratch),
              WholeTextBody(source, closed, TransferEncoding::Base64, reading, form))
        << testing::PrintToString(source) << " charset " << static_cast<int>(charset) << " form "
        << static_cast<int>(form) << " closed " << closed;
  }
}

TEST(TextStreamTest, CrLfFormIsTheNormalisedText) {
  std::mt19937 random(3);
  const std::string alphabet = "ab\r\n\x82\xa0";
  for (int n = 0; n < 3000; ++n) {
    std::string all;
    std::string out;
    mime::StringSink sink(out);
    mime::TextStream stream(sink, true);
    for (int k = static_cast<int>(random() % 6); k > 0; --k) {
      std::string piece(random() % 7, 'a');
      for (char& ch : piece) ch = alphabet[random() % alphabet.size()];
      all += piece;
      stream.Write(piece);
    }
    stream.Flush();
    EXPECT_EQ(out, text::NormaliseLineBreaks(all)) << testing::PrintToString(all);
  }
}

// A chunk of a multipart body: its boundary line, header lines (text, file names, embedded messages,
// encodings, folds), perhaps the empty line, and a body.
std::string RandomChunk(std::mt19937& random) {
  static const std::vector<std::string> kHeaderLines = {
      "Content-Type: text/plain; charset=\"iso-2022-jp\"", "Content-Type: text/plain; charset=utf-8",
      "Content-Type: text/plain", "Content-Type: message/rfc822", "Content-Type: application/pdf;",
      " name=\"=?ISO-2022-JP?B?GyRCJCIbKEI=?=.pdf\"", "Content-Disposition: attachment; filename=a.txt",
      "Content-Transfer-Encoding: base64", "Content-Transfer-Encoding: quoted-printable", "\tcharset=euc-jp",
      "X-Other: 1", " filename*0*=UTF-8''%E3%81%82"};
  static const std::vector<std::string> kBodyLines = {
      "Subject: inner", "From: a@b", "", "", "GyRCJCIbKEI=", "5pel5pys", "=E3=81=82=", "\x1b$B$\"\x1b(B", "plain text",
      "  ", ".", "Content-Transfer-Encoding: base64", "\xa4\xa2\xa4\xa4", "=00", "Content-Type: text/plain; charset=utf-8",
      "=E6=97=A5=E6=9C=AC=0D", "=0A=20", "Content-Transfer-Encoding: quoted-printable"};
  const char* const breaks[] = {"\r\n", "\r\n", "\n", "\r"};
  std::string chunk = random() % 8 == 0 ? "preamble" : "--b";
  chunk += breaks[random() % 4];
  for (int k = static_cast<int>(random() % 5); k > 0; --k) chunk += kHeaderLines[random() % kHeaderLines.size()] + breaks[random() % 4];
  if (random() % 5 != 0) chunk += breaks[random() % 4];
  for (int k = static_cast<int>(random() % 8); k > 0; --k) chunk += kBodyLines[random() % kBodyLines.size()] + breaks[random() % 4];
  if (random() % 3 == 0) chunk += std::string(random() % 3, ' ') + breaks[random() % 4];
  return chunk;
}

// A chunk decoded as a whole text, as the rules read: split at its first empty line, the kind, transfer
// encoding and charset from its header; a text part's body decoded and converted, an empty line after
// it; an embedded message decoded; an attachment's header rewritten and its body gone with Hide File
// Code. The streamed part must give this.
std::string WholeChunk(const std::string& chunk, const mime::DecodeOptions& options) {
  if (chunk.empty()) return chunk;
  const std::size_t end = text::Find(chunk, "\r\n\r\n");
  std::string header = end == std::string::npos ? chunk : chunk.substr(0, end + 4);
  std::string body = end == std::string::npos ? "" : chunk.substr(end + 4);
  const mime::PartKind kind = mime::PartKindOf(header);
  // A text part that names a file has its header rewritten as an attachment's.
  if (kind == mime::PartKind::Attachment || (kind == mime::PartKind::Text && mime::NamesAFile(header)))
    mime::RewriteAttachmentHeader(header, options);
  if (!body.empty()) {
    switch (kind) {
      case mime::PartKind::Text: {
        (void)mime::DecodePartBody(body, mime::TransferEncodingOf(header));
        std::string copy(text::TrimRight(body));
        if (mime::ConvertBodyText(copy, mime::ReadingOf(mime::CharsetOf(header), options))) body = std::move(copy);
        body += "\r\n\r\n";
        break;
      }
      case mime::PartKind::Message: mime::DecodeEmbeddedMessage(body, options); break;
      case mime::PartKind::Attachment:
        if (options.hideFileCode) body = "\r\n";
        break;
      default: break;
    }
  }
  return header + body;
}

TEST(WritePartTest, AgreesWithTheWholeChunk) {
  std::mt19937 random(91);
  mime::PartWork work;  // kept across the chunks, as in a decode: their headers repeat
  for (int n = 0; n < 4000; ++n) {
    const std::string chunk = RandomChunk(random);
    const bool closed = random() % 2 != 0;
    const bool last = random() % 2 != 0;
    mime::DecodeOptions options;
    options.hideFileCode = random() % 2 != 0;
    std::string expected = WholeChunk(LinesWithCrLf(chunk, closed), options);
    if (last) expected.resize(text::TrimRight(expected).size());
    const text::SourceText source{chunk, closed};
    ASSERT_EQ(Written(chunk, options.hideFileCode, closed, last, &work, text::EndOfLines(source)), expected)
        << testing::PrintToString(chunk) << " closed " << closed << " last " << last << " hide " << options.hideFileCode;
  }
}

}  // namespace

namespace {

// The UTF-8 check and converter read in pieces; the whole-text conversion reads with ICU. Wherever the
// text is cut, they must agree on whether it is strict UTF-8 and on its cp932 bytes (CR LF breaks).
TEST(Utf8StreamTest, AgreesWithTheWholeTextConversion) {
  std::mt19937 random(5);
  const std::vector<std::string> pieces = {"a", "\r\n", "\r", "\n", "\x1a\x1c\x7f", "\xc2\xa2", "\xc3\xa9",
                                           "\xe3\x81\x82", "\xe2\x80\x94", "\xe3\x80\x9c", "\xef\xbb\xbf",
                                           "\xe2\x80\x8b", "\xf0\x9f\x98\x80", "\xf3\xa0\x80\x81", "\xef\xbf\xbe",
                                           "\xe0\xa0\x80", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf",
                                           // not strict UTF-8
                                           "\xc0\xaf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                           "\xf5\x80\x80\x80", "\xe3\x81", "\x80", "\xff"};
  charset::Utf8ToCp932Converter converter(kSubstitute, charset::Utf8ToCp932Converter::Breaks::CrLf);
  ASSERT_TRUE(converter.Ready());
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int count = static_cast<int>(random() % (n % 10 == 0 ? 60 : 12));
    const bool strict = random() % 2 != 0;
    for (int k = 0; k < count; ++k) text += pieces[random() % (strict ? 18 : pieces.size())];
    std::vector<std::size_t> cuts;
    for (std::size_t pos = 0; pos < text.size(); pos += 1 + random() % 40) cuts.push_back(pos);
    cuts.push_back(text.size());
    const auto whole = unicode::Utf8ToCp932(text, charset::Unmappable::Substitute);
    for (const auto method : {charset::Utf8Validator::Method::Fastest, charset::Utf8Validator::Method::Avx2,
                              charset::Utf8Validator::Method::ByteByByte}) {
      charset::Utf8Validator validator(method);
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        validator.Feed(reinterpret_cast<const unsigned char*>(text.data()) + cuts[i], cuts[i + 1] - cuts[i]);
      validator.Finish();
      ASSERT_EQ(validator.Valid(), whole.has_value()) << testing::PrintToString(text) << static_cast<int>(method);
    }
    if (!whole) continue;
    charset::Utf8ToCp932Converter pieceConverter(kSubstitute, charset::Utf8ToCp932Converter::Breaks::CrLf);
    std::string streamed;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      std::vector<char> out(charset::Utf8ToCp932Converter::RoomFor(cuts[i + 1] - cuts[i]));
      const char* end = pieceConverter.Convert(reinterpret_cast<const unsigned char*>(text.data()) + cuts[i],
                                               cuts[i + 1] - cuts[i], out.data());
      streamed.append(out.data(), static_cast<std::size_t>(end - out.data()));
    }
    ASSERT_EQ(streamed, text::NormaliseLineBreaks(*whole)) << testing::PrintToString(text);
  }
}

}  // namespace

namespace {

// The four-state machine of RemoveSpacesInBWords, byte by byte as the rules state it; the function
// walks it by runs and must drop exactly the same spaces.
std::string SpacesRemovedByteByByte(std::string_view text) {
  enum class State { Outside, InLabel, AtB, InPayload };
  State state = State::Outside;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char cur = text[i];
    const char prev = i > 0 ? text[i - 1] : '\0';
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case State::Outside:
        if (cur == '=' && next == '?') state = State::InLabel;
        break;
      case State::InLabel:
        if ((cur == 'b' || cur == 'B') && prev == '?' && next == '?') state = State::AtB;
        break;
      case State::AtB: state = State::InPayload; break;
      case State::InPayload:
        if (cur == '?' && next == '=') state = State::Outside;
        break;
    }
    if (cur == ' ' && (state == State::AtB || state == State::InPayload)) continue;
    out.push_back(cur);
  }
  return out;
}

TEST(RemoveSpacesInBWordsTest, AgreesWithTheByteByByteMachine) {
  std::mt19937 random(17);
  const std::vector<std::string> pieces = {"=?", "?=", "?b?", "?B?", "?q?", " ", "  ", "=", "?", "b", "B", "a", "\t", "\x82\xa0"};
  for (int n = 0; n < 20000; ++n) {
    std::string text = "=??b?=";  // so that the machine runs
    for (int k = static_cast<int>(random() % 16); k > 0; --k) text += pieces[random() % pieces.size()];
    std::rotate(text.begin(), text.begin() + static_cast<long>(random() % text.size()), text.end());
    std::string out;
    if (!mime::RemoveSpacesInBWords(text, out)) continue;
    ASSERT_EQ(out, SpacesRemovedByteByByte(text)) << testing::PrintToString(text);
  }
}

}  // namespace

namespace {

// The walk of a part's body skips lines; none it skips may start with "--" or name a boundary, and it
// stops at a line start.
TEST(BoundaryListTest, SkipsOnlyLinesThatCannotMatter) {
  std::mt19937 random(29);
  const std::vector<std::string> pieces = {"a", "-", "--", "=", "boundary=", "BoUnDaRy=", "\r\n", "\n", "\r", " ", "\x82\x2d", "y="};
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = static_cast<int>(random() % 30); k > 0; --k) text += pieces[random() % pieces.size()];
    const std::size_t skipped = mime::BoundaryList::SkipToLineThatMayMatter(text, 0);
    ASSERT_LE(skipped, text.size());
    ASSERT_TRUE(skipped == 0 || text[skipped - 1] == '\n' || text[skipped - 1] == '\r') << testing::PrintToString(text);
    text::LineCursor cursor(text::SourceText{text});
    text::Line line;
    while (cursor.Next(line) && line.start < skipped) {
      ASSERT_FALSE(line.text.substr(0, 2) == "--") << testing::PrintToString(text);
      ASSERT_FALSE(text::MayContainNoCase(line.text, "boundary=")) << testing::PrintToString(text);
    }
  }
}

// The places worth a look, found 32 bytes at a time, are those the byte-by-byte search finds, from
// every start, across block edges and at the ends of the text.
TEST(BoundaryListTest, BothSearchesFindThePlacesWorthALook) {
  using Search = mime::BoundaryList::Search;
  std::mt19937 random(31);
  const std::vector<std::string> pieces = {"a", "-", "--", "=", "y", "Y=", "y=", "\r\n", "\x82\x2d", "\x1b$B-=-=",
                                           std::string(40, 'x'), "boundary=", "\n--"};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    for (int k = static_cast<int>(random() % 24); k > 0; --k) text += pieces[random() % pieces.size()];
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const std::size_t byByte = mime::BoundaryList::NextPlaceWorthALook(text, at, Search::ByByte);
      ASSERT_EQ(mime::BoundaryList::NextPlaceWorthALook(text, at, Search::Fastest), byByte)
          << testing::PrintToString(text) << " from " << at;
      if (byByte == std::string::npos) continue;
      // What the search finds is such a place.
      ASSERT_TRUE((text[byByte] == '-' && byByte + 1 < text.size() && text[byByte + 1] == '-') ||
                  (text[byByte] == '=' && byByte > 0 && (text[byByte - 1] | 0x20) == 'y'))
          << testing::PrintToString(text) << " from " << at;
    }
  }
}

}  // namespace

namespace {

TEST(SenderCarrierTest, TheDomainsOfEachCarrier) {
  using codec::Carrier;
  const std::pair<const char*, Carrier> cases[] = {
      {"docomo.ne.jp", Carrier::Docomo},       {"DoCoMo.NE.JP", Carrier::Docomo},
      {"mail.docomo.ne.jp", Carrier::None},    {"ezweb.ne.jp", Carrier::Au},
      {"hb.ezweb.ne.jp", Carrier::Au},         {"au.com", Carrier::Au},
      {"xau.com", Carrier::None},              {"softbank.ne.jp", Carrier::SoftBank},
      {"t.softbank.ne.jp", Carrier::SoftBank}, {"i.softbank.jp", Carrier::SoftBank},
      {"softbank.jp", Carrier::None},          {"disney.ne.jp", Carrier::SoftBank},
      {"k.vodafone.ne.jp", Carrier::SoftBank}, {"vodafone.ne.jp", Carrier::None},
      {"notezweb.ne.jp", Carrier::None},       {"", Carrier::None},
  };
  for (const auto& [domain, carrier] : cases) EXPECT_EQ(mime::CarrierOfDomain(domain), carrier) << domain;
}

TEST(SenderCarrierTest, TheAddressesDomain) {
  EXPECT_EQ(mime::AddressDomain(" =?ISO-2022-JP?B?GyRCRURDZhsoQg==?= <taro@docomo.ne.jp>"), "docomo.ne.jp");
  EXPECT_EQ(mime::AddressDomain(" taro@ezweb.ne.jp (Taro)"), "ezweb.ne.jp");
  EXPECT_EQ(mime::AddressDomain(" <>"), "");
  EXPECT_EQ(mime::AddressDomain(" Taro"), "");
}

}  // namespace

namespace {

// An attachment's name in a Shift_JIS word shows the carrier's emoji in a Unicode result only.
TEST(SenderCarrierTest, AttachmentNamesShowTheCarriersEmoji) {
  const std::string header = "Content-Type: image/jpeg; name=\"=?Shift_JIS?B?+Yc=?=.jpg\"\r\n\r\n";  // F987
  mime::DecodeOptions options;
  options.carrier = codec::Carrier::Docomo;
  options.resultCode = mime::ResultCode::Unicode;
  std::string shown = header;
  mime::RewriteAttachmentHeader(shown, options);
  char kept[charset::kKeptCharacterSize];
  const std::string keycap = "1" + std::string(kept, charset::PutKeptCharacter(kept, 0xFE0F)) +
                             std::string(kept, charset::PutKeptCharacter(kept, 0x20E3));
  EXPECT_EQ(shown, "Content-Type: image/jpeg; name=\"" + keycap + ".jpg\"\r\n\r\n");
  options.carrier = codec::Carrier::None;
  std::string kept932 = header;
  mime::RewriteAttachmentHeader(kept932, options);
  EXPECT_EQ(kept932, "Content-Type: image/jpeg; name=\"\xf9\x87.jpg\"\r\n\r\n");
}

}  // namespace
