// Declared charsets of mail text, the one table of their names, and the conversion of a whole text to
// Shift_JIS by its charset.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "codec/carrier_emoji.h"
#include "codec/kept_character.h"
#include "mime/decode_options.h"

namespace mime {

// The charset a "charset=" parameter declares. Unlisted is a label naming a charset outside the table
// (us-ascii aside): its text converts as with None, but it is never taken for raw UTF-8.
enum class CharsetCode : int {
  None = 0,
  Unlisted = 1,
  Iso2022Jp = 11,
  EucJp = 12,
  ShiftJis = 21,
  Utf7 = 32,
  Utf8 = 33,
};

// The charset names the rules know, in the order they are tried; every reader of a charset name
// (header lines, part headers, encoded-word labels) goes through this table, each with its own way
// of matching.
struct CharsetName {
  std::string_view name;  // lower case
  CharsetCode code;
};
inline constexpr CharsetName kCharsetNames[] = {
    {"iso-2022-jp", CharsetCode::Iso2022Jp}, {"utf-7", CharsetCode::Utf7},   {"unicode-1-1-utf-7", CharsetCode::Utf7},
    {"utf-8", CharsetCode::Utf8},            {"euc-jp", CharsetCode::EucJp}, {"shift_jis", CharsetCode::ShiftJis},
    {"shift-jis", CharsetCode::ShiftJis},
};

// The code a "charset=" value names in a header line: the first name of the table the line holds
// anywhere after "charset=", else Unlisted when a value other than us-ascii stands there, else None.
CharsetCode CharsetNamedInLine(std::string_view line);

// How a text body is read: by its declared charset (and raw ISO-2022-JP under any label), by raw
// UTF-8 too where the label leaves room for it, or in the one code the user chose, whatever the label.
struct BodyReading {
  CharsetCode charset = CharsetCode::None;
  bool rawUtf8 = false;  // missing, us-ascii, ISO-2022-JP, Shift_JIS or EUC-JP text may be raw UTF-8
  bool forced = false;   // read in `charset` alone: no raw ISO-2022-JP or raw UTF-8 reading
  codec::Unmappable unmappable = codec::Unmappable::Substitute;  // kept characters for a Unicode result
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
                                              codec::Unmappable unmappable = codec::Unmappable::Substitute);

// Converts the text from its charset to Shift_JIS with CR LF line breaks (ISO-2022-JP, EUC-JP, UTF-7,
// UTF-8; and any text that holds ESC $ B is read as ISO-2022-JP). False, text unchanged, when nothing
// converted.
[[nodiscard]] bool ConvertTextCharset(std::string& text, CharsetCode code, codec::Unmappable unmappable = codec::Unmappable::Substitute);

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
