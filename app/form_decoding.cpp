// Getting a source into the window and decoding it: the decode command, the loading of a file, the
// first paint, drops, a second start's request, and a close that waits for a decode to finish.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "decoder/decoder.h"
#include "form_plumerd.h"
#include "message_boxes.h"
#include "pane_text.h"

namespace {

bool HasLocalFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- decoding

std::optional<std::string> TFormPlumerd::ReadFileBytes(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool TFormPlumerd::DecodeSource(const QString& fileName) {
  if (decoding_) return false;  // never two decodes at once
  decoding_ = true;
  ClearResult();

  bool decoded = false;
  try {
    std::optional<std::string> fileBytes;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
      if (loadedFileBytes_ && loadedFilePath_ == fileName) {
        fileBytes = std::move(loadedFileBytes_);
      } else {
        fileBytes = ReadFileBytes(fileName);  // unreadable: the pane's text is decoded instead
      }
    }
    loadedFileBytes_.reset();

    // From a file, the pane's text only answers whether it looks like a message, which its first two
    // lines decide; converting a large pane whole would cost more than the decode itself.
    const std::string paneText = fileBytes ? LeadingPaneLines(2) : panetext::ToBytes(RichEdit1->toPlainText());
    const std::size_t sourceSize = fileBytes ? fileBytes->size() : paneText.size();
    if (sourceSize > decoder::kBusyCursorThreshold) SetBusyCursor();
    PageControl1->setEnabled(false);

    decoder::DecodeOptions options;
    options.hideFileCode = HideFile1->isChecked();
    options.atCorrection = AT1->isChecked();
    options.progress = [this](double) {
      ProcessPendingPaints();
      if (decodeProbe_) decodeProbe_();
      return decoder::ProgressAnswer::Continue;
    };
    decoder::DecodeResult result =
        decoder::DecodeSource(paneText, fileBytes ? std::optional<std::string_view>(*fileBytes) : std::nullopt, options);
    if (result.status == decoder::DecodeStatus::Decoded) {
      shownResult_ = panetext::FromBytes(decoder::ClipboardText(result.text));
      RichEdit2->setPlainText(shownResult_);
      lastResult_ = std::move(result.text);
      Button2->setEnabled(true);
      decoded = true;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plumeread: decode failed: %s\n", e.what());
  }
  ProcessPendingPaints();
  PageControl1->setEnabled(true);
  RestoreDefaultCursor();
  decoding_ = false;
  FinishPendingClose();
  return decoded;
}

std::string TFormPlumerd::LeadingPaneLines(int count) const {
  QString lines;
  QTextBlock block = RichEdit1->document()->firstBlock();
  for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
    if (i > 0) lines += QLatin1Char('\n');
    lines += block.text();
  }
  return panetext::ToBytes(lines);
}

// The shared core of a drop and the command line: load an existing file into the Source pane and
// decode it. Failures are not reported; the status line then reads "File :".
void TFormPlumerd::LoadFileAndDecode(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  loading_ = true;
  RichEdit1->setEnabled(false);
  SetBusyCursor();
  RichEdit1->clear();
  ShowSourceTab();
  ClearResult();
  SetCurrentFileName(QString());
  try {
    if (std::optional<std::string> bytes = ReadFileBytes(path)) {
      RichEdit1->setPlainText(panetext::FromBytes(*bytes));
      loadedFilePath_ = path;
      loadedFileBytes_ = std::move(bytes);
      SetCurrentFileName(path);
      if (DecodeSource(currentFileName_)) ShowResultTabByProgram();
    }
  } catch (const std::exception&) {
    // Nothing is reported for a drop or the command line.
  }
  loadedFileBytes_.reset();
  RestoreDefaultCursor();
  RichEdit1->setEnabled(true);
  loading_ = false;
  FinishPendingClose();
}

void TFormPlumerd::FinishPendingClose() {
  if (closePending_ && !Busy()) {
    closePending_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

// ---------------------------------------------------------------- window events

void TFormPlumerd::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // The start-up step runs once the window is on the screen, outside the paint itself.
  if (ResultTabMarker() == kMarkerStartupPending && !firstPaintQueued_) {
    firstPaintQueued_ = true;
    QTimer::singleShot(0, this, &TFormPlumerd::FormPaint);
  }
}

void TFormPlumerd::FormPaint() {
  if (ResultTabMarker() != kMarkerStartupPending) return;
  try {
    ApplyPaneFont();
    if (!commandLineFile_.isEmpty() && QFileInfo(commandLineFile_).isFile()) {
      LoadFileAndDecode(commandLineFile_);
    }
  } catch (const std::exception&) {
  }
  SetResultTabMarker(kMarkerIdle);
}

void TFormPlumerd::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    // Closing in the middle of a decode would leave it writing into a closed window; close after it.
    closePending_ = true;
    event->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    hide();
    writeSettings();
    writeFontFile();
    placer_.reset();
  }
  event->accept();
}

void TFormPlumerd::dragEnterEvent(QDragEnterEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TFormPlumerd::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TFormPlumerd::dropEvent(QDropEvent* event) {
  if (!HasLocalFiles(event->mimeData())) return;
  event->acceptProposedAction();
  WMDropFiles(event->mimeData());
}

bool TFormPlumerd::eventFilter(QObject* watched, QEvent* event) {
  // Files dropped on a pane open the file, as drops anywhere else on the window do; dropped text
  // still goes into the pane.
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (HasLocalFiles(drag->mimeData())) {
        drag->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (HasLocalFiles(drop->mimeData())) {
        drop->acceptProposedAction();
        WMDropFiles(drop->mimeData());
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormPlumerd::WMDropFiles(const QMimeData* dropped) {
  if (Busy() || dropped == nullptr) return;
  const QList<QUrl> urls = dropped->urls();
  if (urls.isEmpty()) return;
  const QString path = urls.first().toLocalFile();  // the other items are never looked at
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  BringForward();
  LoadFileAndDecode(path);
}

void TFormPlumerd::BringForward() {
  if (isMinimized()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    return;
  }
  show();
  raise();
  activateWindow();
}

