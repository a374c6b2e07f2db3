// Formatting the About box's text.
#include "about_text.h"

#include <cstdio>

#include "version.h"

namespace about {

std::string AboutText() {
  char text[260];
  std::snprintf(text, sizeof text, "Plumeread Version %s\nCopyright (C) %s Plumeread developers", kVersionText,
                kCopyrightYear);
  return text;
}

}  // namespace about
