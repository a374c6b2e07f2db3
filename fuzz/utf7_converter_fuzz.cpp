// Fuzz target: the UTF-7 converter against ICU's reading of the same bytes (unicode::Utf7ToCp932ThroughIcu),
// in both result forms, fed whole and in pieces, with line breaks as they are and as CR LF. The first
// input byte picks the result form and the size of the pieces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/utf7_converter.h"
#include "text/text_operations.h"
#include "charset/unicode_conversion.h"
#include "fuzz/fuzz_input.h"

namespace {

using charset::Utf7ToCp932Converter;

std::optional<std::string> FeedInSteps(charset::Unmappable unmappable, Utf7ToCp932Converter::Breaks breaks,
                                       std::string_view text, std::size_t step) {
  Utf7ToCp932Converter converter(unmappable, breaks);
  std::string streamed;
  for (std::size_t pos = 0; pos < text.size(); pos += step) {
    const std::size_t n = std::min(step, text.size() - pos);
    std::vector<char> out(Utf7ToCp932Converter::RoomFor(n));
    streamed.append(out.data(), static_cast<std::size_t>(converter.Convert(text.data() + pos, n, out.data()) - out.data()));
  }
  std::vector<char> out(Utf7ToCp932Converter::RoomFor(0));
  streamed.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  if (converter.Failed()) return std::nullopt;
  return streamed;
}

// The line breaks the whole-text way gives: CR LF, a lone CR and a lone LF each as CR LF.
std::optional<std::string> WithCrLf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return text::NormaliseLineBreaks(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choice = input.TakeByte();
  const std::string_view rest = input.Rest();
  auto bytes = fuzz::ExactCopy(rest);
  const std::string_view text(bytes.get(), rest.size());
  const auto unmappable = (choice & 0x80) != 0 ? charset::Unmappable::Keep : charset::Unmappable::Substitute;
  const std::size_t step = 1 + choice % 17;

  const std::optional<std::string> expected = unicode::Utf7ToCp932ThroughIcu(text, unmappable);
  FUZZ_REQUIRE(charset::ConvertUtf7(text, unmappable) == expected);
  FUZZ_REQUIRE(FeedInSteps(unmappable, Utf7ToCp932Converter::Breaks::AsTheyAre, text, step) == expected);
  FUZZ_REQUIRE(FeedInSteps(unmappable, Utf7ToCp932Converter::Breaks::CrLf, text, step) == WithCrLf(expected));
  return 0;
}
