// Strict UTF-8 read in pieces: validation and conversion to cp932.
#include "charset/utf8_converter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "charset/cp932_form.h"
#include "charset/unicode_conversion.h"

namespace charset {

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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLUMEREAD_UTF8_VECTOR 1

namespace {


// The vector check of strict UTF-8 (after Keiser and Lemire, "Validating UTF-8 in less than one
// instruction per byte", 2021): every byte is judged with the one or three before it through three
// 16-entry tables, whose bits name the errors a pair of bytes can show.
constexpr unsigned char kTooShort = 1 << 0;     // a lead byte or ASCII followed by a lead byte or ASCII
constexpr unsigned char kTooLong = 1 << 1;      // ASCII followed by a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;    // E0 80..9F
constexpr unsigned char kTooLarge = 1 << 3;     // F4 90.. and above
constexpr unsigned char kSurrogate = 1 << 4;    // ED A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;    // C0, C1
constexpr unsigned char kTooLarge1000 = 1 << 6; // F5.. 80..8F
constexpr unsigned char kOverlong4 = 1 << 6;    // F0 80..8F
constexpr unsigned char kTwoConts = 1 << 7;     // two continuation bytes (fine only after E0.. or F0..)
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i Table16(unsigned char a0, unsigned char a1, unsigned char a2,
                                                      unsigned char a3, unsigned char a4, unsigned char a5,
                                                      unsigned char a6, unsigned char a7, unsigned char a8,
                                                      unsigned char a9, unsigned char a10, unsigned char a11,
                                                      unsigned char a12, unsigned char a13, unsigned char a14,
                                                      unsigned char a15) {
  return _mm256_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2), static_cast<char>(a3),
                          static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6), static_cast<char>(a7),
                          static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                          static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14), static_cast<char>(a15),
                          static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2), static_cast<char>(a3),
                          static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6), static_cast<char>(a7),
                          static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                          static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14), static_cast<char>(a15));
}

// The block shifted by `n` bytes, the last block's bytes coming in at the front.
template <int n>
__attribute__((target("avx2"))) inline __m256i Before(__m256i block, __m256i previous) {
  return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(previous, block, 0x21), 16 - n);
}

__attribute__((target("avx2"))) inline __m256i HighNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The three tables: the errors the first byte of a pair can show by its high and by its low nibble,
// and those the second byte can show by its high nibble.
__attribute__((target("avx2"))) inline __m256i Byte1HighTable() {
  return Table16(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts,
              kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
              kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
}
__attribute__((target("avx2"))) inline __m256i Byte1LowTable() {
  return Table16(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000);
}
__attribute__((target("avx2"))) inline __m256i Byte2HighTable() {
  return Table16(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort);
}

// Errors of one block, given the block before it.
__attribute__((target("avx2"))) __m256i BlockErrors(__m256i block, __m256i previous) {
  const __m256i prev1 = Before<1>(block, previous);
  const __m256i byte1High = _mm256_shuffle_epi8(Byte1HighTable(), HighNibbles(prev1));
  const __m256i byte1Low = _mm256_shuffle_epi8(Byte1LowTable(), _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
  const __m256i byte2High = _mm256_shuffle_epi8(Byte2HighTable(), HighNibbles(block));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
  // A continuation byte must follow a continuation byte just where a lead byte two or three bytes back
  // asks for it; kTwoConts marks every pair of continuation bytes, so the two must agree.
  const __m256i third = _mm256_subs_epu8(Before<2>(block, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(Before<3>(block, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must, special);
}

// Whether a block ends inside a character: a lead byte too near its end.
__attribute__((target("avx2"))) __m256i EndsInside(__m256i block) {
  const __m256i limits = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                          static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  return _mm256_subs_epu8(block, limits);
}

__attribute__((target("avx2"))) void CheckBlocks(const unsigned char* s, std::size_t blocks, unsigned char* previousBytes,
                                                  unsigned char* errorBytes, bool& previousIncomplete) {
  __m256i previous = _mm256_load_si256(reinterpret_cast<const __m256i*>(previousBytes));
  __m256i errors = _mm256_load_si256(reinterpret_cast<const __m256i*>(errorBytes));
  __m256i incomplete = previousIncomplete ? _mm256_set1_epi8(1) : _mm256_setzero_si256();
  for (std::size_t b = 0; b < blocks; ++b, s += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    if (_mm256_movemask_epi8(block) == 0) {
      errors = _mm256_or_si256(errors, incomplete);  // ASCII after a character cut short
      incomplete = _mm256_setzero_si256();
    } else {
      errors = _mm256_or_si256(errors, BlockErrors(block, previous));
      incomplete = EndsInside(block);
    }
    previous = block;
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(previousBytes), previous);
  _mm256_store_si256(reinterpret_cast<__m256i*>(errorBytes), errors);
  previousIncomplete = !_mm256_testz_si256(incomplete, incomplete);
}

bool ProcessorHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The same check 64 bytes at a time with AVX-512 (BW): each 128-bit lane is judged with the bytes
// before it as in the 32-byte form, and the state handed on is the 32-byte form's (the last 32 bytes
// seen, the errors folded into 32 bytes).
__attribute__((target("avx512f,avx512bw"))) inline __m512i Table16x4(__m256i table) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm256_castsi256_si128(table));
}

template <int n>
__attribute__((target("avx512f,avx512bw"))) inline __m512i Before512(__m512i block, __m512i previous) {
  return _mm512_alignr_epi8(block, _mm512_maskz_alignr_epi64(0xFF, block, previous, 6), 16 - n);
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i HighNibbles512(__m512i v) {
  return _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F));
}

__attribute__((target("avx512f,avx512bw"))) void CheckBlockPairs(const unsigned char* s, std::size_t pairs,
                                                                unsigned char* previousBytes, unsigned char* errorBytes,
                                                                bool& previousIncomplete) {
  const __m512i byte1High = Table16x4(Byte1HighTable());
  const __m512i byte1Low = Table16x4(Byte1LowTable());
  const __m512i byte2High = Table16x4(Byte2HighTable());
  __m512i previous = _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(),
                                              _mm256_load_si256(reinterpret_cast<const __m256i*>(previousBytes)), 1);
  __m512i errors = _mm512_setzero_si512();
  __m512i incomplete = previousIncomplete ? _mm512_set1_epi8(1) : _mm512_setzero_si512();
  // A lead byte too near the end: three bytes before it for F0.., two for E0.., one for C0...
  alignas(64) static constexpr unsigned char kLimits[64] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};
  const __m512i limits = _mm512_load_si512(kLimits);
  for (std::size_t b = 0; b < pairs; ++b, s += 64) {
    const __m512i block = _mm512_loadu_si512(s);
    if (_mm512_movepi8_mask(block) == 0) {
      errors = _mm512_or_si512(errors, incomplete);  // ASCII after a character cut short
      incomplete = _mm512_setzero_si512();
    } else {
      const __m512i prev1 = Before512<1>(block, previous);
      const __m512i special = _mm512_and_si512(
          _mm512_and_si512(_mm512_shuffle_epi8(byte1High, HighNibbles512(prev1)),
                           _mm512_shuffle_epi8(byte1Low, _mm512_and_si512(prev1, _mm512_set1_epi8(0x0F)))),
          _mm512_shuffle_epi8(byte2High, HighNibbles512(block)));
      const __m512i third = _mm512_subs_epu8(Before512<2>(block, previous), _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
      const __m512i fourth = _mm512_subs_epu8(Before512<3>(block, previous), _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
      const __m512i must = _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(static_cast<char>(0x80)));
      errors = _mm512_or_si512(errors, _mm512_xor_si512(must, special));
      incomplete = _mm512_subs_epu8(block, limits);
    }
    previous = block;
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(previousBytes), _mm512_maskz_extracti64x4_epi64(0xF, previous, 1));
  const __m256i folded = _mm256_or_si256(_mm512_maskz_extracti64x4_epi64(0xF, errors, 0), _mm512_maskz_extracti64x4_epi64(0xF, errors, 1));
  const __m256i before = _mm256_load_si256(reinterpret_cast<const __m256i*>(errorBytes));
  _mm256_store_si256(reinterpret_cast<__m256i*>(errorBytes), _mm256_or_si256(before, folded));
  previousIncomplete = _mm512_test_epi8_mask(incomplete, incomplete) != 0;
}

bool ProcessorHasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

}  // namespace
#endif

Utf8Validator::Utf8Validator(Method method) : vector_(false) {
#ifdef PLUMEREAD_UTF8_VECTOR
  vector_ = (method == Method::Fastest || method == Method::Avx2) && ProcessorHasAvx2();
  wide_ = method == Method::Fastest && ProcessorHasAvx512();
#else
  (void)method;
#endif
}

void Utf8Validator::Feed(const unsigned char* s, std::size_t n) {
  if (!vector_) {
    FeedBytes(s, n);
    return;
  }
  // Whole blocks go to the vector check; a block cut by the end of a piece waits for the rest.
  if (carried_ > 0) {
    const std::size_t take = std::min(n, sizeof carry_ - carried_);
    std::memcpy(carry_ + carried_, s, take);
    carried_ += take;
    s += take;
    n -= take;
    if (carried_ < sizeof carry_) return;
    FeedBlocks(carry_, 1);
    carried_ = 0;
  }
  FeedBlocks(s, n / 32);
  carried_ = n % 32;
  std::memcpy(carry_, s + n - carried_, carried_);
}

void Utf8Validator::FeedBlocks(const unsigned char* s, std::size_t blocks) {
#ifdef PLUMEREAD_UTF8_VECTOR
  if (wide_ && blocks >= 2) {
    CheckBlockPairs(s, blocks / 2, previous_, errors_, previousIncomplete_);
    s += blocks / 2 * 64;
    blocks %= 2;
  }
  if (blocks > 0) CheckBlocks(s, blocks, previous_, errors_, previousIncomplete_);
#else
  (void)s;
  (void)blocks;
#endif
}

void Utf8Validator::Finish() {
  if (!vector_ || finished_) return;
  finished_ = true;
  // The last bytes are checked as a block followed by ASCII, which a character cut short fails.
  if (carried_ > 0) {
    std::memset(carry_ + carried_, 0, sizeof carry_ - carried_);
    FeedBlocks(carry_, 1);
    carried_ = 0;
  }
  unsigned char tail[32] = {};
  FeedBlocks(tail, 1);
}

bool Utf8Validator::Valid() const {
  if (!vector_) return ok_ && pending_ == 0;
  for (const unsigned char e : errors_)
    if (e != 0) return false;
  return true;
}

void Utf8Validator::FeedBytes(const unsigned char* s, std::size_t n) {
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

const std::uint16_t* Utf8ToCp932Converter::Forms(Unmappable unmappable) {
  return unicode::Cp932FormsOfBmp(unmappable);
}

char* Utf8ToCp932Converter::WriteCodePoint(std::uint32_t cp, char* out, bool leading) const {
  return PutCp932Form(forms_, keep_, cp, leading, out);
}

char* Utf8ToCp932Converter::Convert(const unsigned char* s, std::size_t n, char* out) {
  const unsigned char* const e = s + n;
  if (atStart_) firstOut_ = out;
  char* const pieceStart = out;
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
  const bool foldBreaks = foldBreaks_;
  bool afterCr = afterCr_;
  while (s < e) {
    // The common case in Japanese text: three-byte characters, read straight from the table.
    while (e - s >= 3 && (*s & 0xF0u) == 0xE0) {
      const std::uint16_t code = forms[(*s & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu)];
      if (code == unicode::kKeepCharacterForm) break;  // a kept character: written below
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
      if (b != '\n' && b != '\r') {
        // A run of ASCII other than line breaks, copied a byte at a time (mail's runs are short).
        afterCr = false;
        *out++ = static_cast<char>(b);
        for (++s; s < e && *s < 0x80 && *s != '\n' && *s != '\r'; ++s) *out++ = static_cast<char>(*s);
        continue;
      }
      ++s;
      if (foldBreaks) {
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
  if (out != pieceStart) atStart_ = false;
  return out;
}

char* Utf8ToCp932Converter::PutCodePoint(std::uint32_t cp, char* out) {
  char* const start = out;
  out = WriteCodePoint(cp, out, atStart_ && out == firstOut_);
  // A character that is dropped leaves a CR and an LF around it next to each other: one line break.
  if (out != start) afterCr_ = false;
  return out;
}

// ---- Two forms: UTF-8 where the edge's reading is known, cp932 elsewhere ----

namespace {

// The length of an edge reading that is not known apart from the text around it.
constexpr unsigned char kReadInContext = 0xFF;

// What the cp932 edge writes for the cp932 form of one character, wherever a character starts there
// (length kReadInContext where that depends on what is around it).
unicode::Utf8OfCode EdgeReadingOf(const char* cp932, std::size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(cp932);
  unicode::Utf8OfCode reading{{0, 0, 0}, kReadInContext};
  if (n == 0) {
    reading.length = 0;  // a character dropped
  } else if (n == 1 && b[0] < 0x80) {
    if (b[0] != '\r') reading = unicode::Utf8OfCode{{cp932[0], 0, 0}, 1};  // a CR may be taken with an LF
  } else if (n == 1) {
    reading = unicode::Cp932ByteAsUtf8(b[0]);
  } else if (n == 2) {
    reading = unicode::Cp932PairAsUtf8(b[0], b[1]);
  }
  if (n != 0 && reading.length == 0) reading.length = kReadInContext;
  return reading;
}

// Whether the eight bytes at `s` are all 20-7F: ASCII that is no control byte, the same in both forms.
inline bool EightPlainAscii(const unsigned char* s) {
  std::uint64_t word;
  std::memcpy(&word, s, 8);
  // A byte below 20 borrows and sets its top bit, unless a byte below it already did.
  return ((word | (word - 0x2020202020202020ULL)) & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::vector<unicode::Utf8OfCode> Utf8ToCp932Converter::MakeEdgeReadings(Unmappable unmappable) {
  std::vector<unicode::Utf8OfCode> readings;
  const Utf8ToCp932Converter probe(unmappable, Breaks::AsTheyAre);
  if (!probe.Ready()) return readings;
  readings.resize(0x10000, unicode::Utf8OfCode{{0, 0, 0}, kReadInContext});
  for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    char form[8];
    readings[cp] = EdgeReadingOf(form, static_cast<std::size_t>(probe.WriteCodePoint(cp, form, false) - form));
  }
  return readings;
}

const unicode::Utf8OfCode* Utf8ToCp932Converter::EdgeReadings(Unmappable unmappable) {
  // Each made only when a text of its kind is first written in two forms.
  if (unmappable == Unmappable::Keep) {
    static const std::vector<unicode::Utf8OfCode> kept = MakeEdgeReadings(Unmappable::Keep);
    return kept.empty() ? nullptr : kept.data();
  }
  static const std::vector<unicode::Utf8OfCode> substituted = MakeEdgeReadings(Unmappable::Substitute);
  return substituted.empty() ? nullptr : substituted.data();
}

void Utf8ToCp932Converter::WriteCp932(const char* cp932, std::size_t n, char*& out) {
  std::memcpy(out, cp932, n);
  out += n;
  if (n == 0) return;
  if (static_cast<unsigned char>(cp932[0]) < 0x80) {
    for (std::size_t k = 0; k < n; ++k) {
      if (unicode::Cp932MayBeCutAfter(cp932[k])) clean_ = true;  // the edge reads on from here as from the start
      else if (cp932[k] == '\r') clean_ = false;                 // it may take the LF after it
    }
  } else if (EdgeReadingOf(cp932, n).length == kReadInContext) {
    clean_ = false;  // read some other way, which may take in what follows
  }
}

bool Utf8ToCp932Converter::PutInTwoForms(std::uint32_t cp, char*& out, bool leading) {
  char form[8];
  const std::size_t n = static_cast<std::size_t>(WriteCodePoint(cp, form, leading) - form);
  if (n != 0) afterCr_ = false;  // as PutCodePoint
  if (!utf8Form_) {
    WriteCp932(form, n, out);
    utf8Form_ = clean_;
    return !utf8Form_;
  }
  const unicode::Utf8OfCode reading = EdgeReadingOf(form, n);
  if (reading.length != kReadInContext) {
    std::memcpy(out, reading.bytes, 3);
    out += reading.length;
    return true;
  }
  std::memcpy(carry_, form, n);
  carryLength_ = static_cast<unsigned char>(n);
  utf8Form_ = false;
  return false;
}

std::size_t Utf8ToCp932Converter::ConvertInTwoForms(const unsigned char* s, std::size_t n, char*& out) {
  char* const start = out;
  const auto leading = [&] { return atStart_ && out == start; };
  std::size_t i = 0;
  const auto done = [&] {
    if (out != start) atStart_ = false;
    return i;
  };
  if (carryLength_ != 0 && !utf8Form_) {
    const std::size_t carried = carryLength_;
    carryLength_ = 0;
    WriteCp932(carry_, carried, out);
    if (clean_) {
      utf8Form_ = true;
      return done();
    }
  }
  // A character begun in the last piece is completed first.
  while (partialSize_ > 0 && i < n) {
    partial_[partialSize_++] = s[i++];
    if (partialSize_ < partialNeed_) continue;
    std::uint32_t cp = partial_[0] & (partialNeed_ == 2 ? 0x1F : partialNeed_ == 3 ? 0x0F : 0x07);
    for (int k = 1; k < partialNeed_; ++k) cp = (cp << 6) | (partial_[k] & 0x3F);
    partialSize_ = 0;
    if (!PutInTwoForms(cp, out, leading())) return done();
  }
  const unicode::Utf8OfCode* const readings = EdgeReadings(keep_ ? Unmappable::Keep : Unmappable::Substitute);
  const bool utf8 = utf8Form_;
  bool afterCr = afterCr_;
  while (i < n) {
    if (utf8) {
      while (n - i >= 8 && EightPlainAscii(s + i)) {
        std::memcpy(out, s + i, 8);
        out += 8;
        i += 8;
        afterCr = false;
      }
      // The common case in Japanese text: three-byte characters, read straight from the table.
      while (n - i >= 3 && (s[i] & 0xF0u) == 0xE0) {
        const unicode::Utf8OfCode reading = readings[(s[i] & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu)];
        if (reading.length == kReadInContext) break;
        std::memcpy(out, &reading, 4);
        out += reading.length;
        afterCr = afterCr && reading.length == 0;
        i += 3;
      }
      if (i == n) break;
    }
    const unsigned b = s[i];
    if (b < 0x80) {
      ++i;
      const bool lineBreak = b == '\r' || b == '\n';
      if (b == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = b == '\r';
      if (utf8) {
        *out++ = lineBreak ? '\n' : static_cast<char>(b);
        continue;
      }
      // CR LF, a lone CR and a lone LF each become CR LF.
      const char ascii[2] = {lineBreak ? '\r' : static_cast<char>(b), '\n'};
      WriteCp932(ascii, lineBreak ? 2 : 1, out);
      if (clean_) {
        utf8Form_ = true;
        break;
      }
      continue;
    }
    const int length = SequenceLength(b);
    if (length == 0) {  // not strict UTF-8: cannot happen after the check, and writes nothing
      ++i;
      continue;
    }
    if (n - i < static_cast<std::size_t>(length)) {
      partialNeed_ = length;
      partialSize_ = static_cast<int>(n - i);
      std::memcpy(partial_, s + i, n - i);
      i = n;
      break;
    }
    std::uint32_t cp;
    if (length == 3) {
      cp = (b & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
    } else if (length == 2) {
      cp = (b & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu);
    } else {
      cp = (b & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 | (s[i + 3] & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    if (utf8 && cp < 0x10000) {
      const unicode::Utf8OfCode reading = readings[cp];
      if (reading.length != kReadInContext) {
        std::memcpy(out, &reading, 4);
        out += reading.length;
        afterCr = afterCr && reading.length == 0;
        continue;
      }
    }
    afterCr_ = afterCr;
    const bool sameForm = PutInTwoForms(cp, out, leading());
    afterCr = afterCr_;
    if (!sameForm) break;
  }
  afterCr_ = afterCr;
  return done();
}

bool Utf8ToCp932Converter::FinishInTwoForms(char*& out) {
  if (carryLength_ != 0 && !utf8Form_) {
    WriteCp932(carry_, carryLength_, out);
    carryLength_ = 0;
  }
  return carryLength_ == 0;
}

std::optional<std::string> ConvertStrictUtf8(std::string_view utf8, Unmappable unmappable) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  Utf8Validator validator;
  validator.Feed(s, utf8.size());
  validator.Finish();
  if (!validator.Valid()) return std::nullopt;
  Utf8ToCp932Converter converter(unmappable, Utf8ToCp932Converter::Breaks::AsTheyAre);
  if (!converter.Ready()) return std::nullopt;
  // With line breaks as they are, no character's cp932 form is longer than its UTF-8; a kept one takes
  // six bytes for at least two.
  std::string out(unmappable == Unmappable::Keep ? Utf8ToCp932Converter::RoomFor(utf8.size()) : utf8.size() + 8, '\0');
  out.resize(static_cast<std::size_t>(converter.Convert(s, utf8.size(), out.data()) - out.data()));
  return out;
}

}  // namespace charset
