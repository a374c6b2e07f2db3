// Fuzz target: a text body streamed from the source (mime::WriteBody) against the whole-text functions
// it stands for, and the ISO-2022-JP / EUC-JP converters in pieces against the whole-text conversion.
// The first input bytes pick the transfer encoding, the charset, the body's form (a message's, a text
// part's or an embedded message's), whether the text is closed, the result form (the Unicode result's
// read again with a phone carrier's emoji) and where the converters' pieces are cut.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/carrier_emoji.h"
#include "codec/code_kind.h"
#include "codec/codec.h"
#include "charset/euc_jp_converter.h"
#include "charset/iso2022jp_converter.h"
#include "charset/shift_jis_converter.h"
#include "codec/sjis_conversion.h"
#include "fuzz/fuzz_input.h"
#include "mime/body_stream.h"
#include "mime/charset.h"
#include "mime/part_body.h"
#include "mime/text_stream.h"
#include "text/line_reader.h"
#include "text/text_operations.h"

namespace {

// The body as the whole-text functions make it from the lines of `source`, each followed by CR LF (a
// carrier's emoji codes shown as ConvertBodyCopy shows them).
std::string WholeTextBody(std::string lines, mime::TransferEncoding encoding, const mime::BodyReading& reading,
                          mime::BodyForm form) {
  if (form == mime::BodyForm::EmbeddedMessage && encoding == mime::TransferEncoding::QuotedPrintable) {
    lines = codec::decode_quoted_printable_text(lines + "\r\n");
    mime::ConvertBodyCopy(lines, reading);
    return lines;
  }
  if (form != mime::BodyForm::Message) {
    (void)mime::DecodePartBody(lines, encoding);
    mime::ConvertBodyCopy(lines, reading);
    return lines;
  }
  if (encoding != mime::TransferEncoding::None) {
    lines = mime::DecodeTransferLines(lines, encoding);
    if (lines.empty()) return lines;
  }
  lines.resize(text::TrimRight(lines).size());
  mime::ConvertBodyCopy(lines, reading);
  return lines;
}

// How the body is read: 0 by its label, 1 by its label or as raw UTF-8, 2 in the charset alone.
void CheckBody(std::string_view source, std::uint8_t choice, int readingMode, charset::Unmappable unmappable,
               bool embedded, codec::Carrier carrier) {
  constexpr mime::CharsetCode kCharsets[] = {mime::CharsetCode::None, mime::CharsetCode::Iso2022Jp,
                                             mime::CharsetCode::EucJp, mime::CharsetCode::ShiftJis,
                                             mime::CharsetCode::Utf7, mime::CharsetCode::Utf8};
  const auto encoding = static_cast<mime::TransferEncoding>(choice % 3);
  const mime::CharsetCode charset = kCharsets[(choice / 3) % 6];
  const auto form = (choice & 0x20) != 0 ? mime::BodyForm::TextPart
                    : embedded           ? mime::BodyForm::EmbeddedMessage
                                         : mime::BodyForm::Message;
  const bool closed = (choice & 0x40) != 0;
  const bool crLfForm = (choice & 0x80) != 0;
  const mime::BodyReading reading{charset, readingMode == 1, readingMode == 2, unmappable, carrier};
  // A source holds no zero byte: the decode command cuts it there.
  source = source.substr(0, source.find('\0'));

  const text::SourceText text{source, closed};
  std::string lines;
  text::WriteLinesWithCrLf(text, 0, text::EndOfLines(text), [&](std::string_view piece) { lines.append(piece); });
  std::string expected = WholeTextBody(lines, encoding, reading, form);
  if (crLfForm) expected = text::NormaliseLineBreaks(expected);

  std::string streamed;
  mime::StringSink sink(streamed);
  mime::TextStream stream(sink, crLfForm);
  mime::BodyScratch scratch;
  mime::WriteBody(text, 0, text::EndOfLines(text), encoding, reading, form, stream, scratch);
  stream.Flush();
  FUZZ_REQUIRE(streamed == expected);
}

template <typename Converter>
std::string FeedInSteps(Converter converter, std::string_view text, std::size_t step) {
  std::string streamed;
  for (std::size_t pos = 0; pos < text.size(); pos += step) {
    const std::size_t n = std::min(step, text.size() - pos);
    std::vector<char> out(Converter::RoomFor(n));
    streamed.append(out.data(), static_cast<std::size_t>(converter.Convert(text.data() + pos, n, out.data()) - out.data()));
  }
  std::vector<char> out(Converter::RoomFor(0));
  streamed.append(out.data(), static_cast<std::size_t>(converter.Finish(out.data()) - out.data()));
  return streamed;
}

// The converters fed in pieces, in both result forms, against the whole text fed at once.
void CheckConverters(std::string_view text, std::uint8_t cuts) {
  text = text.substr(0, text.find('\0'));
  const auto unmappable = (cuts & 0x80) != 0 ? charset::Unmappable::Keep : charset::Unmappable::Substitute;
  constexpr charset::LineBreaks kCrLf = charset::LineBreaks::CrLf;
  const std::size_t step = 1 + cuts % 7;
  for (const int kind : {codec::kIso2022Jp, codec::kEucJp, codec::kShiftJis}) {
    std::string whole;
    if (codec::convert_japanese_text_to(kind, text, codec::kShiftJis, whole, unmappable) != 1) continue;
    std::string expected;
    for (const char c : whole) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string streamed;
    if (kind == codec::kIso2022Jp) streamed = FeedInSteps(charset::Iso2022JpConverter(unmappable, kCrLf), text, step);
    else if (kind == codec::kEucJp) streamed = FeedInSteps(charset::EucJpConverter(unmappable, kCrLf), text, step);
    else streamed = FeedInSteps(charset::ShiftJisConverter(kCrLf), text, step);
    FUZZ_REQUIRE(streamed == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choice = input.TakeByte();
  const std::uint8_t cuts = input.TakeByte();
  const std::string_view rest = input.Rest();
  auto bytes = fuzz::ExactCopy(rest);
  const std::string_view source(bytes.get(), rest.size());
  // Both result forms: the Unicode result's kept characters too, and there a phone carrier's emoji.
  const bool keep = (cuts & 0x40) != 0;
  CheckBody(source, choice, cuts / 7 % 3, keep ? charset::Unmappable::Keep : charset::Unmappable::Substitute,
            (cuts & 0x20) != 0, codec::Carrier::None);
  if (keep) {
    constexpr codec::Carrier kCarriers[] = {codec::Carrier::Docomo, codec::Carrier::Au, codec::Carrier::SoftBank};
    CheckBody(source, choice, cuts / 7 % 3, charset::Unmappable::Keep, (cuts & 0x20) != 0, kCarriers[cuts % 3]);
  }
  CheckConverters(source, cuts);
  return 0;
}
