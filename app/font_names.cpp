// Tables of character-set and colour names for the font file.
#include "font_names.h"

#include <algorithm>
#include <array>

namespace fontfile {
namespace {

// Translates character-set and colour numbers to names and back by searching two constant tables
// from the front. The public lookups at the end choose a table and pass it to one of two
// templates, so both kinds of name follow the same rules: the first match wins, and no match gives
// nullopt, never a default. Numbers must match exactly, while names match whatever their ASCII
// case. The names are string literals, so a returned view stays valid for the whole run.
struct Named {
  std::int32_t value;
  std::string_view name;
};

constexpr std::array<Named, 18> kCharsets{{
    {0, "ANSI_CHARSET"},         {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},         {128, "SHIFTJIS_CHARSET"},  {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},      {134, "GB2312_CHARSET"},    {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"},   {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},    {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},       {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
}};

// The sum is formed unsigned because 0x80000000 does not fit a signed 32-bit integer. The cast
// then makes it negative: System(8) is 0x80000008, or -2147483640, the same number as
// kColorWindowText.
constexpr std::int32_t System(std::uint32_t index) { return static_cast<std::int32_t>(0x80000000u + index); }

// Plain colours have red in the lowest byte, so 0x0000FF is clRed and 0xFF0000 is clBlue.
constexpr std::array<Named, 42> kColors{{
    {0x000000, "clBlack"},   {0x000080, "clMaroon"},  {0x008000, "clGreen"},   {0x008080, "clOlive"},
    {0x800000, "clNavy"},    {0x800080, "clPurple"},  {0x808000, "clTeal"},    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},  {0x0000FF, "clRed"},     {0x00FF00, "clLime"},    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},    {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},    {0xFFFFFF, "clWhite"},
    {System(0), "clScrollBar"},
    {System(1), "clBackground"},
    {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"},
    {System(4), "clMenu"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(7), "clMenuText"},
    {System(8), "clWindowText"},
    {System(9), "clCaptionText"},
    {System(10), "clActiveBorder"},
    {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(15), "clBtnFace"},
    {System(16), "clBtnShadow"},
    {System(17), "clGrayText"},
    {System(18), "clBtnText"},
    {System(19), "clInactiveCaptionText"},
    {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(23), "clInfoText"},
    {System(24), "clInfoBk"},
    {0x1FFFFFFF, "clNone"},
}};

template <std::size_t N>
std::optional<std::string_view> NameOf(const std::array<Named, N>& table, std::int32_t value) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const Named& n) { return n.value == value; });
  if (it == table.end()) return std::nullopt;
  return it->name;
}

template <std::size_t N>
std::optional<std::int32_t> ValueOf(const std::array<Named, N>& table, std::string_view name) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const Named& n) { return SameIdentifier(n.name, name); });
  if (it == table.end()) return std::nullopt;
  return it->value;
}

}  // namespace

bool SameIdentifier(std::string_view a, std::string_view b) {
  // Only A to Z are changed, without consulting the locale, so bytes above 0x7F are compared as
  // they are.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes must be compared first: this form of std::equal reads as many characters from b as a
  // has, and would run past the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string_view> CharsetName(std::int32_t charset) { return NameOf(kCharsets, charset); }
std::optional<std::int32_t> CharsetValue(std::string_view name) { return ValueOf(kCharsets, name); }
std::optional<std::string_view> ColorName(std::int32_t color) { return NameOf(kColors, color); }
std::optional<std::int32_t> ColorValue(std::string_view name) { return ValueOf(kColors, name); }

}  // namespace fontfile
