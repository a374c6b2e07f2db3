// Fuzz target: the settings file reader. The text must come back byte for byte when nothing was
// changed, and settings written into it must read back the same.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "window_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = fuzz::ExactCopy(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view text(bytes.get(), size);
  profile::ProfileText file(text);
  FUZZ_REQUIRE(file.Bytes() == text);
  const profile::WindowSettings settings = profile::ReadWindowSettings(file);

  profile::WindowSettings changed = settings;
  changed.left = settings.left == 100 ? 101 : 100;
  changed.wordWrap = !changed.wordWrap;
  profile::WriteWindowSettings(file, changed);
  changed.placed = true;  // a written file holds the window's place

  FUZZ_REQUIRE(profile::ReadWindowSettings(profile::ProfileText(file.Bytes())) == changed);
  return 0;
}
