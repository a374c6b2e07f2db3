// The Plumeread window: the Source and Result tabs with their panes, the menus, the button bar and
// the status line, and every command they offer. Decoding itself is the core's; this class hands the
// source to a worker thread and shows what comes back.
#pragma once
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "decode_task.h"
#include "font_state.h"
#include "name_only_icon_provider.h"

class QAction;
class QFileDialog;
class QFontDialog;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTimer;

namespace msgbox {
class MessageBoxPlacer;
}

// The choices of Option > Text Code, in menu order; their index is what plumerd.ini keeps.
struct TextCodeChoice {
  const char* objectName;
  const char* caption;
  decoder::TextCode code;
};
inline constexpr TextCodeChoice kTextCodeChoices[] = {
    {"TextCodeAuto1", "&Auto", decoder::TextCode::Auto},
    {"TextCodeJis1", "&ISO-2022-JP", decoder::TextCode::Iso2022Jp},
    {"TextCodeSjis1", "&Shift_JIS", decoder::TextCode::ShiftJis},
    {"TextCodeEuc1", "&EUC-JP", decoder::TextCode::EucJp},
    {"TextCodeUtf81", "&UTF-8", decoder::TextCode::Utf8},
};

class TFormPlumerd : public QMainWindow {
  Q_OBJECT

 public:
  // Values of the Result-tab marker, the `Tag` property of TabSheet2.
  enum ResultTabMarker { kMarkerIdle = 0, kMarkerStartupPending = 1, kMarkerProgramSwitch = 2 };

  // `configFolder`: where "plumerd.ini" and "plumerd.fnt" are read and written.
  // `commandLineFile`: the first command-line argument, opened on the first paint when it names a file.
  TFormPlumerd(QString configFolder, QString commandLineFile, QWidget* parent = nullptr);
  ~TFormPlumerd() override;

  // Starts decoding the Source pane's text on the worker thread; decodeFinished follows. False, and
  // nothing done, while a decode or the loading of a file is under way.
  bool DecodeSource();

  // A decode, or the loading of a file into the window, is under way.
  bool Busy() const { return decoding_ || loading_; }

  // The decode command the worker runs, decoder::DecodeSource unless replaced (tests pause decodes
  // with a stand-in).
  void SetDecodeFunction(decodetask::DecodeFunction decode);

  // A drop from the file manager: the first dropped item, when it is an existing file, is opened.
  void WMDropFiles(const QMimeData* dropped);

  // A second start asked this instance to come forward.
  void BringForward();

  QString CurrentFileName() const { return currentFileName_; }
  const fontfile::FontState& FontDialogState() const { return fontState_; }

 public slots:
  // Esc: a running decode stops at its next progress point and leaves the Result pane empty.
  void CancelDecode();

 signals:
  // A decode has ended and its result, if any, is shown: `decoded` when the source looked like a mail
  // message and was decoded.
  void decodeFinished(bool decoded);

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
  void DecodeOptionChanged();
  void About1Click();
  void PopupMenu1Popup();
  void WordWrap1Click();
  void Font1Click();
  void Button1Click();
  void Button2Click();
  void FinishDecode();
  void FinishSourceDocument();
  void ShowDecodeProgress();

 private:
  // What started a decode decides what follows it.
  enum class DecodeOrigin {
    Pane,   // DecodeSource: a change to the Result tab
    Paste,  // Paste Source & Result: the Result tab follows
    Open,   // File > Open: the Result tab follows a decode, the file fills the Source pane, errors are shown
    Load,   // a drop or the command line: as Open, but errors are not shown
  };

  // Construction, one piece each.
  void createActions();
  void createMenus();
  void createPanes();
  void createButtonBar();
  void createStatusLine();
  void createDialogs();
  void createWorker();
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
  void LoadFileAndDecode(const QString& path, DecodeOrigin origin);
  decodetask::Request PaneRequest() const;
  void StartDecode(decodetask::Request request, DecodeOrigin origin);
  void ShowResult(decodetask::Outcome& outcome);
  void StartSourceDocument(std::shared_ptr<const std::string> fileBytes);
  void ShowNotice(const QString& text);
  void EndLoad();
  void StopWorker();
  std::string ActivePaneBytes() const;
  void ShowGuide(const QString& path);
  bool ResultShownUnedited() const;
  QString ResultText() const;
  decoder::TextCode ChosenTextCode() const;
  void SetBusyCursor();
  void RestoreDefaultCursor();
  void FinishPendingClose();

  // Controls, named as the tests and the rest of the program know them.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QPlainTextEdit* RichEdit1 = nullptr;  // Source pane
  QPlainTextEdit* RichEdit2 = nullptr;  // Result pane
  QLabel* StatusBar1Text = nullptr;
  QLabel* StatusNotice1 = nullptr;       // a short notice beside the file name, fading away
  QTimer* noticeTimer_ = nullptr;
  class QPropertyAnimation* noticeFade_ = nullptr;
  QProgressBar* ProgressBar1 = nullptr;  // a decode's progress, once it has run for a while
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
  QAction* UnicodeResult1 = nullptr;  // the panes, Copy Result and Save As give the Unicode result
  QMenu* TextCode1 = nullptr;         // the code text is read in: the labels, or one chosen here
  std::array<QAction*, std::size(kTextCodeChoices)> TextCodes{};
  QAction *Document1 = nullptr, *About1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

  // Index 0 the Source pane, index 1 the Result pane.
  std::array<QPlainTextEdit*, 2> Edits{};

  QString configFolder_;
  QString commandLineFile_;
  QString currentFileName_;
  fontfile::FontState fontState_;
  // The bytes the Source pane was filled from (a file's), while the pane is unedited: decodes and
  // Save As use them, so that bytes the pane cannot show are not lost.
  std::shared_ptr<const std::string> sourceBytes_;
  // The panes' font while no font file was read and the stored face is not installed.
  std::optional<QFont> systemDefaultFont_;
  // The bytes of the result the Result pane shows; Copy Result and Save As use them while the pane is
  // unedited, so that characters survive that a round trip through Unicode would change.
  std::optional<std::string> resultBytes_;
  decoder::ResultCode resultCode_ = decoder::ResultCode::ShiftJis;  // what resultBytes_ are written in
  bool resultEdited_ = false;  // the Result pane's document changed after the decode filled it
  std::unique_ptr<msgbox::MessageBoxPlacer> placer_;
  std::unique_ptr<NameOnlyIconProvider> iconProvider_;  // outlives the dialogs that use it

  // The worker: one decode at a time, then, for a file, the Source pane's document.
  decodetask::DecodeFunction decode_;
  std::shared_ptr<decodetask::DecodeChannel> channel_;  // of the decode or load under way
  QFutureWatcher<decodetask::Outcome> decodeWatcher_;
  QFutureWatcher<std::unique_ptr<QTextDocument>> sourceWatcher_;
  DecodeOrigin decodeOrigin_ = DecodeOrigin::Pane;
  QString loadPath_;               // the file being loaded
  QElapsedTimer decodeClock_;      // how long the decode under way has run
  QTimer* progressTimer_ = nullptr;
  QShortcut* cancelShortcut_ = nullptr;  // Esc, live only while a decode runs

  bool decoding_ = false;        // a decode runs on the worker
  bool loading_ = false;         // a file is being loaded: read, decoded, shown in the Source pane
  bool closePending_ = false;    // a close arrived while busy
  bool closed_ = false;          // the close handler has run
  bool firstPaintQueued_ = false;
};
