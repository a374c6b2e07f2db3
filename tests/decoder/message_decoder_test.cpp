// The message decoder on small sources: header unfolding, encodings, boundaries, part states.
#include "decoder/message_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Only the switch under test changes; the other options keep their defaults, so a new default in
// DecodeOptions reaches these tests too.
decoder::DecodeOptions WithHideFileCode(bool on) {
  decoder::DecodeOptions options;
  options.hideFileCode = on;
  return options;
}

// An aggregate filled by position, so reordering the fields silently swaps expectations: header
// and body are both strings and would still compile.
struct MessageCase {
  // Becomes part of the test's name through the generator at the end of the suite, so it must be
  // unique and hold only letters, digits or underscores. The pointer owns nothing; string literals
  // outlive the tests.
  const char* name;
  std::string source;
  bool hideFileCode;
  std::string header;
  std::string body;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class DecodeMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(DecodeMessageTest, SplitsAndDecodes) {
  const MessageCase& c = GetParam();
  // Both outputs start non-empty, so a decoder that appended to them, or left them alone for an
  // empty source, would fail the comparisons.
  std::string header = "stale", body = "stale";
  EXPECT_TRUE(decoder::DecodeMessage(c.source, header, body, WithHideFileCode(c.hideFileCode)));
  EXPECT_EQ(header, c.header);
  EXPECT_EQ(body, c.body);
}

// Ends in a line break so that a case can append the closing "--b--" directly. The part names no
// transfer encoding, so when shown its AAAA and BBBB lines are expected unchanged.
const std::string kAttachmentPart =
    "--b\r\nContent-Type: application/octet-stream;\r\n name=x.bin\r\n\r\nAAAA\r\nBBBB\r\n";

// A non-empty expected header keeps its last CR LF, while the empty line after it belongs to
// neither output. The body loses its final line breaks: "a=3D=\r\nb\r\n\r\n" gives "a=b", as =3D
// is "=" and the "=" at the line end joins the lines. QUJD and REVG are base64 for ABC and DEF. In
// LastCharsetWins the escaped bytes 24 22 are the kana あ, which is 82 A0 in Shift_JIS.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeMessageTest,
    testing::Values(
        MessageCase{"EmptySource", "", true, "", ""},
        MessageCase{"FirstLineEmpty", "\r\nA: b\r\n\r\nbody\r\n", true, "", "body"},
        MessageCase{"NoEmptyLineNoBody", "Subject: x\r\nContent-Transfer-Encoding: base64", true,
                    "Subject: x\r\nContent-Transfer-Encoding: base64\r\n", ""},
        MessageCase{"EmptySubjectTakesTheFoldWithItsSpace", "Subject:\r\n =?X?Q?a?=\r\n\r\n", true,
                    "Subject: =?X?Q?a?=\r\n", ""},
        MessageCase{"SubjectWordsJoinWithoutSpace", "Subject: =?X?Q?a?=\r\n =?X?Q?b?=\r\n\r\n", true,
                    "Subject: =?X?Q?a?==?X?Q?b?=\r\n", ""},
        MessageCase{"OtherFoldsJoinWithOneSpace", "Received: from a\r\n\t  by b\r\n\r\n", true,
                    "Received: from a by b\r\n", ""},
        MessageCase{"TransferEncodingAnyCase", "CONTENT-TRANSFER-ENCODING: BASE64\r\n\r\nQUJD\r\n", true,
                    "CONTENT-TRANSFER-ENCODING: BASE64\r\n", "ABC"},
        MessageCase{"TransferEncodingAfterAnySpacing", "Content-Transfer-Encoding: \t base64\r\n\r\nQUJD\r\n", true,
                    "Content-Transfer-Encoding: \t base64\r\n", "ABC"},
        MessageCase{"TransferEncodingWithoutSpace", "Content-Transfer-Encoding:quoted-printable\r\n\r\na=3Db\r\n", true,
                    "Content-Transfer-Encoding:quoted-printable\r\n", "a=b"},
        MessageCase{"LastCharsetWins",
                    "A: x; charset=utf-7\r\nB: y; charset=shift_jis\r\nC: charset=koi8-r\r\n\r\n\x1b$B$\"\x1b(B\r\n",
                    true, "A: x; charset=utf-7\r\nB: y; charset=shift_jis\r\nC: charset=koi8-r\r\n", "\x82\xa0"},
        MessageCase{"DotLineInBase64", "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n.\r\nREVG\r\n", true,
                    "Content-Transfer-Encoding: base64\r\n", "ABC\r\n.\r\nDEF"},
        MessageCase{"QuotedPrintableBody", "Content-Transfer-Encoding: quoted-printable\r\n\r\na=3D=\r\nb\r\n\r\n", true,
                    "Content-Transfer-Encoding: quoted-printable\r\n", "a=b"},
        MessageCase{"EmptyHeaderLinesCollapse", "A: 1\r\nB: \r\n\r\nx\r\n", true, "A: 1\r\nB:\r\n", "x"},
        MessageCase{"BoundaryWithTrailingSpaceIsNoBoundary",
                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b \r\nx\r\n--b\r\ny\r\n--b--\r\n", true,
                    "Content-Type: multipart/mixed; boundary=b\r\n", "--b \r\nx\r\n--b\r\ny\r\n--b--"},
        MessageCase{"HiddenAttachmentKeepsItsHeader",
                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + kAttachmentPart + "--b--\r\n", true,
                    "Content-Type: multipart/mixed; boundary=b\r\n",
                    "--b\r\nContent-Type: application/octet-stream;\r\n name=x.bin\r\n\r\n--b--"},
        MessageCase{"ShownAttachmentKeepsItsContent",
                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + kAttachmentPart + "--b--\r\n", false,
                    "Content-Type: multipart/mixed; boundary=b\r\n",
                    "--b\r\nContent-Type: application/octet-stream;\r\n name=x.bin\r\n\r\nAAAA\r\nBBBB\r\n--b--"},
        MessageCase{"NamedTextPartStaysWhole",
                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain; "
                    "name=a.txt\r\n\r\nhello\r\n--b--\r\n",
                    true, "Content-Type: multipart/mixed; boundary=b\r\n",
                    "--b\r\nContent-Type: text/plain; name=a.txt\r\n\r\nhello\r\n\r\n\r\n--b--"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The parameterized tests run under the "Cases/" prefix, so plain tests can share the suite name.
// Linear cost shows only as running time; the assertions check that the output is complete.
TEST(DecodeMessageTest, ManyBoundaryLinesStayLinear) {
  // Every line names a new boundary and is one: a list compared line by line would be quadratic.
  std::string source = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
  // Pass i writes the delimiter that pass i-1 named: "--b0" matches the message header and names
  // b1, then "--b1" follows. The last name, b20000, has no delimiter line.
  for (int i = 0; i < 20000; ++i)
    source += "--b" + std::to_string(i) + "\r\nContent-Type: x/y; boundary=b" + std::to_string(i + 1) + "\r\n";
  std::string header, body;
  decoder::DecodeMessage(source, header, body, WithHideFileCode(true));
  EXPECT_EQ(body.substr(0, 4), "--b0");
  // The two dashes matter: "boundary=b19999" also occurs in the text, but only the last delimiter
  // line holds "--b19999".
  EXPECT_NE(body.find("--b19999"), std::string::npos);
}

TEST(DecodeMessageTest, LongPreambleOfHeaderLikeLinesStaysLinear) {
  // 400,000 preamble lines, each a "Content-Type:" line without a charset: a charset search that read
  // the rest of the preamble again at every "C" would take minutes here.
  std::string preamble;
  for (int i = 0; i < 400000; ++i) preamble += "Content-Type: text/plain; line " + std::to_string(i) + "\r\n";
  // The empty line ends the message header before the preamble, so these lines are body text
  // despite looking like header fields.
  const std::string source = "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + preamble +
                             "--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n--b--\r\n";
  std::string header, body;
  decoder::DecodeMessage(source, header, body, WithHideFileCode(true));
  // The preamble must come back byte for byte, neither unfolded nor trimmed. The text part gains
  // two empty lines before the closing delimiter, as in NamedTextPartStaysWhole; the attachment
  // cases gain none.
  EXPECT_EQ(body, preamble + "--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n\r\n\r\n--b--");
}

}  // namespace
