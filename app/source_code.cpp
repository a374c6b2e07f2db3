// Telling a source's code, and converting between it and pane text.
#include "source_code.h"

#include "pane_text.h"

#include <string>

namespace sourcecode {

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF), and how many multi-byte sequences they hold, stopping at the first one.
bool WellFormedWithMultiByte(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  bool multiByte = false;
  for (std::size_t i = 0; i < size;) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > size || s[i + 1] < low || s[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    multiByte = true;
    i += length;
  }
  return multiByte;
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
