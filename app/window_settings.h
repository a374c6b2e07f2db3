// The window's settings as the settings file "plumerd.ini" keeps them: position, size and the three
// options in section "OPTION", and the version of the program that wrote the file.
#pragma once
#include "profile_file.h"

namespace profile {

inline constexpr char kSettingsFileName[] = "plumerd.ini";
inline constexpr char kProgramSection[] = "Plumeread";
inline constexpr char kOptionSection[] = "OPTION";

struct WindowSettings {
  int left = 16;
  int top = 16;
  int width = 513;
  int height = 385;
  bool wordWrap = true;
  bool atCorrection = true;
  bool hideFileCode = true;
  bool unicodeResult = true;  // on unless the file says otherwise
  int textCode = 0;  // an index of Option > Text Code: 0 Auto, 1 ISO-2022-JP, 2 Shift_JIS, 3 EUC-JP, 4 UTF-8
  bool placed = false;  // the file holds a place or a size (a number in POS_X, POS_Y, POS_W or POS_H)
  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Each key that is missing or not a number keeps its default.
WindowSettings ReadWindowSettings(const ProfileText& file);

// Writes "Version" first, then the nine keys of "OPTION"; every other line stays as it was.
void WriteWindowSettings(ProfileText& file, const WindowSettings& settings);

}  // namespace profile
