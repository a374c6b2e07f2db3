// Tests of base64 and quoted-printable decoding into caller buffers and strings.
#include "codec/transfer_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <algorithm>
#include <ostream>
#include <string>
#include <random>
#include <vector>

#include "buffer_check.h"

namespace {

using codec_test::BufferCall;
using codec_test::call_with_buffer;

BufferCall base64(const std::string& text, std::size_t capacity) {
  return call_with_buffer(capacity, [&](char* out, std::size_t cap) { return decode_base64(text.c_str(), out, cap); });
}

BufferCall quoted_printable(const std::string& text, std::size_t capacity) {
  return call_with_buffer(capacity,
                          [&](char* out, std::size_t cap) { return decode_quoted_printable(text.c_str(), out, cap); });
}

std::size_t minimum(const std::string& text) { return text.size() * 3 / 4 + 1; }

struct DecodeCase {
  const char* name;
  std::string text;
  std::string expected;  // all bytes counted by the result, zero bytes included
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Base64Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Test, DecodesAtTheMinimumCapacity) {
  const DecodeCase& c = GetParam();
  const std::size_t capacity = std::max(minimum(c.text), c.expected.size() + 1);
  const BufferCall r = call_with_buffer(capacity, [&](char* out, std::size_t cap) {
    const int n = decode_base64(c.text.c_str(), out, cap);
    EXPECT_EQ(std::string(out, n > 0 ? static_cast<std::size_t>(n) : 0), c.expected);
    return n;
  });
  EXPECT_EQ(r.result, static_cast<int>(c.expected.size()));
  EXPECT_TRUE(r.guard_intact);

  std::string appended = "x";
  codec::decode_base64_to(c.text, appended);
  EXPECT_EQ(appended, "x" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Base64Test,
    ::testing::Values(DecodeCase{"FullGroup", "QUJD", "ABC"},
                      DecodeCase{"OnePadding", "QUI=", "AB"},
                      DecodeCase{"TwoPadding", "QQ==", "A"},
                      DecodeCase{"Empty", "", ""},
                      DecodeCase{"OnlyTwoZerosDropped", "AAAA", std::string(1, '\0')},
                      DecodeCase{"Japanese", "GyRCJCIbKEI=", "\x1B$B$\"\x1B(B"},
                      DecodeCase{"ShortLastGroupOfTwo", "QUJDQQ", "ABCA"},
                      DecodeCase{"ShortLastGroupOfThree", "QUJDQUI", "ABCAB"},
                      DecodeCase{"OutsideAlphabetCountsZero", "QQ!!", "A"},
                      DecodeCase{"LineBreakIsNotSkipped", "QUJD\r\n", std::string("ABC\0", 4)}),
    [](const ::testing::TestParamInfo<DecodeCase>& case_info) { return std::string(case_info.param.name); });

TEST(Base64CapacityTest, MinimumSucceedsAndOneLessLeavesTheBufferUntouched) {
  const std::string text = "QUJDREVG";  // minimum 7
  const BufferCall fits = base64(text, 7);
  EXPECT_EQ(fits.result, 6);
  EXPECT_EQ(fits.text, "ABCDEF");
  EXPECT_TRUE(fits.guard_intact);
  const BufferCall refused = base64(text, 6);
  EXPECT_EQ(refused.result, -1);
  EXPECT_TRUE(refused.untouched);
  EXPECT_TRUE(refused.guard_intact);
}

TEST(Base64CapacityTest, OutputBeyondTheMinimumIsCut) {
  // Seven characters decode to six bytes, but the minimum capacity is six.
  const BufferCall r = base64("QUJDQUJ", 6);
  EXPECT_EQ(r.result, 5);
  EXPECT_EQ(r.text, "ABCAB");
  EXPECT_TRUE(r.terminated);
  EXPECT_TRUE(r.guard_intact);
  std::string unbounded;
  codec::decode_base64_to("QUJDQUJ", unbounded);
  EXPECT_EQ(unbounded, "ABCAB@");
}

TEST(Base64LengthTest, NeverReadsPastTheGivenLength) {
  // An exact-size heap copy without a terminating zero: a read past its end is a sanitizer error.
  const char source[] = "QUJDQ";
  std::unique_ptr<char[]> text(new char[5]);
  std::memcpy(text.get(), source, 5);
  char out[16];
  EXPECT_EQ(decode_base64_n(text.get(), 4, out, sizeof out), 3);
  EXPECT_STREQ(out, "ABC");
  EXPECT_EQ(decode_base64_n(text.get(), 5, out, sizeof out), 4);
  EXPECT_EQ(std::string(out, 4), "ABC@");
}

class QuotedPrintableTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QuotedPrintableTest, Decodes) {
  const DecodeCase& c = GetParam();
  const BufferCall r = quoted_printable(c.text, minimum(c.text) + 4);
  EXPECT_EQ(r.result, static_cast<int>(c.expected.size()));
  EXPECT_EQ(r.text, c.expected);
  EXPECT_TRUE(r.rest_cleared);
  EXPECT_TRUE(r.guard_intact);

  std::string appended = "x";
  codec::decode_quoted_printable_to(c.text, appended);
  EXPECT_EQ(appended, "x" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedPrintableTest,
    ::testing::Values(DecodeCase{"EscapedEquals", "a=3Db", "a=b"},
                      DecodeCase{"LowerCaseHex", "=e9", "\xE9"},
                      DecodeCase{"UpperCaseHex", "=E9", "\xE9"},
                      DecodeCase{"SoftBreakCrLf", "abc=\r\ndef", "abcdef"},
                      DecodeCase{"SoftBreakLfTakesNextByte", "abc=\nXdef", "abcdef"},
                      DecodeCase{"CutEscapeAtEnd", "abc=4", "abc"},
                      DecodeCase{"EqualsAtEnd", "abc=", "abc"},
                      DecodeCase{"UnderscoreStays", "a_b", "a_b"},
                      DecodeCase{"TrailingSpacesStay", "a  \r\n", "a  \r\n"},
                      DecodeCase{"NonHexByFormula", "=GG=  ", "\x10\xF0"}),
    [](const ::testing::TestParamInfo<DecodeCase>& case_info) { return std::string(case_info.param.name); });

TEST(QuotedPrintableCapacityTest, OutputIsCutAtCapacityLessOne) {
  const BufferCall r = quoted_printable("abcd", 4);  // minimum 4, plain text needs 5
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.text, "abc");
  EXPECT_TRUE(r.guard_intact);
}

TEST(QuotedPrintableCapacityTest, BelowTheMinimumLeavesTheBufferUntouched) {
  const BufferCall r = quoted_printable("abcd", 3);
  EXPECT_EQ(r.result, -1);
  EXPECT_TRUE(r.untouched);
}

TEST(QuotedPrintableStringFormTest, StopsAtTheFirstZero) {
  std::string out;
  codec::decode_quoted_printable_to(std::string("ab\0cd", 5), out);
  EXPECT_EQ(out, "ab");
}

TEST(TransferDecodingTest, NullTextFails) {
  char out[8];
  EXPECT_EQ(decode_base64(nullptr, out, sizeof out), -1);
  EXPECT_EQ(decode_quoted_printable(nullptr, out, sizeof out), -1);
}

}  // namespace

namespace {

// The string form decodes base64 by its own loop; it must give what the buffer form gives.
TEST(Base64StringFormTest, AgreesWithTheBufferFormOnRandomText) {
  std::mt19937 random(11);
  const std::string alphabet = "ABCZaz09+/=!\r\n \x82";
  for (int n = 0; n < 3000; ++n) {
    std::string text(random() % 23, 'A');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    std::vector<char> buffer((text.size() + 3) / 4 * 3 + 1, '\x55');  // room for every group
    const int count = decode_base64_n(text.data(), text.size(), buffer.data(), buffer.size());
    ASSERT_GE(count, 0);
    std::string appended = "x";
    codec::decode_base64_to(text, appended);
    EXPECT_EQ(appended, "x" + std::string(buffer.data(), static_cast<std::size_t>(count))) << text;
  }
}

}  // namespace

namespace {

// The base64 rules character by character, as plainly as they read: every group of four (a short
// last group completed with zeros) gives three bytes, "=" and characters outside the alphabet are 0.
std::string PlainBase64Groups(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto value = [&](std::size_t i) -> unsigned {
    if (i >= text.size()) return 0;
    const std::size_t at = alphabet.find(text[i]);
    return at == std::string::npos ? 0 : static_cast<unsigned>(at);
  };
  std::string out;
  for (std::size_t g = 0; g < text.size(); g += 4) {
    const unsigned bits = value(g) << 18 | value(g + 1) << 12 | value(g + 2) << 6 | value(g + 3);
    out += static_cast<char>(bits >> 16);
    out += static_cast<char>((bits >> 8) & 0xFF);
    out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

// The table decoder takes four characters at a time; it must give the plain reading's bytes, and
// the form that stops at a zero byte must stop where the plain reading has its first one.
TEST(Base64GroupsTest, AgreesWithThePlainReading) {
  std::mt19937 random(19);
  const std::string alphabet = "ABCZaz09+/=!\r\n \x82\xff";
  for (int n = 0; n < 5000; ++n) {
    // Long enough for the vector form where the processor has one, and its tail.
    std::string text(random() % 200, 'A');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    if (random() % 2 == 0) std::replace(text.begin(), text.end(), '!', 'Q');
    std::vector<unsigned char> out(codec::base64_group_bytes(text.size()) + 1, 0x55);
    const std::size_t written = codec::decode_base64_groups(text, out.data());
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), written), PlainBase64Groups(text)) << text;
    ASSERT_EQ(out[written], 0x55);  // nothing past the groups
    // A body line's piece ends at its first zero byte.
    const std::string plain = PlainBase64Groups(text);
    ASSERT_EQ(codec::decode_base64_groups_to_zero(text, out.data()), std::min(plain.find('\0'), plain.size())) << text;
  }
}

// The sink form decodes in slices; an escape that a slice cuts must still decode whole.
TEST(QuotedPrintableSliceTest, EscapesAcrossSlicesDecodeWhole) {
  for (const std::size_t offset : {1021u, 1022u, 1023u, 1024u, 1025u}) {
    const std::string text = std::string(offset, 'a') + "=3D=\r\nb=41" + std::string(1500, 'c') + "=4";
    std::string out;
    codec::ByteSink sink(out);
    codec::decode_quoted_printable_into(text, sink);
    std::vector<unsigned char> plain(text.size());
    const std::size_t n = codec::decode_quoted_printable_bytes(text, plain.data());
    EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(plain.data()), n)) << offset;
    EXPECT_EQ(out.substr(offset, 3), "=bA") << offset;
  }
}

}  // namespace

namespace {

// A clean run (whole groups of alphabet characters, no zero byte decoded) is decoded at once by both
// forms, which must agree with the plain reading; anything else must be refused by both. The runs
// are followed by more characters, read or not as `readable` allows.
TEST(CleanBase64Test, BothFormsAcceptExactlyTheCleanRunsAndDecodeThemPlainly) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string outsiders;  // every byte outside the alphabet
  for (int b = 0; b < 256; ++b)
    if (alphabet.find(static_cast<char>(b)) == std::string::npos) outsiders += static_cast<char>(b);
  std::mt19937 random(23);
  int accepted = 0, refused = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text(4 * (random() % 40), 'A');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    switch (random() % 4) {
      case 0:  // one character outside the alphabet anywhere, the ends included
        if (!text.empty()) text[random() % text.size()] = outsiders[random() % outsiders.size()];
        break;
      case 1:  // a group that decodes to a zero byte: "AAAA", or "AA" after a character worth 0 mod 4
        if (!text.empty()) text.replace(random() % (text.size() / 4) * 4, 4, random() % 2 ? "AAAA" : "QAAB");
        break;
      default: break;
    }
    const std::string plain = PlainBase64Groups(text);
    const bool inside = text.find_first_not_of(alphabet) == std::string::npos;
    const bool clean = inside && plain.find('\0') == std::string::npos;
    (clean ? accepted : refused) += 1;
    // What follows the run in memory: a line break and the next line, or nothing readable.
    const std::string memory = text + "\r\n" + std::string(40, 'Z');
    const std::size_t readable = random() % 2 ? memory.size() : text.size();
    for (const auto method : {codec::Base64Method::Fastest, codec::Base64Method::Avx2, codec::Base64Method::ByTable}) {
      std::vector<unsigned char> out(plain.size() + codec::kCleanBase64Slack, 0x55);
      const bool answer = codec::decode_clean_base64(reinterpret_cast<const unsigned char*>(memory.data()), text.size(),
                                                     readable, out.data(), method);
      ASSERT_EQ(answer, clean) << text << " method " << static_cast<int>(method);
      if (clean) {
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), plain.size()), plain) << text;
      }
    }
  }
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(refused, 1000);
}

}  // namespace

namespace {

// A run of lines is taken line by line as the single-line form would take each, up to the first line
// that is not clean, not of the width, not ended by a break in memory, past the limit or beyond the room.
TEST(CleanBase64Test, RunsOfLinesStopWhereTheFirstLineIsNotLikeTheOthers) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  const char* const oddLines[] = {"=", " ", "AAAA", "!", ""};
  std::mt19937 random(29);
  for (int n = 0; n < 3000; ++n) {
    const std::size_t width = std::vector<std::size_t>{4, 8, 32, 36, 76}[random() % 5];
    const int lines = static_cast<int>(random() % 8);
    std::string text;
    std::vector<std::size_t> starts;  // where each line starts
    for (int k = 0; k < lines; ++k) {
      starts.push_back(text.size());
      std::string line(width, 'A');
      for (char& ch : line) ch = alphabet[random() % alphabet.size()];
      if (random() % 6 == 0) {  // a line unlike the others: a character changed, one more or one fewer
        const std::string odd = oddLines[random() % 5];
        if (odd.empty()) line.pop_back();
        else if (odd == "AAAA") line.replace(random() % (width / 4) * 4, 4, odd);
        else line[random() % width] = odd[0];
      }
      text += line;
      if (k + 1 < lines || random() % 2 == 0) text += breaks[random() % 3];
    }
    const std::size_t limit = random() % 4 == 0 ? random() % (text.size() + 1) : text.size();
    const std::size_t room = random() % 4 == 0 ? random() % (lines * width + 40) : lines * width + 40;
    // The plain reading, line by line.
    codec::CleanLines expected;
    std::string plainBytes;
    for (const std::size_t start : starts) {
      if (start != expected.read || start >= limit || text.size() - start <= width + 1) break;
      if (room - expected.written < width / 4 * 3 + codec::kCleanBase64Slack) break;
      const std::string line = text.substr(start, width);
      const std::string plain = PlainBase64Groups(line);
      if (line.find_first_not_of(alphabet) != std::string::npos || plain.find('\0') != std::string::npos) break;
      const char after = text[start + width];
      if (after != '\r' && after != '\n') break;
      expected.read = start + width + (after == '\r' && text[start + width + 1] == '\n' ? 2 : 1);
      expected.written += plain.size();
      plainBytes += plain;
    }
    for (const auto method : {codec::Base64Method::Fastest, codec::Base64Method::Avx2, codec::Base64Method::ByTable}) {
      std::vector<unsigned char> out(room + 1, 0x55);
      const codec::CleanLines run = codec::decode_clean_base64_lines(reinterpret_cast<const unsigned char*>(text.data()),
                                                                     text.size(), limit, width, out.data(), room, method);
      ASSERT_EQ(run.read, expected.read) << testing::PrintToString(text) << " limit " << limit << " room " << room;
      ASSERT_EQ(run.written, expected.written) << testing::PrintToString(text);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), run.written), plainBytes);
      ASSERT_EQ(out[room], 0x55);  // nothing beyond the room
    }
  }
}

}  // namespace
