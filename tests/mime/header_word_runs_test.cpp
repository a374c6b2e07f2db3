// The words of a header text found as the codec's pass finds them: relabelled for the codec they
// decode as it decodes them, and read apart they keep the codec's spaces.
#include "mime/header_word_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/codec.h"
#include "codec/code_kind.h"

namespace {

// Hands the decoded bytes back as they are.
bool KeepBytes(std::string_view bytes, std::string& out, charset::Unmappable) {
  out.assign(bytes);
  return true;
}

bool TurnDown(std::string_view, std::string&, charset::Unmappable) { return false; }

// ASCII texts with words of UTF-8 labels and the codec's own beside each other: unclosed words, a
// label outside a word, a label of another encoding, a "?=" that closes a word early, spaces.
constexpr const char* kTexts[] = {
    "S: =?utf-8?B?5pel?= =?UTF-8?q?a_b?=   =?ISO-2022-JP?B?GyRCJCIbKEI=?= tail  ",
    "S: ?utf-8? hello =?utf-8?B?5pel?= =?utf-8?X?abc?=",
    "S: =?utf-8?B?5pel?= =?utf-8?B?unclosed",
    "S: =?ISO-8859-1?Q?a?utf-8?b?=?= =?utf-8?Q?c?=",
    "S: x?=?utf-8?B?5pel?=y  z",
    "S: =?utf-8?B?5p el?=\r\n =?utf-8?b?5pys?=",
    "",
};

TEST(HeaderWordRunsTest, ReadApartMatchesTheCodecPassOnAsciiText) {
  for (const char* text : kTexts) {
    const auto words = mime::FindHeaderWordRuns(text, mime::CharsetCode::Utf8);
    const auto codec = codec::decode_header_words(mime::RelabelWordsForCodec(text, words), codec::kUnknown,
                                                  charset::Unmappable::Substitute);
    ASSERT_TRUE(codec.has_value()) << text;
    std::string apart;
    if (words.empty()) {
      EXPECT_FALSE(mime::DecodeWordGroupsApart(text, words, KeepBytes, charset::Unmappable::Substitute, apart));
      continue;
    }
    ASSERT_TRUE(mime::DecodeWordGroupsApart(text, words, KeepBytes, charset::Unmappable::Substitute, apart)) << text;
    EXPECT_EQ(apart, *codec) << text;
  }
}

TEST(HeaderWordRunsTest, RelabelsOnlyTheWordsTheCodecDecodes) {
  const std::string text = "S: ?utf-8? =?UTF-8?B?5pel?= =?utf-8?X?abc?= =?utf-8?Q?open";
  const auto words = mime::FindHeaderWordRuns(text, mime::CharsetCode::Utf8);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_TRUE(words[0].ofCode);
  EXPECT_EQ(mime::RelabelWordsForCodec(text, words),
            "S: ?utf-8? =?ISO-2022-JP?B?5pel?= =?utf-8?X?abc?= =?utf-8?Q?open");
}

TEST(HeaderWordRunsTest, AGroupTurnedDownStaysAsWritten) {
  const std::string text = "S: =?utf-8?B?5pel?=  =?utf-8?B?5pys?= and";
  const auto words = mime::FindHeaderWordRuns(text, mime::CharsetCode::Utf8);
  std::string out = "untouched";
  EXPECT_FALSE(mime::DecodeWordGroupsApart(text, words, TurnDown, charset::Unmappable::Substitute, out));
  EXPECT_EQ(out, "untouched");
  const std::string mixed = "S: =?utf-8?B?5pel?=  =?utf-8?B?5pys?= and =?ISO-2022-JP?B?GyRCJCIbKEI=?=";
  const auto mixedWords = mime::FindHeaderWordRuns(mixed, mime::CharsetCode::Utf8);
  const auto onlyJis = [](std::string_view bytes, std::string& o, charset::Unmappable) {
    if (bytes.find('\x1b') == std::string_view::npos) return false;
    o.assign(1, 'J');
    return true;
  };
  ASSERT_TRUE(mime::DecodeWordGroupsApart(mixed, mixedWords, onlyJis, charset::Unmappable::Substitute, out));
  EXPECT_EQ(out, "S: =?utf-8?B?5pel?=  =?utf-8?B?5pys?= and J");
}

}  // namespace
