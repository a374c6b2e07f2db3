// File icons and type names for Qt's own file dialog, judged by the file's name alone: the stock
// provider reads a file's first bytes to guess its type, which hangs on files such as /proc/kmsg.
#pragma once
#include <QAbstractFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <QString>
#include <array>

class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  QMimeType MimeTypeOf(const QFileInfo& info) const;

  QMimeDatabase mimeDatabase_;
  // Icons found once: the dialog asks for one per file it lists, and finding one searches the icon
  // theme's folders or reads the style's images. The dialog may ask from its file-gathering thread too.
  mutable QMutex iconsLock_;
  mutable std::array<QIcon, 4> stockIcons_;         // the style's: folder, drive, computer, file
  mutable QHash<QString, QIcon> iconsOfMimeTypes_;  // by the name of the mime type
};
