// Boundary parameter, part bodies, header words, attachment headers and part decoding.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>
#include <string>

#include "mime/attachment_header.h"
#include "mime/boundary.h"
#include "mime/charset.h"
#include "mime/header_words.h"
#include "mime/part.h"
#include "mime/part_body.h"
#include "text/pattern.h"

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
  EXPECT_EQ(mime::DecodeHeaderWords(text), GetParam().changed);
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
        HeaderCase{"EucB", "Subject: =?EUC-JP?B?xvzL3Ljs?=", true, "Subject: \x93\xfa\x96\x7b\x8c\xea"},
        HeaderCase{"ShiftJisDashB", "Subject: =?SHIFT-JIS?B?k/qWe4zq?=", true, "Subject: \x93\xfa\x96\x7b\x8c\xea"},
        HeaderCase{"UnknownLabelStays", "Subject: =?GB2312?B?xOO6ww==?=", true, "Subject: =?GB2312?B?xOO6ww==?="},
        HeaderCase{"RunsOfSpacesShrink", "X-A: a   b ", true, "X-A: a b"},
        HeaderCase{"LineBreaksBecomeCrLf", "X-A: a\nb", true, "X-A: a\r\nb"},
        // An opening without "?=" is plain text; the B-word space removal still applies to it.
        HeaderCase{"UnterminatedWordIsKept", "Subject: " + B(kJisA) + " tail =?ISO-2022-JP?B?GyRC x", true,
                   "Subject: \x82\xa0 tail =?ISO-2022-JP?B?GyRCx"},
        HeaderCase{"Empty", "", false, ""}),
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
  EXPECT_FALSE(mime::ConvertTextCharset(sjis, mime::CharsetCode::ShiftJis));
  EXPECT_EQ(sjis, "\x82\xa0");
  std::string jis = "\x1b$B$\"\x1b(B\n";
  EXPECT_TRUE(mime::ConvertTextCharset(jis, mime::CharsetCode::None));
  EXPECT_EQ(jis, "\x82\xa0\r\n");
  std::string badUtf8 = "\xff\xfe";
  EXPECT_FALSE(mime::ConvertTextCharset(badUtf8, mime::CharsetCode::Utf8));
  EXPECT_EQ(badUtf8, "\xff\xfe");
  EXPECT_FALSE(mime::ConvertUnicodeText("abc", mime::CharsetCode::Iso2022Jp).has_value());
  // Half-width katakana double in size; a long run of them still converts.
  std::string eucKana;
  for (int i = 0; i < 10000; ++i) eucKana += "\x8e\xb1";
  ASSERT_TRUE(mime::ConvertTextCharset(eucKana, mime::CharsetCode::EucJp));
  EXPECT_EQ(eucKana.size(), 20000u);
}

// ---- Attachment headers ----
TEST(RewriteAttachmentHeaderTest, UnfoldsByTheFoldKind) {
  std::string header =
      "--b\r\nContent-Type: application/pdf;\r\n\tname=\"" + B(kJisA) + ".pdf\"\r\nSubject: " + B(kJisA) + "\r\n " +
      B(kJisI) + "\r\nContent-Disposition: attachment\r\n filename*0*=UTF-8''%E6;\r\n filename*1*=%97\r\n\r\n";
  mime::RewriteAttachmentHeader(header);
  EXPECT_EQ(header,
            "--b\r\nContent-Type: application/pdf;\r\n name=\"\x82\xa0.pdf\"\r\nSubject: \x82\xa0\x82\xa2\r\n"
            "Content-Disposition: attachment\r\n filename*0*=UTF-8''%E6;\r\n filename*1*=%97\r\n\r\n");
  std::string empty;
  mime::RewriteAttachmentHeader(empty);
  EXPECT_EQ(empty, "");
}

// ---- Parts ----
std::string Decoded(std::string part, bool hide = true) {
  mime::DecodeOptions options;
  options.hideFileCode = hide;
  (void)mime::DecodePart(part, options);
  return part;
}

TEST(DecodePartTest, TextPartIsConvertedAndFollowedByAnEmptyLine) {
  EXPECT_EQ(Decoded("--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n\x1b$B$\"\x1b(B\r\n"),
            "--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n\x82\xa0\r\n\r\n");
}

TEST(DecodePartTest, KindNeedsOneSpaceAfterTheColon) {
  const std::string part = "--b\r\nContent-Type:text/plain; charset=iso-2022-jp\r\n\r\n\x1b$B$\"\x1b(B\r\n";
  EXPECT_EQ(Decoded(part), part);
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

TEST(DecodePartTest, PreambleAndClosingChunksPassThrough) {
  EXPECT_EQ(Decoded("--b--\r\n"), "--b--\r\n");
  std::string empty;
  EXPECT_FALSE(mime::DecodePart(empty, {}));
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
