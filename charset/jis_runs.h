// The runs of Japanese text that need none of a converter's state: JIS X 0208 pairs, written as the
// bytes 21-7E (ISO-2022-JP's two-byte mode) or as the same bytes with the top bit set (EUC-JP), and
// text bytes that go out as they are. Each has a plain loop and a fast one that gives the same result
// (16 bytes at a time with SSE2, which every x86-64 processor has; the plain loop elsewhere; and 32 at
// a time with AVX2, for the processors that have it).
// The fast ones are inline: the converters call them for every run, and most runs are short.
#pragma once
#include <cstddef>

#include "charset/jis_x0208.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace charset::jis {

// How a code writes a JIS X 0208 pair: each byte 21-7E (ISO-2022-JP), or the same with the top bit
// set, A1-FE (EUC-JP). The value is the bit that turns the code's bytes into the 21-7E ones.
enum class PairBytes : unsigned { Jis = 0x00, Euc = 0x80 };

// Which bytes a text run copies: every byte from 20 up (ISO-2022-JP's ASCII mode, where any byte goes
// out as it is), or only 20-7F (EUC-JP, where the upper half starts characters and single shifts).
enum class TextBytes { FromSpace, Ascii };

template <PairBytes kBytes>
constexpr unsigned kTopBit = static_cast<unsigned>(kBytes);

// Converts the JIS X 0208 pairs at the start of `s` (n bytes) to Shift_JIS pairs at `out`, as long as
// both bytes of a pair are the code's pair bytes; returns the bytes read (an even number, as many as
// were written).
template <PairBytes kBytes>
inline std::size_t ConvertPairRunPlain(const unsigned char* s, std::size_t n, char* out) {
  constexpr unsigned top = kTopBit<kBytes>;
  std::size_t i = 0;
  for (; i + 1 < n && IsJisByte(s[i] ^ top) && IsJisByte(s[i + 1] ^ top); i += 2) {
    PutJisPair(out + i, s[i] ^ top, s[i + 1] ^ top);
  }
  return i;
}

// Whether a text run of the kind copies the byte b.
template <TextBytes kText>
constexpr bool IsTextByte(unsigned b) {
  return kText == TextBytes::FromSpace ? b >= 0x20 : b - 0x20u < 0x60u;
}

// Copies the bytes at the start of `s` (n bytes) to `out` up to the first below 20 (a line break, ESC,
// SO, SI or another control byte) or, for Ascii, the first of the upper half; returns the bytes copied.
template <TextBytes kText>
inline std::size_t CopyTextRunPlain(const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i < n && IsTextByte<kText>(s[i]); ++i) out[i] = static_cast<char>(s[i]);
  return i;
}

#if defined(__SSE2__)

namespace vector {

// The number of bytes before the first whose bit in `fits` (one bit a byte, 16 bytes) is clear.
inline std::size_t FittingPrefix(int fits) { return static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(fits))); }

// One bit a byte for the bytes 21-7E: b - 21 below 94 unsigned, which is b + 5F below -34 signed.
inline int JisBytes(__m128i bytes) {
  return _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-34), _mm_add_epi8(bytes, _mm_set1_epi8(0x5F))));
}

// The code's pair bytes as the 21-7E ones (and those as A1-FE, which no test for 21-7E takes).
template <PairBytes kBytes>
inline __m128i AsJisBytes(__m128i bytes) {
  if constexpr (kBytes == PairBytes::Jis) return bytes;
  else return _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(kTopBit<kBytes>)));
}

// One bit a byte for the bytes a text run of the kind copies: 20 and up unsigned, or 20-7F, which is
// above 1F signed.
template <TextBytes kText>
inline int TextByteBits(__m128i bytes) {
  if constexpr (kText == TextBytes::FromSpace) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x20)), bytes));
  } else {
    return _mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
  }
}

// Eight JIS X 0208 pairs (first bytes at even places) to their Shift_JIS pairs, by the arithmetic of
// SjisLead and SjisTrail. Lead: (first + 1) / 2 + 70, from row 63 (first 5F) + B0. Trail: in even rows
// second + 7E; in odd rows second + 1F, from cell 64 (second 60) + 20, worked as second + 7E, then + A1
// (which wraps to - 5F) and one more from cell 64. Each formula is worked on every byte; the place
// picks which one counts.
inline __m128i ShiftJisPairs(__m128i bytes) {
  const __m128i half = _mm_avg_epu8(bytes, _mm_setzero_si128());  // (b + 1) / 2
  const __m128i highRows = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x5E)), _mm_set1_epi8(0x40));
  const __m128i lead = _mm_add_epi8(_mm_add_epi8(half, _mm_set1_epi8(0x70)), highRows);
  // Each pair's first byte moved onto its second: all ones where the row is odd.
  const __m128i oddRow = _mm_cmpeq_epi16(_mm_and_si128(_mm_slli_epi16(bytes, 8), _mm_set1_epi16(0x0100)), _mm_set1_epi16(0x0100));
  // _mm_cmpgt gives -1 where true: subtracting it adds the 1 of the upper cells.
  const __m128i oddRowStep = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(0xA1)), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x5F)));
  const __m128i trail = _mm_add_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x7E)), _mm_and_si128(oddRow, oddRowStep));
  const __m128i firstPlaces = _mm_set1_epi16(0x00FF);
  return _mm_or_si128(_mm_and_si128(firstPlaces, lead), _mm_andnot_si128(firstPlaces, trail));
}

}  // namespace vector

// The same as ConvertPairRunPlain. It may also write into out[read, n): `out` must have room for n bytes.
template <PairBytes kBytes>
inline std::size_t ConvertPairRun(const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = vector::AsJisBytes<kBytes>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    const int fits = vector::JisBytes(bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), vector::ShiftJisPairs(bytes));
    if (fits != 0xFFFF) return i + (vector::FittingPrefix(fits) & ~std::size_t{1});  // whole pairs only
  }
  return i + ConvertPairRunPlain<kBytes>(s + i, n - i, out + i);
}

// The same as CopyTextRunPlain. It may also write into out[copied, n): `out` must have room for n bytes.
template <TextBytes kText>
inline std::size_t CopyTextRun(const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int fits = vector::TextByteBits<kText>(bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    if (fits != 0xFFFF) return i + vector::FittingPrefix(fits);
  }
  return i + CopyTextRunPlain<kText>(s + i, n - i, out + i);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMEREAD_JIS_RUNS_AVX2 1

// The same runs 32 bytes at a time, for processors with AVX2 (ask HasAvx2 first); the rest of a piece
// shorter than 32 bytes goes to the 16-byte forms.
namespace wide {

inline bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) inline std::size_t FittingPrefix(int fits) {
  return static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(fits)));
}

// As vector::ShiftJisPairs, on sixteen pairs.
__attribute__((target("avx2"))) inline __m256i ShiftJisPairs(__m256i bytes) {
  const __m256i half = _mm256_avg_epu8(bytes, _mm256_setzero_si256());
  const __m256i highRows = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(0x5E)), _mm256_set1_epi8(0x40));
  const __m256i lead = _mm256_add_epi8(_mm256_add_epi8(half, _mm256_set1_epi8(0x70)), highRows);
  const __m256i oddRow =
      _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_slli_epi16(bytes, 8), _mm256_set1_epi16(0x0100)), _mm256_set1_epi16(0x0100));
  const __m256i oddRowStep =
      _mm256_sub_epi8(_mm256_set1_epi8(static_cast<char>(0xA1)), _mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(0x5F)));
  const __m256i trail = _mm256_add_epi8(_mm256_add_epi8(bytes, _mm256_set1_epi8(0x7E)), _mm256_and_si256(oddRow, oddRowStep));
  return _mm256_blendv_epi8(trail, lead, _mm256_set1_epi16(0x00FF));
}

// As vector::JisBytes, on 32 bytes.
__attribute__((target("avx2"))) inline unsigned JisBytes(__m256i bytes) {
  return static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-34), _mm256_add_epi8(bytes, _mm256_set1_epi8(0x5F)))));
}

// As vector::AsJisBytes, on 32 bytes.
template <PairBytes kBytes>
__attribute__((target("avx2"))) inline __m256i AsJisBytes(__m256i bytes) {
  if constexpr (kBytes == PairBytes::Jis) return bytes;
  else return _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(kTopBit<kBytes>)));
}

// As vector::TextByteBits, on 32 bytes.
template <TextBytes kText>
__attribute__((target("avx2"))) inline int TextByteBits(__m256i bytes) {
  if constexpr (kText == TextBytes::FromSpace) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(0x20)), bytes));
  } else {
    return _mm256_movemask_epi8(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(0x1F)));
  }
}

// As jis::ConvertPairRun, with two blocks a step while 64 bytes are left: most runs in mail end within
// 64 bytes, so the step's one test for the run's end is mostly foretold right, where a test after each
// block would often not be.
template <PairBytes kBytes>
__attribute__((target("avx2"))) inline std::size_t ConvertPairRun(const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i low = AsJisBytes<kBytes>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    const __m256i high = AsJisBytes<kBytes>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32)));
    const unsigned long long fits = JisBytes(low) | static_cast<unsigned long long>(JisBytes(high)) << 32;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), ShiftJisPairs(low));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), ShiftJisPairs(high));
    if (fits != ~0ull) return i + (static_cast<std::size_t>(__builtin_ctzll(~fits)) & ~std::size_t{1});
  }
  for (; i + 32 <= n; i += 32) {
    const __m256i bytes = AsJisBytes<kBytes>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    const unsigned fits = JisBytes(bytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), ShiftJisPairs(bytes));
    if (fits != ~0u) return i + (FittingPrefix(static_cast<int>(fits)) & ~std::size_t{1});
  }
  return i + jis::ConvertPairRun<kBytes>(s + i, n - i, out + i);
}

// As jis::CopyTextRun.
template <TextBytes kText>
__attribute__((target("avx2"))) inline std::size_t CopyTextRun(const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const int fits = TextByteBits<kText>(bytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    if (fits != -1) return i + FittingPrefix(fits);
  }
  return i + jis::CopyTextRun<kText>(s + i, n - i, out + i);
}

}  // namespace wide
#endif

#else

template <PairBytes kBytes>
inline std::size_t ConvertPairRun(const unsigned char* s, std::size_t n, char* out) {
  return ConvertPairRunPlain<kBytes>(s, n, out);
}
template <TextBytes kText>
inline std::size_t CopyTextRun(const unsigned char* s, std::size_t n, char* out) {
  return CopyTextRunPlain<kText>(s, n, out);
}

#endif

}  // namespace charset::jis
