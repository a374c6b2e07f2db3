// The program's version, as the About box shows it and the settings file records it.
#pragma once

#include "plumeread_version.h"

inline constexpr char kVersionText[] = PLUMEREAD_VERSION;
inline constexpr char kCopyrightYear[] = "2026";
