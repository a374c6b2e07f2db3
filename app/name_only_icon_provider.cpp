// File icons and type names by file name only.
#include "name_only_icon_provider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

QIcon NameOnlyIconProvider::icon(IconType type) const {
  // Folders, drives and the computer have icons of their own; everything else has the file icon.
  static constexpr std::array<QStyle::StandardPixmap, 4> kPixmaps = {QStyle::SP_DirIcon, QStyle::SP_DriveHDIcon,
                                                                     QStyle::SP_ComputerIcon, QStyle::SP_FileIcon};
  const std::size_t slot = type == Folder ? 0 : type == Drive ? 1 : type == Computer ? 2 : 3;
  const QMutexLocker locked(&iconsLock_);
  QIcon& stock = stockIcons_[slot];
  if (stock.isNull()) stock = QApplication::style()->standardIcon(kPixmaps[slot]);
  return stock;
}

QMimeType NameOnlyIconProvider::MimeTypeOf(const QFileInfo& info) const {
  return mimeDatabase_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  // Only the name is looked at; stat() information is what the dialog already has.
  if (info.isDir()) return icon(Folder);
  const QMimeType mime = MimeTypeOf(info);
  {
    const QMutexLocker locked(&iconsLock_);
    if (const auto found = iconsOfMimeTypes_.constFind(mime.name()); found != iconsOfMimeTypes_.constEnd())
      return *found;
  }
  const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
  const QIcon chosen = themed.isNull() ? icon(File) : themed;
  const QMutexLocker locked(&iconsLock_);
  iconsOfMimeTypes_.insert(mime.name(), chosen);
  return chosen;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isDir()) return QApplication::translate("NameOnlyIconProvider", "Folder");
  return MimeTypeOf(info).comment();
}
