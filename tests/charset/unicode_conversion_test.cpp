// Tests of the UTF-7 / UTF-8 to cp932 conversion and of the conversions at the display edge.
#include "charset/unicode_conversion.h"
#include "charset/cp932_tables.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <cstring>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Six bytes, two for each character. The second trail byte, 7B, is also the ASCII brace, so code
// that looks at single bytes would misread it.
const std::string kNihongo = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語 in cp932
// The two-byte mark written for a character without a usable cp932 code when
// Unmappable::Substitute is asked for.
const std::string kGeta = "\x81\xAC";

// The name becomes part of the test's name, so it must be unique within its suite and use only
// letters and digits. The texts are std::string so that they can hold NUL bytes.
struct ConvertCase {
  const char* name;
  std::string input;
  std::string expected;
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes, which are
// often not readable text.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// ---------------------------------------------------------------------------------------------
// UTF-8

class Utf8Test : public ::testing::TestWithParam<ConvertCase> {};

// The optional is asserted first, because reading an empty one is undefined.
TEST_P(Utf8Test, ConvertsToCp932) {
  const auto out = unicode::Utf8ToCp932(GetParam().input, charset::Unmappable::Substitute);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, GetParam().expected);
}

// Several characters may share one code: the full-width tilde U+FF5E and the wave dash U+301C both
// give 81 60, so a best fit does not survive a round trip. Some literals are split, as in "\x80"
// "b", because a hex escape would otherwise swallow the b as a further digit. The s suffix keeps
// text after a NUL, which a plain literal would lose.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    ::testing::Values(
        ConvertCase{"Ascii", "Subject: a\\b~c\r\n", "Subject: a\\b~c\r\n"},
        ConvertCase{"Kanji", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", kNihongo},
        ConvertCase{"KanjiBetweenAscii", "<\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E>\r\n", "<" + kNihongo + ">\r\n"},
        ConvertCase{"HalfWidthKana", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3", "\xB1\xB2\xB3"},
        ConvertCase{"CircledOne", "\xE2\x91\xA0", "\x87\x40"},
        ConvertCase{"SmallRomanOneTakesIbmCode", "\xE2\x85\xB0", "\xFA\x40"},
        ConvertCase{"FullWidthTilde", "\xEF\xBD\x9E", "\x81\x60"},
        ConvertCase{"WaveDashBestFit", "\xE3\x80\x9C", "\x81\x60"},
        ConvertCase{"DoubleVerticalLineBestFit", "\xE2\x80\x96", "\x81\x61"},
        ConvertCase{"MinusSignBestFit", "\xE2\x88\x92", "\x81\x7C"},
        ConvertCase{"CentBestFit", "\xC2\xA2", "\x81\x91"},
        ConvertCase{"PoundBestFit", "\xC2\xA3", "\x81\x92"},
        ConvertCase{"NotSignBestFit", "\xC2\xAC", "\x81\xCA"},
        ConvertCase{"EmDashBestFit", "\xE2\x80\x94", "\x81\x5C"},
        ConvertCase{"BrokenBarBestFit", "\xC2\xA6", "\xFA\x55"},
        ConvertCase{"YenIsGeta", "\xC2\xA5", kGeta},
        // ICU's table writes U+F86F as 87 82, which reads back as U+2116: a one-way code, not used.
        ConvertCase{"OneWayCodeIsGeta", "\xEF\xA1\xAF", kGeta},
        ConvertCase{"NumeroSignKeepsItsCode", "\xE2\x84\x96", "\x87\x82"},
        ConvertCase{"C1ControlIsGeta", "\xC2\x80", kGeta},
        ConvertCase{"PrivateUseForSingleBytesIsGeta", "\xEF\xA3\xB0\xEF\xA3\xB3", kGeta + kGeta},
        ConvertCase{"HangulIsGeta", "\xEA\xB0\x80", kGeta},
        ConvertCase{"EmojiIsOneGeta", "a\xF0\x9F\x98\x80" "b", "a" + kGeta + "b"},
        ConvertCase{"EmojiWithVariationSelector", "\xE2\x9D\xA4\xEF\xB8\x8F", kGeta},
        ConvertCase{"BomDropped", "\xEF\xBB\xBF" "a", "a"},
        ConvertCase{"ZeroWidthAndSoftHyphenDropped", "a\xE2\x80\x8B\xC2\xAD\xE2\x80\x8D" "b", "ab"},
        ConvertCase{"SupplementaryVariationSelectorDropped", "\xE8\xBE\xBB\xF3\xA0\x84\x80", "\x92\xD2"},
        ConvertCase{"RotatedControlsKeptAsTheyAre", "\x1A\xE6\x97\xA5\x1C\x7F", "\x1A\x93\xFA\x1C\x7F"},
        ConvertCase{"NulKept", "a\0\xE6\x97\xA5"s, "a\0\x93\xFA"s},
        ConvertCase{"Empty", "", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

// For input the strict reader must refuse as a whole. The expected field stays empty and is not
// looked at.
class MalformedUtf8Test : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(MalformedUtf8Test, Fails) { EXPECT_FALSE(unicode::Utf8ToCp932(GetParam().input, charset::Unmappable::Substitute).has_value()); }

// C0 AF spells a slash in two bytes where one is enough, and ED A0 80 encodes the surrogate
// U+D800; UTF-8 forbids both. 82 A0 fails because 82 can only continue a character and not start
// one.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedUtf8Test,
                         ::testing::Values(ConvertCase{"Overlong", "a\xC0\xAF", ""},
                                           ConvertCase{"Surrogate", "\xED\xA0\x80", ""},
                                           ConvertCase{"ByteFF", "a\xFF" "b", ""},
                                           ConvertCase{"Truncated", "\xE6\x97", ""},
                                           ConvertCase{"TruncatedBeforeAscii", "\xE6\x97x", ""},
                                           ConvertCase{"ShiftJisBytes", "\x82\xA0", ""},
                                           ConvertCase{"LoneContinuation", "\x80", ""}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Long texts are read in pieces; characters that straddle the pieces must come out whole.
TEST(Utf8LongTextTest, CharactersAcrossInternalChunks) {
  // Each leading character is one UTF-16 unit and the emoji is two, so these lengths slide the
  // emoji across unit 8192. With n = 8191 its halves are units 8191 and 8192, on either side of
  // that boundary. If they were treated apart, the result would not have a single geta.
  for (std::size_t n = 8185; n <= 8195; ++n) {
    std::string in;
    std::string expected;
    for (std::size_t i = 0; i < n; ++i) {
      in += "\xE6\x97\xA5";
      expected += "\x93\xFA";
    }
    in += "\xF0\x9F\x98\x80\xE6\x97\xA5x\xE6\x97\xA5";
    expected += kGeta + "\x93\xFA" "x\x93\xFA";
    const auto out = unicode::Utf8ToCp932(in, charset::Unmappable::Substitute);
    ASSERT_TRUE(out.has_value()) << n;
    EXPECT_EQ(*out, expected) << n;
  }
}

// The characters ICU's stock callbacks skip are exactly those dropped here.
TEST(Utf8DroppedCharactersTest, SameAsIcuStockCallback) {
  // Collects what ICU reports while it converts: every character it has no code for, and among
  // those the ones for which its stock callback writes nothing.
  struct Probe {
    std::set<UChar32> unmappable;
    std::set<UChar32> skipped;
  };
  // It captures nothing, so it converts to the plain function pointer ICU takes. The probe comes
  // in through the context pointer.
  auto callback = [](const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                     UChar32 cp, UConverterCallbackReason reason, UErrorCode* err) {
    // Higher reasons announce a reset, close or clone of the converter and carry no character.
    // ucnv_close triggers one, so they must not reach the sets.
    if (reason > UCNV_IRREGULAR) return;
    auto* probe = static_cast<Probe*>(const_cast<void*>(context));
    probe->unmappable.insert(cp);
    // The stock callback either writes a substitute or silently skips the character. A target
    // pointer that has not moved shows that it was skipped.
    char* before = args->target;
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, cp, reason, err);
    if (args->target == before) probe->skipped.insert(cp);
  };
  std::vector<UChar32> code_points;
  // Starts above ASCII, so no tested character is itself the line feed used as separator below.
  // Surrogates are left out because they have no valid UTF-8 form.
  for (UChar32 c = 0x80; c <= 0xFFFF; ++c)
    if (!U16_IS_SURROGATE(c)) code_points.push_back(c);
  // Samples from beyond the BMP, several of them at the edges of ignorable ranges: U+1BCA3 is
  // ignorable and U+1BCA4 is not, and likewise U+1D17A and U+1D17B.
  for (UChar32 c : {0x1BCA0, 0x1BCA3, 0x1BCA4, 0x1D173, 0x1D17A, 0x1D17B, 0x1F600, 0xE0001, 0xE0020,
                    0xE007F, 0xE0100, 0xE01EF, 0xE01F0, 0xE0FFF, 0xF0000, 0x10FFFD})
    code_points.push_back(c);

  // The same characters in two forms: UTF-16 without separators for ICU, and UTF-8 in lines for
  // the function under test. Both follow the order of code_points.
  std::u16string all;
  std::string utf8;
  for (UChar32 c : code_points) {
    if (c <= 0xFFFF) {
      all += static_cast<char16_t>(c);
    } else {
      all += static_cast<char16_t>(U16_LEAD(c));
      all += static_cast<char16_t>(U16_TRAIL(c));
    }
    // The UTF-8 text has each character on a line of its own.
    if (c < 0x800) {
      // Only the leading bytes differ by size; the last continuation byte is added after the
      // branches. For U+00AD this gives C2, and then AD.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    // A dropped character leaves an empty line, so line i still belongs to code point i.
    utf8 += '\n';
  }

  Probe probe;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-31j", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  ucnv_setFromUCallBack(cnv, callback, &probe, nullptr, nullptr, &err);
  // Two bytes for each UTF-16 unit are enough for cp932, with some to spare. The room matters to
  // the probe too: with a full target the pointer could not move, and a substituted character
  // would look skipped.
  std::string sink(all.size() * 2 + 16, '\0');
  ucnv_fromUChars(cnv, sink.data(), static_cast<int32_t>(sink.size()), all.data(), static_cast<int32_t>(all.size()),
                  &err);
  // Closed before the assertion, so a failed conversion does not leave the converter open.
  ucnv_close(cnv);
  ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  std::size_t skipped_in_bmp = 0;
  for (UChar32 c : probe.skipped) skipped_in_bmp += c <= 0xFFFF ? 1 : 0;
  // Proves that the probe really saw the skipping before its sets are trusted. An ICU with a
  // different list of ignorable characters would fail here, ahead of the comparison by character.
  ASSERT_EQ(skipped_in_bmp, 66u);

  const auto out = unicode::Utf8ToCp932(utf8, charset::Unmappable::Substitute);
  ASSERT_TRUE(out.has_value());
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < out->size(); ++i) {
    // Splitting at this byte is sound in cp932, where trail bytes start at 40 and so cannot equal
    // a line feed.
    if ((*out)[i] == '\n') {
      lines.push_back(out->substr(start, i - start));
      start = i + 1;
    }
  }
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(lines.size(), code_points.size());
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const UChar32 c = code_points[i];
    // Skipped is tested first because every skipped character is in the unmappable set as well.
    // The other order would demand two bytes for a character that should vanish.
    if (probe.skipped.count(c) != 0) {
      EXPECT_EQ(lines[i], "") << std::hex << c;
    } else if (probe.unmappable.count(c) != 0) {
      EXPECT_EQ(lines[i].size(), 2u) << std::hex << c;  // a best fit or geta
    } else {
      // Only some output is asked for here, because a character ICU has a code for may still come
      // out as geta when that code is one-way.
      EXPECT_FALSE(lines[i].empty()) << std::hex << c;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// UTF-7

class Utf7Test : public ::testing::TestWithParam<ConvertCase> {};

// As with UTF-8, a missing result ends the test before it is read.
TEST_P(Utf7Test, ConvertsToCp932) {
  const auto out = unicode::Utf7ToCp932(GetParam().input, charset::Unmappable::Substitute);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, GetParam().expected);
}

// A run between plus and minus holds UTF-16 in base64, six bits a digit: the eight digits of
// ZeVnLIqe make 48 bits, or three characters. AKI makes 18 bits, which are U+00A2 and two zero
// bits of padding. In ++G8- the second plus is a digit, and the run gives U+F86F, the one-way
// character of the UTF-8 cases. A plus with no digit after it stands for itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Test,
    ::testing::Values(ConvertCase{"Kanji", "+ZeVnLIqe-", kNihongo},
                      ConvertCase{"KanjiInText", "Hi +ZeVnLIqe- there.", "Hi " + kNihongo + " there."},
                      ConvertCase{"RunEndedByDirectCharacter", "+ZeVnLIqe.", kNihongo + "."},
                      ConvertCase{"UnterminatedAtEnd", "+ZeVnLIqe", kNihongo},
                      ConvertCase{"EscapedPlus", "1 +- 1", "1 + 1"},
                      ConvertCase{"StrayPlus", "1 + 1", "1 + 1"},
                      ConvertCase{"StrayPlusBeforePunctuation", "a+!+?", "a+!+?"},
                      ConvertCase{"StrayPlusAtEnd", "a+", "a+"},
                      ConvertCase{"TildeAndBackslash", "a~b\\c", "a~b\\c"},
                      ConvertCase{"TildeAfterRun", "+ZeVnLIqe~", kNihongo + "~"},
                      ConvertCase{"ControlCodes", "\x1B$B\x0C\x7F", "\x1B$B\x0C\x7F"},
                      ConvertCase{"AsciiInBase64", "+AGEAYgBj-", "abc"},
                      ConvertCase{"CentBestFit", "+AKI-", "\x81\x91"},
                      ConvertCase{"LoneSurrogateIsGeta", "+2D0-", kGeta},
                      ConvertCase{"BomDropped", "+/v8-a", "a"},
                      ConvertCase{"OneWayCodeIsGeta", "++G8-", kGeta},
                      // U+0000 ends the text, as it ends a zero-terminated result.
                      ConvertCase{"NulEndsTheText", "A+AAA-B", "A"},
                      ConvertCase{"NulAfterKanjiInOneRun", "+ZeUAAA-B", "\x93\xFA"},
                      ConvertCase{"NulAtTheStart", "+AAA-B", ""},
                      ConvertCase{"NulByteInPlainText", "A\0B"s, "A"},
                      ConvertCase{"Empty", "", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Here too the whole call must fail and expected is not used, even where a good run comes before
// the bad part.
class MalformedUtf7Test : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(MalformedUtf7Test, Fails) { EXPECT_FALSE(unicode::Utf7ToCp932(GetParam().input, charset::Unmappable::Substitute).has_value()); }

// ZeV is 18 bits: U+65E5 and then 01. These leftover bits are not zero, so the run is refused
// however it ends, while the zero padding of AKI above is accepted. Bytes of 80 and more are
// refused inside and outside a run, since UTF-7 is a seven-bit form.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedUtf7Test,
                         ::testing::Values(ConvertCase{"LeftoverBitsBeforeMinus", "+ZeV-", ""},
                                           ConvertCase{"LeftoverBitsBeforeDot", "+ZeV.", ""},
                                           ConvertCase{"LeftoverBitsInAPlus", "+Ze+.", ""},
                                           ConvertCase{"LeftoverBitsAtEnd", "+ZeV", ""},
                                           ConvertCase{"EightBitByte", "a\x80", ""},
                                           ConvertCase{"EightBitByteInRun", "+ZeVnLIqe\x80", ""},
                                           ConvertCase{"ShiftJisText", "\x93\xFA\x96\x7B", ""}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The repeated piece is 17 bytes long, 85,000 in all. Because 17 is odd, boundaries at multiples
// of a power of two fall on changing places in it: inside a run, at the stray plus, or beside the
// tilde and backslash.
TEST(Utf7LongTextTest, LenientBytesAcrossInternalChunks) {
  std::string in;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    in += "+ZeVnLIqe-~1 + 1\\";
    expected += kNihongo + "~1 + 1\\";
  }
  const auto out = unicode::Utf7ToCp932(in, charset::Unmappable::Substitute);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, expected);
}

// ---------------------------------------------------------------------------------------------
// The component call

TEST(JconvTest, ModesAndTarget) {
  // A return of 0 means failure and anything else success. Mode 3 reads UTF-8, mode 1 reads UTF-7,
  // and target 4 gives cp932 ended by a NUL.
  char out[64];
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  ASSERT_NE(unicode::jconv(3, utf8.c_str(), utf8.size(), 4, out, sizeof out), 0);
  EXPECT_EQ(std::string(out), kNihongo);
  ASSERT_NE(unicode::jconv(1, "+ZeVnLIqe-", 10, 4, out, sizeof out), 0);
  EXPECT_EQ(std::string(out), kNihongo);
  // The text abc would convert without trouble, so it is the mode in this call, and the target in
  // the next, that gets refused.
  EXPECT_EQ(unicode::jconv(2, "abc", 3, 4, out, sizeof out), 0);
  EXPECT_EQ(unicode::jconv(3, "abc", 3, 1, out, sizeof out), 0);
  // Malformed input is reported by the same 0 as an unsupported mode, so a caller can't tell the
  // two apart from the return value.
  EXPECT_EQ(unicode::jconv(3, "a\xFF", 2, 4, out, sizeof out), 0);
  EXPECT_EQ(unicode::jconv(1, "+ZeV-", 5, 4, out, sizeof out), 0);
}

TEST(JconvTest, Utf7NulEndsTheResult) {
  char out[16];
  ASSERT_NE(unicode::jconv(1, "A+AAA-B", 7, 4, out, sizeof out), 0);
  EXPECT_EQ(std::string(out), "A");
}

TEST(JconvTest, TakesTheGivenLengthOnly) {
  char out[16];
  // The length stops inside the literal. Code that looked for the closing NUL would return all six
  // letters.
  ASSERT_NE(unicode::jconv(3, "abcdef", 3, 4, out, sizeof out), 0);
  EXPECT_EQ(std::string(out), "abc");
}

TEST(JconvTest, NeverWritesPastTheCapacity) {
  const std::string utf8 = "x\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 7 bytes of cp932 and a NUL
  // Seven bytes and the NUL need a capacity of 8, so the loop covers both sides of that limit, and
  // 0 as well.
  for (std::size_t capacity = 0; capacity <= 9; ++capacity) {
    // Sixteen marker bytes are more than the largest capacity tried, so a write slightly too far
    // lands inside the string and shows up as a changed marker.
    std::string buf(16, '#');
    const int r = unicode::jconv(3, utf8.data(), utf8.size(), 4, buf.data(), capacity);
    if (capacity >= 8) {
      ASSERT_NE(r, 0) << capacity;
      EXPECT_EQ(buf.substr(0, 8), "x" + kNihongo + "\0"s);
      // The bytes after the NUL must be untouched, including the spare one that capacity 9 allows.
      EXPECT_EQ(buf.substr(8), std::string(8, '#'));
    } else {
      EXPECT_EQ(r, 0) << capacity;
      // On failure nothing at all is written, not even a shortened text or a NUL. Callers must
      // look at the return value before they read the buffer.
      EXPECT_EQ(buf, std::string(16, '#')) << capacity;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The display edge

class Cp932ToUtf8Test : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Cp932ToUtf8Test, Converts) { EXPECT_EQ(unicode::Cp932ToUtf8(GetParam().input, unicode::KeptCharacters::Raw), GetParam().expected); }

// 95 5C is one character whose second byte equals a backslash, and only the last 5C of that case
// is a real one. Each unreadable byte becomes one U+FFFD, written EF BF BD. A lead byte before CR
// is replaced alone, because 0D can't be a trail byte and the line break has to survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932ToUtf8Test,
    ::testing::Values(
        ConvertCase{"Ascii", "a\\b~c\r\n", "a\\b~c\r\n"},
        ConvertCase{"Kanji", kNihongo, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        ConvertCase{"TrailBytesInAsciiRange", "\x95\x5C\x83\x5C\\", "\xE8\xA1\xA8\xE3\x82\xBD\\"},
        ConvertCase{"HalfWidthKana", "\xB1", "\xEF\xBD\xB1"},
        ConvertCase{"IbmExtension", "\xFA\x40", "\xE2\x85\xB0"},
        ConvertCase{"ControlsAsTheyAre", "\x1A\x1C\x7F\x93\xFA\x1A", "\x1A\x1C\x7F\xE6\x97\xA5\x1A"},
        ConvertCase{"InvalidSingleBytes", "\x80" "a\xA0\xFD\xFE\xFF",
                    "\xEF\xBF\xBD" "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        ConvertCase{"LeadByteBeforeLineBreak", "\x82\r\n", "\xEF\xBF\xBD\r\n"},
        ConvertCase{"LeadByteAtEnd", "a\x82", "a\xEF\xBF\xBD"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Covers every ASCII byte, with NUL and the controls, and the single-byte kana A1 to DF. The
// double-byte codes at the end are ones the writer itself chooses. cp932 has duplicate codes for
// some characters, and the duplicates would come back changed.
TEST(Cp932RoundTripTest, AsciiAndKanaComeBackUnchanged) {
  std::string all;
  for (int b = 0; b < 0x80; ++b) all += static_cast<char>(b);
  for (int b = 0xA1; b <= 0xDF; ++b) all += static_cast<char>(b);
  all += kNihongo + "\x87\x40\xFA\x40";
  const auto back = unicode::Utf8ToCp932(unicode::Cp932ToUtf8(all, unicode::KeptCharacters::Raw), charset::Unmappable::Substitute);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

// The lenient form returns a plain string and has no way to fail. A cut-off sequence counts as one
// unreadable item: E6 97 at the end gives one geta, not two. Byte order marks and best fits are
// treated as in the strict form.
TEST(Utf8ToCp932LenientTest, GetaForWhatCannotBeRead) {
  EXPECT_EQ(unicode::Utf8ToCp932Lenient("a\xFF" "b", charset::Unmappable::Substitute), "a" + kGeta + "b");
  EXPECT_EQ(unicode::Utf8ToCp932Lenient("\xE6\x97\xA5\xE6\x97", charset::Unmappable::Substitute), "\x93\xFA" + kGeta);
  EXPECT_EQ(unicode::Utf8ToCp932Lenient("\xEF\xBB\xBF\xE3\x80\x9C\xF0\x9F\x98\x80", charset::Unmappable::Substitute), "\x81\x60" + kGeta);
  EXPECT_EQ(unicode::Utf8ToCp932Lenient("plain", charset::Unmappable::Substitute), "plain");
}

}  // namespace

namespace {

// The UTF-8 form of a BMP character.
std::string Utf8Of(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  // U+65E5 gives E6 from its top four bits, 97 from the middle six and A5 from the last six. The
  // callers leave out surrogates, which would produce ill-formed text here.
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// Long strict UTF-8 is read by a table built from ICU's cp932 writer; short text and the lenient path
// read UTF-8 with ICU itself. On well-formed text they must give the same bytes, for every character.
TEST(Utf8TableTest, AgreesWithIcuOnEveryCharacter) {
  std::string all;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    // Surrogates have no well-formed UTF-8, so the strict call would rightly fail on them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string one;
    if (c < 0x800) {
      one = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      one = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
    }
    const auto fast = unicode::Utf8ToCp932(one, charset::Unmappable::Substitute);
    ASSERT_TRUE(fast.has_value()) << std::hex << static_cast<unsigned>(c);
    // The first comparison takes each character alone, as short text. The long text that the loop
    // builds up is compared once, after it.
    ASSERT_EQ(*fast, unicode::Utf8ToCp932Lenient(one, charset::Unmappable::Substitute)) << std::hex << static_cast<unsigned>(c);
    all += one;
    // A single byte after every character: if the table took too few or too many bytes for one,
    // the following letter would be lost or misplaced.
    all += 'a';
  }
  // Supplementary characters: emoji become geta, tag characters vanish.
  all += "\xF0\x9F\x98\x80\xF3\xA0\x80\x81";
  // The loop gives 1,920 characters of two bytes and 61,440 of three, each with its letter, about
  // 251,000 bytes. The assertion keeps the test honest if the ranges are ever cut down.
  ASSERT_GT(all.size(), 64u * 1024);  // long enough for the table
  EXPECT_EQ(*unicode::Utf8ToCp932(all, charset::Unmappable::Substitute), unicode::Utf8ToCp932Lenient(all, charset::Unmappable::Substitute));
  // Ill-formed anywhere in a long text still fails the whole call.
  EXPECT_FALSE(unicode::Utf8ToCp932(all + "\xED\xA0\x80", charset::Unmappable::Substitute).has_value());
  // The fault sits at the very end, after everything else has been read, so the call must give up
  // output it has already produced.
  EXPECT_FALSE(unicode::Utf8ToCp932(all + "\xC0\xAF", charset::Unmappable::Substitute).has_value());
  EXPECT_FALSE(unicode::Utf8ToCp932(all + "\xE6\x97", charset::Unmappable::Substitute).has_value());
}

// Every BMP character is written as a code that reads back as itself, as its best fit, as geta, or
// (default-ignorables) not at all; no one-way code of ICU's table is written. Both the short-text
// path (ICU) and the long-text path (the table) are walked, and read back by ICU's own decoder.
TEST(Cp932RoundTripTest, EveryWrittenCodeReadsBackAsTheSameCharacter) {
  // These codes read back as other characters, for example 81 91 as the full-width U+FFE0 and not
  // U+00A2. They are therefore compared with fixed bytes instead of being read back.
  const std::map<char32_t, std::string> best_fit = {
      {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"}, {0x301C, "\x81\x60"},
      {0x2016, "\x81\x61"}, {0x2212, "\x81\x7C"}, {0x2014, "\x81\x5C"}, {0x00A6, "\xFA\x55"}};
  UErrorCode err = U_ZERO_ERROR;
  UConverter* reader = ucnv_open("windows-31j", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  // With the stop callback, an invalid code ends in an error instead of quietly turning into a
  // replacement character.
  ucnv_setToUCallBack(reader, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // True only if the bytes decode without error to exactly one UTF-16 unit equal to c, so two
  // characters or a leftover byte count as wrong. It uses the open reader and must not be called
  // after ucnv_close.
  auto reads_back_as = [reader](const std::string& bytes, char32_t c) {
    UChar units[4];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(reader, units, 4, bytes.data(), static_cast<int32_t>(bytes.size()), &e);
    return U_SUCCESS(e) && n == 1 && units[0] == c;
  };

  std::vector<char32_t> code_points;
  std::string all;  // every character on a line of its own, long enough for the table
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    code_points.push_back(c);
    all += Utf8Of(c) + '\n';
  }
  std::vector<std::string> short_path;
  // Each character gets a call of its own, which keeps the input short. The results line up by
  // index with code_points.
  for (char32_t c : code_points) {
    const auto one = unicode::Utf8ToCp932(Utf8Of(c), charset::Unmappable::Substitute);
    ASSERT_TRUE(one.has_value()) << std::hex << static_cast<unsigned>(c);
    short_path.push_back(*one);
  }
  const auto long_text = unicode::Utf8ToCp932(all, charset::Unmappable::Substitute);
  ASSERT_TRUE(long_text.has_value());
  std::vector<std::string> long_path;
  for (std::size_t start = 0, end; (end = long_text->find('\n', start)) != std::string::npos; start = end + 1)
    long_path.push_back(long_text->substr(start, end - start));
  // A dropped or doubled line feed would shift all later lines against their characters, so the
  // sizes must match before the paths are compared.
  ASSERT_EQ(long_path.size(), code_points.size());

  std::size_t round_trips = 0;
  for (const auto* path : {&short_path, &long_path}) {
    // Counted afresh for each path, so a good short path can't hide a broken long one.
    round_trips = 0;
    for (std::size_t i = 0; i < code_points.size(); ++i) {
      const char32_t c = code_points[i];
      const std::string& out = (*path)[i];
      const auto fit = best_fit.find(c);
      // Best fits are looked up before the test for geta. In the other order, a best fit that
      // wrongly came out as geta would be passed over as having no form.
      if (fit != best_fit.end()) {
        EXPECT_EQ(out, fit->second) << std::hex << static_cast<unsigned>(c);
      } else if (out.empty() || out == kGeta) {
        // U+3013 is the geta mark itself, so its correct code also ends up here and is not counted
        // as a round trip.
        continue;  // dropped or without a form
      } else {
        EXPECT_TRUE(reads_back_as(out, c)) << std::hex << static_cast<unsigned>(c);
        ++round_trips;
      }
    }
    // cp932 has codes for about 9,300 BMP characters beyond ASCII; a broken writer gives far fewer.
    EXPECT_GT(round_trips, 9000u);
  }
  ucnv_close(reader);
}

}  // namespace

// The table Cp932ToUtf8 reads characters from gives what ICU gives: every single byte and byte pair
// on its own, and random texts of valid and invalid codes, ASCII, lone lead bytes and kept characters,
// in both readings of kept characters.
TEST(Cp932Utf8TableTest, AgreesWithIcu) {
  // Every byte from 80 up is tried alone and with all 256 second bytes, 128 + 32,768 texts. Where
  // the first byte is complete by itself, the pair is simply two characters.
  for (int first = 0x80; first <= 0xFF; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(unicode::Cp932ToUtf8(one, unicode::KeptCharacters::Raw), unicode::Cp932ToUtf8ThroughIcu(one, unicode::KeptCharacters::Raw)) << first;
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(unicode::Cp932ToUtf8(two, unicode::KeptCharacters::Raw), unicode::Cp932ToUtf8ThroughIcu(two, unicode::KeptCharacters::Raw)) << first << " " << second;
    }
  }
  // A fixed seed, and plain remainders in place of a standard distribution, give the same texts
  // with every standard library, so a failing round can be repeated.
  std::mt19937 random(20261216);
  // Neighbouring pieces may join into something new: the lone lead byte 81 followed by the letter
  // a makes the valid code 81 61. Order therefore matters as much as the pieces themselves.
  const std::string pieces[] = {"a", "\r\n", "\x82\xA0", "\x88\x9F", "\xED\x40", "\xFA\x55", "\x87\x40", "\x85\x40",
                                "\xB1", "\x80", "\xA0", "\xFD", "\x81", "\x81\x0A", "\xEF\x40", "\x85\xA1\x86\xA1\x86\xA1",
                                "\x85\xA1\x86\xC5\x86\xD3", "\x85\xA2\x86\xA1", "\xFC\xFC"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Between 0 and 23 pieces, so the empty text is among those tried.
    const int n = static_cast<int>(random() % 24);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    // Both readings are run on the same text, since a difference between table and ICU could show
    // in only one of them.
    for (const auto kept : {unicode::KeptCharacters::Raw, unicode::KeptCharacters::Read})
      ASSERT_EQ(unicode::Cp932ToUtf8(text, kept), unicode::Cp932ToUtf8ThroughIcu(text, kept)) << text;
  }
}

namespace {

// The text with each CR LF made LF, as LineEnds::Lf asks.
std::string WithLfEnds(const std::string& text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

// WriteCp932AsUtf8 into a buffer of exactly the room it asks for, checking that it stays inside.
std::string Written(const std::string& cp932, unicode::KeptCharacters kept, unicode::LineEnds ends) {
  std::vector<char> room(unicode::Cp932AsUtf8Room(cp932.size()) + 16, '#');
  const std::size_t limit = unicode::Cp932AsUtf8Room(cp932.size());
  const char* end = unicode::WriteCp932AsUtf8(cp932, kept, ends, room.data());
  EXPECT_LE(static_cast<std::size_t>(end - room.data()), limit);
  EXPECT_EQ(std::string(room.data() + limit, 16), std::string(16, '#')) << "wrote past its room";
  return std::string(room.data(), static_cast<std::size_t>(end - room.data()));
}

// The buffer writer (blocks of ASCII, four double-byte characters at a time, the pair table) against
// the plain reading through ICU, in every mode: the reading of a text must not depend on where its
// characters fall in the blocks.
void ExpectWriterAgrees(const std::string& text) {
  for (const auto kept : {unicode::KeptCharacters::Raw, unicode::KeptCharacters::Read}) {
    const std::string plain = unicode::Cp932ToUtf8ThroughIcu(text, kept);
    ASSERT_EQ(Written(text, kept, unicode::LineEnds::AsTheyAre), plain) << testing::PrintToString(text);
    ASSERT_EQ(Written(text, kept, unicode::LineEnds::Lf), unicode::Cp932ToUtf8ThroughIcu(WithLfEnds(text), kept))
        << testing::PrintToString(text);
  }
}

TEST(Cp932Utf8WriterTest, AgreesWithIcuOnEverySingleByteAndPair) {
  for (int first = 0; first <= 0xFF; ++first) {
    ExpectWriterAgrees(std::string(1, static_cast<char>(first)));
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      // Alone, and inside a run of double-byte characters that the writer reads four at a time.
      for (const std::string& text : {two, "\x88\x9F\x88\x9F" + two + "\x88\x9F\x88\x9F\x88\x9F"s})
        for (const auto kept : {unicode::KeptCharacters::Raw, unicode::KeptCharacters::Read})
          ASSERT_EQ(Written(text, kept, unicode::LineEnds::AsTheyAre), unicode::Cp932ToUtf8ThroughIcu(text, kept))
              << first << " " << second;
    }
  }
}

TEST(Cp932Utf8WriterTest, AgreesWithIcuOnRandomTexts) {
  std::mt19937 random(20270103);
  const std::string pieces[] = {"a", "abcdefghij", "\r\n", "\r", "\n", "\r\r\n", "\x82\xA0", "\x88\x9F", "\x95\x5C",
                                "\x83\x40", "\xED\x40", "\xFA\x55", "\x87\x40", "\x85\x40", "\x86\xA1", "\xB1", "\x80",
                                "\xA0", "\xFD", "\xFF", "\x81", "\x81\x0A", "\x81\r\n", "\xEF\x40", "\x1A\x7F",
                                "\x85\xA1\x86\xA1\x86\xA1", "\x85\xA1\x86\xC5\x86\xD3", "\x85\xB0\x86\xA1\x86\xA1",
                                "\x85\xA2\x86\xA1", "\xFC\xFC", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8"};
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 40);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    ExpectWriterAgrees(text);
  }
}

// Long runs of bytes 80-FF with no ASCII between them, where the plain reading hands ICU the whole
// run at once: unassigned pairs, stray single bytes, lead bytes before bytes that are no trail, and
// broken or whole kept characters, in every order. The writer reads such codes one at a time by rule;
// the run must come out the same, wherever ICU might have cut it differently.
TEST(Cp932Utf8WriterTest, AgreesWithIcuOnRunsOfCodesThatReadAsNoCharacter) {
  std::mt19937 random(20270104);
  const std::string pieces[] = {"\x85\x40", "\x85\xA1", "\x86\xA1", "\x85\xA1\x86\xA1\x86\xA1", "\xEB\x40", "\xEF\xFC",
                                "\xF0\x40", "\x81\xAD", "\x81\xFD", "\x9F\xFF", "\xFC\x80", "\x80", "\xA0", "\xFD",
                                "\xFE", "\xFF", "\x81", "\xE0", "\xFC", "\x88\x9F", "\xB1", "\x82\xA0", "\x81\x7F"};
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 48);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    if (round % 2 == 1) text = "x" + text + "y";
    ExpectWriterAgrees(text);
    ExpectWriterAgrees(text + text + text + text);  // past the eight-byte steps
  }
  // Every byte pair between two others, so that each pair's reading meets each neighbour once.
  for (int first = 0x80; first <= 0xFF; ++first)
    for (int second = 0x80; second <= 0xFF; ++second)
      ExpectWriterAgrees(std::string{'\x81', static_cast<char>(first), static_cast<char>(second), '\xFD', '\xEB', '\x40'});
}

}  // namespace

namespace {

std::string Kept(char32_t value) {
  char bytes[charset::kKeptCharacterSize];
  return std::string(bytes, charset::PutKeptCharacter(bytes, value));
}

// Kept characters become what the Shift_JIS result has; bytes that only look like one, because a
// character before them takes their first byte as its trail, stay as they are.
TEST(SubstituteKeptCharactersTest, GivesTheShiftJisForm) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"plain \x93\xFA", "plain \x93\xFA"},
      {"a" + Kept(0x1F600) + "b", "a" + kGeta + "b"},
      {Kept(0x301C) + Kept(0x00A6), "\x81\x60\xFA\x55"},
      {"x" + Kept(0x200B) + "y", "xy"},
      {Kept(charset::JisX0212Value(16, 1)) + "\r\n", kGeta + "\r\n"},
      {"\x88" + Kept(0x1F600), "\x88" + Kept(0x1F600)},
      {"\x85\xA1\x86\xA1", "\x85\xA1\x86\xA1"},
      {kNihongo + Kept(0xAC00) + kNihongo + Kept(0x1F600), kNihongo + kGeta + kNihongo + kGeta},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unicode::SubstituteKeptCharacters(c.text), c.expected) << testing::PrintToString(c.text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The baked cp932 tables: each equal to what ICU gives this process, so that a build whose ICU differs
// from the one the tables were made with is caught here.

namespace {

// The index of the first entry where `baked` differs from `icu`, or the size when none does.
template <typename T, typename Same>
std::size_t FirstDifference(const T* baked, const std::vector<T>& icu, Same&& same) {
  for (std::size_t i = 0; i < icu.size(); ++i)
    if (!same(baked[i], icu[i])) return i;
  return icu.size();
}

bool SameReading(const unicode::Cp932Utf8Reading& a, const unicode::Cp932Utf8Reading& b) {
  return std::memcmp(a.bytes, b.bytes, 3) == 0 && a.length == b.length && a.character == b.character;
}

bool SamePairEntry(const unicode::Cp932Utf8PairEntry& a, const unicode::Cp932Utf8PairEntry& b) {
  return std::memcmp(a.bytes, b.bytes, 3) == 0 && a.sizes == b.sizes;
}

}  // namespace

TEST(BakedCp932TablesTest, EqualWhatIcuGivesAtRunTime) {
  const auto equal = [](auto a, auto b) { return a == b; };
  const std::vector<std::uint64_t> roundTrip = unicode::RoundTripBitsFromIcu();
  ASSERT_EQ(roundTrip.size(), unicode::kRoundTripWords);
  EXPECT_EQ(FirstDifference(unicode::baked::kRoundTripBits, roundTrip, equal), roundTrip.size());

  for (const auto unmappable : {charset::Unmappable::Substitute, charset::Unmappable::Keep}) {
    const std::vector<std::uint16_t> forms = unicode::Cp932FormsOfBmpFromIcu(unmappable);
    ASSERT_EQ(forms.size(), unicode::kBmpSize);
    EXPECT_EQ(FirstDifference(unicode::Cp932FormsOfBmp(unmappable), forms, equal), forms.size())
        << (unmappable == charset::Unmappable::Keep ? "kept" : "substituted");
  }

  const std::vector<unicode::Cp932Utf8Reading> singles = unicode::Cp932Utf8SinglesFromIcu();
  const std::vector<unicode::Cp932Utf8Reading> pairs = unicode::Cp932Utf8PairsFromIcu();
  ASSERT_EQ(singles.size(), 256u);
  ASSERT_EQ(pairs.size(), unicode::kCp932Utf8PairCount);
  EXPECT_EQ(FirstDifference(unicode::baked::kCp932Utf8Singles, singles, SameReading), singles.size());
  EXPECT_EQ(FirstDifference(unicode::baked::kCp932Utf8Pairs, pairs, SameReading), pairs.size());

  const std::vector<unicode::Cp932Utf8PairEntry> entries = unicode::Cp932Utf8PairEntriesFrom(singles.data(), pairs.data());
  ASSERT_EQ(entries.size(), unicode::kCp932Utf8PairEntryCount);
  EXPECT_EQ(FirstDifference(unicode::baked::kCp932Utf8PairEntries, entries, SamePairEntry), entries.size());
}

// The tables are not empty shells: ICU reads a good part of the BMP back, the forms hold both kinds of
// character, and the edge's table knows the codes of JIS X 0208.
TEST(BakedCp932TablesTest, HoldTheCharactersOfCp932) {
  EXPECT_EQ(unicode::Cp932FormsOfBmp(charset::Unmappable::Substitute)[0x65E5], 0x93FA);  // 日
  EXPECT_EQ(unicode::Cp932FormsOfBmp(charset::Unmappable::Substitute)[0x00E9], 0x81AC);  // é: geta
  EXPECT_EQ(unicode::Cp932FormsOfBmp(charset::Unmappable::Keep)[0x00E9], unicode::kKeepCharacterForm);
  EXPECT_EQ(unicode::Cp932FormsOfBmp(charset::Unmappable::Keep)[0xFF71], 0xB1);  // ｱ: one byte
  const unicode::Utf8OfCode nichi = unicode::Cp932PairAsUtf8(0x93, 0xFA);
  EXPECT_EQ(std::string(nichi.bytes, nichi.length), "\xE6\x97\xA5");
}
