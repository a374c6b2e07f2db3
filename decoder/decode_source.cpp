// The decode command: is this a mail message, prepare it, decode it, assemble the result text.
#include <algorithm>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/message_decoder.h"
#include "text/line_reader.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "charset/unicode_conversion.h"

namespace decoder {

namespace {

using text::SourceText;

// "理由 ：" in Shift_JIS: the first line of a block that some mail tools put before a returned
// message, always at the fifth byte.
constexpr std::string_view kReasonMark = "\x97\x9d\x97\x52\x20\x81\x46";
constexpr std::size_t kReasonMarkAt = 4;
constexpr std::string_view kFullWidthAt = "\x81\x97";  // ＠

// A header line has ": " with no space before it.
bool LooksLikeHeaderLine(std::string_view line) {
  const std::size_t colon = text::Find(line, ": ");
  return colon != std::string_view::npos && line.substr(0, colon).find(' ') == std::string_view::npos;
}

// Whether the first occurrence of the mark starts at its fifth byte; an earlier one would lie within
// the same first bytes, so only they are searched.
bool StartsWithReasonBlock(std::string_view text) {
  return text::Find(text.substr(0, kReasonMarkAt + kReasonMark.size()), kReasonMark) == kReasonMarkAt;
}

bool LooksLikeMessage(const std::vector<std::string_view>& lines) {
  // An empty pane has no lines.
  if (lines.empty()) return false;
  if (StartsWithReasonBlock(lines[0])) return true;
  if (LooksLikeHeaderLine(lines[0])) return true;
  return lines.size() >= 2 && LooksLikeHeaderLine(lines[1]);
}

// The first `count` lines of a text (fewer when it has fewer), which ends at its first NUL: only as
// much of a large text is read as these lines take.
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  text::LineCursor cursor(text::SourceText{text});
  text::Line line;
  while (lines.size() < count && cursor.Next(line)) {
    const std::size_t nul = line.text.find('\0');
    if (nul != std::string_view::npos) {
      // The text ends inside this line: what comes before the NUL is its last line (an empty one
      // after a break), unless the text is empty.
      if (line.start + nul > 0) lines.push_back(line.text.substr(0, nul));
      break;
    }
    lines.push_back(line.text);
  }
  return lines;
}

// Pasted text: header lines that a viewer broke without indentation become continuations again,
// @ Correction applies, and the text is trimmed and closed with CR LF.
std::string PreparePastedText(std::string_view paneText, bool atCorrection) {
  std::string source;
  bool inHeader = true;
  bool firstLine = true;
  text::LineReader reader(paneText);
  std::string_view line;
  while (reader.Next(line)) {
    if (!firstLine && inHeader) {
      if (line.empty()) {
        inHeader = false;
      } else if (line.front() != ' ' && line.front() != '\t' && !pattern::RegMatch("/^[\\w\\-]+: ?$/kmi", line) &&
                 !pattern::RegMatch("/^[\\w\\-]+: .+/kmi", line)) {
        source.push_back(' ');
      }
    }
    firstLine = false;
    source.append(line).append("\r\n");
  }
  if (atCorrection) (void)text::ReplaceAll(source, kFullWidthAt, "@");
  std::string trimmed(text::Trim(source));
  trimmed.append("\r\n");
  return trimmed;
}

// A file is taken as its lines (up to a NUL byte), each ended by CR LF, and nothing else is changed:
// its bytes read as a closed text.
SourceText FileSource(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  return SourceText{bytes, !bytes.empty()};
}

// A source whose first line carries "理由 ：" at its fifth byte starts, as a message, after its first
// empty line (after the first CR LF CR LF of its text with every line break as CR LF).
SourceText WithoutReasonBlock(const SourceText& source) {
  // The first bytes as they read with CR LF breaks: breaks only grow, so sixteen bytes are enough.
  constexpr std::size_t kLead = 16;
  std::string lead = text::NormaliseLineBreaks(source.bytes.substr(0, kLead));
  if (source.closed && source.bytes.size() <= kLead) lead.append("\r\n");
  if (!StartsWithReasonBlock(lead)) return source;
  text::LineCursor cursor(source);
  text::Line line;
  for (bool first = true; cursor.Next(line); first = false) {
    if (!first && line.text.empty() && line.ending != text::LineBreak::None) return source.From(line.next);
  }
  return source;
}

// Decodes a prepared source: a leading block marked "理由 ：" ends at the first empty line and is
// left out; the result is the decoded header, an empty line and the decoded body.
void DecodePrepared(const SourceText& source, const DecodeOptions& options, mime::TextStream& out) {
  MessageDecoder decoder(WithoutReasonBlock(source), options);
  out.Write(decoder.Header());
  std::string().swap(decoder.Header());
  out.Write("\r\n");
  decoder.WriteBody(out);
}

// The Shift_JIS steps' text of a Unicode result as UTF-8 with LF line breaks, its kept characters
// themselves again. Every line break (CR LF, and the odd lone CR or LF) is one LF, as the copied form
// has them.
std::string UnicodeText(std::string steps) {
  text::NormaliseLineBreaksInPlace(steps);
  std::string utf8;
  utf8.reserve(steps.size() + steps.size() / 2);
  // Written a slice at a time, each cut where the reading does not depend on the cut, through one
  // small buffer: beside the steps' text there is only the result.
  constexpr std::size_t kSlice = std::size_t{1} << 16;
  std::vector<char> buffer;
  for (std::size_t from = 0; from < steps.size();) {
    std::size_t to = std::min(steps.size(), from + kSlice);
    while (to < steps.size() && !unicode::Cp932MayBeCutAfter(steps[to - 1])) ++to;
    const std::string_view slice = std::string_view(steps).substr(from, to - from);
    if (buffer.size() < unicode::Cp932AsUtf8Room(slice.size())) buffer.resize(unicode::Cp932AsUtf8Room(slice.size()));
    const char* end = unicode::WriteCp932AsUtf8(slice, unicode::KeptCharacters::Read, unicode::LineEnds::Lf, buffer.data());
    utf8.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    from = to;
  }
  return utf8;
}

// The result text of a decode, kept whole.
std::string ResultText(const SourceText& source, const DecodeOptions& options) {
  std::string result;
  mime::StringSink sink(result);
  mime::TextStream out(sink, false);
  DecodePrepared(source, options, out);
  out.Flush();
  if (options.resultCode == ResultCode::Unicode) return UnicodeText(std::move(result));
  return result;
}

// Runs a decode, turning a stop asked for by the progress callback into its status.
template <typename Decode>
DecodeResult Run(Decode&& decode) {
  try {
    return DecodeResult{DecodeStatus::Decoded, decode()};
  } catch (const mime::DecodeStopped&) {
    return DecodeResult{DecodeStatus::Stopped, {}};
  }
}

// Streams a decode to a sink in the copied form: every line break CR LF, one more at the end.
// A Unicode result is written through a converter to UTF-8 with LF line breaks.
DecodeStatus StreamCopiedForm(const SourceText& source, const DecodeOptions& options, ResultSink& sink) {
  try {
    const bool unicode = options.resultCode == ResultCode::Unicode;
    TerminalTextSink toUtf8(sink, true);
    mime::TextStream out(unicode ? static_cast<ResultSink&>(toUtf8) : sink, true);
    DecodePrepared(source, options, out);
    out.WriteCrLf("\r\n");
    out.Flush();
    if (unicode) toUtf8.Finish();
    return DecodeStatus::Decoded;
  } catch (const mime::DecodeStopped&) {
    return DecodeStatus::Stopped;
  }
}

}  // namespace

DecodeResult DecodeSource(std::string_view paneText, std::optional<std::string_view> fileBytes,
                          const DecodeOptions& options) {
  if (fileBytes) {
    if (!LooksLikeMessage(FirstLines(paneText, 2))) return {};
    return Run([&] { return ResultText(FileSource(*fileBytes), options); });
  }
  if (!LooksLikeMessage(FirstLines(paneText, 2))) return {};
  return Run([&] {
    const std::string prepared = PreparePastedText(paneText, options.atCorrection);
    return ResultText(SourceText{prepared}, options);
  });
}

DecodeResult DecodeFileSource(std::string fileBytes, const DecodeOptions& options) {
  if (!LooksLikeMessage(FirstLines(fileBytes, 2))) return {};
  return Run([&] { return ResultText(FileSource(fileBytes), options); });
}

DecodeStatus DecodeFileSourceTo(std::string_view fileBytes, const DecodeOptions& options, ResultSink& sink) {
  if (!LooksLikeMessage(FirstLines(fileBytes, 2))) return DecodeStatus::NotAMessage;
  return StreamCopiedForm(FileSource(fileBytes), options, sink);
}

DecodeStatus DecodePastedSourceTo(std::string_view paneText, const DecodeOptions& options, ResultSink& sink) {
  if (!LooksLikeMessage(FirstLines(paneText, 2))) return DecodeStatus::NotAMessage;
  const std::string prepared = PreparePastedText(paneText, options.atCorrection);
  return StreamCopiedForm(SourceText{prepared}, options, sink);
}

std::string ClipboardText(std::string resultText, ResultCode code) {
  if (code == ResultCode::Unicode) {
    // A Unicode result has LF line breaks already.
    resultText.push_back('\n');
    return resultText;
  }
  // The result's own line breaks are nearly always CR LF already; only then is it kept as it is.
  text::NormaliseLineBreaksInPlace(resultText);
  resultText.append("\r\n");
  return resultText;
}

bool CheckEngines(std::string* error) { return pattern::Initialise(error); }

std::string ShiftJisToUtf8(std::string_view cp932) { return unicode::Cp932ToUtf8(cp932, unicode::KeptCharacters::Raw); }

std::string Utf8ToShiftJis(std::string_view utf8, ResultCode code) {
  return unicode::Utf8ToCp932Lenient(utf8, code == ResultCode::Unicode ? charset::Unmappable::Keep : charset::Unmappable::Substitute);
}

}  // namespace decoder
