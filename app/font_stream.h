// The font file "plumerd.fnt": the font dialog's state in the binary component stream that starts
// with "TPF0" (class "TFontDialog", component "FontDialog1", then named, typed entries).
#pragma once
#include <string>
#include <string_view>

#include "font_state.h"

namespace fontfile {

inline constexpr char kFontFileName[] = "plumerd.fnt";

// The stream for `state`: 179 bytes for the built-in font.
std::string WriteFontStream(const FontState& state);

// Applies the stream's entries to `state` one by one, in the order they come. Stops at the first
// fault (wrong signature, unknown entry, a value of the wrong kind, a stream cut short); entries
// applied before it stay applied. Returns true only when the whole stream was read.
bool ReadFontStream(std::string_view stream, FontState& state);

}  // namespace fontfile
