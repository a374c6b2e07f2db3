// Decoder of RFC 2047 encoded words with the five openings the codec knows.
#pragma once
#include <cstddef>
#include <string_view>

#include "codec/byte_sink.h"
#include "charset/kept_character.h"

// `text` is zero-terminated (nullptr fails). target_kind 4 detects and converts the collected bytes to
// Shift_JIS; any value other than 2, 3 or 4 returns them unconverted. Returns 1 or -1; on success
// `out` holds a zero-terminated text of at most capacity - 1 bytes.
// Targets 2 and 3 (ISO-2022-JP, EUC-JP output) are not offered: they fail like a failed conversion.
int decode_mime_header(const char* text, char* out, std::size_t capacity, int target_kind);

namespace codec {
// The decoder both forms share: writes into `sink` (which the caller has cleared) and returns what
// decode_mime_header returns. `text` is used whole; callers cut it at its first zero byte.
int decode_mime_header_into(std::string_view text, int target_kind, ByteSink& sink,
                            charset::Unmappable unmappable);
}  // namespace codec
