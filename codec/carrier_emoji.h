// The Japanese phone carriers' own Shift_JIS codes for emoji (docomo, au/KDDI, SoftBank), and the
// standard emoji each stands for, from Unicode's EmojiSources.txt.
#pragma once
#include <cstdint>
#include <string>

namespace codec {

enum class Carrier { None, Docomo, Au, SoftBank };

// A standard emoji: one code point, or a sequence (a keycap, a flag).
struct CarrierEmoji {
  std::uint8_t length;
  char32_t points[3];
};

// The emoji a carrier's Shift_JIS code (lead byte F0-F9) stands for; nullptr when that carrier has
// none there, and for Carrier::None.
const CarrierEmoji* FindCarrierEmoji(Carrier carrier, std::uint16_t code);

// Rewrites each of the carrier's codes in a Shift_JIS text as its emoji, written as kept characters
// (ASCII as itself), for a Unicode result. Codes the carrier's table lacks stay as they are. True
// when any code was rewritten.
bool ReplaceCarrierEmoji(std::string& sjis, Carrier carrier);

}  // namespace codec
