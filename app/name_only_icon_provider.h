// File icons and type names for Qt's own file dialog, judged by the file's name alone: the stock
// provider reads a file's first bytes to guess its type, which hangs on files such as /proc/kmsg.
#pragma once
#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>
#include <QMutex>
#include <array>

class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  QMimeType MimeTypeOf(const QFileInfo& info) const;

  QMimeDatabase mimeDatabase_;
  // The style's icons, loaded once: the dialog asks for one per file it lists, and loading one reads
  // its images. The dialog may ask from its file-gathering thread too.
  mutable QMutex stockIconsLock_;
  mutable std::array<QIcon, 4> stockIcons_;
};
