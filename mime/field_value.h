// Where the part rules look for a field's value: after its name and colon, past any run of spaces and
// tabs (none included), as phones and some mailers write "Content-Type:text/plain".
#pragma once
#include <string_view>

namespace mime {

// Whether the line starts with `field` (its name and colon, letter case ignored) and its value, after
// any spaces and tabs, starts with `value` (letter case ignored).
bool FieldValueStartsWith(std::string_view line, std::string_view field, std::string_view value);

// The same for any line of a header text: at its start or after a LF.
bool HasFieldValueStartingWith(std::string_view header, std::string_view field, std::string_view value);

}  // namespace mime
