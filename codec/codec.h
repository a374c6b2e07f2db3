// Safe wrappers over the codec's caller-buffer functions for the layers above: they size the buffer
// so that every valid result fits and hand back the text as a zero-terminated buffer would hold it
// (cut at its first zero byte).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "charset/kept_character.h"

namespace codec {

// Both decoders read `text` up to its first zero byte, as the C functions see a zero-terminated text.

// Base64 of one text (no characters skipped), cut at the first zero byte of the result.
std::string decode_base64_text(std::string_view text);

// Quoted-printable of one text, cut at the first zero byte of the result.
std::string decode_quoted_printable_text(std::string_view text);

// convert_japanese_text that only counts a real conversion (result 1) as success.
std::optional<std::string> convert_to_sjis(int source_kind, std::string_view text,
                                           charset::Unmappable unmappable);

// decode_mime_header with a buffer large enough for any valid result; nullopt on -1.
std::optional<std::string> decode_header_words(std::string_view text, int target_kind,
                                               charset::Unmappable unmappable);

}  // namespace codec
