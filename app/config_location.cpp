// Finding the configuration folder and reading and writing its files.
#include "config_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "font_stream.h"
#include "window_settings.h"

namespace appconfig {

// Gathers the facts of this run in ConfigFolder and ranks them in ChooseConfigFolder, which
// touches neither disk nor environment and so gives the same answer for the same facts. An
// override wins outright, and the installed check must come before the writable one, or a run as
// root would pick the system folder. The read and write functions take the folder as an argument
// and keep no state.
QString ChooseConfigFolder(const FolderFacts& facts) {
  if (!facts.overrideFolder.isEmpty()) return facts.overrideFolder;
  if (facts.programFolderIsInstalled) return facts.userConfigFolder;
  if (facts.programFolderHasFiles || facts.programFolderWritable) return facts.programFolder;
  return facts.userConfigFolder;
}

QString ConfigFolder() {
  FolderFacts facts;
  facts.overrideFolder = qEnvironmentVariable(kConfigDirVariable);
  facts.programFolder = QCoreApplication::applicationDirPath();
  const QDir program(facts.programFolder);
  // One of the two files is enough: a copy holding just the font file keeps its own folder even
  // when that folder is read-only.
  facts.programFolderHasFiles = QFileInfo::exists(program.filePath(QString::fromLatin1(profile::kSettingsFileName))) ||
                                QFileInfo::exists(program.filePath(QString::fromLatin1(fontfile::kFontFileName)));
  facts.programFolderWritable = QFileInfo(facts.programFolder).isWritable();
#ifdef PLUMEREAD_INSTALLED_PROGRAM_FOLDER
  // Both sides are cleaned so that "/usr/bin/" and "/usr/bin" compare equal.
  facts.programFolderIsInstalled =
      QDir::cleanPath(facts.programFolder) == QDir::cleanPath(QStringLiteral(PLUMEREAD_INSTALLED_PROGRAM_FOLDER));
#endif
  facts.userConfigFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return ChooseConfigFolder(facts);
}

std::optional<QByteArray> ReadConfigFile(const QString& folder, const QString& name) {
  QFile file(QDir(folder).filePath(name));
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  // readAll returns what it got before an error, so without this check a partly read file would
  // pass as whole. An empty file gives an empty array, not nullopt.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

bool WriteConfigFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* error) {
  const QString path = QDir(folder).filePath(name);
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("cannot create the folder %1").arg(folder);
    return false;
  }
  QSaveFile file(path);
  // The steps run left to right and stop at the first failure, so a short write is never committed
  // and the old file stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace appconfig
