// The decode options by name.
#include "cli/decode_option_names.h"

#include <span>

namespace cli {

namespace {

// The index of `value` among `values`, or -1.
int IndexOf(std::span<const char* const> values, std::string_view value) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (value == values[i]) return static_cast<int>(i);
  }
  return -1;
}

// Both the setter and the message text look names up here, so an option is known in both places or
// in neither. None of the value lists is empty, which lets an empty span stand for an unknown
// name.
std::span<const char* const> ValuesOf(std::string_view name) {
  if (name == "paste" || name == "hide-file-code" || name == "at-correction") return kSwitchValues;
  if (name == "encoding") return kEncodingValues;
  if (name == "charset") return kCharsetValues;
  return {};
}

}  // namespace

OptionAnswer SetDecodeOption(DecodeSettings& settings, std::string_view name, std::string_view value) {
  const std::span<const char* const> values = ValuesOf(name);
  if (values.empty()) return OptionAnswer::UnknownName;
  const int index = IndexOf(values, value);
  // Name and value are both checked before the first write, so a refused call leaves the settings
  // untouched.
  if (index < 0) return OptionAnswer::UnknownValue;
  decoder::DecodeOptions& options = settings.options;
  // Index 0 is "on" in kSwitchValues, so "on" gives true and "off", index 1, gives false.
  if (name == "paste") settings.pasted = index == 0;
  else if (name == "hide-file-code") options.hideFileCode = index == 0;
  else if (name == "at-correction") options.atCorrection = index == 0;
  else if (name == "encoding") options.resultCode = index == 0 ? decoder::ResultCode::ShiftJis : decoder::ResultCode::Unicode;
  else {
    // In the order of kCharsetValues.
    constexpr decoder::TextCode kCodes[] = {decoder::TextCode::Auto, decoder::TextCode::Iso2022Jp,
                                            decoder::TextCode::ShiftJis, decoder::TextCode::EucJp,
                                            decoder::TextCode::Utf8};
    // The index found in kCharsetValues is used directly here: "euc-jp" is at 3, and kCodes[3] is
    // EucJp. A value added to one list needs its partner at the same position in the other.
    options.textCode = kCodes[index];
  }
  return OptionAnswer::Set;
}

std::string DecodeOptionValues(std::string_view name) {
  std::string joined;
  for (const char* value : ValuesOf(name)) {
    if (!joined.empty()) joined += '|';
    joined += value;
  }
  return joined;
}

}  // namespace cli
