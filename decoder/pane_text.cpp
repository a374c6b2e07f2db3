// Shift_JIS as the UTF-16 text a pane shows, read by the same converter as every other edge.
#include <string>
#include <string_view>

#include "decoder/decoder.h"
#include "charset/unicode_conversion.h"
#include "charset/utf8_converter.h"

namespace decoder {

namespace {

// How much is converted at a time: enough to keep the per-slice work small beside the text, small
// enough that the slice's copies stay in the processor's cache.
constexpr std::size_t kSliceBytes = 64 * 1024;

// Where the slice that starts at `start` ends: after the first line break at or beyond `start +
// kSliceBytes` (a CR LF pair whole), or at the end. A trail byte is never CR or LF, so no character
// and no lead byte's reading of the byte after it is cut.
std::size_t SliceEnd(std::string_view cp932, std::size_t start) {
  if (cp932.size() - start <= kSliceBytes) return cp932.size();
  const std::size_t lineBreak = cp932.find_first_of("\r\n", start + kSliceBytes);
  if (lineBreak == std::string_view::npos) return cp932.size();
  return lineBreak + (cp932.compare(lineBreak, 2, "\r\n") == 0 ? 2 : 1);
}

// Every CR LF, lone CR and lone LF as one LF, into `lf`.
void WithLfLineBreaks(std::string_view cp932, std::string& lf) {
  lf.clear();
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const char c = cp932[i];
    if (c != '\r') {
      lf += c;
      continue;
    }
    lf += '\n';
    if (i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
  }
}

// UTF-8 as the converter writes it, decoded to UTF-16 into `out`; a sequence it should never write
// reads as U+FFFD.
void Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  out.clear();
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
}

}  // namespace

void ShiftJisToPaneText(std::string_view cp932, const std::function<void(std::u16string_view)>& write) {
  std::string lf;
  std::u16string piece;
  for (std::size_t start = 0; start < cp932.size();) {
    const std::size_t end = SliceEnd(cp932, start);
    WithLfLineBreaks(cp932.substr(start, end - start), lf);
    Utf8ToUtf16(unicode::Cp932ToUtf8(lf, unicode::KeptCharacters::Raw), piece);
    write(piece);
    start = end;
  }
}

std::u16string ShiftJisToPaneText(std::string_view cp932) {
  std::u16string text;
  text.reserve(cp932.size());  // every byte gives at most one UTF-16 unit
  ShiftJisToPaneText(cp932, [&text](std::u16string_view piece) { text += piece; });
  return text;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  charset::Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  validator.Finish();
  return validator.Valid();
}

}  // namespace decoder
