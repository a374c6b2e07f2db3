// Integer values of the settings file.
#include "profile_integer.h"

#include <cstdint>

namespace profile {

int ParseProfileInteger(std::string_view text, int fallback) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  // The sign has already been taken, so it stands before the prefix: "-$10" is -16, while "$-10"
  // gives the fallback.
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return fallback;  // no digits at all

  std::uint64_t magnitude = 0;
  // A negative decimal may reach one further than a positive one: -2147483648 is accepted,
  // 2147483648 is not.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return fallback;
    }
    magnitude = magnitude * (hex ? 16u : 10u) + digit;
    // Checking after each digit keeps the magnitude within 32 bits before the next multiplication,
    // so the 64-bit value cannot wrap however long the text is.
    if (magnitude > limit) return fallback;
  }
  // Hexadecimal fills all 32 bits, so its top bit is the sign bit.
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // Negating as unsigned avoids signed overflow: 0x80000000 stays the same and becomes the lowest
  // int.
  const std::uint32_t value = negative ? (0u - bits) : bits;
  return static_cast<int>(static_cast<std::int32_t>(value));
}

}  // namespace profile
