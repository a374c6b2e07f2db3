// ASCII text as UTF-8: every form against the plain loop, and the plain loop against the cp932 edge
// itself, whose reading of ASCII it stands in for.
#include "charset/ascii_as_utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/unicode_conversion.h"

namespace {

using WriteForm = std::size_t (*)(const char*, std::size_t, char*&);

struct Form {
  const char* name;
  WriteForm write;
};

std::vector<Form> FormsOfThisProcessor() {
  std::vector<Form> forms = {{"chosen", charset::WriteAsciiAsUtf8}};
#if defined(PLUMEREAD_ASCII_AS_UTF8_SSE2)
  forms.push_back({"sse2", charset::WriteAsciiAsUtf8BySse2});
#endif
#if defined(PLUMEREAD_ASCII_AS_UTF8_AVX2)
  if (__builtin_cpu_supports("avx2")) forms.push_back({"avx2", charset::WriteAsciiAsUtf8ByAvx2});
#endif
  return forms;
}

struct Written {
  std::size_t read;
  std::string utf8;
  bool operator==(const Written&) const = default;
};

Written WriteWith(WriteForm write, const std::string& text) {
  std::string out(text.size(), '\0');
  char* end = out.data();
  const std::size_t read = write(text.data(), text.size(), end);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return {read, out};
}

// Lines of ASCII (control bytes among them) broken by CR LF, lone CRs and LFs, a CR as the last byte
// now and then, and, in every other text, one byte above 7F anywhere.
std::string RandomText(std::mt19937& random) {
  std::string s;
  const std::size_t size = random() % 200;
  while (s.size() < size) {
    const std::size_t line = random() % 80;
    for (std::size_t i = 0; i < line; ++i) s.push_back(static_cast<char>(random() % 8 == 0 ? random() % 0x20 : 0x20 + random() % 0x60));
    const char* breaks[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n"};
    s.append(breaks[random() % 6]);
  }
  s.resize(size);
  return s;
}

TEST(AsciiAsUtf8Test, PlainLoopWritesWhatTheEdgeWritesForAscii) {
  const struct {
    std::string_view text, utf8;
  } cases[] = {
      {"", ""},
      {"ab\r\ncd\r\n", "ab\ncd\n"},
      {"a\rb\nc\r", "a\rb\nc\r"},
      {"\r\r\n\n", "\r\n\n"},
      {std::string_view("\0\x1b$B\x7f\r\n", 7), std::string_view("\0\x1b$B\x7f\n", 6)},
  };
  for (const auto& c : cases) {
    const Written w = WriteWith(charset::WriteAsciiAsUtf8Plain, std::string(c.text));
    EXPECT_EQ(w.read, c.text.size());
    EXPECT_EQ(w.utf8, c.utf8) << testing::PrintToString(c.text);
  }
  std::mt19937 random(1);
  for (int n = 0; n < 3000; ++n) {
    std::string s = RandomText(random);
    const Written w = WriteWith(charset::WriteAsciiAsUtf8Plain, s);
    ASSERT_EQ(w.read, s.size());
    for (const auto kept : {unicode::KeptCharacters::Raw, unicode::KeptCharacters::Read}) {
      std::string edge(unicode::Cp932AsUtf8Room(s.size()), '\0');
      edge.resize(static_cast<std::size_t>(unicode::WriteCp932AsUtf8(s, kept, unicode::LineEnds::Lf, edge.data()) - edge.data()));
      ASSERT_EQ(w.utf8, edge) << testing::PrintToString(s);
    }
  }
}

TEST(AsciiAsUtf8Test, StopsAtTheFirstByteAboveAscii) {
  const Written w = WriteWith(charset::WriteAsciiAsUtf8Plain, "ab\r\n\x82\xa0\r\n");
  EXPECT_EQ(w, (Written{4, "ab\n"}));
  // A CR before the stop is written as it is: the byte after it is no LF.
  EXPECT_EQ(WriteWith(charset::WriteAsciiAsUtf8Plain, "a\r\x8d"), (Written{2, "a\r"}));
}

TEST(AsciiAsUtf8Test, EveryFormAgreesWithThePlainLoop) {
  const std::vector<Form> forms = FormsOfThisProcessor();
  std::mt19937 random(7);
  int stopped = 0;
  for (int n = 0; n < 40000; ++n) {
    std::string s = RandomText(random);
    if (!s.empty() && n % 2 == 0) s[random() % s.size()] = static_cast<char>(0x80 + random() % 0x80);
    const Written expected = WriteWith(charset::WriteAsciiAsUtf8Plain, s);
    stopped += expected.read < s.size();
    for (const Form& form : forms) ASSERT_EQ(WriteWith(form.write, s), expected) << form.name << " " << testing::PrintToString(s);
  }
  EXPECT_GT(stopped, 15000);
}

}  // namespace
