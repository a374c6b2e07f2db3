// Whole mails through the decode command: each fixture in tests/data against its readable text.
#include "decoder/decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>


namespace {

using namespace std::string_literals;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PLUMEREAD_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a terminal shows of a decode: the copied text in UTF-8 with LF line ends.
std::string AsShown(const std::string& resultText) {
  std::string copied = decoder::ClipboardText(resultText);
  std::string lf;
  for (std::size_t i = 0; i < copied.size(); ++i)
    if (!(copied[i] == '\r' && i + 1 < copied.size() && copied[i + 1] == '\n')) lf.push_back(copied[i]);
  return decoder::ShiftJisToUtf8(lf);
}

struct MailCase {
  const char* mail;
  const char* expected;
  bool pasted;
  bool hideFileCode;
  decoder::TextCode textCode = decoder::TextCode::Auto;
};
void PrintTo(const MailCase& c, std::ostream* os) { *os << c.mail; }

class DecodeMailTest : public testing::TestWithParam<MailCase> {};

TEST_P(DecodeMailTest, GivesTheReadableText) {
  const MailCase& c = GetParam();
  const std::string source = ReadFixture(c.mail);
  decoder::DecodeOptions options;
  options.hideFileCode = c.hideFileCode;
  options.textCode = c.textCode;
  const auto result = c.pasted ? decoder::DecodeSource(source, std::nullopt, options)
                               : decoder::DecodeSource(source, std::string_view(source), options);
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(AsShown(result.text), ReadFixture(c.expected));
  if (!c.pasted) {
    EXPECT_EQ(decoder::DecodeFileSource(source, options).text, result.text);
  }
  // Written as it is made: the copied form, and what a terminal shows of it.
  std::string streamed, shown;
  mime::StringSink streamedSink(streamed), shownSink(shown);
  decoder::TerminalTextSink terminal(shownSink);
  for (decoder::ResultSink* sink : {static_cast<decoder::ResultSink*>(&streamedSink), static_cast<decoder::ResultSink*>(&terminal)}) {
    const auto status = c.pasted ? decoder::DecodePastedSourceTo(source, options, *sink)
                                 : decoder::DecodeFileSourceTo(source, options, *sink);
    EXPECT_EQ(status, decoder::DecodeStatus::Decoded);
  }
  terminal.Finish();
  EXPECT_EQ(streamed, decoder::ClipboardText(result.text));
  EXPECT_EQ(shown, AsShown(result.text));
}

std::string CaseName(const testing::TestParamInfo<MailCase>& info) {
  std::string name = info.param.expected;
  name = name.substr(0, name.find(".expected"));
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DecodeMailTest,
    testing::Values(
        MailCase{"iso-2022-jp-7bit.eml", "iso-2022-jp-7bit.expected", false, true},
        MailCase{"euc-jp-8bit-halfwidth-kana.eml", "euc-jp-8bit-halfwidth-kana.expected", false, true},
        MailCase{"shift-jis-quoted-printable.eml", "shift-jis-quoted-printable.expected", false, true},
        MailCase{"utf-8-base64.eml", "utf-8-base64.expected", false, true},
        MailCase{"utf-7.eml", "utf-7.expected", false, true},
        MailCase{"multipart-attachment.eml", "multipart-attachment.hide-on.expected", false, true},
        MailCase{"multipart-attachment.eml", "multipart-attachment.hide-off.expected", false, false},
        MailCase{"rfc2231-filename.eml", "rfc2231-filename.expected", false, true},
        MailCase{"nested-multipart.eml", "nested-multipart.expected", false, true},
        MailCase{"forwarded-with-filename.eml", "forwarded-with-filename.expected", false, true},
        MailCase{"missing-closing-boundary.eml", "missing-closing-boundary.expected", false, true},
        MailCase{"folded-encoded-words.eml", "folded-encoded-words.expected", false, true},
        MailCase{"misspelt-iso-2202-jp.eml", "misspelt-iso-2202-jp.expected", false, true},
        MailCase{"raw-jis-header.eml", "raw-jis-header.expected", false, true},
        MailCase{"jis-line-break-in-kanji.eml", "jis-line-break-in-kanji.expected", false, true},
        MailCase{"reason-block.eml", "reason-block.expected", false, true},
        MailCase{"pasted-broken-header.txt", "pasted-broken-header.expected", true, true},
        // Raw UTF-8 read as UTF-8: header lines (beside encoded words), bodies without a charset or
        // labelled us-ascii or ISO-2022-JP; Latin-1 text stays as it was.
        MailCase{"raw-utf8-header.eml", "raw-utf8-header.expected", false, true},
        MailCase{"raw-utf8-8bit-body.eml", "raw-utf8-8bit-body.expected", false, true},
        MailCase{"raw-utf8-parts.eml", "raw-utf8-parts.expected", false, true},
        // Part headers written without a space after the colon, as phones write them.
        MailCase{"phone-header-without-space.eml", "phone-header-without-space.expected", false, true},
        // A Shift_JIS word holding a user-defined code (docomo's emoji F8D7) decodes like any other.
        MailCase{"shift-jis-user-defined-code.eml", "shift-jis-user-defined-code.expected", false, true},
        // A Shift_JIS word holding an IBM extension (髙, FBFC) decodes too.
        MailCase{"shift-jis-ibm-extension-word.eml", "shift-jis-ibm-extension-word.expected", false, true},
        // Parts without a charset of their own: EUC-JP read as EUC-JP; Shift_JIS and "é abc" as they came.
        MailCase{"unlabelled-euc-jp-parts.eml", "unlabelled-euc-jp-parts.expected", false, true},
        // RFC 2231 names in damaged headers: a quote never closed, a line that starts with a stray byte.
        MailCase{"rfc2231-damaged.eml", "rfc2231-damaged.expected", false, true},
        // Phone emoji in Shift_JIS: the Shift_JIS result keeps the carriers' codes whoever sent them.
        MailCase{"carrier-emoji-docomo.eml", "carrier-emoji-docomo.expected", false, true},
        MailCase{"carrier-emoji-softbank.eml", "carrier-emoji-softbank.expected", false, true},
        // An embedded message inside an embedded message: its body, raw UTF-8 under no label, as UTF-8.
        MailCase{"forwarded-inside-forwarded.eml", "forwarded-inside-forwarded.expected", false, true},
        // Texts that read as before: Shift_JIS and EUC-JP raw in a header and a body, a short EUC-JP
        // body that is also UTF-8 with one multi-byte sequence, a label that lies.
        MailCase{"raw-shift-jis-header-and-body.eml", "raw-shift-jis-header-and-body.expected", false, true},
        MailCase{"raw-euc-jp-header-and-body.eml", "raw-euc-jp-header-and-body.expected", false, true},
        MailCase{"euc-jp-short-utf8-lookalike.eml", "euc-jp-short-utf8-lookalike.expected", false, true},
        MailCase{"lying-charset-label.eml", "lying-charset-label.expected", false, true},
        // Words of several charsets on one line, each read in its own code, their labels as written.
        MailCase{"words-of-several-charsets-on-one-line.eml", "words-of-several-charsets-on-one-line.expected", false, true},
        // Base64 cut inside a group (a single-part body and a part), and encoded line by line.
        MailCase{"base64-cut-inside-group.eml", "base64-cut-inside-group.expected", false, true},
        MailCase{"base64-cut-inside-group-part.eml", "base64-cut-inside-group-part.expected", false, true},
        MailCase{"base64-line-by-line.eml", "base64-line-by-line.expected", false, true},
        // RFC 2231 names, Hide File Code on and off, a text part that names a file.
        MailCase{"rfc2231-names.eml", "rfc2231-names.hide-on.expected", false, true},
        MailCase{"rfc2231-names.eml", "rfc2231-names.hide-off.expected", false, false},
        // The text code chosen by the user, whatever the labels say; encoded words keep theirs.
        MailCase{"lying-charset-label.eml", "lying-charset-label.euc-jp.expected", false, true, decoder::TextCode::EucJp},
        MailCase{"raw-utf8-header.eml", "raw-utf8-header.shift-jis.expected", false, true, decoder::TextCode::ShiftJis}),
    CaseName);

// The Unicode result shows a phone carrier's emoji codes (in a Shift_JIS word and a Shift_JIS body) as
// standard emoji, a keycap as its sequence, when the sender's domain names the carrier: the same bytes
// are other emoji for SoftBank than for docomo, and stay private-use characters from anyone else.
TEST(DecodeSourceTest, UnicodeResultShowsTheSendersCarrierEmoji) {
  decoder::DecodeOptions options;
  options.resultCode = decoder::ResultCode::Unicode;
  for (const std::string name : {"carrier-emoji-docomo", "carrier-emoji-softbank", "carrier-emoji-unknown-sender"}) {
    const std::string source = ReadFixture(name + ".eml");
    const auto result = decoder::DecodeSource(source, std::string_view(source), options);
    ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded) << name;
    EXPECT_EQ(decoder::ClipboardText(result.text, decoder::ResultCode::Unicode), ReadFixture(name + ".unicode.expected")) << name;
  }
}

// docomo's private-use code points in UTF-8 (U+E63E-U+E757) are its emoji too; another carrier's (or
// nobody's) stay private-use characters; the Return-Path names the carrier when From holds no address.
TEST(DecodeSourceTest, UnicodeResultShowsDocomosPrivateUseEmoji) {
  decoder::DecodeOptions options;
  options.resultCode = decoder::ResultCode::Unicode;
  const std::string body = "Content-Type: text/plain; charset=UTF-8\r\n\r\n\xee\x9b\xa2 \xee\x99\xb6\r\n";  // U+E6E2 U+E676
  const auto decode = [&](const std::string& header) {
    const std::string source = header + body;
    return decoder::DecodeSource(source, std::string_view(source), options).text;
  };
  const std::string keycapAndMicrophone = "1\xef\xb8\x8f\xe2\x83\xa3 \xf0\x9f\x8e\xa4";
  EXPECT_NE(decode("From: a@docomo.ne.jp\r\n").find(keycapAndMicrophone), std::string::npos);
  EXPECT_NE(decode("From: Taro\r\nReturn-Path: <a@DOCOMO.ne.jp>\r\n").find(keycapAndMicrophone), std::string::npos);
  for (const std::string header : {"From: a@softbank.ne.jp\r\n", "From: a@example.jp\r\nReturn-Path: <a@docomo.ne.jp>\r\n",
                                   "From: a@mail.docomo.ne.jp\r\n"})
    EXPECT_NE(decode(header).find("\xee\x9b\xa2 \xee\x99\xb6"), std::string::npos) << header;
}

TEST(DecodeSourceTest, RefusesTextThatIsNotAMessage) {
  const std::string text = ReadFixture("not-a-message.txt");
  EXPECT_EQ(decoder::DecodeSource(text, std::string_view(text), {}).status, decoder::DecodeStatus::NotAMessage);
  EXPECT_EQ(decoder::DecodeSource(text, std::nullopt, {}).status, decoder::DecodeStatus::NotAMessage);
  EXPECT_EQ(decoder::DecodeSource("", std::nullopt, {}).status, decoder::DecodeStatus::NotAMessage);
  // Two words before the colon: a space comes before it.
  EXPECT_EQ(decoder::DecodeSource("Two words: value\r\n\r\nbody", std::nullopt, {}).status, decoder::DecodeStatus::NotAMessage);
}

TEST(DecodeSourceTest, ASingleHeaderLineIsClosedByThePastePath) {
  const auto result = decoder::DecodeSource("Subject: hi", std::nullopt, {});
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(result.text, "Subject: hi\r\n\r\n");
}

// A lead byte with no second byte is a character of its own, so "X-B: " followed by it is a header
// line with a value and is not joined to the line before.
TEST(DecodeSourceTest, PastedHeaderWhoseValueIsALoneLeadByteStaysALine) {
  const auto result = decoder::DecodeSource("From: a\r\nX-B: \x90\r\n\r\nbody", std::nullopt, {});
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(result.text, "From: a\r\nX-B: \x90\r\n\r\nbody");
}

TEST(DecodeSourceTest, AtCorrectionOnlyAppliesToPastedText) {
  const std::string mail = "From: a\x81\x97" "b\r\n\r\nmail \x81\x97 here\r\n";
  decoder::DecodeOptions on;
  decoder::DecodeOptions off;
  off.atCorrection = false;
  EXPECT_EQ(decoder::DecodeSource(mail, std::nullopt, on).text, "From: a@b\r\n\r\nmail @ here");
  EXPECT_EQ(decoder::DecodeSource(mail, std::nullopt, off).text, "From: a\x81\x97" "b\r\n\r\nmail \x81\x97 here");
  EXPECT_EQ(decoder::DecodeSource(mail, std::string_view(mail), on).text, "From: a\x81\x97" "b\r\n\r\nmail \x81\x97 here");
}

TEST(DecodeSourceTest, AReasonBlockWithoutEmptyLineIsKept) {
  // No line break at the end: a file's lines joined by CR LF then hold no empty line.
  const std::string mail = "\x81\xa1\x81\x40\x97\x9d\x97\x52\x20\x81\x46x\r\nFrom: a";
  const auto result = decoder::DecodeSource(mail, std::string_view(mail), {});
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(result.text.substr(0, 4), "\x81\xa1\x81\x40");
}

TEST(DecodeSourceTest, TheTextEndsAtItsFirstNul) {
  // A NUL in the first line ends the text there: what is left must still look like a message.
  const std::string cut = "Subject: hi\0 there\r\n\r\nbody\r\n"s;
  const auto result = decoder::DecodeSource(cut, std::string_view(cut), {});
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(result.text, "Subject: hi\r\n\r\n");  // the header, the empty line, no body
  const std::string early = "Sub\0ject: hi\r\n\r\nbody\r\n"s;
  EXPECT_EQ(decoder::DecodeSource(early, std::string_view(early), {}).status, decoder::DecodeStatus::NotAMessage);
  std::string written = "untouched";
  mime::StringSink sink(written);
  EXPECT_EQ(decoder::DecodeFileSourceTo(early, {}, sink), decoder::DecodeStatus::NotAMessage);
  EXPECT_EQ(written, "untouched");
}

TEST(DecodeSourceTest, CopiedTextEndsWithOneLineBreakAndUsesCrLf) {
  EXPECT_EQ(decoder::ClipboardText("a\r\n\r\nb\nc\rd"), "a\r\n\r\nb\r\nc\r\nd\r\n");
}

}  // namespace

namespace {

// Progress is told at the start, at every part, before a single-part body and every few megabytes
// inside a long one; the fractions never go back; answering Stop ends the decode with that status.
struct ProgressLog {
  std::vector<double> fractions;
  std::size_t stopAt = 0;  // the call that answers Stop (1-based); 0: none
};

decoder::DecodeOptions Logging(ProgressLog& log) {
  decoder::DecodeOptions options;
  options.progress = [&log](double fraction) {
    log.fractions.push_back(fraction);
    return log.fractions.size() == log.stopAt ? decoder::ProgressAnswer::Stop : decoder::ProgressAnswer::Continue;
  };
  return options;
}

void ExpectRising(const std::vector<double>& fractions) {
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    EXPECT_GE(fractions[i], 0.0);
    EXPECT_LE(fractions[i], 1.0);
    if (i > 0) {
      EXPECT_GE(fractions[i], fractions[i - 1]) << "call " << i;
    }
  }
}

TEST(ProgressTest, ToldAtTheStartAndAtEveryPart) {
  std::string mail = "Content-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n";
  for (int i = 0; i < 3; ++i) mail += "--b\r\nContent-Type: text/plain\r\n\r\npart\r\n";
  mail += "--b--\r\n";
  ProgressLog log;
  const auto result = decoder::DecodeSource(mail, std::string_view(mail), Logging(log));
  ASSERT_EQ(result.status, decoder::DecodeStatus::Decoded);
  EXPECT_EQ(log.fractions.size(), 1u + 5u);  // the start, the preamble, three parts, the closing line
  ExpectRising(log.fractions);
}

TEST(ProgressTest, ToldInsideALongSinglePartBody) {
  std::string mail = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  const std::string line = "5pel5pys6Kqe44Gn44GZ44CC5pel5pys6Kqe44Gn44GZ44CC5pel5pys6Kqe44Gn44GZ44CC5pel5pys\r\n";
  while (mail.size() < 12 * 1024 * 1024) mail += line;
  ProgressLog log;
  std::string written;
  mime::StringSink sink(written);
  ASSERT_EQ(decoder::DecodeFileSourceTo(mail, Logging(log), sink), decoder::DecodeStatus::Decoded);
  // The start, before the body, and at least twice in each of the body's two passes.
  EXPECT_GE(log.fractions.size(), 2u + 4u);
  ExpectRising(log.fractions);
  EXPECT_GT(log.fractions.back(), 0.5);
  EXPECT_EQ(written.substr(written.size() - 6), "\x93\xfa\x96\x7b\r\n");  // ends in 日本 and CR LF
}

TEST(ProgressTest, StopEndsTheDecode) {
  std::string mail = "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n";
  while (mail.size() < 9 * 1024 * 1024) mail += "\x1b$B$\"$$\x1b(B abc\r\n";
  for (const std::size_t stopAt : {1u, 2u, 3u}) {
    ProgressLog log;
    log.stopAt = stopAt;
    std::string written;
    mime::StringSink sink(written);
    EXPECT_EQ(decoder::DecodeFileSourceTo(mail, Logging(log), sink), decoder::DecodeStatus::Stopped) << stopAt;
    EXPECT_EQ(log.fractions.size(), stopAt);
    ProgressLog again;
    again.stopAt = stopAt;
    EXPECT_EQ(decoder::DecodeSource(mail, std::string_view(mail), Logging(again)).status, decoder::DecodeStatus::Stopped);
  }
}

}  // namespace
