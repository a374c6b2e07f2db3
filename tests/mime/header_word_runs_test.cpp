// The words of a header text found as the codec's pass finds them: collected they give what the codec
// gives for the text relabelled to one of its openings, and read apart they keep the codec's spaces.
#include "mime/header_word_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/byte_sink.h"
#include "codec/codec.h"
#include "codec/code_kind.h"

namespace {

// The reference for the words' reading: the text with the labels of the code's words written as the
// codec's ISO-2022-JP label, which the codec's pass then decodes.
std::string RelabelWordsForCodec(std::string_view text, const std::vector<mime::HeaderWordRun>& words) {
  std::string out;
  std::size_t from = 0;
  for (const mime::HeaderWordRun& word : words) {
    if (!word.ofCode) continue;
    out.append(text.substr(from, word.labelBegin() - from)).append("?ISO-2022-JP?");
    from = word.labelEnd();
  }
  out.append(text.substr(from));
  return out;
}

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
    const auto codec = codec::decode_header_words(RelabelWordsForCodec(text, words), codec::kUnknown,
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

TEST(HeaderWordRunsTest, TakesOnlyTheWordsTheCodecWouldDecode) {
  const std::string text = "S: ?utf-8? =?UTF-8?B?5pel?= =?utf-8?X?abc?= =?utf-8?Q?open";
  const auto words = mime::FindHeaderWordRuns(text, mime::CharsetCode::Utf8);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_TRUE(words[0].ofCode);
  EXPECT_EQ(mime::CollectHeaderWordBytes(text, words), "S: ?utf-8? \xe6\x97\xa5 =?utf-8?X?abc?= =?utf-8?Q?open");
}

// Texts with 8-bit bytes, control bytes and zero bytes between and inside the words, for each code.
TEST(HeaderWordRunsTest, CollectedBytesMatchTheCodecPassOnTheRelabelledText) {
  const std::string texts[] = {
      std::string(kTexts[0]), std::string(kTexts[3]), std::string(kTexts[5]),
      "\x82\xa0 =?euc-jp?B?pKI=?=\x01 =?x-sjis?Q?=82=A0?= \x1b$B$\"\x1b(B =?EUC-JP?b?pKI=?=",
      "=?utf-7?Q?+MEI-?= + =?UNICODE-1-1-UTF-7?B?K01FSS0=?=  =?Shift_JIS?B?gqA=?=\t=?cp932?q?x?=",
      std::string("=?utf-8?B?AOaXpQ==?= a \0b =?utf-8?B?5pel?=", 42),
      "=?utf-8?Q?=E6=97=A5?==?utf-8?Q?=E6=9C=AC?= =?EUC-JP?Q? ?= =?euc-jp?B?",
  };
  for (const mime::CharsetCode code : {mime::CharsetCode::Utf8, mime::CharsetCode::Utf7, mime::CharsetCode::EucJp,
                                       mime::CharsetCode::ShiftJis}) {
    for (const std::string& whole : texts) {
      const std::string_view text = codec::until_zero(whole);  // as the decoder reads a text
      const auto words = mime::FindHeaderWordRuns(text, code);
      const auto codec = codec::decode_header_words(RelabelWordsForCodec(text, words), codec::kUnknown,
                                                    charset::Unmappable::Substitute);
      ASSERT_TRUE(codec.has_value()) << text;
      std::string collected = mime::CollectHeaderWordBytes(text, words);
      collected.resize(codec::until_zero(collected).size());
      EXPECT_EQ(collected, *codec) << text << " code " << static_cast<int>(code);
    }
  }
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
