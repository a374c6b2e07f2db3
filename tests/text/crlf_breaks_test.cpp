// The fast forms of the CR LF break test against the plain loop, on texts whose breaks fall at every
// place of a block and on both sides of block edges.
#include "text/crlf_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Form {
  const char* name;
  bool (*test)(std::string_view);
};

std::vector<Form> FormsOfThisProcessor() {
  std::vector<Form> forms = {{"words", text::HasOnlyCrLfBreaksByWords}, {"chosen", text::HasOnlyCrLfBreaks}};
#if defined(PLUMEREAD_CRLF_BREAKS_SSE2)
  forms.push_back({"sse2", text::HasOnlyCrLfBreaksBySse2});
#endif
#if defined(PLUMEREAD_CRLF_BREAKS_AVX2)
  if (__builtin_cpu_supports("avx2")) forms.push_back({"avx2", text::HasOnlyCrLfBreaksByAvx2});
#endif
  return forms;
}

TEST(CrLfBreaksTest, PlainLoopReadsTheRule) {
  const struct {
    std::string_view text;
    bool onlyCrLf;
  } cases[] = {
      {"", true},          {"abc", true},        {"a\r\nb\r\n", true}, {"\r\n\r\n", true},
      {"a\n", false},      {"a\r", false},       {"a\rb\r\n", false},  {"\n\r", false},
      {"a\r\r\n", false},  {"\r\n\n", false},    {"\x82\r\n", true},   {std::string_view("\0\r\n", 3), true},
  };
  for (const auto& c : cases) EXPECT_EQ(text::HasOnlyCrLfBreaksPlain(c.text), c.onlyCrLf) << testing::PrintToString(c.text);
}

// Lines of CR LF with, now and then, one break spoilt (a lone CR or LF, or CR LF turned round),
// anywhere in texts of up to four 64-byte steps, and a last byte that may be a lone CR.
TEST(CrLfBreaksTest, EveryFormAgreesWithThePlainLoop) {
  const std::vector<Form> forms = FormsOfThisProcessor();
  std::mt19937 random(14);
  int passing = 0;
  for (int n = 0; n < 40000; ++n) {
    std::string s;
    const std::size_t size = random() % 260;
    while (s.size() < size) {
      s.append(random() % 70, static_cast<char>('A' + random() % 50));
      s.append("\r\n");
    }
    s.resize(size);
    if (!s.empty() && random() % 2 == 0) {
      const std::size_t at = random() % s.size();
      const char spoilt[] = {'\r', '\n', '\x8d', '\x0a'};
      s[at] = spoilt[random() % 4];
    }
    const bool expected = text::HasOnlyCrLfBreaksPlain(s);
    passing += expected;
    for (const Form& form : forms) ASSERT_EQ(form.test(s), expected) << form.name << " " << testing::PrintToString(s);
  }
  // Both answers come often enough for the comparison to mean something.
  EXPECT_GT(passing, 5000);
  EXPECT_LT(passing, 35000);
}

// A break spoilt just after each place of a long clean text: the step that holds it, and the carry of
// a CR at a step's last byte, must see it.
TEST(CrLfBreaksTest, EveryFormFindsOneSpoiltBreakAtAnyPlace) {
  const std::vector<Form> forms = FormsOfThisProcessor();
  std::string clean;
  while (clean.size() < 300) clean.append(std::string(clean.size() % 37, 'x')).append("\r\n");
  for (std::size_t at = 0; at < clean.size(); ++at) {
    for (const char c : {'\r', '\n'}) {
      std::string s = clean;
      if (s[at] == c) continue;
      s[at] = c;
      const bool expected = text::HasOnlyCrLfBreaksPlain(s);
      for (const Form& form : forms) ASSERT_EQ(form.test(s), expected) << form.name << " at " << at;
    }
  }
  for (const Form& form : forms) EXPECT_TRUE(form.test(clean)) << form.name;
}

}  // namespace
