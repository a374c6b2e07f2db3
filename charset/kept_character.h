// A character that cp932 cannot hold, carried through the Shift_JIS steps of a Unicode result.
//
// The steps of a decode read and write Shift_JIS. For a Unicode result, a character without a cp932
// form of its own (an emoji, a Hangul syllable, a JIS X 0212 kanji, a default-ignorable mark) must not
// become the geta mark on the way: it travels as three double-byte codes that cp932 leaves unassigned
// (lead bytes 85, 86, 86), which every step takes for three more kanji, and becomes itself again when
// the result is written as UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace charset {

// What a conversion to Shift_JIS does with a character that has no cp932 form of its own.
enum class Unmappable {
  Substitute,  // the Shift_JIS result: a best fit or the geta mark; default-ignorable ones are dropped
  Keep,        // the Unicode result: the character is kept (see above)
};

// The values a kept character holds: a Unicode code point, or a JIS X 0212 character by its row and
// cell (1-94 each), which only the edge that writes UTF-8 knows how to read.
inline constexpr char32_t kJisX0212Base = 0x110000;
inline constexpr char32_t JisX0212Value(int row, int cell) {
  return kJisX0212Base + static_cast<char32_t>((row - 1) * 94 + (cell - 1));
}

inline constexpr std::size_t kKeptCharacterSize = 6;
inline constexpr unsigned char kKeptFirstLead = 0x85;
inline constexpr unsigned char kKeptNextLead = 0x86;

namespace kept_detail {
// Each code is an unassigned lead byte and a trail byte from A1-FE: to every step that reads the text
// again (code detection, a conversion from EUC-JP, ISO-2022-JP or Shift_JIS), a kept character looks
// like three geta marks (81 AC), whose bytes are of the same classes. 94 trails for three codes hold
// 830,584 values: the code points of planes 0-3, planes 14-16 (planes 4-13 assign nothing) and JIS X
// 0212 after them.
inline constexpr unsigned kTrails = 94;
inline constexpr char32_t kPlane14 = 0xE0000;
inline constexpr char32_t kPlanes14To16Value = 0x40000;
inline constexpr char32_t kJisX0212Value = 0x70000;

inline constexpr std::uint32_t Pack(char32_t value) {
  if (value >= kJisX0212Base) return kJisX0212Value + (value - kJisX0212Base);
  if (value >= kPlane14) return kPlanes14To16Value + (value - kPlane14);
  if (value >= kPlanes14To16Value) return 0xFFFD;  // planes 4-13: no characters
  return value;
}

inline constexpr char32_t Unpack(std::uint32_t packed) {
  if (packed >= kJisX0212Value) return kJisX0212Base + (packed - kJisX0212Value);
  if (packed >= kPlanes14To16Value) return kPlane14 + (packed - kPlanes14To16Value);
  return packed;
}
}  // namespace kept_detail

// Writes the six bytes of a kept character at `out`; returns the end of what was written.
inline char* PutKeptCharacter(char* out, char32_t value) {
  const std::uint32_t v = kept_detail::Pack(value);
  constexpr unsigned n = kept_detail::kTrails;
  out[0] = static_cast<char>(kKeptFirstLead);
  out[1] = static_cast<char>(0xA1 + v / (n * n));
  out[2] = static_cast<char>(kKeptNextLead);
  out[3] = static_cast<char>(0xA1 + v / n % n);
  out[4] = static_cast<char>(kKeptNextLead);
  out[5] = static_cast<char>(0xA1 + v % n);
  return out + kKeptCharacterSize;
}

// The value of the kept character that starts `text`, if one does.
inline std::optional<char32_t> ReadKeptCharacter(std::string_view text) {
  if (text.size() < kKeptCharacterSize) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  if (b[0] != kKeptFirstLead || b[2] != kKeptNextLead || b[4] != kKeptNextLead) return std::nullopt;
  for (const int i : {1, 3, 5})
    if (b[i] < 0xA1 || b[i] > 0xFE) return std::nullopt;
  constexpr unsigned n = kept_detail::kTrails;
  const std::uint32_t packed = ((b[1] - 0xA1u) * n + (b[3] - 0xA1u)) * n + (b[5] - 0xA1u);
  if (packed >= kept_detail::kJisX0212Value + 94 * 94) return std::nullopt;
  const char32_t value = kept_detail::Unpack(packed);
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

}  // namespace charset
