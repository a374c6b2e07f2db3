// Fuzz target: the font file reader. A stream read whole must give a state that writes and reads back
// to the same state, except for the entries the writer leaves out (an empty face name, a Left or Top
// of 0), which read back as the built-in values.
#include <cstdint>
#include <string_view>

#include "font_stream.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = fuzz::ExactCopy(std::string_view(reinterpret_cast<const char*>(data), size));
  fontfile::FontState state;
  if (fontfile::ReadFontStream(std::string_view(bytes.get(), size), state)) {
    fontfile::FontState again;
    FUZZ_REQUIRE(fontfile::ReadFontStream(fontfile::WriteFontStream(state), again));
    fontfile::FontState expected = state;
    const fontfile::FontState builtIn;
    if (expected.name.empty()) expected.name = builtIn.name;
    if (expected.left == 0) expected.left = builtIn.left;
    if (expected.top == 0) expected.top = builtIn.top;
    FUZZ_REQUIRE(again == expected);
  }
  return 0;
}
