// Shift_JIS as the UTF-16 text a pane shows, read by the same converter as every other edge.
#include <string>
#include <string_view>

#include "decoder/decoder.h"
#include "text/unicode_conversion.h"

namespace decoder {

namespace {

// Every CR LF, lone CR and lone LF as one LF. A trail byte is never CR or LF, so the bytes can be
// walked one at a time.
std::string WithLfLineBreaks(std::string_view cp932) {
  std::string lf;
  lf.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const char c = cp932[i];
    if (c != '\r') {
      lf += c;
      continue;
    }
    lf += '\n';
    if (i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
  }
  return lf;
}

// UTF-8 as the converter writes it, decoded to UTF-16; a sequence it should never write reads as
// U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    char32_t c = length == 4 ? b & 0x07u : length == 3 ? b & 0x0Fu : b & 0x1Fu;
    bool wellFormed = length != 0 && i + static_cast<std::size_t>(length) <= size;
    for (int k = 1; wellFormed && k < length; ++k) {
      const unsigned char t = s[i + static_cast<std::size_t>(k)];
      wellFormed = (t & 0xC0u) == 0x80u;
      c = (c << 6) | (t & 0x3Fu);
    }
    if (wellFormed) {
      const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      wellFormed = c >= lowest && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    }
    if (!wellFormed) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace

std::u16string ShiftJisToPaneText(std::string_view cp932) {
  return Utf8ToUtf16(unicode::Cp932ToUtf8(WithLfLineBreaks(cp932)));
}

}  // namespace decoder
