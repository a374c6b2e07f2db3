// File icons and type names for Qt's own file dialog, judged by the file's name alone: the stock
// provider reads a file's first bytes to guess its type, which hangs on files such as /proc/kmsg.
#pragma once
#include <QAbstractFileIconProvider>
#include <QMimeDatabase>

class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  QMimeType MimeTypeOf(const QFileInfo& info) const;

  QMimeDatabase mimeDatabase_;
};
