// The phone carriers' Shift_JIS emoji codes and their standard emoji.
#include "codec/carrier_emoji.h"

#include <algorithm>
#include <iterator>

#include "charset/kept_character.h"
#include "charset/sjis_char.h"

namespace codec {

namespace {

struct Row {
  std::uint8_t carrier;  // 0 docomo, 1 au/KDDI, 2 SoftBank: the columns of EmojiSources.txt
  std::uint16_t code;
  CarrierEmoji emoji;
};

// Sorted by carrier, then code; made at build time from EmojiSources.txt.
constexpr Row kRows[] = {
#include "carrier_emoji_table.inc"
};

}  // namespace

const CarrierEmoji* FindCarrierEmoji(Carrier carrier, std::uint16_t code) {
  if (carrier == Carrier::None) return nullptr;
  // The rows number the carriers from 0 while the enum keeps 0 for None, so Au (2) searches column
  // 1.
  const auto column = static_cast<std::uint8_t>(static_cast<int>(carrier) - 1);
  const auto key = [](const Row& row) { return std::pair(row.carrier, row.code); };
  // Pairs compare by carrier first and code second, which must stay the order of the table for the
  // binary search to work. The result is the first row not below the key, so a code the table
  // lacks lands on a neighbour or the end.
  const auto* it = std::lower_bound(std::begin(kRows), std::end(kRows), std::pair(column, code),
                                    [&](const Row& row, const auto& wanted) { return key(row) < wanted; });
  if (it == std::end(kRows) || key(*it) != std::pair(column, code)) return nullptr;
  return &it->emoji;
}

bool ReplaceCarrierEmoji(std::string& sjis, Carrier carrier) {
  if (carrier == Carrier::None) return false;
  std::string out;
  bool replaced = false;
  // Everything in sjis before this index has been copied to out or replaced there. Text between
  // two codes is appended in one piece when the next code is found, and the tail after the loop.
  std::size_t copied = 0;
  for (std::size_t i = 0; i < sjis.size();) {
    // Moving by whole characters keeps a second byte from being taken for a lead: in 81 F0 the F0
    // is passed over.
    const std::size_t length = charset::sjis_char_length(sjis, i);
    const auto lead = static_cast<unsigned char>(sjis[i]);
    if (length == 2 && lead >= 0xF0 && lead <= 0xF9) {
      const auto code = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(sjis[i + 1]));
      if (const CarrierEmoji* emoji = FindCarrierEmoji(carrier, code)) {
        if (!replaced) out.reserve(sjis.size() + 16);
        replaced = true;
        out.append(sjis, copied, i - copied);
        for (std::uint8_t k = 0; k < emoji->length; ++k) {
          const char32_t c = emoji->points[k];
          if (c < 0x80) {
            out.push_back(static_cast<char>(c));
          } else {
            char kept[charset::kKeptCharacterSize];
            out.append(kept, charset::PutKeptCharacter(kept, c));
          }
        }
        copied = i + 2;
      }
    }
    i += length;
  }
  if (!replaced) return false;
  out.append(sjis, copied, std::string::npos);
  sjis = std::move(out);
  return true;
}

}  // namespace codec
