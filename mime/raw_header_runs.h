// Raw 8-bit text standing in a header line (not in an encoded word), read in a code of its own: raw
// UTF-8, or the user's text code. Each run is converted once and stands aside, as a marker byte, while
// the line's header words are decoded, so that it takes no part in their detection or conversion.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mime/decode_options.h"

namespace mime {

struct RawHeaderRuns {
  std::string marked;                  // the text with each run replaced by `marker`
  char marker = 0;                     // a control byte the text does not hold
  std::vector<std::string> converted;  // each run in the result's code, in text order
};

// The runs of a header text to read apart. With the text code Auto: every run of 8-bit bytes, when
// all of the text's 8-bit bytes are strict UTF-8 (at least one multi-byte sequence), converted by the
// mapping UTF-8 encoded words get. With a chosen code: the runs of that code's characters (for
// ISO-2022-JP, from an ESC to the return to ASCII or the end of the line), converted from it.
// nullopt when there is nothing to read apart, or no byte is left to mark with.
std::optional<RawHeaderRuns> FindRawHeaderRuns(std::string_view text, const DecodeOptions& options);

// Puts the converted runs where the markers of `decoded` stand. False, `decoded` unchanged, when the
// markers do not match the runs one for one (a run stood inside an encoded word, say).
[[nodiscard]] bool PutRawRunsBack(std::string& decoded, const RawHeaderRuns& runs);

}  // namespace mime
