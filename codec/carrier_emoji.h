// The Japanese phone carriers' own Shift_JIS codes for emoji (docomo, au/KDDI, SoftBank), and the
// standard emoji each stands for, from Unicode's EmojiSources.txt.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

// Rewrites each of the carrier's codes in a Shift_JIS text fed in pieces as its emoji, written as
// kept characters (ASCII as itself), for a Unicode result. Codes the carrier's table lacks stay as
// they are. Characters start where a reading from the start of the text finds them (sjis_char_length);
// a lead byte that ends a piece waits for the next piece's first byte, and stands alone at Finish.
class CarrierEmojiFilter {
 public:
  explicit CarrierEmojiFilter(Carrier carrier) : carrier_(carrier) {}

  // Appends the rewritten text of the next piece to `out`.
  void Feed(std::string_view piece, std::string& out);
  // Appends what is held back: the text's last byte, when it is a lead byte.
  void Finish(std::string& out);
  // Whether any code has been rewritten.
  bool Replaced() const { return replaced_; }

 private:
  // Appends the character `lead` `trail` (a double-byte one), rewritten if it is one of the codes.
  void PutPair(unsigned char lead, unsigned char trail, std::string& out);

  Carrier carrier_;
  bool holding_ = false;  // the last piece ended in a lead byte at a character's start
  unsigned char held_ = 0;
  bool replaced_ = false;
};

// The filter fed the whole text once, in place. True when any code was rewritten.
bool ReplaceCarrierEmoji(std::string& sjis, Carrier carrier);

}  // namespace codec
