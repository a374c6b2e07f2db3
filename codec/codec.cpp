// Safe wrappers over the codec's caller-buffer functions: the same decoders writing into a growing
// string, so no result is ever cut short and no buffer is cleared per call.
#include "codec/codec.h"

#include "codec/byte_sink.h"
#include "codec/code_kind.h"
#include "codec/header_word_decoder.h"
#include "codec/sjis_conversion.h"
#include "codec/transfer_decoding.h"

#include <utility>

namespace codec {

namespace {

// What a reader of the zero-terminated buffer would have seen.
std::string cut_at_zero(std::string text) {
  text.resize(until_zero(text).size());
  return text;
}

}  // namespace

std::string decode_base64_text(std::string_view text) {
  std::string out;
  ByteSink sink(out);
  decode_base64_into(until_zero(text), sink);
  return cut_at_zero(std::move(out));
}

std::string decode_quoted_printable_text(std::string_view text) {
  std::string out;
  ByteSink sink(out);
  decode_quoted_printable_into(until_zero(text), sink);
  return cut_at_zero(std::move(out));
}

std::optional<std::string> convert_to_sjis(int source_kind, std::string_view text, charset::Unmappable unmappable) {
  std::string out;
  // Room for the usual result and for CR LF line ends later, so large texts are not copied as the
  // string grows.
  out.reserve(text.size() + text.size() / 16 + 16);
  if (convert_japanese_text_to(source_kind, text, kShiftJis, out, unmappable) != 1) return std::nullopt;
  return cut_at_zero(std::move(out));
}

std::optional<std::string> decode_header_words(std::string_view text, int target_kind, charset::Unmappable unmappable) {
  std::string out;
  out.reserve(text.size());  // the decoded words are never longer than their text
  ByteSink sink(out);
  if (decode_mime_header_into(until_zero(text), target_kind, sink, unmappable) == -1) return std::nullopt;
  return cut_at_zero(std::move(out));
}

}  // namespace codec
