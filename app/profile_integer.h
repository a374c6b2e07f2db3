// Reads a settings value as an integer the way the settings file has always been read: leading
// blanks, an optional sign, then decimal digits or hexadecimal digits after "$", "0x" or "0X".
#pragma once
#include <string_view>

namespace profile {

// The value of `text`, or `fallback` when the text is anything else (empty, trailing characters,
// no digits, or a number that does not fit in 32 bits). Hexadecimal takes up to 32 bits, so "$FFFFFFFF"
// is -1.
int ParseProfileInteger(std::string_view text, int fallback);

}  // namespace profile
