// Encoded words (RFC 2047) and raw ISO-2022-JP in header text, decoded to Shift_JIS.
#pragma once
#include <string>
#include <string_view>

#include "mime/charset.h"
#include "mime/decode_options.h"

namespace mime {

// Rewrites a header text with its encoded words decoded; true when any decoding step applied (the
// line breaks are then CR LF). False, text unchanged, when empty or nothing applied. Raw 8-bit text
// that is strict UTF-8 (or any raw text, when the options choose a text code) is read apart from the
// words: see mime/raw_header_runs.h. Running out of memory is not taken for "nothing applied": the
// std::bad_alloc reaches the caller.
[[nodiscard]] bool DecodeHeaderWords(std::string& text, const DecodeOptions& options);
// The same, leaving the text as it is: true with the decoded text in `decoded`.
[[nodiscard]] bool DecodeHeaderWordsOf(std::string_view text, std::string& decoded,
                                       const DecodeOptions& options);
// DecodeHeaderWordsOf by its plain rule, which the one above follows in a single pass where it can: a
// Unicode result read in both forms, its text taken where the Shift_JIS result reads the same (the
// kept characters aside), the Shift_JIS result's text otherwise.
[[nodiscard]] bool DecodeHeaderWordsInBothForms(std::string_view text, std::string& decoded,
                                                const DecodeOptions& options);

// Copies the text without the spaces inside the encoded text of B words, so a B word broken by
// spaces decodes whole. False (output untouched) unless the text holds "=?", "?=" and "?b?".
[[nodiscard]] bool RemoveSpacesInBWords(std::string_view text, std::string& output);

// Decodes the encoded words labelled with one charset family (a CharsetCode: UTF-7, UTF-8, EUC-JP,
// Shift_JIS), read with the codec's pass rules as if their labels were among its openings. UTF-7, UTF-8 and EUC-JP words are read
// apart from the text beside them where that text is not theirs (8-bit text that earlier steps left in
// Shift_JIS, a plus sign beside UTF-7 words). True with the whole decoded text in `output`.
[[nodiscard]] bool DecodeWordsOfCharset(std::string_view text, std::string& output, CharsetCode code,
                                        charset::Unmappable unmappable);

}  // namespace mime
