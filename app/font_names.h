// The names the font file gives to character sets and colours.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace fontfile {

std::optional<std::string_view> CharsetName(std::int32_t charset);
std::optional<std::int32_t> CharsetValue(std::string_view name);  // ASCII case ignored

std::optional<std::string_view> ColorName(std::int32_t color);
std::optional<std::int32_t> ColorValue(std::string_view name);  // ASCII case ignored

// ASCII-case-insensitive equality, the way names in the font file are compared.
bool SameIdentifier(std::string_view a, std::string_view b);

}  // namespace fontfile
