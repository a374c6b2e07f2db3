// The test of CR LF breaks in its forms: each looks for the CRs and LFs of a block at once and asks
// that the LFs be the CRs moved on by one byte (with the CR that ended the block before).
#include "text/crlf_breaks.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(PLUMEREAD_CRLF_BREAKS_AVX2)
#include <immintrin.h>
#endif

namespace text {

namespace {

// The plain loop over bytes[from, end), after a CR or not; false at the first break that is no CR LF.
bool RestHasOnlyCrLfBreaks(std::string_view bytes, std::size_t from, bool crBefore) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const bool isLf = bytes[i] == '\n';
    if (isLf != crBefore) return false;
    crBefore = bytes[i] == '\r';
  }
  return !crBefore;
}

}  // namespace

bool HasOnlyCrLfBreaksPlain(std::string_view bytes) { return RestHasOnlyCrLfBreaks(bytes, 0, false); }

bool HasOnlyCrLfBreaksByWords(std::string_view bytes) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL, kHighs = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
  // The high bit of each byte of `word` that equals `c`.
  const auto equal = [](std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x) & kHighs;
  };
  std::size_t i = 0;
  bool crBefore = false;  // the byte before the current word was a CR
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      const std::uint64_t cr = equal(word, '\r'), lf = equal(word, '\n');
      // Each LF sits right after a CR: shifted one byte up, the CRs are the LFs.
      if (lf != ((cr << 8) | (crBefore ? 0x80u : 0u))) return false;
      crBefore = (cr >> 63) != 0;
    }
  }
  return RestHasOnlyCrLfBreaks(bytes, i, crBefore);
}

#if defined(PLUMEREAD_CRLF_BREAKS_SSE2)
bool HasOnlyCrLfBreaksBySse2(std::string_view bytes) {
  const char* const s = bytes.data();
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  std::size_t i = 0;
  unsigned crBefore = 0;  // 1 when the byte before the block was a CR
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    if (lfs != (((crs << 1) | crBefore) & 0xFFFFu)) return false;
    crBefore = crs >> 15;
  }
  return RestHasOnlyCrLfBreaks(bytes, i, crBefore != 0);
}
#endif

#if defined(PLUMEREAD_CRLF_BREAKS_AVX2)
// One bit a byte of the 64 bytes at `s` for those that equal `c`.
__attribute__((target("avx2"))) inline std::uint64_t MarksOf(const char* s, __m256i c) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)))) << 32;
}

// 64 bytes a step: mail lines are mostly longer than that, so most steps hold at most one break and
// the one test a step is foretold right.
__attribute__((target("avx2"))) bool HasOnlyCrLfBreaksByAvx2(std::string_view bytes) {
  const char* const s = bytes.data();
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  std::size_t i = 0;
  std::uint64_t crBefore = 0;  // 1 when the byte before the block was a CR
  for (; i + 64 <= bytes.size(); i += 64) {
    const std::uint64_t crs = MarksOf(s + i, cr), lfs = MarksOf(s + i, lf);
    if (lfs != ((crs << 1) | crBefore)) return false;
    crBefore = crs >> 63;
  }
  return RestHasOnlyCrLfBreaks(bytes, i, crBefore != 0);
}
#endif

bool HasOnlyCrLfBreaks(std::string_view bytes) {
#if defined(PLUMEREAD_CRLF_BREAKS_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return HasOnlyCrLfBreaksByAvx2(bytes);
#endif
#if defined(PLUMEREAD_CRLF_BREAKS_SSE2)
  return HasOnlyCrLfBreaksBySse2(bytes);
#else
  return HasOnlyCrLfBreaksByWords(bytes);
#endif
}

}  // namespace text
