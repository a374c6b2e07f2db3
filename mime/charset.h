// Declared charsets of mail text and the conversion of a whole text to Shift_JIS by its charset.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mime {

// The charset a "charset=" parameter declares.
enum CharsetCode : int {
  kCharsetNone = 0,
  kCharsetIso2022Jp = 11,
  kCharsetEucJp = 12,
  kCharsetShiftJis = 21,
  kCharsetUtf7 = 32,
  kCharsetUtf8 = 33,
};

// UTF-7 (32) or UTF-8 (33) text, up to its first NUL, as Shift_JIS; nullopt on malformed input or
// any other code.
std::optional<std::string> ConvertUnicodeText(std::string_view source, int code);

// Converts the text from its charset to Shift_JIS with CR LF line breaks (ISO-2022-JP, EUC-JP, UTF-7,
// UTF-8; and any text that holds ESC $ B is read as ISO-2022-JP). False, text unchanged, when nothing
// converted.
bool ConvertTextCharset(std::string& text, int code);

}  // namespace mime
