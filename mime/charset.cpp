// Conversion of a whole text to Shift_JIS by its declared charset.
#include "mime/charset.h"

#include <exception>

#include "codec/code_kind.h"
#include "codec/codec.h"
#include "mime/utf8_stream.h"
#include "text/text_operations.h"
#include "text/unicode_conversion.h"

namespace mime {

namespace {
constexpr std::string_view kJisKanjiIn = "\x1b$B";
}

std::optional<std::string> ConvertUnicodeText(std::string_view source, CharsetCode code, codec::Unmappable unmappable) {
  source = source.substr(0, source.find('\0'));
  if (code == CharsetCode::Utf7) return unicode::Utf7ToCp932(source, unmappable);
  if (code != CharsetCode::Utf8) return std::nullopt;
  // Malformed text is turned down before the conversion makes room for its result.
  Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(source.data()), source.size());
  validator.Finish();
  if (!validator.Valid()) return std::nullopt;
  return unicode::Utf8ToCp932(source, unmappable);
}

bool ConvertTextCharset(std::string& text, CharsetCode code, codec::Unmappable unmappable) {
  if (text.empty()) return false;
  try {
    std::optional<std::string> converted;
    switch (code) {
      case CharsetCode::Iso2022Jp: converted = codec::convert_to_sjis(codec::kIso2022Jp, text, unmappable); break;
      case CharsetCode::EucJp: converted = codec::convert_to_sjis(codec::kEucJp, text, unmappable); break;
      case CharsetCode::Utf7:
      case CharsetCode::Utf8: converted = ConvertUnicodeText(text, code, unmappable); break;
      default: break;
    }
    // Raw ISO-2022-JP turns up under any label (or none).
    const std::string_view current = converted ? std::string_view(*converted) : std::string_view(text);
    if (text::Contains(current, kJisKanjiIn)) {
      if (auto jis = codec::convert_to_sjis(codec::kIso2022Jp, current, unmappable)) converted = std::move(jis);
    }
    if (!converted) return false;
    text::NormaliseLineBreaksInPlace(*converted);
    text = std::move(*converted);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mime
