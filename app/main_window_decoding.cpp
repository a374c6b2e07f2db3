// Getting a source into the window and decoding it: the decode command on the worker thread, the
// loading of a file, the start-up step, drops, a later start's file, and a close that stops the worker
// and waits for it.
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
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
#include "main_window.h"
#include "message_boxes.h"
#include "find_bar.h"
#include "pane_document.h"
#include "source_pane.h"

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

void MainWindow::setDecodeFunction(decodetask::DecodeFunction decode) {
  decode_ = decode ? std::move(decode) : decodetask::DecodeFunction(decoder::DecodeSource);
}

decodetask::Request MainWindow::paneRequest() const {
  decodetask::Request request;
  if (sourceBytes_ && sourceFromFile_) {
    request.sourceBytes = sourceBytes_;  // the pane is unedited: its file's own bytes are the source
  } else {
    request.paneText = sourcePane_->toPlainText();  // turned into bytes of its code on the worker
    request.paneCode = sourceCode_;
    request.paneLineBreak = std::string(sourceLineBreak());
  }
  return request;
}

bool MainWindow::decodeSource() {
  if (isBusy()) return false;  // never two decodes at once
  startDecode(paneRequest(), DecodeOrigin::Pane);
  return true;
}

void MainWindow::startDecode(decodetask::Request request, DecodeOrigin origin) {
  clearResult();
  request.hideFileCode = hideFileCodeAct_->isChecked();
  request.atCorrection = atCorrectionAct_->isChecked();
  request.resultCode = unicodeResultAct_->isChecked() ? decoder::ResultCode::Unicode : decoder::ResultCode::ShiftJis;
  request.textCode = chosenTextCode();
  decoding_ = true;
  decodeOrigin_ = origin;
  tabs_->setEnabled(false);
  cancelledByUser_ = false;
  keptScroll_.reset();
  updateEscape();
  channel_ = std::make_shared<decodetask::DecodeChannel>();
  decodeClock_.start();
  progressTimer_->start();

  // The worker says how large the source is as soon as it knows; a large one shows the busy cursor.
  // Posted from the worker before it finishes, the message always arrives before finishDecode.
  auto sourceMeasured = [this](std::size_t size) {
    QMetaObject::invokeMethod(
        this, [this, size] { if (decoding_ && size > decodetask::kBusyCursorThreshold) setBusyCursor(); },
        Qt::QueuedConnection);
  };
  decodeWatcher_.setFuture(QtConcurrent::run(
      [request = std::move(request), decode = decode_, channel = channel_, owner = thread(), sourceMeasured]() mutable {
        return decodetask::Run(std::move(request), decode, *channel, owner, sourceMeasured);
      }));
}

void MainWindow::finishDecode() {
  decodetask::Outcome outcome = decodeWatcher_.future().takeResult();
  decoding_ = false;
  progressTimer_->stop();
  progressBar_->hide();
  updateEscape();

  const bool cancelled = outcome.status == decoder::DecodeStatus::Stopped && cancelledByUser_ && !closePending_;
  bool decoded = outcome.status == decoder::DecodeStatus::Decoded && outcome.resultDocument != nullptr;
  if (decoded) {
    try {
      showResult(outcome);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "plumeread: the result could not be shown: %s\n", e.what());
      clearResult();
      decoded = false;
    }
  }

  // A source that is no mail message says so; an empty pane has nothing to say.
  const bool emptyPane = decodeOrigin_ != DecodeOrigin::Open && decodeOrigin_ != DecodeOrigin::Load &&
                         sourcePane_->document()->isEmpty();
  if (outcome.status == decoder::DecodeStatus::NotAMessage && !outcome.readFailed && !outcome.failed && !emptyPane)
    showNotice(tr("This source does not look like a mail message."));
  if (cancelled) showNotice(tr("Decoding cancelled"));

  bool readError = false;
  switch (decodeOrigin_) {
    case DecodeOrigin::Pane:
      break;
    case DecodeOrigin::Option:
      // The Result stays at the line it showed, where the new result is long enough.
      if (decoded && keptScroll_) resultPane_->verticalScrollBar()->setValue(*keptScroll_);
      keptScroll_.reset();
      break;
    case DecodeOrigin::Paste:
      if (sourceTabActive()) showResultTab();
      break;
    case DecodeOrigin::Open:
    case DecodeOrigin::Load:
      if (outcome.readFailed || outcome.failed) {
        readError = decodeOrigin_ == DecodeOrigin::Open && !closePending_;
        endLoad();
        break;
      }
      if (decodeOrigin_ == DecodeOrigin::Load) setCurrentFileName(loadPath_);
      rememberRecent(loadPath_);
      if (decoded) showResultTab();
      // The Result pane is shown first; the Source pane follows once its document is built.
      if (closePending_) {
        endLoad();
      } else {
        startSourceDocument(std::move(outcome.fileBytes));
      }
      break;
  }
  // The tabs come back with the decode's end; a file being loaded keeps the Source pane disabled and
  // the busy cursor up until the pane is filled.
  tabs_->setEnabled(true);
  if (!loading_) restoreCursor();
  updateEditActions();
  emit decodeFinished(decoded);
  if (readError) msgbox::Show(this, QMessageBox::Critical, QStringLiteral("Read Error !!"));
  finishPendingWork();
}

void MainWindow::showResult(decodetask::Outcome& outcome) {
  panedoc::Install(resultPane_, std::move(outcome.resultDocument));
  resultBytes_ = std::make_shared<const std::string>(std::move(outcome.resultBytes));
  resultCode_ = outcome.resultCode;
  resultEdited_ = false;
  connect(resultPane_->document(), &QTextDocument::contentsChange, this, [this] { resultEdited_ = true; });
  copyResultButton_->setEnabled(true);
  findBar_->refresh();
}

void MainWindow::cancelDecode() {
  if (!decoding_ || !channel_) return;
  channel_->cancel = true;
  cancelledByUser_ = true;
}

// The progress bar appears once a decode has run for a second, and moves as the decoder reports.
void MainWindow::showDecodeProgress() {
  constexpr qint64 kProgressDelayMs = 1000;
  if (!decoding_ || !channel_ || decodeClock_.elapsed() < kProgressDelayMs) return;
  const int percent = static_cast<int>(std::clamp(channel_->fractionDone.load(), 0.0, 1.0) * 100.0);
  if (percent == 0) {
    progressBar_->setRange(0, 0);  // nothing reported yet: a busy indicator
  } else {
    progressBar_->setRange(0, 100);
    progressBar_->setValue(percent);
  }
  progressBar_->show();
}

// The shared core of Open, a drop and the command line: load an existing file into the window. The
// worker reads it and decodes it; the Result pane is shown as soon as it is ready, then the Source pane
// is filled from the same bytes. The Source pane stays disabled and the busy cursor up until then.
void MainWindow::loadFile(const QString& path, DecodeOrigin origin) {
  loading_ = true;
  loadPath_ = path;
  sourcePane_->setEnabled(false);
  setBusyCursor();
  clearSource();
  showSourceTab();
  // Open names the file before loading it; a drop and the command line only once it has been read.
  if (origin == DecodeOrigin::Load) setCurrentFileName(QString());
  decodetask::Request request;
  request.filePath = path;
  startDecode(std::move(request), origin);
}

// The Source pane shows a file in its own code: UTF-8 when the bytes are plainly UTF-8, else Shift_JIS.
void MainWindow::startSourceDocument(std::shared_ptr<const std::string> fileBytes) {
  sourceBytes_ = fileBytes;  // kept while the pane stays unedited
  sourceFromFile_ = true;
  sourceLineBreak_ = sourcecode::LineBreakOf(*fileBytes);
  sourceWatcher_.setFuture(QtConcurrent::run(
      [bytes = std::move(fileBytes), channel = channel_, owner = thread()]() -> decodetask::SourceDocument {
        decodetask::SourceDocument source;
        try {
          source.code = sourcecode::OfBytes(*bytes);
          source.document = panedoc::Build(
              *bytes, false, owner, [&channel] { return channel->stop.load(); }, {},
              source.code == sourcecode::Code::Utf8 ? panedoc::Encoding::Utf8 : panedoc::Encoding::ShiftJis);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "plumeread: the source could not be shown: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "plumeread: the source could not be shown\n");
        }
        return source;
      }));
}

void MainWindow::finishSourceDocument() {
  decodetask::SourceDocument source = sourceWatcher_.future().takeResult();
  try {
    if (source.document && !closePending_) {
      panedoc::Install(sourcePane_, std::move(source.document));
      setSourceCode(source.code);
      // The first edit makes the pane's text, in its code, the source; until then its bytes are.
      connect(sourcePane_->document(), &QTextDocument::contentsChange, this, [this] { sourceBytes_.reset(); });
    } else {
      sourceBytes_.reset();
    }
  } catch (const std::exception& e) {
    sourceBytes_.reset();
    std::fprintf(stderr, "plumeread: the source could not be shown: %s\n", e.what());
  }
  endLoad();
  updateEditActions();
  finishPendingWork();
}

void MainWindow::endLoad() {
  loading_ = false;
  restoreCursor();
  sourcePane_->setEnabled(true);
}

// Asks whatever the worker does to stop, and waits until it has.
void MainWindow::stopWorker() {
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
  if (QFuture<decodetask::SourceDocument> future = sourceWatcher_.future();
      future.isValid() && future.resultCount() > 0)
    (void)future.takeResult();
}

// What waited for the worker: a close, else a file a later start asked for.
void MainWindow::finishPendingWork() {
  if (isBusy() || startUpPending_) return;
  if (closePending_) {
    closePending_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  if (!pendingOpen_.isEmpty()) {
    const QString path = std::exchange(pendingOpen_, QString());
    openRecent(path);
  }
}

void MainWindow::openFileFromAnotherStart(const QString& path) {
  bringForward();
  pendingOpen_ = path;
  finishPendingWork();
}

// ---------------------------------------------------------------- window events

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // The start-up step runs once the window is on the screen, outside the paint itself.
  if (startUpPending_ && !firstPaintQueued_) {
    firstPaintQueued_ = true;
    QTimer::singleShot(0, this, &MainWindow::startUp);
  }
}

// The start-up step, once the window is first shown: the panes take their font, and the file named on
// the command line is opened as File > Open opens one, so that one that cannot be read says so.
void MainWindow::startUp() {
  if (!startUpPending_) return;
  try {
    applyPaneFont();
    updateRecentMenu();
    if (!commandLineFile_.isEmpty()) {
      setCurrentFileName(commandLineFile_);
      loadFile(commandLineFile_, DecodeOrigin::Open);
    }
  } catch (const std::exception&) {
  }
  startUpPending_ = false;
  QTimer::singleShot(0, this, [this] {
    openDialog();
    saveDialog();
  });
  finishPendingWork();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (isBusy()) {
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

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!HasLocalFiles(event->mimeData())) return;
  event->acceptProposedAction();
  openDroppedFile(event->mimeData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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
        openDroppedFile(drop->mimeData());
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::openDroppedFile(const QMimeData* dropped) {
  if (isBusy() || dropped == nullptr) return;
  const QList<QUrl> urls = dropped->urls();
  if (urls.isEmpty()) return;
  const QString path = urls.first().toLocalFile();  // the other items are never looked at
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  bringForward();
  loadFile(path, DecodeOrigin::Load);
}

void MainWindow::bringForward() {
  if (isMinimized()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    return;
  }
  show();
  raise();
  activateWindow();
}

