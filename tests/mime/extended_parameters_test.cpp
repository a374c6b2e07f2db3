// Parameter values in the extended form: pieces found, joined, percent-decoded and converted.
#include "mime/extended_parameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// 見積書.pdf in the codes the tests use.
constexpr char kNameSjis[] = "\x8c\xa9\x90\xcf\x8f\x91.pdf";
constexpr char kNameUtf8Pct[] = "%E8%A6%8B%E7%A9%8D%E6%9B%B8.pdf";
// ESC $ B 8+ @Q =q ESC ( B .pdf, split over two pieces inside the kanji run.
constexpr char kNameJisPct0[] = "%1B%24%428%2B%40Q";
constexpr char kNameJisPct1[] = "%3Dq%1B%28B.pdf";

struct RewriteCase {
  const char* name;
  std::string header;
  std::string expected;  // empty: nothing rewritten
};
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteExtendedParametersTest : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteExtendedParametersTest, ShowsTheReadableName) {
  const RewriteCase& c = GetParam();
  const auto rewritten = mime::RewriteExtendedParameters(c.header, {});
  if (c.expected.empty()) {
    EXPECT_FALSE(rewritten.has_value()) << *rewritten;
  } else {
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(*rewritten, c.expected);
  }
}

const std::string kDisposition = "Content-Disposition: attachment;\r\n ";

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteExtendedParametersTest,
    testing::Values(
        RewriteCase{"Utf8Whole", kDisposition + "filename*=UTF-8''" + kNameUtf8Pct + "\r\n",
                    kDisposition + "filename=\"" + kNameSjis + "\"\r\n"},
        RewriteCase{"JisInTwoPiecesOnTheirOwnLines",
                    kDisposition + "filename*0*=ISO-2022-JP''" + kNameJisPct0 + ";\r\n filename*1*=" + kNameJisPct1 +
                        "\r\n",
                    kDisposition + "filename=\"" + kNameSjis + "\"\r\n"},
        RewriteCase{"PiecesOutOfOrderAndAPlainOne",
                    "Content-Type: application/pdf; name*1=\".pdf\"; name*0*=utf-8'ja'%E8%A6%8B%E7%A9%8D%E6%9B%B8\r\n",
                    std::string("Content-Type: application/pdf; name=\"") + kNameSjis + "\"\r\n"},
        RewriteCase{"ShiftJisWithLanguageAndAParameterAfter",
                    "Content-Disposition: attachment; filename*=Shift_JIS'ja'%8C%A9%90%CF%8F%91.pdf; size=3\r\n",
                    std::string("Content-Disposition: attachment; filename=\"") + kNameSjis + "\"; size=3\r\n"},
        RewriteCase{"EucJp", "Content-Type: text/plain; name*=EUC-JP''%B8%AB%C0%D1%BD%F1.pdf\r\n",
                    std::string("Content-Type: text/plain; name=\"") + kNameSjis + "\"\r\n"},
        RewriteCase{"UnknownCharsetStays", "Content-Type: x/y; name*=GB2312''%C4%E3\r\n", ""},
        RewriteCase{"BrokenUtf8Stays", "Content-Type: x/y; name*=UTF-8''%E8%A6\r\n", ""},
        RewriteCase{"PlainParametersStay", "Content-Type: x/y; name=\"a*b\"; filename=c\r\n", ""},
        RewriteCase{"BadEscapeStandsForItself", "Content-Type: x/y; name*=us-ascii''100%25%zz\r\n",
                    "Content-Type: x/y; name=\"100%%zz\"\r\n"},
        RewriteCase{"GapEndsTheValue", "Content-Type: x/y; name*0=a; name*2=c\r\n",
                    "Content-Type: x/y; name=\"a\"; name*2=c\r\n"},
        // Only names of files are shown: other extended parameters stay as they came.
        RewriteCase{"OtherParametersStay", "Content-Type: x/y; title*=UTF-8''%E8%A6%8B; charset*=us-ascii''a\r\n", ""},
        RewriteCase{"NameBesideAnotherOne", "Content-Type: x/y; title*=us-ascii''t; NAME*=us-ascii''n\r\n",
                    "Content-Type: x/y; title*=us-ascii''t; NAME=\"n\"\r\n"},
        // A line break in a value would start a header line of its own.
        RewriteCase{"LineBreakInAValueIsASpace", "Content-Type: x/y; name*=us-ascii''a%0D%0Ab\r\n",
                    "Content-Type: x/y; name=\"a  b\"\r\n"},
        // Damaged headers. A quote left open at the end of its line is no value: the parameter stays
        // as it came, its next piece too, and does not swallow the line after it.
        RewriteCase{"QuoteOpenAtTheLineEndStays",
                    kDisposition + "filename*0*=\"UTF-8''%E8%A6%8B;\r\n filename*1*=\"%E7%A9%8D.pdf\";\r\n", ""},
        RewriteCase{"QuotedValueOfOneLineBesideAnOpenOne",
                    kDisposition + "name*=\"UTF-8''%E8%A6%8B\r\n filename*=\"UTF-8''" + kNameUtf8Pct + "\"\r\n",
                    kDisposition + "name*=\"UTF-8''%E8%A6%8B\r\n filename=\"" + kNameSjis + "\"\r\n"},
        // An extended opening piece without charset'language' is not in the extended form.
        RewriteCase{"ExtendedOpeningWithoutCharsetStays", "Content-Type: x/y; name*=%E8%A6%8B; filename*0*=a%20b\r\n", ""},
        // A parameter after white space or a line break, on a line that does not begin with white space.
        RewriteCase{"PieceAfterAStrayByteAndASpace",
                    "Content-Disposition: attachment;\r\n\x81 filename*=UTF-8''" + std::string(kNameUtf8Pct) + "\r\n",
                    "Content-Disposition: attachment;\r\n\x81 filename=\"" + std::string(kNameSjis) + "\"\r\n"},
        RewriteCase{"PieceAtTheStartOfALine",
                    "Content-Disposition: attachment;\r\nfilename*=UTF-8''" + std::string(kNameUtf8Pct) + "\r\n",
                    "Content-Disposition: attachment;\r\nfilename=\"" + std::string(kNameSjis) + "\"\r\n"},
        RewriteCase{"NotInsideAWord", "Content-Type: x/y; xname*=UTF-8''a; a.filename*=UTF-8''b\r\n", ""}));

TEST(FindExtendedParametersTest, NamesKeepTheirFirstSpellingAndCaseFolds) {
  const auto found = mime::FindExtendedParameters("X: y; FileName*0=a; filename*1=b; NAME*=''c");
  // (NAME*= opens with an empty charset and language: its quotes are there.)
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "FileName");
  EXPECT_EQ(found[0].bytes, "ab");
  EXPECT_EQ(found[0].pieces.size(), 2u);
  EXPECT_EQ(found[1].name, "NAME");
  EXPECT_EQ(found[1].bytes, "c");
}

TEST(FindExtendedParametersTest, HostileInputStaysBounded) {
  // Many pieces with huge numbers, unterminated quotes and stray stars.
  std::string header = "X: y";
  for (int i = 0; i < 5000; ++i)
    header += "; n*" + std::to_string(i * 7919) + "*=" + (i == 0 ? "''" : "") + "%4" + std::to_string(i % 10);
  header += "; q*=\"unterminated; *=; a*b=c; n*99999999999999999999=x";
  const auto found = mime::FindExtendedParameters(header);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].bytes, "@");  // only piece 0 (%40) starts a chain; piece 7919 leaves a gap
}

}  // namespace
