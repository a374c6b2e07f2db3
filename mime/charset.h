// Declared charsets of mail text, the one table of their names, and the conversion of a whole text to
// Shift_JIS by its charset.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "codec/kept_character.h"

namespace mime {

// The charset a "charset=" parameter declares.
enum class CharsetCode : int {
  None = 0,
  Iso2022Jp = 11,
  EucJp = 12,
  ShiftJis = 21,
  Utf7 = 32,
  Utf8 = 33,
};

// The charset names the rules know, in the order they are tried; every reader of a charset name
// (header lines, part headers, encoded-word labels) goes through this table, each with its own way
// of matching.
struct CharsetName {
  std::string_view name;  // lower case
  CharsetCode code;
};
inline constexpr CharsetName kCharsetNames[] = {
    {"iso-2022-jp", CharsetCode::Iso2022Jp}, {"utf-7", CharsetCode::Utf7},   {"unicode-1-1-utf-7", CharsetCode::Utf7},
    {"utf-8", CharsetCode::Utf8},            {"euc-jp", CharsetCode::EucJp}, {"shift_jis", CharsetCode::ShiftJis},
    {"shift-jis", CharsetCode::ShiftJis},
};

// UTF-7 or UTF-8 text, up to its first NUL, as Shift_JIS; nullopt on malformed input or any other code.
std::optional<std::string> ConvertUnicodeText(std::string_view source, CharsetCode code,
                                              codec::Unmappable unmappable = codec::Unmappable::Substitute);

// Converts the text from its charset to Shift_JIS with CR LF line breaks (ISO-2022-JP, EUC-JP, UTF-7,
// UTF-8; and any text that holds ESC $ B is read as ISO-2022-JP). False, text unchanged, when nothing
// converted.
[[nodiscard]] bool ConvertTextCharset(std::string& text, CharsetCode code, codec::Unmappable unmappable = codec::Unmappable::Substitute);

}  // namespace mime
