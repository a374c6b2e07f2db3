// One mail's decode as the command line asks for it: the core's options (the result's code among
// them: the copied Shift_JIS form, or the Unicode result with LF) and the source read as a file or as
// pasted text.
#pragma once
#include <string_view>

#include "decoder/decoder.h"

namespace cli {

struct DecodeSettings {
  decoder::DecodeOptions options;
  bool pasted = false;  // the source is text pasted into the window
};

// Decodes `source` into `sink`; when the status is not Decoded, the sink has received nothing.
decoder::DecodeStatus DecodeMail(std::string_view source, const DecodeSettings& settings, decoder::ResultSink& sink);

}  // namespace cli
