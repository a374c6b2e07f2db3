// Conversion of ISO-2022-JP, EUC-JP and Shift_JIS text to clean Shift_JIS: the code is detected when
// not given, and the converter of that code reads the whole text, a piece at a time.
#include "codec/sjis_conversion.h"

#include <cstring>

#include "charset/euc_jp_converter.h"
#include "charset/iso2022jp_converter.h"
#include "charset/line_breaks.h"
#include "charset/shift_jis_converter.h"
#include "codec/code_detection.h"
#include "codec/code_kind.h"

namespace {

// The text is read this much at a time, so that the converter's output needs no room for all of it.
constexpr std::size_t kPiece = 16 * 1024;

template <typename Converter>
void ConvertWhole(Converter converter, std::string_view text, codec::ByteSink& sink) {
  char out[Converter::RoomFor(kPiece)];
  for (std::size_t done = 0; done < text.size(); done += kPiece) {
    const std::string_view piece = text.substr(done, kPiece);
    const char* end = converter.Convert(piece.data(), piece.size(), out);
    sink.append(reinterpret_cast<const unsigned char*>(out), static_cast<std::size_t>(end - out));
  }
  const char* end = converter.Finish(out);
  sink.append(reinterpret_cast<const unsigned char*>(out), static_cast<std::size_t>(end - out));
}

// ASCII as it is, with every line break as LF.
void CopyAscii(std::string_view text, codec::ByteSink& sink) {
  charset::LineBreakFolder folder;
  for (const char b : text) {
    const int c = folder.Fold(static_cast<unsigned char>(b));
    if (c != charset::LineBreakFolder::kSkip) sink.put(static_cast<unsigned char>(c));
  }
}

}  // namespace

namespace codec {

int convert_japanese_text_into(int source_kind, std::string_view text, int target_kind, ByteSink& sink,
                               charset::Unmappable unmappable) {
  if (target_kind != kShiftJis) return -1;  // Shift_JIS is the only target on offer

  // A bare line break is handed back as it came, CR LF included.
  if (!text.empty() && text.size() <= 2 && (text[0] == '\r' || text[0] == '\n')) {
    for (const char b : text) sink.put(static_cast<unsigned char>(b));
    return 0;
  }

  if (source_kind == kUnknown) source_kind = code_kind_of(detect_japanese_code(text.data(), text.size()));

  constexpr charset::LineBreaks kLf = charset::LineBreaks::Lf;
  switch (source_kind) {
    case kAscii:
      CopyAscii(text, sink);
      return 0;
    case kIso2022Jp:
      ConvertWhole(charset::Iso2022JpConverter(unmappable, kLf), text, sink);
      break;
    case kEucJp:
      ConvertWhole(charset::EucJpConverter(unmappable, kLf), text, sink);
      break;
    case kShiftJis:
      ConvertWhole(charset::ShiftJisConverter(kLf), text, sink);
      break;
    default:
      return -1;  // undecided, broken, binary or unknown
  }
  return sink.overflowed() ? -1 : 1;
}

int convert_japanese_text_to(int source_kind, std::string_view text, int target_kind, std::string& out,
                             charset::Unmappable unmappable) {
  ByteSink sink(out);
  return convert_japanese_text_into(source_kind, until_zero(text), target_kind, sink, unmappable);
}

}  // namespace codec

int convert_japanese_text(int source_kind, const char* text, int target_kind, char* out, std::size_t capacity) {
  if (out == nullptr) return -1;
  std::memset(out, 0, capacity);
  if (text == nullptr) return -1;
  codec::ByteSink sink(out, capacity);
  return codec::convert_japanese_text_into(source_kind, text, target_kind, sink, charset::Unmappable::Substitute);
}
