// Raw 8-bit text in a header line, read in a code of its own and held apart by marker bytes.
#include "mime/raw_header_runs.h"

#include <algorithm>

#include "codec/code_kind.h"
#include "codec/codec.h"
#include "charset/sjis_char.h"
#include "codec/sjis_conversion.h"
#include "charset/utf8_converter.h"
#include "charset/unicode_conversion.h"

namespace mime {

namespace {

constexpr unsigned char kEsc = 0x1B;

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Control bytes that every step of the header words passes through unchanged and that no detection
// reads as part of a character: not NUL, TAB, the line breaks, ESC, SO, SI, nor 1A, 1C and 7F (which
// the cp932 converter swaps).
constexpr unsigned char kMarkers[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0C, 0x10, 0x11,
                                      0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1D, 0x1E, 0x1F};

std::optional<char> MarkerFor(std::string_view text) {
  for (const unsigned char m : kMarkers)
    if (text.find(static_cast<char>(m)) == std::string_view::npos) return static_cast<char>(m);
  return std::nullopt;
}

// Where the run that starts at `at` ends, for the code the runs are read in.
std::size_t RunEnd(std::string_view text, std::size_t at, TextCode code) {
  const std::size_t n = text.size();
  std::size_t i = at;
  switch (code) {
    case TextCode::ShiftJis:
      // A Shift_JIS character takes its second byte with it, ASCII or not.
      while (i < n && IsHigh(text[i])) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        i += lead && i + 1 < n && charset::is_sjis_trail(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
      }
      return i;
    case TextCode::Iso2022Jp:
      if (static_cast<unsigned char>(text[i]) == kEsc) {
        // Up to the escape sequence that returns to ASCII (ESC ( B or ESC ( J), or the line's end.
        for (i = at + 1; i < n && text[i] != '\r' && text[i] != '\n'; ++i) {
          if (static_cast<unsigned char>(text[i]) == kEsc && i + 2 < n && text[i + 1] == '(' &&
              (text[i + 2] == 'B' || text[i + 2] == 'J'))
            return i + 3;
        }
        return i;
      }
      [[fallthrough]];
    default:
      while (i < n && IsHigh(text[i])) ++i;
      return i;
  }
}

bool StartsRun(char c, TextCode code) {
  return IsHigh(c) || (code == TextCode::Iso2022Jp && static_cast<unsigned char>(c) == kEsc);
}

std::optional<std::string> ConvertRun(std::string_view run, TextCode code, charset::Unmappable unmappable) {
  switch (code) {
    case TextCode::Auto: return unicode::Utf8ToCp932(run, unmappable);
    case TextCode::Utf8: return unicode::Utf8ToCp932Lenient(run, unmappable);
    case TextCode::ShiftJis: {
      // The Shift_JIS reading of header text: half-width katakana become full-width.
      std::string out;
      (void)codec::convert_japanese_text_to(codec::kShiftJis, run, codec::kShiftJis, out, unmappable);
      return out.substr(0, out.find('\0'));
    }
    case TextCode::EucJp:
    case TextCode::Iso2022Jp: {
      std::string out;
      (void)codec::convert_japanese_text_to(code == TextCode::EucJp ? codec::kEucJp : codec::kIso2022Jp, run,
                                      codec::kShiftJis, out, unmappable);
      return out.substr(0, out.find('\0'));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<RawHeaderRuns> FindRawHeaderRuns(std::string_view text, const DecodeOptions& options) {
  const TextCode code = options.textCode;
  if (code == TextCode::Auto) {
    // Raw UTF-8: every 8-bit byte of the line in strict UTF-8, one multi-byte sequence at least.
    if (std::none_of(text.begin(), text.end(), IsHigh)) return std::nullopt;
    charset::Utf8Validator validator;
    validator.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    validator.Finish();
    if (!validator.Valid()) return std::nullopt;
  } else if (std::none_of(text.begin(), text.end(), [&](char c) { return StartsRun(c, code); })) {
    return std::nullopt;
  }
  const std::optional<char> marker = MarkerFor(text);
  if (!marker) return std::nullopt;

  RawHeaderRuns runs;
  runs.marker = *marker;
  runs.marked.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!StartsRun(text[i], code)) {
      runs.marked.push_back(text[i++]);
      continue;
    }
    const std::size_t end = std::max(RunEnd(text, i, code), i + 1);
    std::optional<std::string> converted = ConvertRun(text.substr(i, end - i), code, UnmappableFor(options));
    if (!converted) return std::nullopt;
    runs.converted.push_back(std::move(*converted));
    runs.marked.push_back(*marker);
    i = end;
  }
  return runs;
}

bool PutRawRunsBack(std::string& decoded, const RawHeaderRuns& runs) {
  if (static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), runs.marker)) != runs.converted.size())
    return false;
  std::size_t room = decoded.size();
  for (const std::string& run : runs.converted) room += run.size();
  std::string out;
  out.reserve(room);
  std::size_t next = 0;
  for (const char c : decoded) {
    if (c == runs.marker) out.append(runs.converted[next++]);
    else out.push_back(c);
  }
  decoded = std::move(out);
  return true;
}

}  // namespace mime
