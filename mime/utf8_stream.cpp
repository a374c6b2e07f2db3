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

// The range of the first continuation byte after a lead byte (the later ones are 80-BF).
struct FirstContinuation {
  unsigned char low, high;
};
inline FirstContinuation FirstContinuationAfter(unsigned b) {
  if (b == 0xE0) return {0xA0, 0xBF};  // no overlong form
  if (b == 0xED) return {0x80, 0x9F};  // no surrogate
  if (b == 0xF0) return {0x90, 0xBF};  // no overlong form
  if (b == 0xF4) return {0x80, 0x8F};  // nothing above U+10FFFF
  return {0x80, 0xBF};
}

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

void Utf8Validator::Feed(const unsigned char* s, std::size_t n) {
  if (!ok_) return;
  const unsigned char* const e = s + n;
  // A character begun in the last piece is finished first.
  while (pending_ > 0 && s < e) {
    const unsigned char b = *s++;
    if (b < low_ || b > high_) {
      ok_ = false;
      return;
    }
    --pending_;
    low_ = 0x80;
    high_ = 0xBF;
  }
  while (s < e) {
    const unsigned b = *s;
    if (b < 0x80) {
      ++s;
      while (e - s >= 8 && EightAscii(s)) s += 8;
      continue;
    }
    // The common case in Japanese text: a three-byte character whose second byte may be any
    // continuation byte (not after E0 or ED); both continuation bytes are tested at once.
    if ((b & 0xF0) == 0xE0 && b != 0xE0 && b != 0xED && e - s >= 3) {
      std::uint16_t pair;
      std::memcpy(&pair, s + 1, 2);
      if ((pair & 0xC0C0) != 0x8080) {
        ok_ = false;
        return;
      }
      s += 3;
      continue;
    }
    const int length = SequenceLength(b);
    if (length == 0) {
      ok_ = false;
      return;
    }
    const FirstContinuation first = FirstContinuationAfter(b);
    if (e - s >= length) {
      // A whole character: its continuation bytes are checked at once.
      if (s[1] < first.low || s[1] > first.high || (length > 2 && !IsContinuation(s[2])) ||
          (length > 3 && !IsContinuation(s[3]))) {
        ok_ = false;
        return;
      }
      s += length;
      continue;
    }
    // Cut by the end of the piece: the rest is checked as it comes.
    pending_ = length - 1;
    low_ = first.low;
    high_ = first.high;
    for (++s; s < e; ++s) {
      if (*s < low_ || *s > high_) {
        ok_ = false;
        return;
      }
      --pending_;
      low_ = 0x80;
      high_ = 0xBF;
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
  }
  // Kept in locals: the output bytes could otherwise alias them for the compiler.
  const std::uint16_t* const forms = forms_;
  bool afterCr = afterCr_;
  while (s < e) {
    // The common case in Japanese text: three-byte characters, read straight from the table.
    while (e - s >= 3 && (*s & 0xF0u) == 0xE0) {
      const std::uint16_t code = forms[(*s & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu)];
      s += 3;
      if (code >= 0x100) {
        out[0] = static_cast<char>(code >> 8);
        out[1] = static_cast<char>(code & 0xFF);
        out += 2;
        afterCr = false;
      } else if (code != 0) {
        *out++ = static_cast<char>(code);
        afterCr = false;
      }
    }
    if (s == e) break;
    const unsigned b = *s;
    if (b < 0x80) {
      ++s;
      if (b == '\n' || b == '\r') {
        // CR LF, a lone CR and a lone LF each become CR LF.
        if (b == '\n' && afterCr) {
          afterCr = false;
          continue;
        }
        afterCr = b == '\r';
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
        continue;
      }
      afterCr = false;
      *out++ = static_cast<char>(b);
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
    afterCr_ = afterCr;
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
    afterCr = afterCr_;
  }
  afterCr_ = afterCr;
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
