// File icons and type names by file name only.
#include "name_only_icon_provider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

QIcon NameOnlyIconProvider::icon(IconType type) const {
  QStyle* style = QApplication::style();
  switch (type) {
    case Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

QMimeType NameOnlyIconProvider::MimeTypeOf(const QFileInfo& info) const {
  return mimeDatabase_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  // Only the name is looked at; stat() information is what the dialog already has.
  if (info.isDir()) return icon(Folder);
  const QMimeType mime = MimeTypeOf(info);
  const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
  return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isDir()) return QApplication::translate("NameOnlyIconProvider", "Folder");
  return MimeTypeOf(info).comment();
}
