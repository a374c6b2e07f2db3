// Base64 and quoted-printable decoding into a caller's buffer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "codec/byte_sink.h"

// Each returns the number of decoded bytes, or -1 when capacity is below floor(0.75 * L) + 1 (then
// `out` is untouched). On success the whole buffer was cleared first, so the bytes are followed by a
// zero. Output that would not fit is cut at capacity - 1 bytes.
int decode_base64(const char* text, char* out, std::size_t capacity);
int decode_base64_n(const char* text, std::size_t length, char* out, std::size_t capacity);
int decode_quoted_printable(const char* text, char* out, std::size_t capacity);

namespace codec {
// The one base64 decoder: every group of four characters of `text` (a short last group is completed
// with characters worth 0) gives three bytes at `out`, which has room for base64_group_bytes(size).
// Characters outside the alphabet and "=" are worth 0. Returns the number of bytes written.
std::size_t decode_base64_groups(std::string_view text, unsigned char* out);
constexpr std::size_t base64_group_bytes(std::size_t length) { return (length + 3) / 4 * 3; }
// How many of `n` decoded bytes (n a multiple of 3) a decode counts: padding is not counted, so up to
// two zero bytes at the end are taken back.
std::size_t base64_counted_length(const unsigned char* bytes, std::size_t n);
// The same decoding, reporting only the bytes before the first zero byte among those written (a line
// of a body ends there).
std::size_t decode_base64_groups_to_zero(std::string_view text, unsigned char* out);

// How a clean run of base64 is decoded: the fastest form the processor has (for runs of lines, 64
// characters at a time with AVX-512 VBMI; else 32 at a time with AVX2), AVX2 where the processor has
// it, or four characters at a time by the tables. All give the same answer; the choice is offered
// to test that.
enum class Base64Method { Fastest, Avx2, ByTable };

// The common base64 body line at once: `n` characters (a multiple of 4) at `s`, every one in the
// alphabet (no "=", blank or line break), giving 3n/4 bytes none of which is zero. Such a run decodes
// as decode_base64_groups has it: the bytes go to `out` (room for 3n/4 + 24; what lies past them is
// left undefined) and the answer is true. Any other run gives false (and `out` undefined). `readable`
// (at least n) bytes from `s` may be read.
bool decode_clean_base64(const unsigned char* s, std::size_t n, std::size_t readable, unsigned char* out,
                         Base64Method method = Base64Method::Fastest);
constexpr std::size_t kCleanBase64Slack = 24;  // bytes past the decoded ones decode_clean_base64 may write

// The common base64 body, many lines at once: from the line that starts at `s`, each line of `width`
// characters that is clean (as above) and ends with its break in memory (CR LF, a lone LF or a lone
// CR) is decoded to `out`, as long as the line starts before `limit` (counted from `s`), two bytes past
// its characters are within `readable`, and its bytes and the slack fit in `room`. Stops before the
// first line that is not such a one: `read` counts the source bytes of the lines taken, breaks
// included, and `written` their decoded bytes.
struct CleanLines {
  std::size_t read = 0;
  std::size_t written = 0;
};
CleanLines decode_clean_base64_lines(const unsigned char* s, std::size_t readable, std::size_t limit,
                                     std::size_t width, unsigned char* out, std::size_t room,
                                     Base64Method method = Base64Method::Fastest);

// The one quoted-printable decoder: writes the decoded bytes of `text` (used whole) to `out`, which has
// room for text.size() bytes, and returns their number.
std::size_t decode_quoted_printable_bytes(std::string_view text, unsigned char* out);
// The same over [s, e), both pointers moved on: stops at `e` or at an "=" with fewer than two bytes
// after it before `e` (which the bytes that follow may complete; s then points at that "=").
void decode_quoted_printable_run(const char*& s, const char* e, unsigned char*& out);

// The same decoders without a size limit, appending to `out`. `text` for quoted-printable is taken
// up to its first zero byte. Results equal the C functions' given a large enough buffer.
void decode_base64_to(std::string_view text, std::string& out);
void decode_quoted_printable_to(std::string_view text, std::string& out);

// The smallest capacity the C functions accept for a text of `length` characters:
// floor(0.75 * length) + 1.
std::size_t minimum_decode_capacity(std::size_t length);

// The decoders for a sink (a caller's buffer or a string): they append to `sink` and use `text` whole.
// The returned count is the number of bytes they added.
std::size_t decode_base64_into(std::string_view text, ByteSink& sink);
std::size_t decode_quoted_printable_into(std::string_view text, ByteSink& sink);
}  // namespace codec
