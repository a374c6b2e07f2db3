// The "boundary=" parameter of a multipart Content-Type.
#pragma once
#include <string>
#include <string_view>

namespace mime {

// From one line holding "boundary=" (any letter case), the closing delimiter "--" + value + "--".
// False, with an empty delimiter, when there is no such parameter or its value is empty.
bool ExtractBoundary(std::string_view line, std::string& delimiter);

}  // namespace mime
