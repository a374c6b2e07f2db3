// Where the settings file and the font file live, and reading and writing them there.
// The program's own folder is used when the files are already there or the folder is writable (a
// portable copy), unless it is the system folder the program was installed to (/usr/bin, writable
// by root); otherwise the user's configuration folder. PLUMEREAD_CONFIG_DIR names another folder
// outright (used by the tests).
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace appconfig {

inline constexpr char kConfigDirVariable[] = "PLUMEREAD_CONFIG_DIR";

struct FolderFacts {
  QString overrideFolder;      // from the environment; empty when not set
  QString programFolder;
  bool programFolderHasFiles = false;
  bool programFolderWritable = false;
  bool programFolderIsInstalled = false;  // the folder the build installs the program to
  QString userConfigFolder;
};

// The folder that holds both files, given the facts.
QString ChooseConfigFolder(const FolderFacts& facts);

// The facts of this run: the environment, the program's folder and the user's configuration folder.
QString ConfigFolder();

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<QByteArray> ReadConfigFile(const QString& folder, const QString& name);

// Replaces the file at once (write to a temporary file, then rename); creates the folder when needed.
// On failure returns false and describes it in `error`.
bool WriteConfigFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* error);

}  // namespace appconfig
