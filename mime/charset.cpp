// Conversion of a whole text to Shift_JIS by its declared charset.
#include "mime/charset.h"

#include <exception>

#include "codec/code_detection.h"
#include "codec/code_kind.h"
#include "codec/codec.h"
#include "charset/unicode_conversion.h"
#include "charset/utf8_converter.h"
#include "mime/sender_carrier.h"
#include "text/text_operations.h"

namespace mime {

namespace {
// Conversion runs in two stages: the code to read the text in is settled first, then the bytes are
// converted. ReadingOf merges the declared label with the user's choice into a BodyReading, and
// BodyCodeOf checks that reading against the actual bytes. ConvertIn does the conversion for both
// public entry points and replaces the caller's text only once a result is complete. Because
// conversion changes the bytes, whatever depends on the original code has to be worked out before
// it.
constexpr std::string_view kJisKanjiIn = "\x1b$B";

bool IsValueEnd(char c) { return c == '"' || c == '\'' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

CharsetCode DeclaredCode(charset::CharacterCode code) {
  switch (code) {
    case charset::CharacterCode::Iso2022Jp: return CharsetCode::Iso2022Jp;
    case charset::CharacterCode::EucJp: return CharsetCode::EucJp;
    case charset::CharacterCode::ShiftJis: return CharsetCode::ShiftJis;
    case charset::CharacterCode::Utf7: return CharsetCode::Utf7;
    case charset::CharacterCode::Utf8: return CharsetCode::Utf8;
  }
  return CharsetCode::Unlisted;
}

CharsetCode CharsetNamedInLine(std::string_view line) {
  // Table order decides, not position in the line, and the label may stand outside a "charset="
  // value.
  for (const charset::CodeLabel& entry : charset::kCodeLabels)
    if (charset::Reaches(entry, charset::LabelReach::Everywhere) && text::ContainsNoCase(line, entry.name))
      return DeclaredCode(entry.code);
  // No name of the table: what do the values say?
  for (std::size_t at = text::FindNoCase(line, "charset="); at != std::string_view::npos;
       at = text::FindNoCase(line, "charset=", at + 1)) {
    // The 8 is the length of "charset=".
    std::size_t from = at + 8;
    if (from < line.size() && line[from] == '"') ++from;
    std::size_t to = from;
    while (to < line.size() && !IsValueEnd(line[to])) ++to;
    const std::string_view value = line.substr(from, to - from);
    // Only a us-ascii value lets the search go on to a later "charset=". An empty value, as in
    // charset="", has size 0 and so counts as Unlisted.
    if (!(value.size() == 8 && text::StartsWithNoCase(value, "us-ascii"))) return CharsetCode::Unlisted;
  }
  return CharsetCode::None;
}

BodyReading ReadingOf(CharsetCode declared, const DecodeOptions& options) {
  const charset::Unmappable unmappable = UnmappableFor(options);
  switch (options.textCode) {
    // The declared label is dropped from here on; rawUtf8 is false and forced is true, so the
    // bytes cannot change the choice either.
    case TextCode::Iso2022Jp: return {CharsetCode::Iso2022Jp, false, true, unmappable, options.carrier};
    case TextCode::ShiftJis: return {CharsetCode::ShiftJis, false, true, unmappable, options.carrier};
    case TextCode::EucJp: return {CharsetCode::EucJp, false, true, unmappable, options.carrier};
    case TextCode::Utf8: return {CharsetCode::Utf8, false, true, unmappable, options.carrier};
    case TextCode::Auto: break;
  }
  // Unlisted, UTF-7 and UTF-8 labels are left out, so their text is never tested for raw UTF-8.
  const bool labelLeavesRoom = declared == CharsetCode::None || declared == CharsetCode::Iso2022Jp ||
                               declared == CharsetCode::ShiftJis || declared == CharsetCode::EucJp;
  return {declared, labelLeavesRoom, false, unmappable, options.carrier};
}

bool LooksLikeRawUtf8(std::string_view text) {
  if (text.find('\x1b') != std::string_view::npos) return false;
  std::size_t sequences = 0;
  // Bytes from 0xC0 up are counted as sequence starts, stopping at two. A lone C3 A9 gives 1 and
  // is refused as too little evidence; the validator then judges the whole text.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0xC0 && ++sequences == 2) break;
  if (sequences < 2) return false;
  charset::Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  validator.Finish();
  return validator.Valid();
}

bool LooksLikeUnlabelledEucJp(std::string_view text) {
  if (text.find('\x1b') != std::string_view::npos) return false;
  charset::Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  validator.Finish();
  // Plain ASCII is valid UTF-8, so it leaves here before the detection is asked.
  if (validator.Valid()) return false;
  return code_kind_of(detect_japanese_code(text.data(), text.size())) == codec::kEucJp;
}

std::optional<std::string> ConvertUnicodeText(std::string_view source, CharsetCode code, charset::Unmappable unmappable) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  source = source.substr(0, source.find('\0'));
  if (code == CharsetCode::Utf7) return unicode::Utf7ToCp932(source, unmappable);
  if (code != CharsetCode::Utf8) return std::nullopt;
  return unicode::Utf8ToCp932(source, unmappable);  // malformed text is turned down before any is written
}

namespace {

// Converts the text from `code` to Shift_JIS with CR LF line breaks; with `rawJis`, a text that then
// holds ESC $ B is read as ISO-2022-JP as well. False, text unchanged, when nothing converted.
bool ConvertIn(std::string& text, CharsetCode code, charset::Unmappable unmappable, bool rawJis) {
  if (text.empty()) return false;
  try {
    std::optional<std::string> converted;
    switch (code) {
      case CharsetCode::Iso2022Jp: converted = codec::convert_to_sjis(codec::kIso2022Jp, text, unmappable); break;
      case CharsetCode::EucJp: converted = codec::convert_to_sjis(codec::kEucJp, text, unmappable); break;
      case CharsetCode::Utf7:
      case CharsetCode::Utf8: converted = ConvertUnicodeText(text, code, unmappable); break;
      default: break;  // Shift_JIS stands as it is
    }
    // Raw ISO-2022-JP turns up under any label (or none).
    const std::string_view current = converted ? std::string_view(*converted) : std::string_view(text);
    // The test looks at the first conversion's result if there is one. Should the second
    // conversion give nothing, that first result stands.
    if (rawJis && text::Contains(current, kJisKanjiIn)) {
      if (auto jis = codec::convert_to_sjis(codec::kIso2022Jp, current, unmappable)) converted = std::move(jis);
    }
    // Shift_JIS text without ESC $ B ends here, so its line breaks are not normalised.
    if (!converted) return false;
    text::NormaliseLineBreaksInPlace(*converted);
    text = std::move(*converted);
    return true;
  } catch (const std::exception&) {
    // The text is assigned only in the last step, so a conversion that throws leaves it as it
    // came.
    return false;
  }
}

}  // namespace

bool ConvertTextCharset(std::string& text, CharsetCode code, charset::Unmappable unmappable) {
  return ConvertIn(text, code, unmappable, true);
}

CharsetCode BodyCodeOf(std::string_view text, const BodyReading& reading) {
  // The chosen code alone; the text codes a user can choose hold no UTF-7, which stands as it is.
  if (reading.forced) return reading.charset == CharsetCode::Utf7 ? CharsetCode::None : reading.charset;
  // Detection sees the same stretch that ConvertUnicodeText would convert; bytes after a NUL
  // cannot sway it.
  const std::string_view upToNul = text.substr(0, text.find('\0'));
  // This comes before the label, so a body labelled EUC-JP that passes the UTF-8 test is read as
  // UTF-8.
  if (reading.rawUtf8 && !text.empty() && LooksLikeRawUtf8(upToNul)) return CharsetCode::Utf8;
  if (reading.charset == CharsetCode::None && LooksLikeUnlabelledEucJp(upToNul)) return CharsetCode::EucJp;
  return reading.charset;
}

bool ConvertBodyText(std::string& text, const BodyReading& reading) {
  const CharsetCode code = BodyCodeOf(text, reading);
  // A chosen code reads no raw ISO-2022-JP beside it.
  if (reading.forced) return ConvertIn(text, code, reading.unmappable, false);
  return ConvertTextCharset(text, code, reading.unmappable);
}

void ConvertBodyCopy(std::string& body, const BodyReading& reading) {
  std::string copy(text::TrimRight(body));
  // Decided on the unconverted copy, since after ConvertBodyText the bytes no longer show which
  // code they came in.
  const bool emoji = reading.carrier != codec::Carrier::None && BodyShowsCarrierEmoji(BodyCodeOf(copy, reading), reading.carrier);
  // When nothing converts, the body keeps its trailing blanks, as only the copy was trimmed.
  if (ConvertBodyText(copy, reading)) body = std::move(copy);
  if (emoji) (void)codec::ReplaceCarrierEmoji(body, reading.carrier);
}

}  // namespace mime
