// Conversion of a whole text to Shift_JIS by its declared charset.
#include "mime/charset.h"

#include <exception>

#include "codec/code_kind.h"
#include "codec/codec.h"
#include "decoder/text_operations.h"
#include "mime/unicode_conversion.h"

namespace mime {

namespace {
constexpr std::string_view kJisKanjiIn = "\x1b$B";
}

std::optional<std::string> ConvertUnicodeText(std::string_view source, int code) {
  source = source.substr(0, source.find('\0'));
  if (code == kCharsetUtf7) return unicode::Utf7ToCp932(source);
  if (code == kCharsetUtf8) return unicode::Utf8ToCp932(source);
  return std::nullopt;
}

bool ConvertTextCharset(std::string& text, int code) {
  if (text.empty()) return false;
  try {
    std::string work = text;
    bool converted = false;
    std::optional<std::string> out;
    switch (code) {
      case kCharsetIso2022Jp: out = codec::convert_to_sjis(codec::kIso2022Jp, work); break;
      case kCharsetEucJp: out = codec::convert_to_sjis(codec::kEucJp, work); break;
      case kCharsetUtf7:
      case kCharsetUtf8: out = ConvertUnicodeText(work, code); break;
      default: break;
    }
    if (out) {
      work = std::move(*out);
      converted = true;
    }
    // Raw ISO-2022-JP turns up under any label (or none).
    if (text::Contains(work, kJisKanjiIn)) {
      if (auto jis = codec::convert_to_sjis(codec::kIso2022Jp, work)) {
        work = std::move(*jis);
        converted = true;
      }
    }
    if (!converted) return false;
    text = text::NormaliseLineBreaks(work);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mime
