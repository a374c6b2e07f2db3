// Fuzz target: DecodeHeaderWords on one header text; a false answer must leave the text unchanged.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "mime/header_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string text = original;
  if (!mime::DecodeHeaderWords(text)) FUZZ_REQUIRE(text == original);
  return 0;
}
