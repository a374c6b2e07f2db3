// JIS X 0208 characters as the UTF-8 that the cp932 edge writes for their Shift_JIS pairs, and the
// runs of them that a converter writes straight as UTF-8 for a Unicode result: a plain loop and a fast
// one that gives the same result (16 bytes at a time with SSE2). ASCII, the same in UTF-8, is copied by
// the text runs of jis_runs.h.
#pragma once
#include <cstddef>
#include <cstring>

#include "charset/jis_x0208.h"
#include "charset/unicode_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace charset::jis {

// The UTF-8 of each JIS X 0208 code, indexed by JisCodeIndex: what the cp932 edge writes for the
// code's Shift_JIS pair when it reads the pair from its table, whatever is around it; length 0 where
// it reads the pair some other way (the pair then stays Shift_JIS). Made at first use from the edge's
// own table.
const unicode::Utf8OfCode* Utf8OfJisCodes();

// The two bytes (21-7E each) side by side, less their lowest value: no multiplication, and a little-
// endian processor reads them with one load. Rows of 256 entries, 94 of them used.
inline std::size_t JisCodeIndex(unsigned first, unsigned second) { return (second << 8 | first) - 0x2121u; }
inline constexpr std::size_t kJisCodeIndices = (0x7Eu << 8 | 0x7Eu) - 0x2121u + 1;

// Writes the UTF-8 of the JIS X 0208 pairs at the start of `s` (n bytes) at `out`, as long as both
// bytes of a pair are 21-7E and the table gives the pair; returns the bytes read and moves `out` on.
// Each character writes four bytes, of which the last may be written over: `out` needs room for
// 3 * n / 2 + 1 bytes.
inline std::size_t WritePairRunAsUtf8Plain(const unsigned char* s, std::size_t n, char*& out, const unicode::Utf8OfCode* table) {
  std::size_t i = 0;
  for (; i + 1 < n && IsJisByte(s[i]) && IsJisByte(s[i + 1]); i += 2) {
    const unicode::Utf8OfCode code = table[JisCodeIndex(s[i], s[i + 1])];
    if (code.length == 0) break;
    std::memcpy(out, &code, 4);
    out += code.length;
  }
  return i;
}

#if defined(__SSE2__)

// The same as WritePairRunAsUtf8Plain: the bytes are checked 16 at a time, then the pairs looked up.
inline std::size_t WritePairRunAsUtf8(const unsigned char* s, std::size_t n, char*& out, const unicode::Utf8OfCode* table) {
  std::size_t i = 0;
  while (i + 16 <= n) {
    const int fits =
        _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-34), _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                                                                           _mm_set1_epi8(0x5F))));  // 21-7E
    const std::size_t pairs = fits == 0xFFFF ? 16 : static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(fits))) & ~std::size_t{1};
    char* o = out;
    if (pairs == 16) {
      // Eight codes written without a test each; they count when the table gives all of them
      // (lengths 2 or 3, which share a bit), else they are written again one at a time below. The
      // room allows it: no code takes more than three bytes, plus the fourth written over.
      const unsigned char* b = s + i;
      unsigned given = 2;
      for (int k = 0; k < 8; ++k) {
        const unicode::Utf8OfCode code = table[JisCodeIndex(b[2 * k], b[2 * k + 1])];
        std::memcpy(o, &code, 4);
        o += code.length;
        given &= code.length;
      }
      if (given != 0) {
        out = o;
        i += 16;
        continue;
      }
      o = out;
    }
    for (std::size_t k = 0; k < pairs; k += 2) {
      const unicode::Utf8OfCode code = table[JisCodeIndex(s[i + k], s[i + k + 1])];
      if (code.length == 0) {
        out = o;
        return i + k;
      }
      std::memcpy(o, &code, 4);
      o += code.length;
    }
    out = o;
    i += pairs;
    if (pairs < 16) return i;
  }
  return i + WritePairRunAsUtf8Plain(s + i, n - i, out, table);
}

#else

inline std::size_t WritePairRunAsUtf8(const unsigned char* s, std::size_t n, char*& out, const unicode::Utf8OfCode* table) {
  return WritePairRunAsUtf8Plain(s, n, out, table);
}

#endif

}  // namespace charset::jis
