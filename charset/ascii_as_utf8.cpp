// The forms of ASCII text as UTF-8: the fast ones copy a block whole and go on from its first CR or
// byte above 7F, whichever comes first; a CR is then left out or written by the plain rule.
#include "charset/ascii_as_utf8.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(PLUMEREAD_ASCII_AS_UTF8_AVX2)
#include <immintrin.h>
#endif

namespace charset {

namespace {

// The plain loop from s[i] on; returns where it stopped.
std::size_t WriteRest(const char* s, std::size_t i, std::size_t n, char*& out) {
  char* o = out;
  for (; i < n; ++i) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) > 0x7F) break;
    if (c == '\r' && i + 1 < n && s[i + 1] == '\n') continue;
    *o++ = c;
  }
  out = o;
  return i;
}

}  // namespace

std::size_t WriteAsciiAsUtf8Plain(const char* s, std::size_t n, char*& out) { return WriteRest(s, 0, n, out); }

#if defined(PLUMEREAD_ASCII_AS_UTF8_SSE2)
std::size_t WriteAsciiAsUtf8BySse2(const char* s, std::size_t n, char*& out) {
  const __m128i cr = _mm_set1_epi8('\r');
  char* o = out;
  std::size_t i = 0;
  // What is written never runs ahead of what is read, so a whole block fits at `o`.
  while (i + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    const auto stops = high | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    if (stops == 0) {
      o += 16;
      i += 16;
      continue;
    }
    const auto k = static_cast<unsigned>(std::countr_zero(stops));
    o += k;
    i += k;
    if ((high >> k) & 1u) break;
    if (i + 1 >= n || s[i + 1] != '\n') *o++ = '\r';
    ++i;
  }
  out = o;
  return WriteRest(s, i, n, out);
}
#endif

#if defined(PLUMEREAD_ASCII_AS_UTF8_AVX2)
__attribute__((target("avx2"))) std::size_t WriteAsciiAsUtf8ByAvx2(const char* s, std::size_t n, char*& out) {
  const __m256i cr = _mm256_set1_epi8('\r');
  char* o = out;
  std::size_t i = 0;
  // What is written never runs ahead of what is read, so a whole block fits at `o`.
  while (i + 32 <= n) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), block);
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(block));
    const auto stops = high | static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
    if (stops == 0) {
      o += 32;
      i += 32;
      continue;
    }
    const auto k = static_cast<unsigned>(std::countr_zero(stops));
    o += k;
    i += k;
    if ((high >> k) & 1u) break;
    if (i + 1 >= n || s[i + 1] != '\n') *o++ = '\r';
    ++i;
  }
  out = o;
  return WriteRest(s, i, n, out);
}
#endif

std::size_t WriteAsciiAsUtf8(const char* s, std::size_t n, char*& out) {
#if defined(PLUMEREAD_ASCII_AS_UTF8_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return WriteAsciiAsUtf8ByAvx2(s, n, out);
#endif
#if defined(PLUMEREAD_ASCII_AS_UTF8_SSE2)
  return WriteAsciiAsUtf8BySse2(s, n, out);
#else
  return WriteAsciiAsUtf8Plain(s, n, out);
#endif
}

}  // namespace charset
