// Conversion of ISO-2022-JP, EUC-JP and Shift_JIS text to clean Shift_JIS, line breaks as LF: the
// converter of the text's code (charset/) fed the whole text once.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "charset/kept_character.h"
#include "codec/byte_sink.h"

// C-style contract: `text` is zero-terminated; `out` has `capacity` bytes, terminating zero included,
// and is cleared whole before anything is written. source_kind is a codec::CodeKind (-1 detects).
// Only target kind 4 (Shift_JIS) is offered; any other target returns -1.
// Returns 1 converted, 0 copied unchanged (short line-break text or ASCII source), -1 failure.
int convert_japanese_text(int source_kind, const char* text, int target_kind, char* out, std::size_t capacity);

namespace codec {
// Same conversion without a size limit, appending to `out` (nothing is cleared). Returns what
// convert_japanese_text would return given a buffer large enough for any result.
// `text` is taken up to its first zero byte, as the C contract sees it.
int convert_japanese_text_to(int source_kind, std::string_view text, int target_kind, std::string& out,
                             charset::Unmappable unmappable);

// The conversion both forms share: writes into `sink` (which the caller has cleared) and returns what
// convert_japanese_text returns. `text` is used whole; callers cut it at its first zero byte.
// JIS X 0212 characters become the geta mark, or are kept for a Unicode result.
int convert_japanese_text_into(int source_kind, std::string_view text, int target_kind, ByteSink& sink,
                               charset::Unmappable unmappable);
}  // namespace codec
