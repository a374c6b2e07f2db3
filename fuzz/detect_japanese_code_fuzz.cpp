// Fuzz target: detect_japanese_code over bytes in a buffer of exactly their size, and the names and
// kind of whatever it answers.
#include <cstdint>

#include "codec/code_detection.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto text = fuzz::ExactCopy(bytes);
  const int code = detect_japanese_code(text.get(), bytes.size());
  FUZZ_REQUIRE(code >= -1 && code <= 21);
  const int kind = code_kind_of(code);
  FUZZ_REQUIRE(kind >= -1 && kind <= 6);
  FUZZ_REQUIRE(code_short_name(code) != nullptr && code_long_name(code) != nullptr);
  return 0;
}
