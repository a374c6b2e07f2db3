// The program's version, as the About box shows it and the settings file records it.
#pragma once

inline constexpr char kVersionText[] = "1.8";
inline constexpr char kCopyrightYear[] = "2026";
