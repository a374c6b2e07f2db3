// Shift_JIS read a character at a time from a table that is learnt, once, from the core's own
// converter (decoder::ShiftJisToUtf8): the panes show exactly what the core's conversion gives, without
// its detour through UTF-8, several times faster on a large mail.
//
// The core reads bytes below 80 as themselves and every other character from its first byte and the
// byte after it (a lead byte with a valid second byte is one character; anything else is a character
// of one byte), so a table of every first byte 80-FF against every following byte holds all of it. The
// table checks what it learns for that shape; should the converter ever answer otherwise, there is no
// table and callers convert through the core.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace sjistable {

// One character: the UTF-16 unit it reads as (cp932 lies in the Basic Multilingual Plane) and how many
// bytes it takes, 1 or 2.
struct Character {
  char16_t unit = 0;
  std::uint8_t length = 0;
};

class ShiftJisTable {
 public:
  static constexpr int kEnd = 256;  // "no byte follows"

  // The table, learnt on first use (from any thread); nullptr when the converter does not fit it.
  static const ShiftJisTable* Instance();

  // The character that starts with `first` (80-FF) when `next` (a byte, or kEnd) follows it.
  Character At(unsigned char first, int next) const {
    return characters_[static_cast<std::size_t>(first - 0x80) * 257 + static_cast<std::size_t>(next)];
  }

 private:
  ShiftJisTable() = default;
  bool Learn();

  std::array<Character, 128 * 257> characters_{};
};

}  // namespace sjistable
