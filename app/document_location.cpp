// Finding the user guide.
#include "document_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace document {

// Lists the places the guide may be in, nearest first, and settles on the first that is a regular
// file. A path comes back even when none is, so the caller still has a name to report.
QString DocumentBesideProgram(const QString& programPath) {
  const QFileInfo info(programPath);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "plumeread.exe" gives "plumeread", while ".plumeread" has its dot at 0 and is kept whole.
  const QString stem = dot > 0 ? name.left(dot) : name;  // a leading dot starts a name, not an extension
  return info.dir().filePath(stem + QStringLiteral(".txt"));
}

QString FirstExisting(const QStringList& candidates) {
  for (const QString& path : candidates) {
    if (QFileInfo(path).isFile()) return path;
  }
  return candidates.value(0);
}

QString DocumentPath() {
  const QString program = QCoreApplication::applicationFilePath();
  QStringList candidates{DocumentBesideProgram(program),
                         QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("../share/plumeread/plumeread.txt"))};
#ifdef PLUMEREAD_INSTALLED_DOCUMENT
  candidates << QStringLiteral(PLUMEREAD_INSTALLED_DOCUMENT);
#endif
  // Takes out the "..": "/opt/bin/../share" becomes "/opt/share".
  return QDir::cleanPath(FirstExisting(candidates));
}

}  // namespace document
