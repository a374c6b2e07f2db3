// Tests of the UTF-7 converter against ICU's reading of the same text (the plain reading kept for
// this), in both result forms, whole and in pieces.
#include "charset/utf7_converter.h"
#include "text/text_operations.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "charset/kept_character.h"
#include "charset/unicode_conversion.h"

namespace {

using namespace std::string_literals;
using charset::Unmappable;
using charset::Utf7ToCp932Converter;

const std::string kNihongo = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語 in cp932
const std::string kGeta = "\x81\xAC";
constexpr Unmappable kBothForms[] = {Unmappable::Substitute, Unmappable::Keep};

// The pieces one after the other (GCC 12 warns falsely about the operator + of strings here).
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

std::string Kept(char32_t c) {
  char bytes[charset::kKeptCharacterSize];
  return {bytes, static_cast<std::size_t>(charset::PutKeptCharacter(bytes, c) - bytes)};
}

// The converter fed `text` cut at `cuts` (rising offsets), each piece in a buffer of its own size;
// nullopt when it fails.
std::optional<std::string> Convert(Unmappable unmappable, Utf7ToCp932Converter::Breaks breaks, const std::string& text,
                                   const std::vector<std::size_t>& cuts) {
  Utf7ToCp932Converter converter(unmappable, breaks);
  std::string result;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    const std::vector<char> piece(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<char> out(Utf7ToCp932Converter::RoomFor(piece.size()));
    result.append(out.data(), static_cast<std::size_t>(converter.Convert(piece.data(), piece.size(), out.data()) - out.data()));
    from = to;
  };
  for (const std::size_t cut : cuts) feed(cut);
  feed(text.size());
  std::vector<char> out(Utf7ToCp932Converter::RoomFor(0));
  result.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  if (converter.Failed()) return std::nullopt;
  return result;
}

// The line breaks the whole-text way gives: CR LF, a lone CR and a lone LF each as CR LF.
std::optional<std::string> WithCrLf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return text::NormaliseLineBreaks(*text);
}

// The converter agrees with ICU on `text` in both result forms: fed whole (through Utf7ToCp932 too), one
// byte at a time and, when `everyCut`, cut once at every place; with CR LF line breaks as well.
void ExpectAgreesWithIcu(const std::string& text, bool everyCut) {
  constexpr auto kAsTheyAre = Utf7ToCp932Converter::Breaks::AsTheyAre;
  constexpr auto kCrLf = Utf7ToCp932Converter::Breaks::CrLf;
  for (const Unmappable unmappable : kBothForms) {
    const std::optional<std::string> expected = unicode::Utf7ToCp932ThroughIcu(text, unmappable);
    const std::string where = testing::PrintToString(text) + (unmappable == Unmappable::Keep ? " kept" : " substituted");
    ASSERT_EQ(unicode::Utf7ToCp932(text, unmappable), expected) << where;
    ASSERT_EQ(Convert(unmappable, kAsTheyAre, text, {}), expected) << where;
    ASSERT_EQ(Convert(unmappable, kCrLf, text, {}), WithCrLf(expected)) << where;
    std::vector<std::size_t> everyByte;
    for (std::size_t at = 1; at < text.size(); ++at) everyByte.push_back(at);
    ASSERT_EQ(Convert(unmappable, kAsTheyAre, text, everyByte), expected) << where;
    ASSERT_EQ(Convert(unmappable, kCrLf, text, everyByte), WithCrLf(expected)) << where;
    if (!everyCut) continue;
    for (std::size_t at = 0; at <= text.size(); ++at) {
      ASSERT_EQ(Convert(unmappable, kAsTheyAre, text, {at}), expected) << where << " cut at " << at;
      ASSERT_EQ(Convert(unmappable, kCrLf, text, {at}), WithCrLf(expected)) << where << " cut at " << at;
    }
  }
}

struct Case {
  Case(const char* n, std::string in, std::optional<std::string> s, std::optional<std::string> k = std::nullopt)
      : name(n), input(std::move(in)), substituted(std::move(s)), kept(std::move(k)) {}
  const char* name;
  std::string input;
  std::optional<std::string> substituted;  // the Shift_JIS result's form; nullopt: the text fails
  std::optional<std::string> kept;         // the Unicode result's, where it differs
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utf7ConverterTest : public ::testing::TestWithParam<Case> {};

TEST_P(Utf7ConverterTest, ReadsAsIcuDoes) {
  const Case& c = GetParam();
  ExpectAgreesWithIcu(c.input, true);
  EXPECT_EQ(charset::ConvertUtf7(c.input, Unmappable::Substitute), c.substituted);
  EXPECT_EQ(charset::ConvertUtf7(c.input, Unmappable::Keep), c.kept ? c.kept : c.substituted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7ConverterTest,
    ::testing::Values(
        // Direct text, and the bytes mail writes directly though RFC 2152 has them encoded.
        Case{"Direct", "Hi, there: 1 = 1?", "Hi, there: 1 = 1?"},
        Case{"LooseBytes", "a~b\\c\x1b$B\x7f\x01", "a~b\\c\x1b$B\x7f\x01"},
        Case{"PlusMinus", "1 +- 1", "1 + 1"},
        Case{"StrayPlus", "1 + 1 +. +~ +\x01", "1 + 1 +. +~ +\x01"},
        Case{"StrayPlusAtTheEnd", "a+", "a+"},
        Case{"PlusPlusIsARun", "a++", std::nullopt},
        // Runs closed by "-" (which goes), by another byte (which stays) and by the end.
        Case{"RunClosedByMinus", "+ZeVnLIqe-", kNihongo},
        Case{"RunClosedByDot", "x+ZeVnLIqe.y", Cat({"x", kNihongo, ".y"})},
        Case{"RunClosedByTheEnd", "+ZeVnLIqe", kNihongo},
        Case{"RunClosedByLineBreak", "+ZeU\r\n+ZeU\n", "\x93\xFA\r\n\x93\xFA\n"},
        Case{"RunThenPlusMinus", "+ZeU-+-", "\x93\xFA+"},
        Case{"AsciiAndLineBreaksInARun", "+AGEADQAKAGI-", "a\r\nb"},
        // A loose byte closes a run only after whole groups of eight digits.
        Case{"TildeAfterEightDigits", "+ZeVnLIqe~", Cat({kNihongo, "~"})},
        Case{"TildeAfterThreeDigits", "+ZeU~", std::nullopt},
        Case{"ControlCodeAfterEightDigits", "+AGEAYgBj\x01", "abc\x01"},
        // Broken runs.
        Case{"LeftoverBitsBeforeMinus", "+ZeV-", std::nullopt},
        Case{"LeftoverBitsBeforeDot", "+ZeV.", std::nullopt},
        Case{"LeftoverBitsAtTheEnd", "+ZeV", std::nullopt},
        Case{"ZeroBitsOfAUnitLeftOver", "+ZeUA-", "\x93\xFA"},
        Case{"OneDigitOfZeros", "+A.", "."},
        // 8-bit bytes fail the text wherever they stand.
        Case{"EightBitByte", "a\x80", std::nullopt},
        Case{"EightBitByteInARun", "+ZeVnLIqe\x80", std::nullopt},
        Case{"EightBitByteAfterAPlus", "+\xff", std::nullopt},
        Case{"ShiftJisText", "\x93\xFA\x96\x7B", std::nullopt},
        // Surrogates: a pair is one character beyond the BMP, a lone one is U+FFFD.
        Case{"SurrogatePair", "+2D3eAA-", kGeta, Kept(0x1F600)},
        Case{"LoneLead", "+2D0-x", Cat({kGeta, "x"}), Cat({Kept(0xFFFD), "x"})},
        Case{"LoneLeadAtTheEnd", "+2D0", kGeta, Kept(0xFFFD)},
        Case{"LoneTrail", "+3AA-", kGeta, Kept(0xFFFD)},
        Case{"LeadBeforeAnotherLead", "+2D3YPd4A-", Cat({kGeta, kGeta}), Cat({Kept(0xFFFD), Kept(0x1F600)})},
        Case{"DroppedAboveTheBmp", "a+20DcAQ-b", "ab", Cat({"a", Kept(0xE0001), "b"})},
        // Characters without a cp932 form of their own.
        Case{"BestFit", "+AKI-", "\x81\x91", Kept(0xA2)},
        Case{"OneWayCode", "++G8-", kGeta, Kept(0xF86F)},
        Case{"Hangul", "+rAA-", kGeta, Kept(0xAC00)},
        Case{"DefaultIgnorable", "a+IAs-b", "ab", Cat({"a", Kept(0x200B), "b"})},
        Case{"DroppedBetweenCrAndLf", "a\r+IAs-\nb", "a\r\nb", Cat({"a\r", Kept(0x200B), "\nb"})},
        Case{"LeadingBom", "+/v8-a", "a"},
        Case{"TwoLeadingBoms", "+/v/+/w-a", "a"},
        Case{"BomAfterText", "a+/v8-", "a", Cat({"a", Kept(0xFEFF)})},
        // U+0000 ends the text, but what follows must still read.
        Case{"NulEndsTheText", "A+AAA-B", "A"},
        Case{"NulByte", "A\0B"s, "A"},
        Case{"NulAtTheStart", "+AAA-B", ""},
        Case{"NulThenEightBitByte", "A+AAA-\x80", std::nullopt},
        Case{"NulAfterALoneLead", "+2D0AAA-", kGeta, Kept(0xFFFD)},
        Case{"Empty", "", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Every byte in direct mode, right after a "+", and after each number of digits of a run: the state
// of the converter at each of them, and what that byte and two more do there.
TEST(Utf7ConverterTest, EveryByteInEveryStateReadsAsIcuDoes) {
  const std::string digits = "ZeVnLIqe";  // eight digits: 日本語
  std::vector<std::string> states = {"", "a", "+"};
  for (std::size_t k = 1; k <= digits.size(); ++k) states.push_back(Cat({"+", std::string_view(digits).substr(0, k)}));
  states.push_back("+2D3");  // a lead surrogate written, its trail to come
  for (const std::string& state : states) {
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      ExpectAgreesWithIcu(Cat({state, {&byte, 1}}), false);
    }
  }
  const std::string alphabet = "+-AZ/23De.~\r\n\x80 "s + '\0';
  for (const std::string& state : states) {
    for (const char x : alphabet)
      for (const char y : alphabet)
        for (const char z : alphabet) ExpectAgreesWithIcu(Cat({state, {&x, 1}, {&y, 1}, {&z, 1}}), false);
  }
}

// Random texts of UTF-7's pieces, and long ones past the internal buffers of ICU's reading.
TEST(Utf7ConverterTest, RandomAndLongTextsReadAsIcuDoes) {
  const std::vector<std::string> pieces = {"+ZeVnLIqe-", "+ZeU", "+2D3eAA", "+2D0", "+/v8", "+AAA", "+IAs", "-", "+",
                                           "+-", "a", " ", "~", "\\", "\r\n", "\n", "\r", ".", "A", "z", "/", "\x1b$B",
                                           "\x01", "\x80", "+AKI-", "+rAA-", "+AA0ACg"};
  std::mt19937 random(7);
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    for (std::size_t k = random() % 12; k > 0; --k) text += pieces[random() % pieces.size()];
    // Mostly texts that read: an 8-bit byte fails the whole text.
    if (n % 4 != 0) std::erase(text, '\x80');
    ExpectAgreesWithIcu(text, n % 20 == 0);
  }
  std::string longText;
  for (int i = 0; i < 6000; ++i) longText += i % 7 == 0 ? "+2D3eAA-~1 + 1\\\r\n" : "+ZeVnLIqe-~1 + 1\\";
  ExpectAgreesWithIcu(longText, false);
  std::string oneRun = "+";
  for (int i = 0; i < 40000; ++i) oneRun += "ZeVnLIqe2D3eAA";
  ExpectAgreesWithIcu(oneRun, false);
}

}  // namespace
