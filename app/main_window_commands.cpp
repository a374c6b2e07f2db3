// The window's commands: the menus, the context menu, the buttons and the shortcuts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "about_text.h"
#include "decoder/decoder.h"
#include "document_location.h"
#include "document_viewer.h"
#include "find_bar.h"
#include "font_conversion.h"
#include "main_window.h"
#include "message_boxes.h"
#include "pane_text.h"
#include "result_mime_data.h"
#include "source_pane.h"

// ---------------------------------------------------------------- commands

// What Copy Result gives: the result's text with LF line breaks, and the line break the pane ends with.
QString MainWindow::resultText() const { return ResultMimeData::Text(*resultBytes_, resultCode_); }

bool MainWindow::resultShownUnedited() const {
  if (!resultBytes_) return false;
  // Untouched since the decode filled it; after an edit (which may have been undone) the text decides.
  return !resultEdited_ || resultPane_->toPlainText() == resultText();
}

std::string_view MainWindow::sourceLineBreak() const {
  if (!sourceLineBreak_.empty()) return sourceLineBreak_;
  return sourceCode_ == sourcecode::Code::Utf8 ? "\n" : "\r\n";
}

// A Unicode result is saved as UTF-8 with LF, an edited one too; the Shift_JIS result as Shift_JIS with
// CR LF. The Source pane gives the bytes it was filled from while unedited, else its text in its code.
std::string MainWindow::activePaneBytes() const {
  QPlainTextEdit* pane = activePane();
  if (pane == sourcePane_) {
    if (sourceBytes_) return *sourceBytes_;
    const std::string_view lineBreak = sourceLineBreak();
    std::string bytes =
        sourcecode::FromPaneText(sourcePane_->toPlainText(), sourceCode_, decoder::ResultCode::ShiftJis, lineBreak);
    if (!bytes.empty() && !std::string_view(bytes).ends_with(lineBreak)) bytes += lineBreak;
    return bytes;
  }
  if (resultShownUnedited()) return decoder::ClipboardText(*resultBytes_, resultCode_);
  if (resultBytes_ && resultCode_ == decoder::ResultCode::Unicode) return panetext::LinesWithLf(pane->toPlainText());
  return panetext::LinesWithCrLf(pane->toPlainText());
}

decoder::TextCode MainWindow::chosenTextCode() const {
  for (std::size_t i = 0; i < textCodeActs_.size(); ++i)
    if (textCodeActs_[i]->isChecked()) return kTextCodeChoices[i].code;
  return decoder::TextCode::Auto;
}

// An option that changes the result decodes again at once when the Result tab shows a decode, and the
// Result stays scrolled where it was.
void MainWindow::decodeWithNewOptions() {
  if (sourceTabActive() || !resultBytes_ || isBusy()) return;
  const int scrolled = resultPane_->verticalScrollBar()->value();
  startDecode(paneRequest(), DecodeOrigin::Option);
  keptScroll_ = scrolled;
}

void MainWindow::decodeOnResultTab() {
  findBar_->setTarget(activePane());
  updateEditActions();
  if (tabs_->currentWidget() == resultTab_ && !startUpPending_) decodeSource();
}

void MainWindow::newSource() {
  if (isBusy()) return;
  setCurrentFileName(QString());
  openDialog()->selectFile(QString());
  clearSource();
  clearResult();
  showSourceTab();
}

// The file is read and decoded on the worker; a file that cannot be read shows "Read Error !!" when
// the worker is done (finishDecode).
void MainWindow::open() {
  if (isBusy()) return;
  if (openDialog()->exec() != QDialog::Accepted) return;
  const QString path = openDialog()->selectedFiles().value(0);
  if (path.isEmpty() || !QFileInfo(path).isFile() || isBusy() || closePending_) return;
  setCurrentFileName(path);
  loadFile(path, DecodeOrigin::Open);
}

// A recent file is opened as File > Open opens one, a file that has gone included ("Read Error !!").
void MainWindow::openRecent(const QString& path) {
  if (isBusy() || closePending_) return;
  openDialog()->selectFile(path);
  setCurrentFileName(path);
  loadFile(path, DecodeOrigin::Open);
}

void MainWindow::rememberRecent(const QString& path) {
  recent_.Add(QFileInfo(path).absoluteFilePath());
  updateRecentMenu();
}

void MainWindow::updateRecentMenu() {
  recentMenu_->clear();
  const QStringList& paths = recent_.Paths();
  for (int i = 0; i < paths.size(); ++i) {
    // The number is the item's access key; an ampersand of the path stays an ampersand.
    QString caption = paths[i];
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
    const QString path = paths[i];
    connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
  }
  if (!paths.isEmpty()) {
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("&Clear List"));
    clear->setObjectName(QStringLiteral("ClearRecent1"));
    connect(clear, &QAction::triggered, this, [this] {
      recent_.Clear();
      updateRecentMenu();
    });
  }
  recentMenu_->setEnabled(!paths.isEmpty());
}

void MainWindow::saveAs() {
  if (isBusy()) return;
  // The mail's own name with ".txt", in the mail's folder; "default" for a source of no file.
  if (currentFileName_.isEmpty()) {
    saveDialog()->selectFile(QStringLiteral("default"));
  } else {
    const QFileInfo mail(currentFileName_);
    saveDialog()->setDirectory(mail.absolutePath());
    saveDialog()->selectFile(mail.dir().filePath(mail.completeBaseName() + QStringLiteral(".txt")));
  }
  if (saveDialog()->exec() != QDialog::Accepted) return;
  const QString path = saveDialog()->selectedFiles().value(0);
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path) &&
      msgbox::Show(this, QMessageBox::Warning, QStringLiteral("Over Write ?"), QMessageBox::Yes | QMessageBox::No) !=
          QMessageBox::Yes) {
    return;
  }
  bool written = false;
  try {
    const std::string bytes = activePaneBytes();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a folder we may not create files in
    written = file.open(QIODevice::WriteOnly) &&
              file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
              file.commit();
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) msgbox::Show(this, QMessageBox::Critical, QStringLiteral("Write Error !!"));
}

// The enabling of the edit commands, for the Edit menu, the context menu and the shortcuts alike.
void MainWindow::updateEditActions() {
  if (undoAct_ == nullptr || tabs_ == nullptr) return;
  const QPlainTextEdit* pane = activePane();
  const bool selection = pane->textCursor().hasSelection();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  undoAct_->setEnabled(pane->document()->isUndoAvailable());
  cutAct_->setEnabled(selection);
  copyAct_->setEnabled(selection);
  pasteAct_->setEnabled(clip != nullptr && clip->hasText());
  selectAllAct_->setEnabled(!pane->document()->isEmpty());
}

void MainWindow::undo() { activePane()->undo(); }
void MainWindow::cut() { activePane()->cut(); }
void MainWindow::copy() { activePane()->copy(); }
void MainWindow::paste() { activePane()->paste(); }
void MainWindow::selectAll() { activePane()->selectAll(); }

void MainWindow::showFindBar() {
  findBar_->setTarget(activePane());
  findBar_->open();
  updateEscape();
}

void MainWindow::zoomIn() {
  ++zoomSteps_;
  applyPaneFont();
}

void MainWindow::zoomOut() {
  --zoomSteps_;
  applyPaneFont();
}

// Esc: a running decode is cancelled first; otherwise the find bar closes.
void MainWindow::escape() {
  if (decoding_) {
    cancelDecode();
  } else if (findBar_->isVisible()) {
    findBar_->close();
  }
  updateEscape();
}

void MainWindow::updateEscape() { escapeShortcut_->setEnabled(decoding_ || findBar_->isVisible()); }

// The guide in the window's own viewer, searchable; it never depends on the desktop.
void MainWindow::showDocument() {
  const QString path = document::DocumentPath();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    msgbox::Show(this, QMessageBox::Warning,
                 tr("The guide %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  auto* viewer = new DocumentViewer(path, QString::fromUtf8(file.readAll()), this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
}

void MainWindow::about() {
  msgbox::Show(this, QMessageBox::Information, QString::fromStdString(about::AboutText()));
}

void MainWindow::toggleWordWrap() { applyWordWrap(wordWrapAct_->isChecked()); }

void MainWindow::chooseFont() {
  if (fontDialog_ == nullptr) {
    fontDialog_ = new QFontDialog(this);
    fontDialog_->setObjectName(QStringLiteral("FontDialog1"));
  }
  fontfile::FontState before = fontState_;
  QFont offered = fontconv::DialogFont(fontState_);
  if (systemDefaultFont_) {
    // The dialog starts from the font the panes show, which becomes the state's face and height.
    const QByteArray family = systemDefaultFont_->family().toUtf8();
    before.name = decoder::Utf8ToShiftJis(std::string_view(family.constData(), static_cast<std::size_t>(family.size())));
    before.height = -systemDefaultFont_->pixelSize();
    offered = fontconv::DialogFont(before);
  }
  fontDialog_->setCurrentFont(offered);
  if (fontDialog_->exec() != QDialog::Accepted) return;
  fontState_ = fontconv::StateFromDialog(before, offered, fontDialog_->selectedFont());
  systemDefaultFont_.reset();
  zoomSteps_ = 0;  // the font chosen is the size wanted
  applyPaneFont();
}

// The clipboard's text becomes the source, in the code it needs: Shift_JIS when cp932 holds every
// character, else UTF-8.
void MainWindow::pasteSourceAndResult() {
  if (isBusy()) return;
  setCurrentFileName(QString());
  openDialog()->selectFile(QString());
  clearSource();
  clearResult();
  sourcePane_->paste();  // the pane says what arrives, which sets its code
  startDecode(paneRequest(), DecodeOrigin::Paste);  // the Result tab follows when it is done
}

// LF line breaks, as every copy on this desktop gives them.
void MainWindow::copyResult() {
  QString text;
  if (resultShownUnedited()) {
    // The text is made from the result's bytes when a program asks for it.
    QGuiApplication::clipboard()->setMimeData(new ResultMimeData(resultBytes_, resultCode_));
    return;
  }
  if (resultBytes_ && resultCode_ == decoder::ResultCode::Unicode) {
    text = panetext::FromUtf8(panetext::LinesWithLf(resultPane_->toPlainText()));
  } else {
    text = panetext::FromBytes(panetext::LinesWithCrLf(resultPane_->toPlainText()));
  }
  QGuiApplication::clipboard()->setText(text);
}
