// The text of the About box: the program's name and version, then a copyright line with the year.
#pragma once
#include <string>

namespace about {

// At most 259 characters, as the box's text buffer holds 260 bytes with the terminating zero.
std::string AboutText();

}  // namespace about
