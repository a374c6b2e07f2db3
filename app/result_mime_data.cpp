// The result's text for the clipboard, made when asked for.
#include "result_mime_data.h"

#include "pane_text.h"

namespace {

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

// Sharing ownership keeps the bytes alive as long as this object needs them. A null pointer is
// accepted; retrieveData then returns an invalid QVariant.
ResultMimeData::ResultMimeData(std::shared_ptr<const std::string> resultBytes, decoder::ResultCode code)
    : resultBytes_(std::move(resultBytes)), code_(code) {}

QString ResultMimeData::Text(const std::string& resultBytes, decoder::ResultCode code) {
  QString text = code == decoder::ResultCode::Unicode ? panetext::FromUtf8(resultBytes) : panetext::FromBytes(resultBytes);
  // Added even to an empty result, which therefore gives a single line break.
  text += QLatin1Char('\n');
  return text;
}

QStringList ResultMimeData::formats() const { return {kPlainText}; }

bool ResultMimeData::hasFormat(const QString& mimeType) const { return mimeType == kPlainText; }

QVariant ResultMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType != kPlainText || !resultBytes_) return {};
  // The text is converted afresh on each request, and nothing is cached.
  const QString text = Text(*resultBytes_, code_);
  if (type.id() == QMetaType::QByteArray) return text.toUtf8();
  return text;
}
