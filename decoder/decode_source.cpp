// The decode command: is this a mail message, prepare it, decode it, assemble the result text.
#include <vector>

#include "decoder/decoder.h"
#include "decoder/message_decoder.h"
#include "text/line_reader.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "text/unicode_conversion.h"

namespace decoder {

namespace {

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

// Pasted text: header lines that a viewer broke without indentation become continuations again,
// @ Correction applies, and the text is trimmed and closed with CR LF.
std::string PreparePastedText(const std::vector<std::string_view>& lines, bool atCorrection) {
  std::string source;
  bool inHeader = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (i > 0 && inHeader) {
      if (line.empty()) {
        inHeader = false;
      } else if (line.front() != ' ' && line.front() != '\t' && !pattern::RegMatch("/^[\\w\\-]+: ?$/kmi", line) &&
                 !pattern::RegMatch("/^[\\w\\-]+: .+/kmi", line)) {
        source.push_back(' ');
      }
    }
    source.append(line).append("\r\n");
  }
  if (atCorrection) (void)text::ReplaceAll(source, kFullWidthAt, "@");
  std::string trimmed(text::Trim(source));
  trimmed.append("\r\n");
  return trimmed;
}

// The first `count` lines of a text (fewer when it has fewer).
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  text::LineReader reader(text);
  std::string_view line;
  while (lines.size() < count && reader.Next(line)) lines.push_back(line);
  return lines;
}

// A file is taken as its lines (up to a NUL byte), each ended by CR LF, and nothing else is changed.
std::string FileSource(std::string bytes) {
  if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  text::NormaliseLineBreaksInPlace(bytes);
  if (!bytes.empty()) bytes.append("\r\n");
  return bytes;
}

// Decodes a prepared source: a leading block marked "理由 ：" ends at the first empty line and is
// left out; the result is the decoded header, an empty line and the decoded body.
std::string DecodePrepared(std::string source, const DecodeOptions& options) {
  std::string_view message = source;
  if (StartsWithReasonBlock(message)) {
    if (const std::size_t end = text::Find(message, "\r\n\r\n"); end != std::string_view::npos)
      message.remove_prefix(end + 4);
  }
  std::string header, body;
  DecodeMessage(message, header, body, options);
  std::string().swap(source);  // the source is no longer needed while the result is put together
  std::string result = std::move(header);
  result.reserve(result.size() + 2 + body.size());
  result.append("\r\n").append(body);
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

}  // namespace

DecodeResult DecodeSource(std::string_view paneText, std::optional<std::string_view> fileBytes,
                          const DecodeOptions& options) {
  if (fileBytes) {
    if (!LooksLikeMessage(FirstLines(paneText, 2))) return {};
    return Run([&] { return DecodePrepared(FileSource(std::string(*fileBytes)), options); });
  }
  const std::vector<std::string_view> paneLines = text::LineViews(paneText);
  if (!LooksLikeMessage(paneLines)) return {};
  return Run([&] { return DecodePrepared(PreparePastedText(paneLines, options.atCorrection), options); });
}

DecodeResult DecodeFileSource(std::string fileBytes, const DecodeOptions& options) {
  if (!LooksLikeMessage(FirstLines(fileBytes, 2))) return {};
  return Run([&] { return DecodePrepared(FileSource(std::move(fileBytes)), options); });
}

std::string ClipboardText(std::string resultText) {
  // The result's own line breaks are nearly always CR LF already; only then is it kept as it is.
  text::NormaliseLineBreaksInPlace(resultText);
  resultText.append("\r\n");
  return resultText;
}

bool CheckEngines(std::string* error) { return pattern::Initialise(error); }

std::string ShiftJisToUtf8(std::string_view cp932) { return unicode::Cp932ToUtf8(cp932); }

std::string Utf8ToShiftJis(std::string_view utf8) { return unicode::Utf8ToCp932Lenient(utf8); }

}  // namespace decoder
