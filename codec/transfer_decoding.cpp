// Base64 and quoted-printable decoding: raw bytes back from their transfer encodings, still in the
// sender's character code. One decoder of each; the C buffer functions, the string forms and the sink
// forms only differ in where the bytes go.
#include "codec/transfer_decoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// Base64 character values placed where they land in a group's 24 bits, one table per position in
// the group, so that a group decodes with four look-ups. "=", every character outside the alphabet
// and a missing character of a short last group all count as 0.
using GroupTable = std::array<std::uint32_t, 256>;

constexpr GroupTable make_group_table(int shift) {
  GroupTable values{};
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint32_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
  return values;
}

constexpr GroupTable kFirst = make_group_table(18);
constexpr GroupTable kSecond = make_group_table(12);
constexpr GroupTable kThird = make_group_table(6);
constexpr GroupTable kFourth = make_group_table(0);

inline void put_group(std::uint32_t bits, unsigned char* o) {
  o[0] = static_cast<unsigned char>(bits >> 16);
  o[1] = static_cast<unsigned char>(bits >> 8);
  o[2] = static_cast<unsigned char>(bits);
}

// The length of a clean line of `width` characters at `line` with its break (CR LF, a lone LF or a
// lone CR, as the body's lines are read), or 0 where no break follows; two bytes past the characters
// are readable.
inline std::size_t clean_line_length(const unsigned char* line, std::size_t width) {
  if (line[width] == '\n') return width + 1;
  if (line[width] == '\r') return line[width + 1] == '\n' ? width + 2 : width + 1;
  return 0;
}

// Decodes whole groups from `s` to `o` while at least `keep` characters stay for the caller, both
// moved on; ORs into `zeros` a nonzero value when a decoded byte is zero. The vector form (AVX2, where
// the processor has it) takes 32 characters at a time with the same rules: each character's value is
// found by its range, and a character in none of the ranges is worth 0, as in the tables.
using GroupRun = void (*)(const unsigned char*& s, const unsigned char* end, unsigned char*& o, std::uint32_t& zeros);

void decode_groups_by_table(const unsigned char*& s, const unsigned char* end, unsigned char*& o, std::uint32_t& zeros) {
  for (; end - s >= 4; s += 4, o += 3) {
    const std::uint32_t bits = kFirst[s[0]] | kSecond[s[1]] | kThird[s[2]] | kFourth[s[3]];
    const std::uint32_t marked = bits | 0xFF000000u;  // only the three bytes count
    zeros |= (marked - 0x01010101u) & ~marked & 0x80808080u;
    put_group(bits, o);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Stores the bytes of 32 six-bit values (one a byte) at `o`: four values to 24 bits per 32-bit lane,
// then the three bytes of each lane side by side; exactly 24 bytes are stored, and they are returned
// in the low 24 bytes of the result.
__attribute__((target("avx2"))) inline __m256i StoreSixBitValues(__m256i values, unsigned char* o) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                        9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, pack), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_extracti128_si256(bytes, 1));
  return bytes;
}

// Decodes 32 characters to 24 bytes at `o` (exactly 24 are stored) and notes zero bytes among them.
__attribute__((target("avx2"))) inline void decode_block(const unsigned char* s, unsigned char* o, __m256i& zeroSeen) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  // Bytes from 0x80 are negative here and fall outside every range.
  const __m256i upper =
      _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('A' - 1)), _mm256_cmpgt_epi8(_mm256_set1_epi8('Z' + 1), c));
  const __m256i lower =
      _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('a' - 1)), _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), c));
  const __m256i digit =
      _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('0' - 1)), _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), c));
  const __m256i isPlus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
  const __m256i isSlash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
  __m256i shift = _mm256_and_si256(upper, _mm256_set1_epi8(-65));
  shift = _mm256_or_si256(shift, _mm256_and_si256(lower, _mm256_set1_epi8(-71)));
  shift = _mm256_or_si256(shift, _mm256_and_si256(digit, _mm256_set1_epi8(4)));
  shift = _mm256_or_si256(shift, _mm256_and_si256(isPlus, _mm256_set1_epi8(19)));
  shift = _mm256_or_si256(shift, _mm256_and_si256(isSlash, _mm256_set1_epi8(16)));
  const __m256i known =
      _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(isPlus, isSlash)));
  const __m256i values = _mm256_and_si256(_mm256_add_epi8(c, shift), known);
  const __m256i bytes = StoreSixBitValues(values, o);
  zeroSeen = _mm256_or_si256(zeroSeen, _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                                                        _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0)));
}

__attribute__((target("avx2"))) void decode_groups_by_vector(const unsigned char*& s, const unsigned char* end,
                                                              unsigned char*& o, std::uint32_t& zeros) {
  __m256i zeroSeen = _mm256_setzero_si256();
  for (; end - s >= 32; s += 32, o += 24) decode_block(s, o, zeroSeen);
  if (!_mm256_testz_si256(zeroSeen, zeroSeen)) zeros |= 0x80u;
  decode_groups_by_table(s, end, o, zeros);
}

GroupRun choose_group_run() { return __builtin_cpu_supports("avx2") ? decode_groups_by_vector : decode_groups_by_table; }

// Clean runs by vector: a character's value is its code plus an offset chosen by its high nibble ("/"
// one below "+"'s), and two nibble tables whose bits meet only for characters outside the alphabet
// tell those apart (after Muła and Lemire's base64 decoding with AVX2). One block of 32 characters
// decodes to 24 bytes at `o` (exactly 24 are stored); `outside` gathers nonzero bytes for characters
// outside the alphabet and `zeros` for zero bytes, each only among the first `chars` characters and
// the first `bytes` bytes as the two masks select.
__attribute__((target("avx2"))) inline void decode_clean_block(const unsigned char* s, unsigned char* o, __m256i charMask,
                                                              __m256i byteMask, __m256i& outside, __m256i& zeros) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i nibbleMask = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(c, 4), nibbleMask);
  const __m256i low = _mm256_and_si256(c, nibbleMask);
  const __m256i byLow = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                         0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i byHigh = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                           -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i marks = _mm256_and_si256(_mm256_shuffle_epi8(byLow, low), _mm256_shuffle_epi8(byHigh, high));
  outside = _mm256_or_si256(outside, _mm256_and_si256(marks, charMask));
  const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
  const __m256i values = _mm256_add_epi8(c, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(high, slash)));
  const __m256i bytes = StoreSixBitValues(values, o);
  zeros = _mm256_or_si256(zeros, _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()), byteMask));
}

// 32 bytes of -1 and then 32 of 0: a window into it from (32 - k) selects the first k of 32.
alignas(64) constexpr signed char kFirstOf[64] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

__attribute__((target("avx2"))) inline __m256i first_of(std::size_t k) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFirstOf + 32 - k));
}

bool decode_clean_by_table(const unsigned char* s, std::size_t n, unsigned char* o);

__attribute__((target("avx2"))) inline bool decode_clean_by_vector(const unsigned char* s, std::size_t n,
                                                                    std::size_t readable, unsigned char* o) {
  __m256i outside = _mm256_setzero_si256();
  __m256i zeros = _mm256_setzero_si256();
  const __m256i all = _mm256_set1_epi8(-1);
  const __m256i first24 = first_of(24);
  std::size_t i = 0;
  for (; n - i >= 32; i += 32, o += 24) decode_clean_block(s + i, o, all, first24, outside, zeros);
  const std::size_t rest = n - i;
  bool restClean = true;
  if (rest > 0) {
    // The last characters: a whole block read where it may be, only its first ones counted.
    if (readable - i >= 32) decode_clean_block(s + i, o, first_of(rest), first_of(rest / 4 * 3), outside, zeros);
    else restClean = decode_clean_by_table(s + i, rest, o);
  }
  return restClean && _mm256_testz_si256(outside, outside) && _mm256_testz_si256(zeros, zeros);
}

// Clean runs by AVX-512 (with VBMI's byte permutes): 64 characters a block, each character's value
// (or a mark for one outside the alphabet) looked up in a table of 128 by its low seven bits, a byte
// from 0x80 marked by its own high bit; the block's last characters are loaded and its bytes stored
// under masks, so nothing past the run is read or written.
struct Vbmi {
  static constexpr std::array<unsigned char, 128> Values() {
    std::array<unsigned char, 128> values{};
    for (auto& v : values) v = 0x80;
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
  }
  // Where each of 48 decoded bytes is found among the 64 bytes of sixteen 24-bit groups.
  static constexpr std::array<unsigned char, 64> Packing() {
    std::array<unsigned char, 64> at{};
    for (unsigned j = 0; j < 48; ++j) at[j] = static_cast<unsigned char>(4 * (j / 3) + 2 - j % 3);
    return at;
  }
};
alignas(64) constexpr std::array<unsigned char, 128> kVbmiValues = Vbmi::Values();
alignas(64) constexpr std::array<unsigned char, 64> kVbmiPacking = Vbmi::Packing();

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline bool decode_clean_by_vbmi(const unsigned char* s,
                                                                                       std::size_t n, unsigned char* o) {
  const __m512i valuesLow = _mm512_load_si512(kVbmiValues.data());
  const __m512i valuesHigh = _mm512_load_si512(kVbmiValues.data() + 64);
  const __m512i packing = _mm512_load_si512(kVbmiPacking.data());
  const __m512i high = _mm512_set1_epi8(static_cast<char>(0x80));
  __mmask64 outside = 0, zeros = 0;
  for (std::size_t i = 0; i < n; i += 64, o += 48) {
    const std::size_t chars = std::min<std::size_t>(64, n - i);
    const __mmask64 charMask = chars == 64 ? ~__mmask64{0} : (__mmask64{1} << chars) - 1;
    const __mmask64 byteMask = (__mmask64{1} << (chars / 4 * 3)) - 1;
    const __m512i c = _mm512_maskz_loadu_epi8(charMask, s + i);
    const __m512i values = _mm512_permutex2var_epi8(valuesLow, c, valuesHigh);
    outside |= _mm512_mask_test_epi8_mask(charMask, _mm512_or_si512(values, c), high);
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
    const __m512i groups = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
    const __m512i bytes = _mm512_maskz_permutexvar_epi8(byteMask, packing, groups);
    zeros |= _mm512_mask_testn_epi8_mask(byteMask, bytes, bytes);
    _mm512_mask_storeu_epi8(o, byteMask, bytes);
  }
  return outside == 0 && zeros == 0;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) codec::CleanLines decode_clean_lines_by_vbmi(
    const unsigned char* s, std::size_t readable, std::size_t limit, std::size_t width, unsigned char* out,
    std::size_t room) {
  codec::CleanLines run;
  const std::size_t decodedWidth = width / 4 * 3;
  while (run.read < limit && readable - run.read > width + 1 && room - run.written >= decodedWidth + codec::kCleanBase64Slack) {
    const unsigned char* const line = s + run.read;
    const std::size_t length = clean_line_length(line, width);
    if (length == 0 || !decode_clean_by_vbmi(line, width, out + run.written)) break;
    run.read += length;
    run.written += decodedWidth;
  }
  return run;
}

// The run of clean lines by vector; see decode_clean_base64_lines.
__attribute__((target("avx2"))) codec::CleanLines decode_clean_lines_by_vector(const unsigned char* s, std::size_t readable,
                                                                             std::size_t limit, std::size_t width,
                                                                             unsigned char* out, std::size_t room) {
  codec::CleanLines run;
  const std::size_t decodedWidth = width / 4 * 3;
  while (run.read < limit && readable - run.read > width + 1 && room - run.written >= decodedWidth + codec::kCleanBase64Slack) {
    const unsigned char* const line = s + run.read;
    const std::size_t length = clean_line_length(line, width);
    if (length == 0 || !decode_clean_by_vector(line, width, readable - run.read, out + run.written)) break;
    run.read += length;
    run.written += decodedWidth;
  }
  return run;
}
#else
GroupRun choose_group_run() { return decode_groups_by_table; }
#endif

// Whether each byte is a character of the alphabet.
constexpr std::array<bool, 256> make_alphabet_marks() {
  std::array<bool, 256> marks{};
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) marks[static_cast<unsigned char>(kAlphabet[i])] = true;
  return marks;
}
constexpr std::array<bool, 256> kInAlphabet = make_alphabet_marks();

// Clean runs by table: the characters are checked, then decoded four at a time.
bool decode_clean_by_table(const unsigned char* s, std::size_t n, unsigned char* o) {
  bool inside = true;
  for (std::size_t i = 0; i < n; ++i) inside &= kInAlphabet[s[i]];
  if (!inside) return false;
  std::uint32_t zeros = 0;
  decode_groups_by_table(s, s + n, o, zeros);
  return zeros == 0;
}

// Decodes every group of `text` to `out`; returns the bytes written and sets `zeros` when one is zero.
std::size_t decode_all_groups(std::string_view text, unsigned char* out, std::uint32_t& zeros) {
  static const GroupRun run = choose_group_run();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = s + text.size();
  unsigned char* o = out;
  run(s, end, o, zeros);
  const std::size_t rest = static_cast<std::size_t>(end - s);
  if (rest > 0) {
    std::uint32_t bits = kFirst[s[0]];
    if (rest > 1) bits |= kSecond[s[1]];
    if (rest > 2) bits |= kThird[s[2]];
    put_group(bits, o);
    o += 3;
    zeros |= 1;  // the missing characters count as zeros: let the caller look
  }
  return static_cast<std::size_t>(o - out);
}

// Letters from A (either case) count from 10; everything else counts from "0". No check that the
// character is a hexadecimal digit.
int hex_value(unsigned char x) { return x >= 0x41 && x <= 0x7F ? (x & 0xDF) - 0x37 : x - 0x30; }

}  // namespace

namespace codec {

std::size_t minimum_decode_capacity(std::size_t length) {
  // floor(0.75 * length), computed without floating point or overflow
  return length / 4 * 3 + length % 4 * 3 / 4 + 1;
}

std::size_t decode_base64_groups(std::string_view text, unsigned char* out) {
  std::uint32_t zeros = 0;
  return decode_all_groups(text, out, zeros);
}

std::size_t decode_base64_groups_to_zero(std::string_view text, unsigned char* out) {
  std::uint32_t zeros = 0;
  const std::size_t written = decode_all_groups(text, out, zeros);
  if (zeros == 0) return written;
  const void* zero = std::memchr(out, 0, written);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - out) : written;
}

bool decode_clean_base64(const unsigned char* s, std::size_t n, std::size_t readable, unsigned char* out,
                         Base64Method method) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool vector = __builtin_cpu_supports("avx2");
  if (vector && (method == Base64Method::Fastest || method == Base64Method::Avx2)) return decode_clean_by_vector(s, n, readable, out);
#else
  (void)method;
#endif
  (void)readable;
  return decode_clean_by_table(s, n, out);
}

// The run of clean lines by table; see decode_clean_base64_lines.
CleanLines decode_clean_lines_by_table(const unsigned char* s, std::size_t readable, std::size_t limit,
                                       std::size_t width, unsigned char* out, std::size_t room) {
  CleanLines run;
  const std::size_t decodedWidth = width / 4 * 3;
  while (run.read < limit && readable - run.read > width + 1 && room - run.written >= decodedWidth + kCleanBase64Slack) {
    const unsigned char* const line = s + run.read;
    const std::size_t length = clean_line_length(line, width);
    if (length == 0 || !decode_clean_by_table(line, width, out + run.written)) break;
    run.read += length;
    run.written += decodedWidth;
  }
  return run;
}

CleanLines decode_clean_base64_lines(const unsigned char* s, std::size_t readable, std::size_t limit,
                                     std::size_t width, unsigned char* out, std::size_t room, Base64Method method) {
  if (width == 0 || width % 4 != 0) return {};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi");
  static const bool vector = __builtin_cpu_supports("avx2");
  if (vbmi && method == Base64Method::Fastest) return decode_clean_lines_by_vbmi(s, readable, limit, width, out, room);
  if (vector && (method == Base64Method::Fastest || method == Base64Method::Avx2))
    return decode_clean_lines_by_vector(s, readable, limit, width, out, room);
#else
  (void)method;
#endif
  return decode_clean_lines_by_table(s, readable, limit, width, out, room);
}

std::size_t base64_counted_length(const unsigned char* bytes, std::size_t n) {
  if (n == 0 || bytes[n - 1] != 0) return n;
  return bytes[n - 2] != 0 ? n - 1 : n - 2;
}

// Decodes [s, e) into `o`, both moved on; stops at the end or at an "=" that has fewer than two bytes
// after it there (s then points at that "=").
void decode_quoted_printable_run(const char*& s, const char* e, unsigned char*& o) {
  while (s < e) {
    if (*s != '=') {
      // Everything up to the next "=" is copied as it is: a few bytes one by one (escapes often
      // follow each other), a longer run at once.
      const char* run_end = s;
      for (int k = 0; k < 16 && run_end < e && *run_end != '='; ++k) ++run_end;
      if (run_end < e && *run_end != '=') {
        const void* eq = std::memchr(run_end, '=', static_cast<std::size_t>(e - run_end));
        run_end = eq ? static_cast<const char*>(eq) : e;
      }
      std::memcpy(o, s, static_cast<std::size_t>(run_end - s));
      o += run_end - s;
      s = run_end;
      if (s == e) return;
    }
    if (e - s < 3) return;
    const auto high = static_cast<unsigned char>(s[1]);
    const auto low = static_cast<unsigned char>(s[2]);
    s += 3;
    if (high == '\r' || high == '\n') continue;  // soft line break: "=" and the next two bytes go
    *o++ = static_cast<unsigned char>((hex_value(high) * 16 + hex_value(low)) & 0xFF);
  }
}

std::size_t decode_quoted_printable_bytes(std::string_view text, unsigned char* out) {
  const char* s = text.data();
  unsigned char* o = out;
  decode_quoted_printable_run(s, s + text.size(), o);
  return static_cast<std::size_t>(o - out);  // an escape cut short by the end of the text is dropped
}

std::size_t decode_base64_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  // Decoded a slice at a time, so that a caller's buffer never needs room for a whole decode.
  constexpr std::size_t kSlice = 1024;  // characters, a multiple of 4
  unsigned char bytes[base64_group_bytes(kSlice)];
  unsigned char tail[2] = {1, 1};  // the last two decoded bytes; none yet
  std::size_t produced = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += kSlice) {
    const std::size_t n = decode_base64_groups(text.substr(pos, kSlice), bytes);
    sink.append(bytes, n);
    produced += n;
    tail[0] = bytes[n - 2];
    tail[1] = bytes[n - 1];
  }
  if (produced > 0) produced -= 2 - base64_counted_length(tail, 2);
  sink.truncate(start + produced);
  return sink.size() - start;
}

std::size_t decode_quoted_printable_into(std::string_view text, ByteSink& sink) {
  const std::size_t start = sink.size();
  constexpr std::size_t kSlice = 1024;
  unsigned char bytes[kSlice];
  const char* s = text.data();
  const char* const e = s + text.size();
  while (s < e) {
    // A slice that ends inside an escape stops before it; the next slice starts there.
    const char* slice_end = e - s > static_cast<std::ptrdiff_t>(kSlice) ? s + kSlice : e;
    unsigned char* o = bytes;
    decode_quoted_printable_run(s, slice_end, o);
    sink.append(bytes, static_cast<std::size_t>(o - bytes));
    if (s < slice_end && slice_end == e) break;  // an escape cut short by the end of the text is dropped
  }
  return sink.size() - start;
}

void decode_base64_to(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + base64_group_bytes(text.size()));
  auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
  const std::size_t n = decode_base64_groups(text, bytes);
  out.resize(start + base64_counted_length(bytes, n));
}

void decode_quoted_printable_to(std::string_view text, std::string& out) {
  text = until_zero(text);
  const std::size_t start = out.size();
  out.resize(start + text.size());
  const std::size_t n = decode_quoted_printable_bytes(text, reinterpret_cast<unsigned char*>(out.data() + start));
  out.resize(start + n);
}

}  // namespace codec

int decode_base64_n(const char* text, std::size_t length, char* out, std::size_t capacity) {
  if (out == nullptr || (text == nullptr && length > 0)) return -1;
  if (capacity < codec::minimum_decode_capacity(length)) return -1;
  std::memset(out, 0, capacity);
  codec::ByteSink sink(out, capacity);
  return static_cast<int>(codec::decode_base64_into(std::string_view(text, length), sink));
}

int decode_base64(const char* text, char* out, std::size_t capacity) {
  if (text == nullptr) return -1;
  return decode_base64_n(text, std::strlen(text), out, capacity);
}

int decode_quoted_printable(const char* text, char* out, std::size_t capacity) {
  if (text == nullptr || out == nullptr) return -1;
  const std::size_t length = std::strlen(text);
  if (capacity < codec::minimum_decode_capacity(length)) return -1;
  std::memset(out, 0, capacity);
  codec::ByteSink sink(out, capacity);
  return static_cast<int>(codec::decode_quoted_printable_into(std::string_view(text, length), sink));
}
