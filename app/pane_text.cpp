// Converting between pane text and Shift_JIS bytes.
#include "pane_text.h"

#include "decoder/decoder.h"
#include "shift_jis_table.h"

namespace panetext {

namespace {

// Line breaks become LF, then the core's converter reads the text: the way the table is checked against.
QString FromBytesThroughTheCore(std::string_view cp932) {
  std::string lf;
  lf.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const char c = cp932[i];
    if (c == '\r') {
      lf += '\n';
      if (i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
    } else {
      lf += c;
    }
  }
  const std::string utf8 = decoder::ShiftJisToUtf8(lf);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString FromBytes(std::string_view cp932) {
  const sjistable::ShiftJisTable* table = sjistable::ShiftJisTable::Instance();
  if (table == nullptr) return FromBytesThroughTheCore(cp932);
  // Every byte gives at most one UTF-16 unit.
  QString text(static_cast<qsizetype>(cp932.size()), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = begin;
  const std::size_t size = cp932.size();
  for (std::size_t i = 0; i < size;) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (byte == '\r') {  // a trail byte is never CR or LF, so line breaks are found byte by byte
      *out++ = u'\n';
      i += i + 1 < size && cp932[i + 1] == '\n' ? 2 : 1;
    } else if (byte < 0x80) {
      *out++ = byte;
      ++i;
    } else {
      // A CR after the first byte counts as the LF it becomes.
      int next = i + 1 < size ? static_cast<unsigned char>(cp932[i + 1]) : sjistable::ShiftJisTable::kEnd;
      if (next == '\r') next = '\n';
      const sjistable::Character character = table->At(byte, next);
      *out++ = character.unit;
      i += character.length;
    }
  }
  text.truncate(out - begin);
  return text;
}

QString FromUtf8(std::string_view utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string LinesWithLf(const QString& paneText) {
  QString text = paneText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::string ToBytes(const QString& paneText, decoder::ResultCode code) {
  QString text = paneText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray utf8 = text.toUtf8();
  return decoder::Utf8ToShiftJis(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), code);
}

std::string LinesWithCrLf(const QString& paneText) {
  std::string bytes = ToBytes(paneText);
  if (!bytes.empty() && (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)) bytes += "\r\n";
  return bytes;
}

std::string LeadingLines(std::string_view cp932, int count) {
  // A trail byte is never CR or LF, so lines can be cut byte by byte: before the line break that ends
  // the last line taken.
  std::size_t cut = 0;
  for (int line = 1; line <= count; ++line) {
    const std::size_t lineBreak = cp932.find_first_of("\r\n", cut);
    if (lineBreak == std::string_view::npos) return ToBytes(FromBytes(cp932));
    if (line == count) {
      cut = lineBreak;
      break;
    }
    cut = lineBreak + (cp932.compare(lineBreak, 2, "\r\n") == 0 ? 2 : 1);
  }
  return ToBytes(FromBytes(cp932.substr(0, cut)));
}

}  // namespace panetext
