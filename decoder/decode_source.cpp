// The decode command: is this a mail message, prepare it, decode it, assemble the result text.
#include "decoder/decode_source.h"

#include <algorithm>
#include <vector>

#include "decoder/line_reader.h"
#include "decoder/message_decoder.h"
#include "decoder/pattern.h"
#include "decoder/text_operations.h"
#include "decoder/yield_point.h"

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
  if (atCorrection) text::ReplaceAll(source, kFullWidthAt, "@");
  std::string trimmed(text::Trim(source));
  trimmed.append("\r\n");
  return trimmed;
}

// Whether every CR is followed by LF and every LF preceded by CR: as many CRs as LFs, and a CR
// before each LF.
bool HasOnlyCrLfBreaks(std::string_view text) {
  const auto lfs = std::count(text.begin(), text.end(), '\n');
  if (std::count(text.begin(), text.end(), '\r') != lfs) return false;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    if (lf == 0 || text[lf - 1] != '\r') return false;
  return true;
}

}  // namespace

std::optional<std::string> DecodeSource(std::string_view paneText, std::optional<std::string_view> fileBytes,
                                        const DecodeOptions& options) {
  const std::vector<std::string_view> paneLines = text::LineViews(paneText);
  if (paneLines.empty() || !LooksLikeMessage(paneLines)) return std::nullopt;
  if (paneText.empty()) return std::nullopt;

  std::string source;
  if (fileBytes) {
    // A file is taken as its lines, each ended by CR LF, and nothing else is changed.
    source = text::NormaliseLineBreaks(fileBytes->substr(0, fileBytes->find('\0')));
    if (!source.empty()) source.append("\r\n");
  } else {
    source = PreparePastedText(paneLines, options.atCorrection);
  }

  // A leading block marked "理由 ：" ends at the first empty line; the message follows it.
  if (StartsWithReasonBlock(source)) {
    if (const std::size_t end = text::Find(source, "\r\n\r\n"); end != std::string::npos) source.erase(0, end + 4);
  }

  YieldToWindow();
  std::string header, body;
  DecodeMessage(source, header, body, options.hideFileCode);
  std::string result;
  result.reserve(header.size() + body.size() + 2);
  result.append(header).append("\r\n").append(body);
  return result;
}

std::string ClipboardText(std::string resultText) {
  // The result's own line breaks are nearly always CR LF already; only then is it kept as it is.
  if (!HasOnlyCrLfBreaks(resultText)) resultText = text::NormaliseLineBreaks(resultText);
  resultText.append("\r\n");
  return resultText;
}

}  // namespace decoder
