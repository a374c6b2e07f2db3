// What Copy Result puts on the clipboard: the result's text with LF line breaks, converted from the
// result's bytes only when a program asks for it. The copy itself costs nothing, and a large result's
// text is not held a second time for as long as it stays on the clipboard.
#pragma once
#include <QMimeData>
#include <memory>
#include <string>

#include "decoder/decoder.h"

class ResultMimeData : public QMimeData {
  Q_OBJECT
 public:
  ResultMimeData(std::shared_ptr<const std::string> resultBytes, decoder::ResultCode code);

  // The text of a result: its lines with LF, and the line break the Result pane ends with.
  static QString Text(const std::string& resultBytes, decoder::ResultCode code);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  std::shared_ptr<const std::string> resultBytes_;
  decoder::ResultCode code_;
};
