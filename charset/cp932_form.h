// The cp932 form of one Unicode character beyond ASCII, for the converters that read Unicode (UTF-8,
// UTF-7): the one place that says what such a character becomes in either result form.
#pragma once
#include <cstdint>

#include "charset/kept_character.h"
#include "charset/unicode_conversion.h"

namespace charset {

// Writes the form of `cp` (U+0080 or above, no surrogate) at `out`; returns the end of what was
// written. `forms` is unicode::Cp932FormsOfBmp(unmappable), `keep` says the unmappable form is Keep, and
// `leading` that nothing has been written before this character. A character with a code of its own
// takes it; without one, it is kept (a leading byte-order mark is dropped), or takes its best fit or
// the geta mark, or is dropped when it is default-ignorable.
inline char* PutCp932Form(const std::uint16_t* forms, bool keep, std::uint32_t cp, bool leading, char* out) {
  if (keep && (cp >= 0x10000 || forms[cp] == unicode::kKeepCharacterForm)) {
    if (cp == 0xFEFF && leading) return out;  // a leading byte-order mark goes
    return PutKeptCharacter(out, static_cast<char32_t>(cp));
  }
  if (cp >= 0x10000) {
    // Nothing outside the BMP has a cp932 form: one geta each, unless it is dropped.
    if (!unicode::DropsCodePointAboveBmp(static_cast<char32_t>(cp))) {
      out[0] = static_cast<char>(0x81);
      out[1] = static_cast<char>(0xAC);
      out += 2;
    }
    return out;
  }
  const std::uint16_t code = forms[cp];
  if (code >= 0x100) *out++ = static_cast<char>(code >> 8);
  if (code != 0) *out++ = static_cast<char>(code & 0xFF);
  return out;
}

}  // namespace charset
