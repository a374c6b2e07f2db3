// Fuzz target: the whole decode, DecodeSource -> DecodeMessage, on the bytes of a file (the first
// input byte picks the path and the options): as a file's bytes (viewed, or handed over as the
// command-line tool does), or as text pasted into the window; the streamed form must give the copied
// form of the same result. Bit 4 of the first byte asks for the Unicode result (and the text code
// from bits 5-7).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decoder.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choice = input.TakeByte();
  const std::string_view rest = input.Rest();
  auto bytes = fuzz::ExactCopy(rest);
  const std::string_view source(bytes.get(), rest.size());
  decoder::DecodeOptions options;
  options.hideFileCode = (choice & 1) != 0;
  options.atCorrection = (choice & 2) != 0;
  const bool pasted = (choice & 4) != 0;
  const bool handedOver = (choice & 8) != 0;
  const bool unicode = (choice & 16) != 0;
  if (unicode) options.resultCode = decoder::ResultCode::Unicode;
  switch ((choice >> 5) % 5) {
    case 1: options.textCode = decoder::TextCode::Iso2022Jp; break;
    case 2: options.textCode = decoder::TextCode::ShiftJis; break;
    case 3: options.textCode = decoder::TextCode::EucJp; break;
    case 4: options.textCode = decoder::TextCode::Utf8; break;
    default: break;
  }
  const auto result = pasted       ? decoder::DecodeSource(source, std::nullopt, options)
                      : handedOver ? decoder::DecodeFileSource(std::string(source), options)
                                   : decoder::DecodeSource(source, source, options);
  FUZZ_REQUIRE(result.status != decoder::DecodeStatus::Stopped);
  // The decode written as it is made gives the copied form of the whole result.
  std::string streamed;
  mime::StringSink sink(streamed);
  const auto status = pasted ? decoder::DecodePastedSourceTo(source, options, sink)
                             : decoder::DecodeFileSourceTo(source, options, sink);
  FUZZ_REQUIRE(status == result.status);
  if (result.status == decoder::DecodeStatus::Decoded) {
    const std::string clipboard = decoder::ClipboardText(result.text, options.resultCode);
    FUZZ_REQUIRE(clipboard.size() >= (unicode ? 1u : 2u));
    FUZZ_REQUIRE(streamed == clipboard);
  } else {
    FUZZ_REQUIRE(streamed.empty());
  }
  return 0;
}
