// The carriers' emoji table against Unicode's EmojiSources.txt, and the rewriting of a Shift_JIS text.
#include "codec/carrier_emoji.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charset/kept_character.h"

namespace {

using codec::Carrier;

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, by)) parts.push_back(part);
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

TEST(CarrierEmojiTest, EveryMappingOfTheFileAndNoOther) {
  std::ifstream in(PLUMEREAD_EMOJI_SOURCES);
  ASSERT_TRUE(in) << PLUMEREAD_EMOJI_SOURCES;
  const Carrier carriers[] = {Carrier::Docomo, Carrier::Au, Carrier::SoftBank};
  std::set<std::pair<int, unsigned>> mapped;
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::vector<std::string> fields = Split(line, ';');
    ASSERT_EQ(fields.size(), 4u) << line;
    std::u32string points;
    for (const std::string& point : Split(fields[0], ' '))
      if (!point.empty()) points.push_back(static_cast<char32_t>(std::stoul(point, nullptr, 16)));
    // A keycap is written as the emoji keycap: U+FE0F before U+20E3.
    if (points.size() == 2 && points[1] == 0x20E3) points.insert(1, 1, 0xFE0F);
    for (int c = 0; c < 3; ++c) {
      if (fields[c + 1].empty()) continue;
      const auto code = static_cast<std::uint16_t>(std::stoul(fields[c + 1], nullptr, 16));
      const codec::CarrierEmoji* emoji = codec::FindCarrierEmoji(carriers[c], code);
      ASSERT_NE(emoji, nullptr) << line;
      EXPECT_EQ(std::u32string(emoji->points, emoji->length), points) << line;
      mapped.emplace(c, code);
    }
    ++rows;
  }
  EXPECT_GT(rows, 700);
  // Every other code of the carriers' ranges is unmapped.
  for (int c = 0; c < 3; ++c) {
    for (unsigned code = 0xF040; code <= 0xF9FC; ++code) {
      if (mapped.count({c, code}) != 0) continue;
      EXPECT_EQ(codec::FindCarrierEmoji(carriers[c], static_cast<std::uint16_t>(code)), nullptr) << std::hex << code;
    }
  }
  EXPECT_EQ(codec::FindCarrierEmoji(Carrier::None, 0xF89F), nullptr);
}

std::string Kept(char32_t c) {
  char bytes[charset::kKeptCharacterSize];
  return std::string(bytes, charset::PutKeptCharacter(bytes, c));
}

TEST(CarrierEmojiTest, RewritesTheCarriersCodesOnly) {
  // 題名, docomo's F8D7 (microphone), F987 (keycap 1), an unmapped user-defined code, a kanji.
  const std::string text = "\x91\xE8\x96\xBC\xF8\xD7 \xF9\x87\xF0\x40\x8A\xBF";
  std::string docomo = text;
  EXPECT_TRUE(codec::ReplaceCarrierEmoji(docomo, Carrier::Docomo));
  EXPECT_EQ(docomo, "\x91\xE8\x96\xBC" + Kept(0x1F3A4) + " 1" + Kept(0xFE0F) + Kept(0x20E3) + "\xF0\x40\x8A\xBF");
  // The same bytes are SoftBank's F8D7 (no emoji) and F987 (shortcake); no carrier, nothing.
  std::string softbank = text;
  EXPECT_TRUE(codec::ReplaceCarrierEmoji(softbank, Carrier::SoftBank));
  EXPECT_EQ(softbank, "\x91\xE8\x96\xBC\xF8\xD7 " + Kept(0x1F370) + "\xF0\x40\x8A\xBF");
  std::string none = text;
  EXPECT_FALSE(codec::ReplaceCarrierEmoji(none, Carrier::None));
  EXPECT_EQ(none, text);
  // A trail byte F8 of another character is no lead; a lead alone at the end stays.
  std::string other = "\x81\xF8\xD7\xF8";
  EXPECT_FALSE(codec::ReplaceCarrierEmoji(other, Carrier::Docomo));
}

}  // namespace
