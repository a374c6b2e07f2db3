// Converting between pane text and Shift_JIS bytes.
#include "pane_text.h"

#include "decoder/decoder.h"

namespace panetext {

QString FromBytes(std::string_view cp932) {
  QString text;
  text.reserve(static_cast<qsizetype>(cp932.size()));  // every byte gives at most one UTF-16 unit
  decoder::ShiftJisToPaneText(cp932, [&text](std::u16string_view piece) {
    text.append(reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(piece.size()));
  });
  text.squeeze();
  return text;
}

// One pass from the first CR on, in place: a CR LF pair gives its LF, a lone CR becomes one.
QString WithLfLineBreaks(QString text) {
  const qsizetype first = text.indexOf(QLatin1Char('\r'));
  if (first < 0) return text;
  const qsizetype size = text.size();
  QChar* data = text.data();
  qsizetype kept = first;
  for (qsizetype i = first; i < size; ++i) {
    if (data[i] != QLatin1Char('\r')) {
      data[kept++] = data[i];
      continue;
    }
    data[kept++] = QLatin1Char('\n');
    if (i + 1 < size && data[i + 1] == QLatin1Char('\n')) ++i;
  }
  text.truncate(kept);
  return text;
}

QString FromUtf8(std::string_view utf8) {
  return WithLfLineBreaks(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string LinesWithLf(const QString& paneText) {
  QString text = WithLfLineBreaks(paneText);
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::string ToBytes(const QString& paneText, decoder::ResultCode code) {
  QString text = WithLfLineBreaks(paneText);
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
