// Tests of UTF-8 bodies written in two forms for the terminal's edge: the UTF-8 the converter writes
// itself, with the cp932 text it leaves to the edge, must be what the edge makes of the whole cp932
// form, for every BMP character, kept and dropped ones, characters above the BMP, byte-order marks and
// line breaks of each kind, cut into pieces anywhere and whatever text comes before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "charset/unicode_conversion.h"
#include "charset/utf8_converter.h"
#include "decoder/decoder.h"
#include "mime/body_stream.h"
#include "mime/charset.h"
#include "mime/text_stream.h"
#include "two_forms_stream.h"

#define ESC "\x1B"

namespace {

using charset::Unmappable;
using charset::Utf8ToCp932Converter;
constexpr auto kCrLf = Utf8ToCp932Converter::Breaks::CrLf;

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The cp932 form of `text` between `before` and `after`, as a stream writes it, then read by the edge
// at once.
std::string ThroughCp932(const std::string& before, const std::string& text, const std::string& after, Unmappable unmappable) {
  std::string cp932;
  mime::StringSink sink(cp932);
  mime::TextStream stream(sink, true);
  stream.Write(before);
  Utf8ToCp932Converter converter(unmappable, kCrLf);
  char* out = stream.Reserve(Utf8ToCp932Converter::RoomFor(text.size()));
  stream.Commit(converter.Convert(Bytes(text), text.size(), out));
  stream.Write(after);
  stream.Flush();
  std::string utf8(unicode::Cp932AsUtf8Room(cp932.size()), '\0');
  utf8.resize(static_cast<std::size_t>(
      unicode::WriteCp932AsUtf8(cp932, unicode::KeptCharacters::Read, unicode::LineEnds::Lf, utf8.data()) - utf8.data()));
  return utf8;
}

struct FormsTaken {
  bool utf8 = false;
  bool cp932 = false;
};

// The same text written in two forms, in the pieces that end at `cuts`, through the terminal's sink.
std::string InTwoForms(const std::string& before, const std::string& text, const std::string& after, Unmappable unmappable,
                       const std::vector<std::size_t>& cuts, FormsTaken* taken = nullptr) {
  return two_forms_test::InTwoForms<Utf8ToCp932Converter, unsigned char>(
      Utf8ToCp932Converter(unmappable, kCrLf), before, text, after, cuts, [taken](bool utf8) {
        if (taken) (utf8 ? taken->utf8 : taken->cp932) = true;
      });
}

// Pieces of mail-like UTF-8 besides the BMP characters: line breaks of each kind (with dropped
// characters between a CR and an LF), byte-order marks, default-ignorable marks, characters above
// the BMP (kept, geta, dropped), ASCII of every class.
const std::vector<std::string> kPieces = {
    "\r\n", "\r\n", "\r", "\n", "\n\r", "\r" + Utf8Of(0x200B) + "\n", "\r" + Utf8Of(0xFEFF) + "\n", Utf8Of(0xFEFF),
    Utf8Of(0xFEFF), Utf8Of(0x200B), Utf8Of(0xFE0F), Utf8Of(0x00AD), Utf8Of(0x1F600), Utf8Of(0x20B9F), Utf8Of(0xE0001),
    Utf8Of(0x10FFFF), Utf8Of(0xAC00), Utf8Of(0x00A6), Utf8Of(0xFF5E), Utf8Of(0x301C), Utf8Of(0x2225), Utf8Of(0xFF61),
    Utf8Of(0xFFFD), " ", "0", "a", "~", "\\", "\x7F", "\t", std::string(1, '\0'), "\x1B"};

// Text before the body that ends where the edge may cut, or not (a lone lead byte, a letter that may
// be a trail byte, a whole pair), and text after it that a byte before could take in.
const std::string kBefore[] = {"", "Subject: x\r\n\r\n", "ab", "\x82", "\x82\xA0", "\x85\xA1\x86"};
const std::string kAfter[] = {"", "\r\n", "\xA0x", "\x40\x82\xA0"};

TEST(Utf8BodyUtf8FormTest, EveryCharacterCutAnywhereGivesWhatTheEdgeGives) {
  std::mt19937 random(14);
  // Every BMP code point but the surrogates, in a random order, spread over the texts.
  std::vector<char32_t> bmp;
  for (char32_t c = 0; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) bmp.push_back(c);
  std::shuffle(bmp.begin(), bmp.end(), random);
  FormsTaken taken[2];
  std::size_t next = 0;
  for (int n = 0; next < bmp.size(); ++n) {
    std::string text;
    if (random() % 8 == 0) text += Utf8Of(0xFEFF);  // a leading byte-order mark, dropped in the Unicode result
    for (int k = static_cast<int>(random() % 12); k > 0; --k) {
      if (random() % 3 == 0) {
        text += kPieces[random() % kPieces.size()];
      } else {
        for (int m = static_cast<int>(random() % 12); m > 0 && next < bmp.size(); --m) text += Utf8Of(bmp[next++]);
      }
    }
    const std::string& before = kBefore[random() % std::size(kBefore)];
    const std::string& after = kAfter[random() % std::size(kAfter)];
    for (const Unmappable unmappable : {Unmappable::Keep, Unmappable::Substitute}) {
      const std::string expected = ThroughCp932(before, text, after, unmappable);
      FormsTaken* t = &taken[unmappable == Unmappable::Keep ? 0 : 1];
      ASSERT_EQ(InTwoForms(before, text, after, unmappable, {}, t), expected) << testing::PrintToString(text);
      std::vector<std::size_t> cuts;
      for (std::size_t at = 1; at < text.size(); at += 1 + random() % 8) cuts.push_back(at);
      ASSERT_EQ(InTwoForms(before, text, after, unmappable, cuts), expected) << testing::PrintToString(text);
      if (n % 25 == 0) {  // one cut at every place, and every byte a piece
        std::vector<std::size_t> every;
        for (std::size_t at = 0; at <= text.size(); ++at) {
          ASSERT_EQ(InTwoForms(before, text, after, unmappable, {at}), expected) << at << testing::PrintToString(text);
          if (at > 0 && at < text.size()) every.push_back(at);
        }
        ASSERT_EQ(InTwoForms(before, text, after, unmappable, every), expected) << testing::PrintToString(text);
      }
    }
  }
  // Both forms were taken, with and without kept characters.
  EXPECT_TRUE(taken[0].utf8 && taken[0].cp932 && taken[1].utf8 && taken[1].cp932);
}

// Known text: what comes back is the character the cp932 form reads as, not the one written.
TEST(Utf8BodyUtf8FormTest, KnownTextGivesWhatItsCp932FormReadsAs) {
  struct Case {
    std::string text;
    Unmappable unmappable;
    std::string expected;
  };
  const Case cases[] = {
      {"a\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n", Unmappable::Keep, "a\n\xE6\x97\xA5\xE6\x9C\xAC\n"},  // 日本 as it is
      {"\xEF\xBB\xBF" "a\r\r\nb\n", Unmappable::Keep, "a\n\nb\n"},  // the leading byte-order mark goes
      {"\n\xEF\xBB\xBF", Unmappable::Keep, "\n\xEF\xBB\xBF"},        // one further on is kept
      {"\n\xF0\x9F\x98\x80\n", Unmappable::Keep, "\n\xF0\x9F\x98\x80\n"},  // a kept character is itself
      {"\n\xF0\x9F\x98\x80\n", Unmappable::Substitute, "\n\xE3\x80\x93\n"},  // geta
      {"\n\xE2\x80\x8B!\n", Unmappable::Substitute, "\n!\n"},  // U+200B is dropped
      {"\n\xC2\xA6\n", Unmappable::Substitute, "\n\xEF\xBF\xA4\n"},  // ¦ takes the best fit ￤
  };
  for (const Case& c : cases) {
    const std::string expected = ThroughCp932("", c.text, "", c.unmappable);
    EXPECT_EQ(expected, c.expected) << testing::PrintToString(c.text);
    EXPECT_EQ(InTwoForms("", c.text, "", c.unmappable, {}), expected) << testing::PrintToString(c.text);
  }
}

// Passes the cp932 text on to a sink that converts it, without offering to take UTF-8 itself: the
// way a body went to the terminal's edge before the UTF-8 form.
struct Cp932Only final : mime::TextSink {
  explicit Cp932Only(mime::TextSink& to) : next(to) {}
  void Write(std::string_view bytes) override { next.Write(bytes); }
  mime::TextSink& next;
};

// A body (raw or base64; UTF-8 unless told) through the body writer to the terminal's edge, in two
// forms or in the cp932 form alone.
std::string BodyShown(const std::string& body, mime::TransferEncoding encoding, bool twoForms,
                      mime::CharsetCode charset = mime::CharsetCode::Utf8) {
  std::string shown;
  mime::StringSink sink(shown);
  decoder::TerminalTextSink terminal(sink, true);
  Cp932Only cp932(terminal);
  mime::TextStream stream(twoForms ? static_cast<mime::TextSink&>(terminal) : cp932, true);
  stream.Write("Subject: x\r\n\r\n");
  mime::BodyReading reading{};
  reading.charset = charset;
  reading.unmappable = Unmappable::Keep;
  mime::BodyScratch scratch;
  mime::WriteBody(text::SourceText{body, true}, 0, body.size(), encoding, reading, mime::BodyForm::Message, stream, scratch);
  stream.WriteCrLf("\r\n");
  stream.Flush();
  terminal.Finish();
  return shown;
}

// Base64 in lines of 76 characters.
std::string Base64Lines(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const auto byte = [&](std::size_t k) { return k < left ? static_cast<unsigned char>(bytes[i + k]) : 0u; };
    const unsigned v = byte(0) << 16 | byte(1) << 8 | byte(2);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += left > 1 ? kDigits[v >> 6 & 63] : '=';
    out += left > 2 ? kDigits[v & 63] : '=';
    if (i % 57 == 54) out += "\r\n";
  }
  return out + "\r\n";
}

// Runs of more than a megabyte of cp932 without a byte the edge may cut after are cut by the edge
// where its pieces happen to end, inside kept characters too: such a body keeps the cp932 form, and
// ordinary ones of any length still read alike in both forms.
TEST(Utf8BodyUtf8FormTest, BodiesThroughTheBodyWriterReadAlikeInBothForms) {
  std::string longRun = "\r\nab ";
  while (longRun.size() < 1500000) longRun += Utf8Of(0x6F22) + Utf8Of(0x1F600) + Utf8Of(0x0101);
  std::string lines;
  while (lines.size() < 300000) lines += Utf8Of(0x65E5) + Utf8Of(0x1F600) + " 12\r\n" + Utf8Of(0xFF76) + Utf8Of(0x200B) + "\n";
  for (const std::string& text : {longRun, lines, longRun + "\r\n" + lines}) {
    for (const auto encoding : {mime::TransferEncoding::None, mime::TransferEncoding::Base64}) {
      const std::string body = encoding == mime::TransferEncoding::None ? text : Base64Lines(text);
      const std::string expected = BodyShown(body, encoding, false);
      EXPECT_GT(expected.size(), text.size() / 2);
      EXPECT_TRUE(BodyShown(body, encoding, true) == expected) << text.size() << " bytes, encoding " << static_cast<int>(encoding);
    }
  }
}

// The same for ISO-2022-JP, whose pairs are bytes below 40 too: a line of more than a megabyte of
// kanji and JIS X 0212 characters (kept characters, six bytes of cp932 each) keeps the cp932 form;
// a body of short lines reads alike in both forms.
TEST(Utf8BodyUtf8FormTest, Iso2022JpBodiesThroughTheBodyWriterReadAlikeInBothForms) {
  std::mt19937 random(2022);
  std::string lines;
  while (lines.size() < 300000) lines += ESC "$BF|K\\" ESC "$(D0!" ESC "(B 12\r\n";
  std::vector<std::string> texts = {lines};
  for (const std::size_t size : {1300000u, 1700000u, 2600000u}) {
    std::string longLine = ESC "$B";
    while (longLine.size() < size) {
      longLine += "F|K\\";  // 日本
      longLine += ESC "$(D";
      const std::string pair = {'\x30', static_cast<char>(0x21 + random() % 90)};
      for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) longLine += pair;
      longLine += ESC "$B";
    }
    texts.push_back(longLine + ESC "(B\r\n");
  }
  texts.push_back(lines + texts.back());
  for (const std::string& text : texts) {
    for (const auto encoding : {mime::TransferEncoding::None, mime::TransferEncoding::Base64}) {
      const std::string body = encoding == mime::TransferEncoding::None ? text : Base64Lines(text);
      const std::string expected = BodyShown(body, encoding, false, mime::CharsetCode::Iso2022Jp);
      EXPECT_GT(expected.size(), text.size() / 2);
      EXPECT_TRUE(BodyShown(body, encoding, true, mime::CharsetCode::Iso2022Jp) == expected)
          << text.size() << " bytes, encoding " << static_cast<int>(encoding);
    }
  }
}

}  // namespace
