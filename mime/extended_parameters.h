// Parameter values in the extended form of RFC 2231: "name*=charset'language'percent-encoded" and the
// numbered pieces "name*0*=...; name*1*=...; name*2=...", joined and decoded into one readable value.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mime/decode_options.h"

namespace mime {

// One parameter given in the extended form, as found in a header text.
struct ExtendedParameter {
  std::string name;      // as the first piece writes it, without "*", a number or "*"
  std::string charset;   // from the piece that opens the value; may be empty
  std::string bytes;     // the pieces in number order, percent escapes undone
  // Byte ranges [begin, end) of each piece ("name*1*=value") in the header, in text order; `opening`
  // indexes the piece that holds the charset (piece 0, or the unnumbered one).
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  std::size_t opening = 0;
};

// Every extended parameter of a header text (a parameter follows a ";", white space or a line break).
// A value whose numbered pieces leave a gap ends at the gap; later pieces are left where they are. A
// parameter whose opening piece is extended but lacks charset'language' is not one.
std::vector<ExtendedParameter> FindExtendedParameters(std::string_view header);

// The header with each extended "name" or "filename" parameter (any letter case) rewritten as
// name="value", the value converted from its charset to the result's code, where its opening piece
// stood; the other pieces go with the separator before them. A line break in a value becomes a space,
// so the header keeps its lines. A parameter in a charset that cannot be read here stays as it came;
// other parameters are not touched. nullopt: nothing to do.
std::optional<std::string> RewriteExtendedParameters(std::string_view header, const DecodeOptions& options);

// Bytes in a declared charset in the result's code: UTF-8, ISO-2022-JP, EUC-JP, Shift_JIS (and its
// Windows names), US-ASCII or none. nullopt for another charset or bytes that do not read in it.
std::optional<std::string> ConvertNamedCharset(std::string_view charset, std::string_view bytes,
                                               const DecodeOptions& options);

}  // namespace mime
