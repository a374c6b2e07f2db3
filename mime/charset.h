// Declared charsets of mail text, read through the one table of labels (charset/character_code.h), and the
// conversion of a whole text to Shift_JIS by its charset.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "charset/character_code.h"
#include "charset/kept_character.h"
#include "codec/carrier_emoji.h"
#include "mime/decode_options.h"

namespace mime {

// What a "charset=" parameter declares: nothing (or us-ascii), a label outside the table of labels
// (Unlisted: its text converts as with None, but it is never taken for raw UTF-8), or one of the codes.
enum class CharsetCode { None, Unlisted, Iso2022Jp, EucJp, ShiftJis, Utf7, Utf8 };

// The declared form of a code of the table of labels (charset/character_code.h).
CharsetCode DeclaredCode(charset::CharacterCode code);

// The code a "charset=" value names in a header line: the first label of the table (reached everywhere)
// the line holds anywhere, else Unlisted when a value other than us-ascii stands after "charset=", else
// None.
CharsetCode CharsetNamedInLine(std::string_view line);

// How a text body is read: by its declared charset (and raw ISO-2022-JP under any label), by raw
// UTF-8 too where the label leaves room for it, or in the one code the user chose, whatever the label.
struct BodyReading {
  CharsetCode charset = CharsetCode::None;
  bool rawUtf8 = false;  // missing, us-ascii, ISO-2022-JP, Shift_JIS or EUC-JP text may be raw UTF-8
  bool forced = false;   // read in `charset` alone: no raw ISO-2022-JP or raw UTF-8 reading
  charset::Unmappable unmappable;  // kept characters for a Unicode result
  codec::Carrier carrier = codec::Carrier::None;  // whose emoji codes a Unicode result shows as emoji
};

// The reading of a text body (a text part's, a single-part message's or an embedded message's) declared
// in `declared`: the user's text code when there is one, else the label.
BodyReading ReadingOf(CharsetCode declared, const DecodeOptions& options);

// Whether a text read by its label is taken for raw UTF-8: no ESC, strict UTF-8, and at least two
// multi-byte sequences.
bool LooksLikeRawUtf8(std::string_view text);

// Whether an unlabelled text (no charset, or us-ascii) is taken for EUC-JP: no ESC, not valid UTF-8,
// and the code detection names EUC-JP without doubt (not "EUC-JP or Shift_JIS", not broken).
bool LooksLikeUnlabelledEucJp(std::string_view text);

// UTF-7 or UTF-8 text, up to its first NUL, as Shift_JIS; nullopt on malformed input or any other code.
std::optional<std::string> ConvertUnicodeText(std::string_view source, CharsetCode code,
                                              charset::Unmappable unmappable);

// Converts the text from its charset to Shift_JIS with CR LF line breaks (ISO-2022-JP, EUC-JP, UTF-7,
// UTF-8; and any text that holds ESC $ B is read as ISO-2022-JP). False, text unchanged, when nothing
// converted.
[[nodiscard]] bool ConvertTextCharset(std::string& text, CharsetCode code, charset::Unmappable unmappable);

// The same for a body read as `reading` says: a raw UTF-8 text (LooksLikeRawUtf8) under a label that
// leaves room for it converts from UTF-8, an unlabelled EUC-JP text (LooksLikeUnlabelledEucJp) from
// EUC-JP; a forced code converts by that code alone.
[[nodiscard]] bool ConvertBodyText(std::string& text, const BodyReading& reading);

// The code ConvertBodyText reads a body in.
CharsetCode BodyCodeOf(std::string_view text, const BodyReading& reading);

// A body as the rules finish it: a copy without its trailing blanks is converted (ConvertBodyText) and
// replaces the body when it converted; then the reading's carrier codes show as emoji where the body
// is the carrier's Shift_JIS text.
void ConvertBodyCopy(std::string& body, const BodyReading& reading);

}  // namespace mime
