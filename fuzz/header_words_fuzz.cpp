// Fuzz target: DecodeHeaderWords on one header text, read by the labels (raw UTF-8 apart) or in each
// text code a user may choose; a false answer must leave the text unchanged. The Unicode result's
// single pass must give what reading it in both forms gives.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "mime/header_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  constexpr mime::TextCode kCodes[] = {mime::TextCode::Auto, mime::TextCode::Iso2022Jp, mime::TextCode::ShiftJis,
                                       mime::TextCode::EucJp, mime::TextCode::Utf8};
  mime::DecodeOptions options;
  // The first byte chooses the text code only when it names one; any other first byte is text.
  if (size > 0 && data[0] < 5) options.textCode = kCodes[input.TakeByte()];
  const std::string original(input.Rest());
  std::string text = original;
  if (!mime::DecodeHeaderWords(text, options)) FUZZ_REQUIRE(text == original);

  options.resultCode = mime::ResultCode::Unicode;
  std::string onePass;
  std::string bothForms;
  const bool changed = mime::DecodeHeaderWordsOf(original, onePass, options);
  FUZZ_REQUIRE(mime::DecodeHeaderWordsInBothForms(original, bothForms, options) == changed);
  FUZZ_REQUIRE(!changed || onePass == bothForms);
  return 0;
}
