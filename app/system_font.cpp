// The default pane font on a system that lacks the stored face.
#include "system_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace systemfont {

QString JapaneseMonospaceFamily() {
  // Without the tool, control goes straight to Qt's own list below, as it does after each failure
  // in this block.
  if (!QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty()) {
    QProcess match;
    match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}"),
                                             QStringLiteral("monospace:lang=ja")});
    // The wait blocks the caller for up to two seconds; a timeout, a crash or a non-zero exit code
    // all take the else branch.
    if (match.waitForFinished(2000) && match.exitStatus() == QProcess::NormalExit && match.exitCode() == 0) {
      const QString family = QString::fromUtf8(match.readAllStandardOutput()).trimmed();
      // fontconfig names its nearest match even when nothing fits well, so the name counts only if
      // Qt knows the family too.
      if (!family.isEmpty() && QFontDatabase::hasFamily(family)) return family;
    } else {
      match.kill();
      match.waitForFinished(500);
    }
  }
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    if (QFontDatabase::isFixedPitch(family)) return family;
  }
  return QStringLiteral("monospace");
}

int PixelSizeShowingUnderscores(QFont font, int from) {
  constexpr int kMostExtraPixels = 6;
  for (int size = from; size <= from + kMostExtraPixels; ++size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    // Two lines high, so that ink falling below the first line is still found instead of being
    // clipped.
    QImage image(metrics.horizontalAdvance(QStringLiteral("____")) + 2, line * 2, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), QStringLiteral("____"));
    painter.end();
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        // Rows are read downwards, so the last hit is the lowest; fainter edge smoothing on the
        // white ground does not count as ink.
        if (row[x] < 160) lowestInk = y;
      }
    }
    // With a line spacing of 16 the line's rows are 0 to 15: ink down to row 14 passes, ink in row
    // 15 tries the next size.
    if (lowestInk >= 0 && lowestInk <= line - 2) return size;
  }
  return from;  // no size helps (or nothing is drawn at all): keep the asked size
}

QFont DefaultPaneFont(int pixelHeight) {
  QFont font(JapaneseMonospaceFamily());
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(PixelSizeShowingUnderscores(font, pixelHeight));
  return font;
}

}  // namespace systemfont
