// The Plumeread window: the Source and Result tabs with their panes, the menus, the button bar and
// the status line, and every command they offer. Decoding itself is the core's; this class turns pane
// text into Shift_JIS bytes, hands them over and shows what comes back.
#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <functional>
#include <optional>
#include <string>

#include "font_state.h"
#include "name_only_icon_provider.h"

class QAction;
class QFileDialog;
class QFontDialog;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace msgbox {
class MessageBoxPlacer;
}

class TFormPlumerd : public QMainWindow {
  Q_OBJECT

 public:
  // Values of the Result-tab marker, the `Tag` property of TabSheet2.
  enum ResultTabMarker { kMarkerIdle = 0, kMarkerStartupPending = 1, kMarkerProgramSwitch = 2 };

  // `configFolder`: where "plumerd.ini" and "plumerd.fnt" are read and written.
  // `commandLineFile`: the first command-line argument, opened on the first paint when it names a file.
  TFormPlumerd(QString configFolder, QString commandLineFile, QWidget* parent = nullptr);
  ~TFormPlumerd() override;

  // Decodes the Source pane (or, for a file that exists, the bytes the window read from it) into the
  // Result pane. True when the source looked like a mail message and a result was shown.
  bool DecodeSource(const QString& fileName = QString());

  // A drop from the file manager: the first dropped item, when it is an existing file, is opened.
  void WMDropFiles(const QMimeData* dropped);

  // A second start asked this instance to come forward.
  void BringForward();

  QString CurrentFileName() const { return currentFileName_; }
  const fontfile::FontState& FontDialogState() const { return fontState_; }

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void paintEvent(QPaintEvent* event) override;  // schedules FormPaint once
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void FormPaint();
  void PageControl1Change();
  void New1Click();
  void Open1Click();
  void SaveAs1Click();
  void Exit1Click();
  void Edit1Click();
  void Undo2Click();
  void Cut2Click();
  void Copy2Click();
  void Paste2Click();
  void SelectAll2Click();
  void Document1Click();
  void About1Click();
  void PopupMenu1Popup();
  void WordWrap1Click();
  void Font1Click();
  void Button1Click();
  void Button2Click();

 private:
  // Construction, one piece each.
  void createActions();
  void createMenus();
  void createPanes();
  void createButtonBar();
  void createStatusLine();
  void createDialogs();
  void readSettings();
  void readFontFile();
  void writeSettings();
  void writeFontFile();

  // Small helpers shared by the commands.
  QPlainTextEdit* ActivePane() const;
  bool SourceTabActive() const;
  int ResultTabMarker() const;
  void SetResultTabMarker(int marker);
  void ShowSourceTab();
  void ShowResultTabByProgram();
  void SetCurrentFileName(const QString& path);
  void ClearResult();
  void SetWordWrap(bool on);
  void ApplyPaneFont();
  void ShowPopupMenu(const QPoint& globalPos);
  void LoadFileAndDecode(const QString& path);
  std::optional<std::string> ReadFileBytes(const QString& path) const;
  // The Source pane's first lines as Shift_JIS, joined by CR LF.
  std::string LeadingPaneLines(int count) const;
  std::string ActivePaneBytes() const;
  void ShowGuide(const QString& path);
  bool ResultShownUnedited() const;
  void SetBusyCursor();
  void RestoreDefaultCursor();
  void FinishPendingClose();
  static void ProcessPendingPaints();

  // Controls, named as the tests and the rest of the program know them.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QPlainTextEdit* RichEdit1 = nullptr;  // Source pane
  QPlainTextEdit* RichEdit2 = nullptr;  // Result pane
  QLabel* StatusBar1Text = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QFontDialog* FontDialog1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* Option1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction *New1 = nullptr, *Open1 = nullptr, *SaveAs1 = nullptr, *Exit1 = nullptr;
  QAction *Undo2 = nullptr, *Cut2 = nullptr, *Copy2 = nullptr, *Paste2 = nullptr, *SelectAll2 = nullptr;
  QAction *Undo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *SelectAll1 = nullptr;
  QAction *WordWrap1 = nullptr, *HideFile1 = nullptr, *AT1 = nullptr, *Font1 = nullptr;
  QAction *Document1 = nullptr, *About1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

  // Index 0 the Source pane, index 1 the Result pane.
  std::array<QPlainTextEdit*, 2> Edits{};

  QString configFolder_;
  QString commandLineFile_;
  QString currentFileName_;
  fontfile::FontState fontState_;
  // The panes' font while no font file was read and the stored face is not installed.
  std::optional<QFont> systemDefaultFont_;
  // The bytes of the last result shown; Copy Result and Save As use them while the Result pane is
  // unedited, so that characters survive that a round trip through Unicode would change.
  std::optional<std::string> lastResult_;
  QString shownResult_;  // the Result pane's text as the decode left it
  // The bytes of the file just loaded into the Source pane, read once and handed to the decoder.
  QString loadedFilePath_;
  std::optional<std::string> loadedFileBytes_;
  std::unique_ptr<msgbox::MessageBoxPlacer> placer_;
  std::unique_ptr<NameOnlyIconProvider> iconProvider_;  // outlives the dialogs that use it
  bool Busy() const { return decoding_ || loading_; }
 public:
  // Runs at every progress point of a decode (tests look inside a running decode through it).
  std::function<void()> decodeProbe_;
 private:
  bool decoding_ = false;        // DecodeSource is running
  bool loading_ = false;         // a file is being loaded into the Source pane
  bool closePending_ = false;    // a close arrived while busy
  bool closed_ = false;          // the close handler has run
  bool firstPaintQueued_ = false;
};
