// Telling a source's code, and converting between it and pane text.
#include "source_code.h"

#include "pane_text.h"

#include "decoder/decoder.h"

#include <algorithm>
#include <string>

namespace sourcecode {

namespace {

// Whether the bytes are well-formed UTF-8 holding at least one multi-byte sequence (in well-formed
// UTF-8, a byte from 80 on).
bool WellFormedWithMultiByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
         decoder::IsWellFormedUtf8(bytes);
}


}  // namespace

Code OfBytes(std::string_view bytes) { return WellFormedWithMultiByte(bytes) ? Code::Utf8 : Code::ShiftJis; }

Code OfText(const QString& text) {
  const QString lf = panetext::WithLfLineBreaks(text);
  return panetext::FromBytes(panetext::ToBytes(lf)) == lf ? Code::ShiftJis : Code::Utf8;
}

QString Name(Code code) { return code == Code::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift_JIS"); }

QString ToPaneText(std::string_view bytes, Code code) {
  return code == Code::Utf8 ? panetext::FromUtf8(bytes) : panetext::FromBytes(bytes);
}

std::string_view LineBreakOf(std::string_view bytes) {
  const std::size_t lineBreak = bytes.find('\n');
  return lineBreak != std::string_view::npos && (lineBreak == 0 || bytes[lineBreak - 1] != '\r') ? "\n" : "\r\n";
}

std::string FromPaneText(const QString& text, Code code, decoder::ResultCode resultCode, std::string_view lineBreak) {
  std::string bytes;
  if (code == Code::ShiftJis) {
    bytes = panetext::ToBytes(text, resultCode);  // CR LF; a trail byte is never CR or LF
    if (lineBreak == "\r\n") return bytes;
    std::erase(bytes, '\r');
    return bytes;
  }
  const QByteArray utf8 = panetext::WithLfLineBreaks(text).toUtf8();
  bytes.reserve(static_cast<std::size_t>(utf8.size()));
  for (const char c : utf8) {
    if (c == '\n') {
      bytes += lineBreak;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

}  // namespace sourcecode
