// The decode options by name, as plumeread-cli, the C library and the Python package take them: each
// option's name and the values it takes ("on"/"off", "sjis"/"utf8", "auto"/"iso-2022-jp"/...).
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "cli/mail_decode.h"

namespace cli {

inline constexpr std::array<const char*, 2> kSwitchValues = {"on", "off"};
inline constexpr std::array<const char*, 2> kEncodingValues = {"sjis", "utf8"};
inline constexpr std::array<const char*, 5> kCharsetValues = {"auto", "iso-2022-jp", "shift_jis", "euc-jp", "utf-8"};

enum class OptionAnswer { Set, UnknownName, UnknownValue };

// Sets the option `name` ("paste", "hide-file-code", "at-correction", "encoding" or "charset") to
// `value`; the settings stay as they were when the name or the value is unknown.
OptionAnswer SetDecodeOption(DecodeSettings& settings, std::string_view name, std::string_view value);

// "on|off", "sjis|utf8" ...: the values the option `name` takes, for messages; empty for an unknown name.
std::string DecodeOptionValues(std::string_view name);

}  // namespace cli
