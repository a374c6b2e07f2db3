// Reading and writing the window's settings in the settings file.
#include "window_settings.h"

#include <string>

#include "profile_integer.h"
#include "version.h"

namespace profile {
namespace {

// Values are read through a buffer of this many characters; longer values are cut there.
constexpr std::size_t kMaxValueLength = 2047;

int ReadInteger(const ProfileText& file, const char* key, int fallback) {
  std::string value = file.Value(kOptionSection, key).value_or(std::string());
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return ParseProfileInteger(value, fallback);
}

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

WindowSettings ReadWindowSettings(const ProfileText& file) {
  WindowSettings s;
  // A stored place is a key that reads as a number (whatever the fallback, the same one).
  for (const char* key : {"POS_X", "POS_Y", "POS_W", "POS_H"})
    s.placed = s.placed || ReadInteger(file, key, 0) == ReadInteger(file, key, 1);
  s.left = ReadInteger(file, "POS_X", s.left);
  s.top = ReadInteger(file, "POS_Y", s.top);
  s.width = ReadInteger(file, "POS_W", s.width);
  s.height = ReadInteger(file, "POS_H", s.height);
  s.wordWrap = ReadInteger(file, "WORD_WRAP", 1) != 0;
  s.atCorrection = ReadInteger(file, "ATMK_CORR", 1) != 0;
  s.hideFileCode = ReadInteger(file, "HIDE_FILE", 1) != 0;
  s.unicodeResult = ReadInteger(file, "UNICODE_RESULT", 1) != 0;
  s.textCode = ReadInteger(file, "TEXT_CODE", 0);
  if (s.textCode < 0 || s.textCode > 4) s.textCode = 0;
  return s;
}

void WriteWindowSettings(ProfileText& file, const WindowSettings& s) {
  file.SetValue(kProgramSection, "Version", kVersionText);
  file.SetValue(kOptionSection, "POS_X", std::to_string(s.left));
  file.SetValue(kOptionSection, "POS_Y", std::to_string(s.top));
  file.SetValue(kOptionSection, "POS_W", std::to_string(s.width));
  file.SetValue(kOptionSection, "POS_H", std::to_string(s.height));
  file.SetValue(kOptionSection, "WORD_WRAP", Flag(s.wordWrap));
  file.SetValue(kOptionSection, "ATMK_CORR", Flag(s.atCorrection));
  file.SetValue(kOptionSection, "HIDE_FILE", Flag(s.hideFileCode));
  file.SetValue(kOptionSection, "UNICODE_RESULT", Flag(s.unicodeResult));
  file.SetValue(kOptionSection, "TEXT_CODE", std::to_string(s.textCode));
}

}  // namespace profile
