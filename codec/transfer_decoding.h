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
// The same decoders without a size limit, appending to `out`. `text` for quoted-printable is taken
// up to its first zero byte. Results equal the C functions' given a large enough buffer.
void decode_base64_to(std::string_view text, std::string& out);
void decode_quoted_printable_to(std::string_view text, std::string& out);

// The smallest capacity the C functions accept for a text of `length` characters:
// floor(0.75 * length) + 1.
std::size_t minimum_decode_capacity(std::size_t length);

// The decoders both forms share: they append to `sink` and use `text` whole (its end is where the
// text ends). The returned count is the number of bytes they added.
std::size_t decode_base64_into(std::string_view text, ByteSink& sink);
std::size_t decode_quoted_printable_into(std::string_view text, ByteSink& sink);
}  // namespace codec
