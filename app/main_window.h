// The Plumeread window: the Source and Result tabs with their panes, the menus, the button bar, the
// find bar and the status line, and every command they offer. Decoding itself is the core's; this class
// hands the source to a worker thread and shows what comes back.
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
#include "recent_files.h"
#include "source_code.h"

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
class FindBar;
class SourcePane;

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

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `configFolder`: where "plumerd.ini" and "plumerd.fnt" are read and written.
  // `commandLineFile`: the first command-line argument, opened once the window is first shown.
  MainWindow(QString configFolder, QString commandLineFile, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Starts decoding the Source pane's text on the worker thread; decodeFinished follows. False, and
  // nothing done, while a decode or the loading of a file is under way.
  bool decodeSource();

  // A decode, or the loading of a file into the window, is under way.
  bool isBusy() const { return decoding_ || loading_; }

  // The start-up step (the panes' font, the command line's file) has not run yet.
  bool startUpPending() const { return startUpPending_; }

  // The decode command the worker runs, decoder::DecodeSource unless replaced (tests pause decodes
  // with a stand-in).
  void setDecodeFunction(decodetask::DecodeFunction decode);

  // A drop from the file manager: the first dropped item, when it is an existing file, is opened.
  void openDroppedFile(const QMimeData* dropped);

  // A later start asked this instance to open a file: it is opened as File > Open opens one, once
  // whatever runs now has ended, and the window comes forward.
  void openFileFromAnotherStart(const QString& path);

  // A second start asked this instance to come forward.
  void bringForward();

  QString currentFileName() const { return currentFileName_; }
  const fontfile::FontState& fontState() const { return fontState_; }
  // The code the Source pane shows its text in.
  sourcecode::Code sourceCode() const { return sourceCode_; }
  const QStringList& recentFiles() const { return recent_.Paths(); }

 public slots:
  // Esc: a running decode stops at its next progress point and leaves the Result pane empty.
  void cancelDecode();

 signals:
  // A decode has ended and its result, if any, is shown: `decoded` when the source looked like a mail
  // message and was decoded.
  void decodeFinished(bool decoded);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;  // schedules the start-up step once
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void startUp();
  void decodeOnResultTab();
  void newSource();
  void open();
  void openRecent(const QString& path);
  void saveAs();
  void updateEditActions();
  void undo();
  void cut();
  void copy();
  void paste();
  void selectAll();
  void showFindBar();
  void zoomIn();
  void zoomOut();
  void showDocument();
  void decodeWithNewOptions();
  void about();
  void toggleWordWrap();
  void chooseFont();
  void pasteSourceAndResult();
  void copyResult();
  void escape();
  void finishDecode();
  void finishSourceDocument();
  void showDecodeProgress();

 private:
  // What started a decode decides what follows it.
  enum class DecodeOrigin {
    Pane,    // a change to the Result tab
    Option,  // a decode option changed: the Result keeps its place
    Paste,   // Paste Source & Result: the Result tab follows
    Open,    // File > Open, the command line, a later start: the Result tab follows a decode, the file
             // fills the Source pane, errors are shown
    Load,    // a drop: as Open, but errors are not shown
  };

  // Construction, one piece each.
  void createActions();
  void createMenus();
  void createPanes();
  void createFindBar();
  void createButtonBar();
  void createStatusLine();
  void createWorker();
  QFileDialog* openDialog();
  QFileDialog* saveDialog();
  void readSettings();
  void readFontFile();
  void writeSettings();
  void writeFontFile();

  // Small helpers shared by the commands.
  QPlainTextEdit* activePane() const;
  bool sourceTabActive() const;
  void showSourceTab();
  void showResultTab();
  void setCurrentFileName(const QString& path);
  void setSourceCode(sourcecode::Code code);
  void clearSource();
  void clearResult();
  void applyWordWrap(bool on);
  void applyPaneFont();
  void showContextMenu(const QPoint& globalPos);
  void loadFile(const QString& path, DecodeOrigin origin);
  void rememberRecent(const QString& path);
  void updateRecentMenu();
  decodetask::Request paneRequest() const;
  std::string_view sourceLineBreak() const;
  void startDecode(decodetask::Request request, DecodeOrigin origin);
  void showResult(decodetask::Outcome& outcome);
  void startSourceDocument(std::shared_ptr<const std::string> fileBytes);
  void showNotice(const QString& text);
  void endLoad();
  void stopWorker();
  std::string activePaneBytes() const;
  bool resultShownUnedited() const;
  QString resultText() const;
  decoder::TextCode chosenTextCode() const;
  void setBusyCursor();
  void restoreCursor();
  void finishPendingWork();
  void updateEscape();

  // Controls; their object names are the ones the tests and the rest of the program know them by.
  QTabWidget* tabs_ = nullptr;
  QWidget* sourceTab_ = nullptr;
  QWidget* resultTab_ = nullptr;
  SourcePane* sourcePane_ = nullptr;
  QPlainTextEdit* resultPane_ = nullptr;
  FindBar* findBar_ = nullptr;
  QLabel* statusText_ = nullptr;
  QLabel* statusNotice_ = nullptr;  // a short notice beside the file name, fading away
  QLabel* sourceCodeLabel_ = nullptr;  // the code the Source pane shows
  QTimer* noticeTimer_ = nullptr;
  class QPropertyAnimation* noticeFade_ = nullptr;
  QProgressBar* progressBar_ = nullptr;  // a decode's progress, once it has run for a while
  QFileDialog* openDialog_ = nullptr;  // made by openDialog() and saveDialog(), after the start-up step
  QFileDialog* saveDialog_ = nullptr;
  QFontDialog* fontDialog_ = nullptr;
  QMenu* contextMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* optionMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction *newAct_ = nullptr, *openAct_ = nullptr, *saveAsAct_ = nullptr, *exitAct_ = nullptr;
  // One action per edit command, shared by the Edit menu, the context menu and the shortcuts.
  QAction *undoAct_ = nullptr, *cutAct_ = nullptr, *copyAct_ = nullptr, *pasteAct_ = nullptr,
          *selectAllAct_ = nullptr, *findAct_ = nullptr;
  QAction *wordWrapAct_ = nullptr, *hideFileCodeAct_ = nullptr, *atCorrectionAct_ = nullptr, *fontAct_ = nullptr;
  QAction *zoomInAct_ = nullptr, *zoomOutAct_ = nullptr;
  QAction* unicodeResultAct_ = nullptr;  // the panes, Copy Result and Save As give the Unicode result
  QMenu* textCodeMenu_ = nullptr;        // the code text is read in: the labels, or one chosen here
  std::array<QAction*, std::size(kTextCodeChoices)> textCodeActs_{};
  QAction *documentAct_ = nullptr, *aboutAct_ = nullptr;
  QWidget* buttonBar_ = nullptr;
  QPushButton *pasteButton_ = nullptr, *copyResultButton_ = nullptr, *exitButton_ = nullptr, *saveAsButton_ = nullptr;

  // Index 0 the Source pane, index 1 the Result pane.
  std::array<QPlainTextEdit*, 2> panes_{};

  QString configFolder_;
  QString commandLineFile_;
  QString currentFileName_;
  QString pendingOpen_;  // a file a later start asked for while the window was busy
  RecentFiles recent_;
  fontfile::FontState fontState_;
  int zoomSteps_ = 0;  // Ctrl+plus and Ctrl+minus, on top of the stored font
  // The bytes the Source pane was filled from (a file's, or a paste's), while the pane is unedited:
  // decodes and Save As use them, so that bytes the pane cannot show are not lost.
  std::shared_ptr<const std::string> sourceBytes_;
  bool sourceFromFile_ = false;  // sourceBytes_ are a file's, decoded as a file is
  sourcecode::Code sourceCode_ = sourcecode::Code::ShiftJis;
  // The line break the Source pane's text gets as bytes: the file's own; for a paste or typed text the
  // code's own (CR LF for Shift_JIS, LF for UTF-8) when empty.
  std::string sourceLineBreak_;
  // The panes' font while no font file was read and the stored face is not installed.
  std::optional<QFont> systemDefaultFont_;
  // The bytes of the result the Result pane shows; Copy Result and Save As use them while the pane is
  // unedited, so that characters survive that a round trip through Unicode would change.
  std::shared_ptr<const std::string> resultBytes_;
  decoder::ResultCode resultCode_ = decoder::ResultCode::ShiftJis;  // what resultBytes_ are written in
  bool resultEdited_ = false;  // the Result pane's document changed after the decode filled it
  std::optional<int> keptScroll_;  // where the Result was scrolled to before an option's decode
  std::unique_ptr<msgbox::MessageBoxPlacer> placer_;
  std::unique_ptr<NameOnlyIconProvider> iconProvider_;  // outlives the dialogs that use it

  // The worker: one decode at a time, then, for a file, the Source pane's document.
  decodetask::DecodeFunction decode_;
  std::shared_ptr<decodetask::DecodeChannel> channel_;  // of the decode or load under way
  QFutureWatcher<decodetask::Outcome> decodeWatcher_;
  QFutureWatcher<decodetask::SourceDocument> sourceWatcher_;
  DecodeOrigin decodeOrigin_ = DecodeOrigin::Pane;
  QString loadPath_;               // the file being loaded
  QElapsedTimer decodeClock_;      // how long the decode under way has run
  QTimer* progressTimer_ = nullptr;
  QShortcut* escapeShortcut_ = nullptr;  // Esc: live while a decode runs or the find bar is open
  bool cancelledByUser_ = false;   // Esc asked the decode under way to stop

  bool startUpPending_ = true;   // until the first paint's start-up step has run
  bool decoding_ = false;        // a decode runs on the worker
  bool loading_ = false;         // a file is being loaded: read, decoded, shown in the Source pane
  bool closePending_ = false;    // a close arrived while busy
  bool closed_ = false;          // the close handler has run
  bool firstPaintQueued_ = false;
};
