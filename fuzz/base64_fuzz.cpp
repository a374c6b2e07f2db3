// Fuzz target: decode_base64_n with a random capacity. Checks the capacity rule, that a refusal
// leaves the buffer untouched, that a result is followed by zeros only, and that a result with room to
// spare equals the unlimited decoder's.
#include <cstdint>
#include <string>

#include "codec/transfer_decoding.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::size_t length = input.Rest().size() > 3 ? input.Rest().size() - 3 : 0;
  const std::size_t needed = length * 3 / 4 + 1;
  const std::size_t capacity = input.TakeCapacity(needed);
  const std::string_view bytes = input.Rest();
  auto text = fuzz::ExactCopy(bytes);
  auto out = fuzz::FilledBuffer(capacity);

  const int n = decode_base64_n(text.get(), bytes.size(), out.get(), capacity);
  if (capacity < bytes.size() * 3 / 4 + 1) {
    FUZZ_REQUIRE(n == -1);
    for (std::size_t i = 0; i < capacity; ++i) FUZZ_REQUIRE(out[i] == fuzz::kFill);
    return 0;
  }
  FUZZ_REQUIRE(n >= 0 && static_cast<std::size_t>(n) < capacity);
  for (std::size_t i = static_cast<std::size_t>(n); i < capacity; ++i) FUZZ_REQUIRE(out[i] == '\0');

  std::string unlimited;
  codec::decode_base64_to(bytes, unlimited);
  if (unlimited.size() < capacity) FUZZ_REQUIRE(unlimited == std::string_view(out.get(), static_cast<std::size_t>(n)));
  return 0;
}
