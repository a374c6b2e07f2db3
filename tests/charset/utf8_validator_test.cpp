// Tests of the strict UTF-8 check: its vector forms against the character-by-character one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/utf8_converter.h"

namespace {

using Method = charset::Utf8Validator::Method;

bool Valid(const std::string& text, Method method, const std::vector<std::size_t>& cuts) {
  charset::Utf8Validator validator(method);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    validator.Feed(reinterpret_cast<const unsigned char*>(text.data()) + from, cut - from);
    from = cut;
  }
  validator.Feed(reinterpret_cast<const unsigned char*>(text.data()) + from, text.size() - from);
  validator.Finish();
  return validator.Valid();
}

// Long texts (many blocks of 32 and of 64 bytes, fed in pieces cut anywhere) with now and then one
// fault at any place, a block's edges included: every form must give the plain answer.
TEST(Utf8ValidatorTest, VectorFormsAgreeWithTheByteByByteCheckOnLongTexts) {
  const std::vector<std::string> good = {"a", "\r\n", "\xc3\xa9", "\xe3\x81\x82", "\xe6\x97\xa5", "\xef\xbb\xbf",
                                         "\xf0\x9f\x98\x80", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf",
                                         "0123456789abcdefghijklmnopqrstuvwxyz"};
  const std::vector<std::string> bad = {"\xc0\xaf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                        "\xf5\x80\x80\x80", "\xe3\x81", "\x80", "\xff", "\xc2", "\xf0\x9f\x98"};
  std::mt19937 random(41);
  int valid = 0, invalid = 0;
  for (int n = 0; n < 6000; ++n) {
    std::string text;
    const int count = static_cast<int>(random() % 200);
    for (int k = 0; k < count; ++k) text += good[random() % good.size()];
    if (random() % 2 == 0) text.insert(random() % (text.size() + 1), bad[random() % bad.size()]);
    std::vector<std::size_t> cuts;
    for (std::size_t pos = random() % 150; pos < text.size(); pos += 1 + random() % 150) cuts.push_back(pos);
    const bool expected = Valid(text, Method::ByteByByte, {});
    (expected ? valid : invalid) += 1;
    ASSERT_EQ(Valid(text, Method::Avx2, cuts), expected) << testing::PrintToString(text);
    ASSERT_EQ(Valid(text, Method::Fastest, cuts), expected) << testing::PrintToString(text);
    ASSERT_EQ(Valid(text, Method::Fastest, {}), expected) << testing::PrintToString(text);
  }
  EXPECT_GT(valid, 1000);
  EXPECT_GT(invalid, 1000);
}

// A character cut short or a stray byte at every place of two 64-byte blocks, with only ASCII after
// it (which the check must not take for the character's end) or a character after it.
TEST(Utf8ValidatorTest, FaultsAtEveryPlaceOfABlockAreFound) {
  const std::vector<std::string> faults = {"\xf0\x9f\x98", "\xf0\x9f", "\xf0", "\xe3\x81", "\xe3", "\xc3", "\x80"};
  for (const std::string& fault : faults) {
    for (std::size_t at = 0; at < 130; ++at) {
      for (const std::string& after : {std::string(140, 'b'), "\xe3\x81\x82" + std::string(140, 'b')}) {
        const std::string text = std::string(at, 'a') + fault + after;
        for (const Method method : {Method::Fastest, Method::Avx2, Method::ByteByByte})
          ASSERT_FALSE(Valid(text, method, {})) << testing::PrintToString(fault) << " at " << at;
        // The same place without the fault is fine.
        ASSERT_TRUE(Valid(std::string(at, 'a') + after, Method::Fastest, {}));
      }
    }
  }
}

}  // namespace
