// What a Shift_JIS character is: the one place every search, split, trim and line-break pass asks.
#pragma once
#include <cstddef>
#include <string_view>

namespace charset {

// A lead byte opens a double-byte character: 81-9F or E0-FC.
constexpr bool is_sjis_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A trail byte completes one: 40-7E or 80-FC.
constexpr bool is_sjis_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Length (1 or 2) of the character starting at pos. A lead byte followed by anything that is not a
// trail byte (CR, LF, a space, ESC, the end of the text) stands alone, so a line break is never taken
// for a second byte.
inline std::size_t sjis_char_length(std::string_view text, std::size_t pos) {
  if (pos + 1 < text.size() && is_sjis_lead(static_cast<unsigned char>(text[pos])) &&
      is_sjis_trail(static_cast<unsigned char>(text[pos + 1])))
    return 2;
  return 1;
}

}  // namespace charset
