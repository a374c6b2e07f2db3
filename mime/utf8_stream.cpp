// Strict UTF-8 read in pieces: validation and conversion to cp932.
#include "mime/utf8_stream.h"

#include <cstring>

#include "text/unicode_conversion.h"

namespace mime {

namespace {

// Whether the eight bytes at `s` are all ASCII.
inline bool EightAscii(const unsigned char* s) {
  std::uint64_t word;
  std::memcpy(&word, s, 8);
  return (word & 0x8080808080808080ULL) == 0;
}

// Length of a character from its first byte (0: a byte that cannot start one).
inline int SequenceLength(unsigned b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

void Utf8Validator::Feed(const unsigned char* s, std::size_t n) {
  if (!ok_) return;
  const unsigned char* const e = s + n;
  while (s < e) {
    if (pending_ > 0) {
      const unsigned char b = *s++;
      if (b < low_ || b > high_) {
        ok_ = false;
        return;
      }
      --pending_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    while (e - s >= 8 && EightAscii(s)) s += 8;
    if (s == e) break;
    const unsigned char b = *s++;
    if (b < 0x80) continue;
    switch (SequenceLength(b)) {
      case 2: pending_ = 1; break;
      case 3:
        pending_ = 2;
        if (b == 0xE0) low_ = 0xA0;        // no overlong form
        else if (b == 0xED) high_ = 0x9F;  // no surrogate
        break;
      case 4:
        pending_ = 3;
        if (b == 0xF0) low_ = 0x90;        // no overlong form
        else if (b == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
        break;
      default: ok_ = false; return;
    }
  }
}

const std::uint16_t* Utf8ToCp932Converter::Forms() { return unicode::Cp932FormsOfBmp(); }

char* Utf8ToCp932Converter::WriteCodePoint(std::uint32_t cp, char* out) const {
  if (cp >= 0x10000) {
    // Nothing outside the BMP has a cp932 form: one geta each, unless it is dropped.
    if (!unicode::DropsCodePointAboveBmp(static_cast<char32_t>(cp))) {
      out[0] = static_cast<char>(0x81);
      out[1] = static_cast<char>(0xAC);
      out += 2;
    }
    return out;
  }
  const std::uint16_t code = forms_[cp];
  if (code >= 0x100) *out++ = static_cast<char>(code >> 8);
  if (code != 0) *out++ = static_cast<char>(code & 0xFF);
  return out;
}

char* Utf8ToCp932Converter::Convert(const unsigned char* s, std::size_t n, char* out) {
  const unsigned char* const e = s + n;
  // A character begun in the last piece is completed first.
  while (partialSize_ > 0 && partialSize_ < 4 && s < e) {
    partial_[partialSize_++] = *s++;
    if (partialSize_ < partialNeed_) continue;
    std::uint32_t cp = partial_[0] & (partialNeed_ == 2 ? 0x1F : partialNeed_ == 3 ? 0x0F : 0x07);
    for (int k = 1; k < partialNeed_; ++k) cp = (cp << 6) | (partial_[k] & 0x3F);
    out = PutCodePoint(cp, out);
    partialSize_ = 0;
    break;
  }
  while (s < e) {
    const unsigned b = *s;
    if (b < 0x80) {
      if (afterCr_) {
        afterCr_ = false;
        if (b == '\n') {  // the LF of a CR LF
          ++s;
          continue;
        }
      }
      if (b == '\r' || b == '\n') {
        afterCr_ = b == '\r';
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
      } else {
        *out++ = static_cast<char>(b);
      }
      ++s;
      continue;
    }
    const int length = SequenceLength(b);
    if (length == 0) {  // not strict UTF-8: cannot happen after the check, and writes nothing
      ++s;
      continue;
    }
    if (e - s < length) {
      partialNeed_ = length;
      partialSize_ = static_cast<int>(e - s);
      std::memcpy(partial_, s, static_cast<std::size_t>(e - s));
      break;
    }
    std::uint32_t cp;
    if (length == 3) {
      cp = (b & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
    } else if (length == 2) {
      cp = (b & 0x1Fu) << 6 | (s[1] & 0x3Fu);
    } else {
      cp = (b & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
    }
    s += length;
    out = PutCodePoint(cp, out);
  }
  return out;
}

char* Utf8ToCp932Converter::PutCodePoint(std::uint32_t cp, char* out) {
  char* const start = out;
  out = WriteCodePoint(cp, out);
  // A character that is dropped leaves a CR and an LF around it next to each other: one line break.
  if (out != start) afterCr_ = false;
  return out;
}

}  // namespace mime
