// The window's commands: the menus, the context menu and the buttons.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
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
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "about_text.h"
#include "decoder/decoder.h"
#include "document_location.h"
#include "font_conversion.h"
#include "form_plumerd.h"
#include "message_boxes.h"
#include "pane_text.h"

// ---------------------------------------------------------------- commands

QString TFormPlumerd::ResultText() const {
  // resultBytes_ must hold a value here. Both callers make sure of it: ResultShownUnedited tests
  // it first, and Button2Click calls this only after that function returned true.
  const std::string copied = decoder::ClipboardText(*resultBytes_, resultCode_);
  return resultCode_ == decoder::ResultCode::Unicode ? panetext::FromUtf8(copied) : panetext::FromBytes(copied);
}

bool TFormPlumerd::ResultShownUnedited() const {
  if (!resultBytes_) return false;
  // Untouched since the decode filled it; after an edit (which may have been undone) the text decides.
  return !resultEdited_ || RichEdit2->toPlainText() == ResultText();
}

// A Unicode result is saved as UTF-8 with LF, an edited one too; everything else as Shift_JIS with CR LF.
std::string TFormPlumerd::ActivePaneBytes() const {
  QPlainTextEdit* pane = ActivePane();
  // An unedited result is saved from the decoder's bytes rather than from the pane, which spares
  // it a round trip through QString.
  if (pane == RichEdit2 && ResultShownUnedited()) return decoder::ClipboardText(*resultBytes_, resultCode_);
  if (pane == RichEdit1 && sourceBytes_) return *sourceBytes_;  // the file's own bytes, unedited
  if (pane == RichEdit2 && resultBytes_ && resultCode_ == decoder::ResultCode::Unicode)
    return panetext::LinesWithLf(pane->toPlainText());
  return panetext::LinesWithCrLf(pane->toPlainText());
}

decoder::TextCode TFormPlumerd::ChosenTextCode() const {
  // TextCodes and kTextCodeChoices are parallel lists: button i stands for choice i, so their
  // order must be changed together.
  for (std::size_t i = 0; i < TextCodes.size(); ++i)
    if (TextCodes[i]->isChecked()) return kTextCodeChoices[i].code;
  return decoder::TextCode::Auto;
}

void TFormPlumerd::DecodeOptionChanged() {
  // Decodes again only while a result is in view. A change made on the Source tab needs nothing
  // here, because StartDecode reads the options afresh each time.
  if (!SourceTabActive() && resultBytes_ && !Busy()) DecodeSource();
}

void TFormPlumerd::PageControl1Change() {
  // Opening the Result tab is itself a decode command, but only with the idle marker. Until
  // FormPaint has finished the marker is kMarkerStartupPending, and a tab change decodes nothing.
  if (PageControl1->currentWidget() == TabSheet2 && ResultTabMarker() == kMarkerIdle) DecodeSource();
}

void TFormPlumerd::New1Click() {
  if (Busy()) return;
  SetCurrentFileName(QString());
  OpenDialog1->selectFile(QString());
  RichEdit1->clear();
  // The bytes must go together with the text: PaneRequest prefers them to the pane, so bytes left
  // behind would be decoded again in place of whatever is typed next.
  sourceBytes_.reset();
  ClearResult();
  ShowSourceTab();
}

// The file is read and decoded on the worker; a file that cannot be read shows "Read Error !!" when
// the worker is done (FinishDecode).
void TFormPlumerd::Open1Click() {
  if (Busy()) return;
  if (OpenDialog1->exec() != QDialog::Accepted) return;
  const QString path = OpenDialog1->selectedFiles().value(0);
  // Busy() is asked again because the dialog ran its own event loop, during which a decode or a
  // pending close may have begun. An empty selection arrives here as an empty path.
  if (path.isEmpty() || !QFileInfo(path).isFile() || Busy() || closePending_) return;
  SetCurrentFileName(path);
  LoadFileAndDecode(path, DecodeOrigin::Open);
}

void TFormPlumerd::SaveAs1Click() {
  if (Busy()) return;
  SaveDialog1->selectFile(QStringLiteral("default"));
  if (SaveDialog1->exec() != QDialog::Accepted) return;
  const QString path = SaveDialog1->selectedFiles().value(0);
  if (path.isEmpty()) return;
  // Any answer but Yes, including closing the box, leaves the existing file alone.
  if (QFileInfo::exists(path) &&
      msgbox::Show(this, QMessageBox::Warning, QStringLiteral("Over Write ?"), QMessageBox::Yes | QMessageBox::No) !=
          QMessageBox::Yes) {
    return;
  }
  bool written = false;
  // Building the bytes converts the whole pane and may throw; that ends in the same message as a
  // failed write.
  try {
    const std::string bytes = ActivePaneBytes();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves the old file intact, except where the fallback below has to write to it
    // directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a folder we may not create files in
    // The order matters: a failed open or a short write stops the chain before commit(), and the
    // unfinished temporary file is discarded with the object.
    written = file.open(QIODevice::WriteOnly) &&
              file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
              file.commit();
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) msgbox::Show(this, QMessageBox::Critical, QStringLiteral("Write Error !!"));
}

void TFormPlumerd::Exit1Click() { close(); }

// Enabling of the edit commands, for the Edit menu and the context menu alike.
void TFormPlumerd::Edit1Click() {
  const QPlainTextEdit* pane = ActivePane();
  const bool selection = pane->textCursor().hasSelection();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  Undo2->setEnabled(pane->document()->isUndoAvailable());
  Cut2->setEnabled(selection);
  Copy2->setEnabled(selection);
  Paste2->setEnabled(clip != nullptr && clip->hasText());
  SelectAll2->setEnabled(!pane->document()->isEmpty());
}

// Applies the rules of Edit1Click to the context menu's own set of actions. A change to one
// belongs in the other as well.
void TFormPlumerd::PopupMenu1Popup() {
  const QPlainTextEdit* pane = ActivePane();
  const bool selection = pane->textCursor().hasSelection();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  Undo1->setEnabled(pane->document()->isUndoAvailable());
  Cut1->setEnabled(selection);
  Copy1->setEnabled(selection);
  Paste1->setEnabled(clip != nullptr && clip->hasText());
  SelectAll1->setEnabled(!pane->document()->isEmpty());
}

// These commands do not test whether they apply; QPlainTextEdit ignores an undo without history
// and a cut or copy without a selection.
void TFormPlumerd::Undo2Click() { ActivePane()->undo(); }
void TFormPlumerd::Cut2Click() { ActivePane()->cut(); }
void TFormPlumerd::Copy2Click() { ActivePane()->copy(); }
void TFormPlumerd::Paste2Click() { ActivePane()->paste(); }
void TFormPlumerd::SelectAll2Click() { ActivePane()->selectAll(); }

void TFormPlumerd::Document1Click() {
  const QString path = document::DocumentPath();
  if (!QFileInfo(path).isFile()) {
    msgbox::Show(this, QMessageBox::Warning, tr("The guide %1 was not found.").arg(QDir::toNativeSeparators(path)));
    return;
  }
  // Without a desktop that opens text files (no xdg-open), the guide is shown here.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) ShowGuide(path);
}

void TFormPlumerd::ShowGuide(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    msgbox::Show(this, QMessageBox::Warning, tr("The guide %1 cannot be read: %2").arg(path, file.errorString()));
    return;
  }
  auto* viewer = new QDialog(this);
  viewer->setObjectName(QStringLiteral("DocumentViewer"));
  // The viewer is shown without blocking and no pointer to it is kept, so it has to delete itself
  // when closed. Each call opens another one.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setWindowTitle(tr("Plumeread Document"));
  auto* text = new QPlainTextEdit(viewer);
  text->setReadOnly(true);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(QString::fromUtf8(file.readAll()));
  auto* layout = new QVBoxLayout(viewer);
  layout->addWidget(text);
  viewer->resize(760, 560);
  viewer->show();
}

void TFormPlumerd::About1Click() {
  msgbox::Show(this, QMessageBox::Information, QString::fromStdString(about::AboutText()));
}

void TFormPlumerd::WordWrap1Click() { SetWordWrap(WordWrap1->isChecked()); }

void TFormPlumerd::Font1Click() {
  // Created on first use and then kept. As a child of the window it is deleted along with it.
  if (FontDialog1 == nullptr) {
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
  }
  // before and offered must describe the same font, because StateFromDialog compares the choice
  // with offered to decide what to keep from before. That is why offered is computed again once
  // before has changed.
  fontfile::FontState before = fontState_;
  QFont offered = fontconv::DialogFont(fontState_);
  if (systemDefaultFont_) {
    // The dialog starts from the font the panes show, which becomes the state's face and height.
    const QByteArray family = systemDefaultFont_->family().toUtf8();
    before.name = decoder::Utf8ToShiftJis(std::string_view(family.constData(), static_cast<std::size_t>(family.size())));
    // Negative by the state's convention for character height: a font of 16 pixels is stored as
    // -16.
    before.height = -systemDefaultFont_->pixelSize();
    offered = fontconv::DialogFont(before);
  }
  FontDialog1->setCurrentFont(offered);
  // Cancelling changes nothing, since only the local copies have been touched so far.
  if (FontDialog1->exec() != QDialog::Accepted) return;
  fontState_ = fontconv::StateFromDialog(before, offered, FontDialog1->selectedFont());
  // From here on the chosen state counts, and the next opening of the dialog starts from
  // fontState_ alone.
  systemDefaultFont_.reset();
  ApplyPaneFont();
}

void TFormPlumerd::Button1Click() {
  if (Busy()) return;
  SetCurrentFileName(QString());
  OpenDialog1->selectFile(QString());
  RichEdit1->clear();
  // With the file's bytes gone, PaneRequest takes its source from the pane, which is the text
  // pasted below.
  sourceBytes_.reset();
  ClearResult();
  // Pasting into the emptied pane makes the clipboard replace the old source instead of adding to
  // it.
  RichEdit1->paste();
  StartDecode(PaneRequest(), DecodeOrigin::Paste);  // the Result tab follows when it is done
}

void TFormPlumerd::Button2Click() {
  QString text;
  if (ResultShownUnedited()) {
    text = ResultText();
    // The pane's text separates lines with a bare LF, so "a\nb" goes to the clipboard as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  } else {
    const std::string bytes = panetext::LinesWithCrLf(RichEdit2->toPlainText());
    text = panetext::FromBytes(bytes);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  }
  QGuiApplication::clipboard()->setText(text);
}
