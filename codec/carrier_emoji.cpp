// The phone carriers' Shift_JIS emoji codes and their standard emoji.
#include "codec/carrier_emoji.h"

#include <algorithm>
#include <iterator>

#include "charset/kept_character.h"
#include "charset/sjis_char.h"

namespace codec {

namespace {

// Rewrites one carrier's two-byte Shift_JIS codes as standard emoji while text arrives in pieces.
// Feed walks the characters and looks codes up in a sorted constant table, PutPair writes the
// emoji or the unchanged pair, and a lead byte that ends a piece waits in held_ for the next Feed.
// Finish has to follow the last Feed, or that waiting byte is missing from the output.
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
  // Carrier values sit one above the table's columns: value 1 searches column 0.
  const auto column = static_cast<std::uint8_t>(static_cast<int>(carrier) - 1);
  const auto key = [](const Row& row) { return std::pair(row.carrier, row.code); };
  const auto* it = std::lower_bound(std::begin(kRows), std::end(kRows), std::pair(column, code),
                                    [&](const Row& row, const auto& wanted) { return key(row) < wanted; });
  // The search stops at the first row not below the wanted pair, which may hold a later code or
  // another carrier, so only an exact match counts.
  if (it == std::end(kRows) || key(*it) != std::pair(column, code)) return nullptr;
  return &it->emoji;
}

namespace {
constexpr bool IsCodeLead(unsigned char b) { return b >= 0xF0 && b <= 0xF9; }
}  // namespace

void CarrierEmojiFilter::PutPair(unsigned char lead, unsigned char trail, std::string& out) {
  const CarrierEmoji* emoji =
      IsCodeLead(lead) ? FindCarrierEmoji(carrier_, static_cast<std::uint16_t>(lead << 8 | trail)) : nullptr;
  if (emoji == nullptr) {
    out.push_back(static_cast<char>(lead));
    out.push_back(static_cast<char>(trail));
    return;
  }
  replaced_ = true;
  for (std::uint8_t k = 0; k < emoji->length; ++k) {
    const char32_t c = emoji->points[k];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char kept[charset::kKeptCharacterSize];
      out.append(kept, charset::PutKeptCharacter(kept, c));
    }
  }
}

void CarrierEmojiFilter::Feed(std::string_view piece, std::string& out) {
  if (piece.empty()) return;
  std::size_t i = 0;
  if (holding_) {
    holding_ = false;
    const auto next = static_cast<unsigned char>(piece[0]);
    if (charset::is_sjis_trail(next)) {
      PutPair(held_, next, out);
      i = 1;
    } else {
      // The held byte goes out alone; i stays 0 because the new byte may itself be a lead.
      out.push_back(static_cast<char>(held_));
    }
  }
  if (carrier_ == Carrier::None) {
    out.append(piece, i);
    return;
  }
  // Characters other than the codes are copied a run at a time.
  std::size_t copied = i;
  while (i < piece.size()) {
    const auto b = static_cast<unsigned char>(piece[i]);
    if (!charset::is_sjis_lead(b)) {
      ++i;
      continue;
    }
    if (i + 1 == piece.size()) {
      out.append(piece, copied, i - copied);
      held_ = b;
      holding_ = true;
      return;
    }
    const auto trail = static_cast<unsigned char>(piece[i + 1]);
    if (!charset::is_sjis_trail(trail)) {
      // Advances one byte only, since the byte that failed as a trail may start the next
      // character.
      ++i;
      continue;
    }
    if (IsCodeLead(b) && FindCarrierEmoji(carrier_, static_cast<std::uint16_t>(b << 8 | trail)) != nullptr) {
      out.append(piece, copied, i - copied);
      PutPair(b, trail, out);
      copied = i + 2;
    }
    // Steps over the whole character, so that in 83 F0 40 the trail F0 is not taken for the lead
    // of a code F040.
    i += 2;
  }
  out.append(piece, copied, piece.size() - copied);
}

void CarrierEmojiFilter::Finish(std::string& out) {
  if (holding_) out.push_back(static_cast<char>(held_));
  holding_ = false;
}

bool ReplaceCarrierEmoji(std::string& sjis, Carrier carrier) {
  if (carrier == Carrier::None) return false;
  CarrierEmojiFilter filter(carrier);
  std::string out;
  out.reserve(sjis.size() + 16);
  filter.Feed(sjis, out);
  filter.Finish(out);
  // Without a replacement the caller's string stays untouched.
  if (!filter.Replaced()) return false;
  sjis = std::move(out);
  return true;
}

}  // namespace codec
