// The carriers' emoji table against Unicode's EmojiSources.txt, and the rewriting of a Shift_JIS text,
// whole and fed in pieces.
#include "codec/carrier_emoji.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "charset/kept_character.h"
#include "charset/sjis_char.h"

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

// The rewriting read character by character, as sjis_char_length finds them from the start: the
// plain reading the filter must agree with.
std::string PlainRewrite(const std::string& sjis, Carrier carrier) {
  std::string out;
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t length = charset::sjis_char_length(sjis, i);
    const auto lead = static_cast<unsigned char>(sjis[i]);
    const codec::CarrierEmoji* emoji =
        length == 2 ? codec::FindCarrierEmoji(carrier, static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(sjis[i + 1])))
                    : nullptr;
    if (emoji == nullptr) {
      out.append(sjis, i, length);
    } else {
      for (std::uint8_t k = 0; k < emoji->length; ++k)
        out += emoji->points[k] < 0x80 ? std::string(1, static_cast<char>(emoji->points[k])) : Kept(emoji->points[k]);
    }
    i += length;
  }
  return out;
}

std::string Fed(const std::vector<std::string_view>& pieces, Carrier carrier) {
  codec::CarrierEmojiFilter filter(carrier);
  std::string out;
  for (const std::string_view piece : pieces) filter.Feed(piece, out);
  filter.Finish(out);
  return out;
}

// Every case, for every carrier: whole, in two pieces at every split point (an empty piece between),
// and a byte at a time, the same as the plain reading.
TEST(CarrierEmojiTest, FedInPiecesAsWhole) {
  std::string mixed;
  for (unsigned code = 0xF040; code <= 0xF9FC; code += 7) {
    mixed += static_cast<char>(code >> 8);
    mixed += static_cast<char>(code & 0xFF);
    if (code % 5 == 0) mixed += code % 3 == 0 ? "\r\n" : "\x82\xA0";
  }
  const std::string cases[] = {
      "",
      "\xF8",                          // a lead byte alone, last
      "\xF8\xD7",                      // docomo's microphone
      "\xF8\r\n\xF8\xD7",              // a lead before a line break stands alone
      "\x81\xF8\xD7\xF8",              // F8 as a trail, then D7 alone, then a lead last
      "\xF8\xF8\xD7",                  // F8 F8 is one character; D7 stands alone
      "\xB1\xF8\xD7",                  // half-width kana, then a code
      "\xF8\xD7\xF8\xD7\xF9\x87",      // codes side by side, a keycap
      "\x85\xA1\x86\xA1\x86\xA1\xF8\xD7",  // a kept character, then a code
      "\xF0\x40 \xF8\x1B$B",           // an unmapped code; a lead before ESC
      "\xF7\x41\xF7\x7F\xF6\x40\xF9\xFC\xF3\x40",  // au's and SoftBank's ranges, a 7F that is no trail
      "a\x82\xF8\x9F",                 // 82 F8 one character, 9F a lead last
      mixed,
  };
  for (const Carrier carrier : {Carrier::Docomo, Carrier::Au, Carrier::SoftBank, Carrier::None}) {
    for (const std::string& text : cases) {
      const std::string expected = PlainRewrite(text, carrier);
      std::string whole = text;
      EXPECT_EQ(codec::ReplaceCarrierEmoji(whole, carrier), expected != text) << testing::PrintToString(text);
      EXPECT_EQ(whole, expected) << testing::PrintToString(text);
      const std::string_view view(text);
      for (std::size_t cut = 0; cut <= text.size(); ++cut)
        ASSERT_EQ(Fed({view.substr(0, cut), {}, view.substr(cut)}, carrier), expected)
            << testing::PrintToString(text) << " cut at " << cut << " carrier " << static_cast<int>(carrier);
      std::vector<std::string_view> bytes;
      for (std::size_t i = 0; i < text.size(); ++i) bytes.push_back(view.substr(i, 1));
      EXPECT_EQ(Fed(bytes, carrier), expected) << testing::PrintToString(text);
    }
  }
  // The table holds rewrites for each carrier: the comparison above is not of copies alone.
  for (const Carrier carrier : {Carrier::Docomo, Carrier::Au, Carrier::SoftBank})
    EXPECT_NE(PlainRewrite(mixed, carrier), mixed) << static_cast<int>(carrier);
}

}  // namespace
