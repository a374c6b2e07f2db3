// Tests of ISO-2022-JP written in two forms for the terminal's edge: the UTF-8 the converter writes
// itself, with the Shift_JIS text it leaves to the edge, must be what the edge makes of the whole
// Shift_JIS form, for damaged text cut into pieces anywhere and whatever text comes before and after.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/iso2022jp_converter.h"
#include "charset/unicode_conversion.h"
#include "decoder/decoder.h"
#include "mime/text_stream.h"
#include "two_forms_stream.h"

#define ESC "\x1B"

namespace {

using charset::Iso2022JpConverter;

// The Shift_JIS form of `text` between `before` and `after`, as a stream writes it, then read by the
// edge at once.
std::string ThroughShiftJis(const std::string& before, const std::string& text, const std::string& after) {
  std::string sjis;
  mime::StringSink sink(sjis);
  mime::TextStream stream(sink, true);
  stream.Write(before);
  Iso2022JpConverter converter(charset::Unmappable::Keep, charset::LineBreaks::CrLf);
  char* out = stream.Reserve(Iso2022JpConverter::RoomFor(text.size()));
  stream.Commit(converter.Convert(text.data(), text.size(), out));
  stream.Commit(converter.Finish(stream.Reserve(Iso2022JpConverter::RoomFor(0))));
  stream.Write(after);
  stream.Flush();
  std::string utf8(unicode::Cp932AsUtf8Room(sjis.size()), '\0');
  utf8.resize(static_cast<std::size_t>(
      unicode::WriteCp932AsUtf8(sjis, unicode::KeptCharacters::Read, unicode::LineEnds::Lf, utf8.data()) - utf8.data()));
  return utf8;
}

// The same text written in two forms, in the pieces that end at `cuts`, through the terminal's sink.
std::string InTwoForms(const std::string& before, const std::string& text, const std::string& after,
                       const std::vector<std::size_t>& cuts, bool* wroteUtf8 = nullptr) {
  return two_forms_test::InTwoForms<Iso2022JpConverter, char>(
      Iso2022JpConverter(charset::Unmappable::Keep, charset::LineBreaks::CrLf), before, text, after, cuts,
      [wroteUtf8](bool utf8) {
        if (utf8 && wroteUtf8) *wroteUtf8 = true;
      });
}

// Damaged mail-like ISO-2022-JP: kanji of every row (those cp932 leaves empty and row 10, whose lead
// byte kept characters take, too), JIS X 0212, katakana, upper-half bytes in the ASCII mode, escapes
// whole and broken, line breaks of every kind.
std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      ESC "$B", ESC "$B", ESC "$B", ESC "$@", ESC "(B", ESC "(B", ESC "(J", ESC "(I", ESC "$(D", ESC "&@" ESC "$B",
      ESC, ESC "$", ESC "(", ESC "$(", "\r\n", "\r\n", "\r", "\n", "\x0e", "\x0f", "\x36\x5e", "\x4a\x5f", "\xb6\xde",
      " ", "\x7f", "\x80", "\x82", "\x82\xA0", "\xA1", "\xff", "\x00", "*", "+!", ",!", "u!", "t'"};
  std::string text;
  for (int k = static_cast<int>(random() % 30); k > 0; --k) {
    switch (random() % 4) {
      case 0: text += kPieces[random() % kPieces.size()]; break;
      case 1:  // common kanji
        for (int m = static_cast<int>(random() % 40); m > 0; --m) text += static_cast<char>(0x30 + random() % 0x40);
        break;
      case 2:  // any byte of 21-7E
        for (int m = static_cast<int>(random() % 20); m > 0; --m) text += static_cast<char>(0x21 + random() % 94);
        break;
      default:
        for (int m = static_cast<int>(random() % 24); m > 0; --m) text += static_cast<char>(0x20 + random() % 95);
        break;
    }
  }
  return text;
}

// Text before the body that ends where the edge may cut, or not (a lone lead byte, a letter that may
// be a trail byte, a whole pair), and text after it that a byte before could take in.
const std::string kBefore[] = {"", "Subject: x\r\n\r\n", "ab", "\x82", "\x82\xA0", "\x85\xA1\x86", "\x82\r\n", "\x82\r", "\x82\n", "\x82 "};
const std::string kAfter[] = {"", "\r\n", "\xA0x", "\x40\x82\xA0"};

TEST(Iso2022JpUtf8FormTest, PiecesCutAnywhereGiveWhatTheEdgeGives) {
  std::mt19937 random(14);
  bool wroteUtf8 = false;
  for (int n = 0; n < 3000; ++n) {
    const std::string text = RandomText(random);
    const std::string& before = kBefore[random() % std::size(kBefore)];
    const std::string& after = kAfter[random() % std::size(kAfter)];
    const std::string expected = ThroughShiftJis(before, text, after);
    ASSERT_EQ(InTwoForms(before, text, after, {}, &wroteUtf8), expected) << testing::PrintToString(text);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < text.size(); at += 1 + random() % 20) cuts.push_back(at);
    ASSERT_EQ(InTwoForms(before, text, after, cuts), expected) << testing::PrintToString(text);
    if (n % 20 == 0) {  // one cut at every place, and every byte a piece
      std::vector<std::size_t> every;
      for (std::size_t at = 0; at <= text.size(); ++at) {
        ASSERT_EQ(InTwoForms(before, text, after, {at}), expected) << at << testing::PrintToString(text);
        if (at > 0 && at < text.size()) every.push_back(at);
      }
      ASSERT_EQ(InTwoForms(before, text, after, every), expected) << testing::PrintToString(text);
    }
  }
  EXPECT_TRUE(wroteUtf8);  // the UTF-8 form was taken, not only the Shift_JIS one
}

// Known text: after the first line break the body is UTF-8; a byte of the upper half in the ASCII
// mode and a code cp932 leaves empty go to the edge up to the next line break.
TEST(Iso2022JpUtf8FormTest, KnownTextGivesItsCharacters) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"a\r\n" ESC "$BF|K\\8l" ESC "(B\r\n", "a\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"},  // 日本語
      // A lone 82 takes the lead byte of ◇ (81 A0) as its trail: ａ, then A0 alone.
      {"\n\x82" ESC "$B\"\"" ESC "(B\n" ESC "$B0!", "\n\xEF\xBD\x81\xEF\xBF\xBD\n\xE4\xBA\x9C"},
      {"\n\x82\x41" ESC "$B0!", ""},  // 82 41, a code cp932 leaves empty, before a kanji: only compared
      {"\n" ESC "$B-!0!" ESC "(B\n", "\n\xE2\x91\xA0\xE4\xBA\x9C\n"},  // NEC row 13: ①
      {"\n" ESC "(I6^" ESC "(B\n", "\n\xE3\x82\xAC\n"},  // ｶﾞ: ガ
  };
  for (const Case& c : cases) {
    const std::string expected = ThroughShiftJis("", c.text, "");
    EXPECT_EQ(InTwoForms("", c.text, "", {}), expected) << testing::PrintToString(c.text);
    if (!c.expected.empty()) {
      EXPECT_EQ(expected, c.expected) << testing::PrintToString(c.text);
    }
  }
}

}  // namespace
