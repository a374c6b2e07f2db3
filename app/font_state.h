// The state of the font dialog as the font file keeps it: face name (Shift_JIS), height in the
// Windows convention, character set, colour, pitch and style, and the dialog's own few properties.
#pragma once
#include <cstdint>
#include <string>

namespace fontfile {

enum class FontPitch { Default, Variable, Fixed };

// Character sets and colours the font file names; other values are stored as plain integers.
inline constexpr std::int32_t kShiftJisCharset = 128;
inline constexpr std::int32_t kColorWindowText = static_cast<std::int32_t>(0x80000008u);
inline constexpr std::int32_t kSystemColorBase = static_cast<std::int32_t>(0x80000000u);

// "ＭＳ ゴシック" in Shift_JIS.
inline constexpr char kDefaultFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

struct FontState {
  std::int32_t charset = kShiftJisCharset;
  std::int32_t color = kColorWindowText;  // 0x00BBGGRR, or a system colour 0x80000000 + index
  std::int32_t height = -12;              // negative: character height in pixels without leading
  std::string name = kDefaultFace;
  FontPitch pitch = FontPitch::Default;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::int32_t minFontSize = 0;
  std::int32_t maxFontSize = 0;
  std::int32_t left = 80;  // where the dialog was placed when the window was designed
  std::int32_t top = 32;
  friend bool operator==(const FontState&, const FontState&) = default;
};

}  // namespace fontfile
