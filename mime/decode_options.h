// The one options value a decode depends on, passed down to every step that needs part of it.
#pragma once
#include <cstddef>
#include <functional>

#include "charset/kept_character.h"
#include "codec/carrier_emoji.h"

namespace mime {

// What a progress callback answers: go on, or abandon the decode.
enum class ProgressAnswer { Continue, Stop };

// The code the result is written in.
enum class ResultCode {
  ShiftJis,  // cp932 with CR LF line breaks, characters without a form as the geta mark or a best fit
  Unicode,   // UTF-8 with LF line breaks, every character as itself
};

// The code text bodies and raw header text are read in: Auto follows the charset labels and the
// detection; any other value is used whatever the labels say (encoded words keep their own labels).
enum class TextCode { Auto, Iso2022Jp, ShiftJis, EucJp, Utf8 };

struct DecodeOptions {
  bool hideFileCode = true;   // leave the encoded content of attachments out
  bool atCorrection = true;   // turn full-width at signs into "@" in pasted text
  ResultCode resultCode = ResultCode::ShiftJis;
  TextCode textCode = TextCode::Auto;
  // Called at a few points of a long decode with the fraction of the source done (0 to 1). Answering
  // Stop abandons the decode; nothing it built is kept. Empty: never asked.
  std::function<ProgressAnswer(double fractionDone)> progress;
  // The phone carrier whose emoji codes a Unicode result shows as emoji: set by the message decoder
  // from each message's own header (mime/sender_carrier.h), not by callers.
  codec::Carrier carrier = codec::Carrier::None;
};

// What the Shift_JIS steps do with characters that cp932 cannot hold: the Unicode result keeps them.
inline charset::Unmappable UnmappableFor(const DecodeOptions& options) {
  return options.resultCode == ResultCode::Unicode ? charset::Unmappable::Keep : charset::Unmappable::Substitute;
}

// Thrown (by ReportProgress) to unwind a decode whose progress callback answered Stop. It is not a
// std::exception, so the steps that turn failures into "unchanged" do not swallow it.
struct DecodeStopped {};

// Tells the callback how far the decode has come: `done` of `total` bytes (both may be 0).
// Throws DecodeStopped when the callback answers Stop.
void ReportProgress(const DecodeOptions& options, std::size_t done, std::size_t total);

}  // namespace mime
