// Getting a source into the window and decoding it: the decode command on the worker thread, the
// loading of a file, the first paint, drops, a second start's request, and a close that stops the worker
// and waits for it.
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <cstdio>

#include "decoder/decoder.h"
#include "form_plumerd.h"
#include "message_boxes.h"
#include "pane_document.h"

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

// A decode runs on a worker thread, one at a time: the window hands it the source by value, keeps the
// tabs disabled and stays responsive meanwhile, and takes the outcome back on its own thread when the
// worker is done. The event loop never runs inside a decode.

void TFormPlumerd::SetDecodeFunction(decodetask::DecodeFunction decode) {
  decode_ = decode ? std::move(decode) : decodetask::DecodeFunction(decoder::DecodeSource);
}

decodetask::Request TFormPlumerd::PaneRequest() const {
  decodetask::Request request;
  if (sourceBytes_) {
    request.sourceBytes = sourceBytes_;  // the pane is unedited: its own bytes are the source
  } else {
    request.paneText = RichEdit1->toPlainText();
  }
  return request;
}

bool TFormPlumerd::DecodeSource() {
  if (Busy()) return false;  // never two decodes at once
  StartDecode(PaneRequest(), DecodeOrigin::Pane);
  return true;
}

void TFormPlumerd::StartDecode(decodetask::Request request, DecodeOrigin origin) {
  ClearResult();
  request.hideFileCode = HideFile1->isChecked();
  request.atCorrection = AT1->isChecked();
  request.resultCode = UnicodeResult1->isChecked() ? decoder::ResultCode::Unicode : decoder::ResultCode::ShiftJis;
  request.textCode = ChosenTextCode();
  decoding_ = true;
  decodeOrigin_ = origin;
  PageControl1->setEnabled(false);
  cancelShortcut_->setEnabled(true);
  channel_ = std::make_shared<decodetask::DecodeChannel>();
  decodeClock_.start();
  progressTimer_->start();

  // The worker says how large the source is as soon as it knows; a large one shows the busy cursor.
  // Posted from the worker before it finishes, the message always arrives before FinishDecode.
  auto sourceMeasured = [this](std::size_t size) {
    QMetaObject::invokeMethod(
        this, [this, size] { if (decoding_ && size > decoder::kBusyCursorThreshold) SetBusyCursor(); },
        Qt::QueuedConnection);
  };
  decodeWatcher_.setFuture(QtConcurrent::run(
      [request = std::move(request), decode = decode_, channel = channel_, owner = thread(), sourceMeasured]() mutable {
        return decodetask::Run(std::move(request), decode, *channel, owner, sourceMeasured);
      }));
}

void TFormPlumerd::FinishDecode() {
  decodetask::Outcome outcome = decodeWatcher_.future().takeResult();
  decoding_ = false;
  progressTimer_->stop();
  ProgressBar1->hide();
  cancelShortcut_->setEnabled(false);

  bool decoded = outcome.status == decoder::DecodeStatus::Decoded && outcome.resultDocument != nullptr;
  if (decoded) {
    try {
      ShowResult(outcome);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "plumeread: the result could not be shown: %s\n", e.what());
      ClearResult();
      decoded = false;
    }
  }

  // A source that is no mail message says so; an empty pane has nothing to say.
  const bool emptyPane = decodeOrigin_ != DecodeOrigin::Open && decodeOrigin_ != DecodeOrigin::Load &&
                         RichEdit1->document()->isEmpty();
  if (outcome.status == decoder::DecodeStatus::NotAMessage && !outcome.readFailed && !outcome.failed && !emptyPane)
    ShowNotice(tr("This source does not look like a mail message."));

  bool readError = false;
  switch (decodeOrigin_) {
    case DecodeOrigin::Pane:
      break;
    case DecodeOrigin::Paste:
      if (SourceTabActive()) ShowResultTabByProgram();
      break;
    case DecodeOrigin::Open:
    case DecodeOrigin::Load:
      if (outcome.readFailed || outcome.failed) {
        readError = decodeOrigin_ == DecodeOrigin::Open && !closePending_;
        EndLoad();
        break;
      }
      if (decodeOrigin_ == DecodeOrigin::Load) SetCurrentFileName(loadPath_);
      if (decoded) ShowResultTabByProgram();
      // The Result pane is shown first; the Source pane follows once its document is built.
      if (closePending_) {
        EndLoad();
      } else {
        StartSourceDocument(std::move(outcome.fileBytes));
      }
      break;
  }
  // The tabs come back with the decode's end; a file being loaded keeps the Source pane disabled and
  // the busy cursor up until the pane is filled.
  PageControl1->setEnabled(true);
  if (!loading_) RestoreDefaultCursor();
  emit decodeFinished(decoded);
  if (readError) msgbox::Show(this, QMessageBox::Critical, QStringLiteral("Read Error !!"));
  FinishPendingClose();
}

void TFormPlumerd::ShowResult(decodetask::Outcome& outcome) {
  panedoc::Install(RichEdit2, std::move(outcome.resultDocument));
  resultBytes_ = std::move(outcome.resultBytes);
  resultCode_ = outcome.resultCode;
  resultEdited_ = false;
  connect(RichEdit2->document(), &QTextDocument::contentsChange, this, [this] { resultEdited_ = true; });
  Button2->setEnabled(true);
}

void TFormPlumerd::CancelDecode() {
  if (decoding_ && channel_) channel_->cancel = true;
}

// The progress bar appears once a decode has run for a second, and moves as the decoder reports.
void TFormPlumerd::ShowDecodeProgress() {
  constexpr qint64 kProgressDelayMs = 1000;
  if (!decoding_ || !channel_ || decodeClock_.elapsed() < kProgressDelayMs) return;
  const int percent = static_cast<int>(std::clamp(channel_->fractionDone.load(), 0.0, 1.0) * 100.0);
  if (percent == 0) {
    ProgressBar1->setRange(0, 0);  // nothing reported yet: a busy indicator
  } else {
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(percent);
  }
  ProgressBar1->show();
}

// The shared core of Open, a drop and the command line: load an existing file into the window. The
// worker reads it and decodes it; the Result pane is shown as soon as it is ready, then the Source pane
// is filled from the same bytes. The Source pane stays disabled and the busy cursor up until then.
void TFormPlumerd::LoadFileAndDecode(const QString& path, DecodeOrigin origin) {
  loading_ = true;
  loadPath_ = path;
  RichEdit1->setEnabled(false);
  SetBusyCursor();
  RichEdit1->clear();
  sourceBytes_.reset();
  ShowSourceTab();
  // Open names the file before loading it; a drop and the command line only once it has been read.
  if (origin == DecodeOrigin::Load) SetCurrentFileName(QString());
  decodetask::Request request;
  request.filePath = path;
  StartDecode(std::move(request), origin);
}

void TFormPlumerd::StartSourceDocument(std::shared_ptr<const std::string> fileBytes) {
  sourceBytes_ = fileBytes;  // kept while the pane stays unedited
  sourceWatcher_.setFuture(QtConcurrent::run(
      [bytes = std::move(fileBytes), channel = channel_, owner = thread()]() -> std::unique_ptr<QTextDocument> {
        try {
          return panedoc::Build(*bytes, false, owner, [&channel] { return channel->stop.load(); });
        } catch (const std::exception& e) {
          std::fprintf(stderr, "plumeread: the source could not be shown: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "plumeread: the source could not be shown\n");
        }
        return nullptr;
      }));
}

void TFormPlumerd::FinishSourceDocument() {
  std::unique_ptr<QTextDocument> document = sourceWatcher_.future().takeResult();
  try {
    if (document && !closePending_) {
      panedoc::Install(RichEdit1, std::move(document));
      // The first edit makes the pane's text the source; until then its bytes are.
      connect(RichEdit1->document(), &QTextDocument::contentsChange, this, [this] { sourceBytes_.reset(); });
    } else {
      sourceBytes_.reset();
    }
  } catch (const std::exception& e) {
    sourceBytes_.reset();
    std::fprintf(stderr, "plumeread: the source could not be shown: %s\n", e.what());
  }
  EndLoad();
  FinishPendingClose();
}

void TFormPlumerd::EndLoad() {
  loading_ = false;
  RestoreDefaultCursor();
  RichEdit1->setEnabled(true);
}

// Asks whatever the worker does to stop, and waits until it has.
void TFormPlumerd::StopWorker() {
  if (channel_) {
    channel_->cancel = true;
    channel_->stop = true;
  }
  // A future whose result was taken is no longer running, and waiting on it would never end.
  if (decodeWatcher_.isRunning()) decodeWatcher_.waitForFinished();
  if (sourceWatcher_.isRunning()) sourceWatcher_.waitForFinished();
  // Documents the worker handed over but the window did not take are deleted here, on the thread they
  // belong to.
  if (QFuture<decodetask::Outcome> future = decodeWatcher_.future(); future.isValid() && future.resultCount() > 0)
    (void)future.takeResult();
  if (QFuture<std::unique_ptr<QTextDocument>> future = sourceWatcher_.future();
      future.isValid() && future.resultCount() > 0)
    (void)future.takeResult();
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
      LoadFileAndDecode(commandLineFile_, DecodeOrigin::Load);
    }
  } catch (const std::exception&) {
  }
  SetResultTabMarker(kMarkerIdle);
}

void TFormPlumerd::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    // The worker is stopped first; the window closes, and writes its settings, once it has finished.
    closePending_ = true;
    if (channel_) {
      channel_->cancel = true;
      channel_->stop = true;
    }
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
  LoadFileAndDecode(path, DecodeOrigin::Load);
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

