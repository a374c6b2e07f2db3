// JIS X 0208 characters as the UTF-8 that the cp932 edge writes for their Shift_JIS pairs, and the
// runs of them that a converter writes straight as UTF-8 for a Unicode result: a plain loop and fast
// ones that give the same result (16 bytes at a time with SSE2, and eight codes of three bytes written
// together with AVX2). ASCII, the same in UTF-8, is copied by the text runs of jis_runs.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/jis_x0208.h"
#include "charset/unicode_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace charset::jis {

// The UTF-8 of each JIS X 0208 code, indexed by JisCodeIndex: what the cp932 edge writes for the
// code's Shift_JIS pair when it reads the pair from its table, whatever is around it; length 0 where
// it reads the pair some other way (the pair then stays Shift_JIS). Baked at build time from the edge's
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

// The code of the pair at p on a little-endian processor (every one with SSE2): one 16-bit load, and
// the table's lowest index taken off in the address, which is worked out in 64 bits.
inline const unicode::Utf8OfCode& JisCodeAt(const unicode::Utf8OfCode* table, const unsigned char* p) {
  unsigned short bytes;
  std::memcpy(&bytes, p, 2);
  return table[std::size_t{bytes} - 0x2121u];
}

// The same code as one little-endian word: its bytes, then its length in the top byte.
inline std::uint32_t JisCodeWordAt(const unicode::Utf8OfCode* table, const unsigned char* p) {
  std::uint32_t word;
  std::memcpy(&word, &JisCodeAt(table, p), 4);
  return word;
}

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
      std::uint32_t given = 2u << 24;
      for (int k = 0; k < 8; ++k) {
        const std::uint32_t word = JisCodeWordAt(table, b + 2 * k);
        std::memcpy(o, &word, 4);
        o += word >> 24;
        given &= word;
      }
      if (given != 0) {
        out = o;
        i += 16;
        continue;
      }
      o = out;
    }
    for (std::size_t k = 0; k < pairs; k += 2) {
      const unicode::Utf8OfCode& code = JisCodeAt(table, s + i + k);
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMEREAD_JIS_UTF8_AVX2 1

namespace wide {

// Writes the UTF-8 of the eight pairs at p (all bytes 21-7E) at `out`, 24 bytes, when all eight codes
// take three bytes; returns whether they did (else nothing is written).
__attribute__((target("avx2"))) inline bool WriteEightThreeByteCodes(const unsigned char* p, char* out, const unicode::Utf8OfCode* table) {
  const __m128i threeOfFour = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i lengthByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i lengthThree = _mm_set1_epi32(3 << 24);
  const auto word = [&](int k) { return static_cast<int>(JisCodeWordAt(table, p + 2 * k)); };
  __m128i low = _mm_cvtsi32_si128(word(0));
  low = _mm_insert_epi32(low, word(1), 1);
  low = _mm_insert_epi32(low, word(2), 2);
  low = _mm_insert_epi32(low, word(3), 3);
  __m128i high = _mm_cvtsi32_si128(word(4));
  high = _mm_insert_epi32(high, word(5), 1);
  high = _mm_insert_epi32(high, word(6), 2);
  high = _mm_insert_epi32(high, word(7), 3);
  const __m128i three = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(low, lengthByte), lengthThree),
                                      _mm_cmpeq_epi32(_mm_and_si128(high, lengthByte), lengthThree));
  if (_mm_movemask_epi8(three) != 0xFFFF) return false;
  // 12 bytes from each vector; the stores end where the 24 bytes end.
  const __m128i lowBytes = _mm_shuffle_epi8(low, threeOfFour);
  const __m128i highBytes = _mm_shuffle_epi8(high, threeOfFour);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lowBytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), highBytes);
  const int highTail = _mm_cvtsi128_si32(_mm_srli_si128(highBytes, 8));
  std::memcpy(out + 20, &highTail, 4);
  return true;
}

// The same as jis::WritePairRunAsUtf8, for processors with AVX2 (ask jis::wide::HasAvx2 first). The
// run's end is found first, 32 bytes at a time; then, while every code takes three bytes (kana and
// kanji, nearly all of Japanese text), pair k's UTF-8 goes at 3k / 2 bytes from `out`, so the run is
// written in steps of eight codes, the last one ending where the run ends (and writing again, in the
// same places, the codes it shares with the step before). A step with a code of another length goes
// to the 16-byte form from there on; so do runs shorter than 16 bytes and runs near the piece's end.
__attribute__((target("avx2"))) inline std::size_t WritePairRunAsUtf8(const unsigned char* s, std::size_t n, char*& out,
                                                                       const unicode::Utf8OfCode* table) {
  std::size_t length = 0;
  for (;; length += 32) {
    if (length + 32 > n) return jis::WritePairRunAsUtf8(s, n, out, table);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + length));
    const unsigned fits = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-34), _mm256_add_epi8(bytes, _mm256_set1_epi8(0x5F)))));  // 21-7E
    if (fits != ~0u) {
      length += static_cast<std::size_t>(__builtin_ctz(~fits)) & ~std::size_t{1};  // whole pairs
      break;
    }
  }
  if (length < 16) return jis::WritePairRunAsUtf8(s, n, out, table);
  char* const start = out;
  for (std::size_t done = 0; done < length;) {
    const std::size_t at = done + 16 <= length ? done : length - 16;
    if (!WriteEightThreeByteCodes(s + at, start + 3 * at / 2, table)) {
      out = start + 3 * at / 2;
      return at + jis::WritePairRunAsUtf8(s + at, n - at, out, table);
    }
    done = at + 16;
  }
  out = start + 3 * length / 2;
  return length;
}

}  // namespace wide
#endif

#else

inline std::size_t WritePairRunAsUtf8(const unsigned char* s, std::size_t n, char*& out, const unicode::Utf8OfCode* table) {
  return WritePairRunAsUtf8Plain(s, n, out, table);
}

#endif

}  // namespace charset::jis
