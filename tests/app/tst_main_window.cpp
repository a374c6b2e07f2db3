// The Plumeread window in-process: its controls, commands, shortcuts, enabling rules, the start-up
// step, drops, dialogs, message boxes, the find bar, the Source pane's code, recent files, the
// settings and font files it reads and writes, and decodes on the worker thread (busy cursor,
// progress bar, Esc, closing meanwhile, large mails).
#include <QtTest>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "decode_task.h"
#include "document_viewer.h"
#include "find_bar.h"
#include "decoder/decoder.h"
#include "font_stream.h"
#include "main_window.h"
#include "message_box_placement.h"
#include "pane_text.h"
#include "system_font.h"

namespace {

// A small mail in Shift_JIS whose body has a full-width at sign: decoded from its file it stays;
// decoded from the pane with @ Correction on it becomes "@".
const QByteArray kMail =
    "From: sender@example.jp\r\n"
    "To: receiver@example.jp\r\n"
    "Subject: greeting\r\n"
    "Content-Type: text/plain; charset=Shift_JIS\r\n"
    "\r\n"
    "user\x81\x97" "example.jp \x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n";
const QString kFullWidthAt = QString::fromUtf8("＠");
const QString kGreeting = QString::fromUtf8("こんにちは");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs `handle` on the next modal dialog of type T, once it is up.
template <typename T>
void WhenModal(std::function<void(T*)> handle) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, handle = std::move(handle)] {
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal == nullptr || !modal->isVisible() || modal->property("handledByTest").toBool()) return;
    // Handled once per showing: a dialog that is shown again is handled again.
    modal->setProperty("handledByTest", true);
    QObject::connect(
        modal, &QDialog::finished, modal, [modal] { modal->setProperty("handledByTest", false); },
        Qt::SingleShotConnection);
    timer->stop();
    timer->deleteLater();
    handle(modal);
  });
  timer->start();
}

// Chooses `path` in the next file dialog; an empty path cancels it.
void ChooseFile(const QString& path, std::function<void()> then = {}, std::function<void(QFileDialog*)> look = {}) {
  WhenModal<QFileDialog>([path, then, look](QFileDialog* dialog) {
    if (look) look(dialog);
    if (path.isEmpty()) {
      dialog->reject();
    } else {
      // Typed into the name field, as a user would; selectFile() leaves a focused field alone.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      static_cast<QDialog*>(dialog)->accept();
    }
    if (then) then();
  });
}

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QPoint pos;
  QSize size;
};

// Answers the next message box with `answer` and records what it showed; `then` runs after the answer.
void AnswerMessageBox(SeenBox* seen, QMessageBox::StandardButton answer, std::function<void()> then = {}) {
  WhenModal<QMessageBox>([seen, answer, then](QMessageBox* box) {
    QTest::qWait(20);  // let the box settle where it is placed
    seen->caption = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->buttons = box->standardButtons();
    seen->pos = box->pos();
    seen->size = box->size();
    if (QAbstractButton* button = box->button(answer)) button->click();
    if (then) then();
  });
}

// A stand-in decode that stops inside the worker until the test opens the gate: it reports `fraction`
// first (when not negative), waits, then runs the real decoder, whose progress callback is the
// window's, so a cancel asked for meanwhile stops it there. It outlives the test's own object, since
// the window keeps the function.
class DecodeGate {
 public:
  ~DecodeGate() { Open(); }  // a failing test never leaves the worker waiting

  decodetask::DecodeFunction Decoder(double fraction = -1) {
    return [state = state_, fraction](std::string_view pane, std::optional<std::string_view> file,
                                      const decoder::DecodeOptions& options) {
      if (fraction >= 0) (void)options.progress(fraction);
      {
        std::unique_lock lock(state->mutex);
        state->reached = true;
        state->worker = QThread::currentThread();
        state->opened.wait(lock, [&] { return state->open; });
      }
      decoder::DecodeResult result = decoder::DecodeSource(pane, file, options);
      std::lock_guard lock(state->mutex);
      state->status = result.status;
      return result;
    };
  }
  bool Reached() const {
    std::lock_guard lock(state_->mutex);
    return state_->reached;
  }
  QThread* Worker() const {
    std::lock_guard lock(state_->mutex);
    return state_->worker;
  }
  std::optional<decoder::DecodeStatus> Status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  void Open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->opened.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool reached = false;
    bool open = false;
    QThread* worker = nullptr;
    std::optional<decoder::DecodeStatus> status;  // what the real decoder answered
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void startsWithTheFormsControls();
  void menusHoldTheirItemsInOrder();
  void markerIsPendingUntilTheFirstPaint();
  void commandLineMailIsDecodedFromTheFile();
  void commandLineFileThatIsNoMail();
  void commandLineArgumentThatIsNoFile_data();
  void commandLineArgumentThatIsNoFile();
  void resultTabDecodesThePaneAgain();
  void pasteSourceAndResult();
  void pasteWithEmptyClipboardEndsOnEmptyResult();
  void copyResultCopiesTheDecodersText_data();
  void copyResultCopiesTheDecodersText();
  void copyResultAfterEditingCopiesThePane();
  void dropOpensOnlyTheFirstFile();
  void dropOfAFolderChangesNothing();
  void newClearsEverything();
  void editCommandsFollowThePane();
  void optionsInvertTheirCheckMarks();
  void openThroughTheDialog();
  void openReadErrorKeepsTheName();
  void saveAsWritesTheActivePane();
  void sourceThatIsNoMailSaysSo();
  void changingADecodeOptionDecodesAgain();
  void unicodeResultShowsEveryCharacter();
  void unEditedSourceKeepsItsFilesBytes_data();
  void unEditedSourceKeepsItsFilesBytes();
  void saveAsAsksBeforeOverwriting();
  void saveAsReportsWriteError();
  void aboutBoxIsCentredOverTheWindow();
  void boxOverAWindowLeftOfTheScreenStartsThereToo();
  void documentOpensTheGuide();
  void settingsAreReadAndWrittenBack();
  void offScreenPositionIsKept();
  void maximisedRectangleIsStored();
  void fontFileSetsThePanesFont();
  void withoutAFontFileThePanesUseTheSystemsJapaneseMonospace();
  void damagedFontFileKeepsWhatWasRead();
  void fontDialogCarriesCharsetAndColour();
  void closeStillEndsWhenFilesCannotBeWritten();
  void decodeRunsOnTheWorkerAndRefusesASecond();
  void busyCursorAboveTheThreshold_data();
  void busyCursorAboveTheThreshold();
  void progressBarAfterASecond_data();
  void progressBarAfterASecond();
  void escapeCancelsARunningDecode_data();
  void escapeCancelsARunningDecode();
  void closeDuringADecodeStopsItAndThenCloses();
  void destroyingTheWindowWaitsForTheWorker();
  void largeMailFillsBothPanes();
  void bringForwardRestoresAMinimisedWindow();
  void sourcePaneShowsItsOwnCode_data();
  void sourcePaneShowsItsOwnCode();
  void pastedTextTakesTheCodeItNeeds();
  void shortcutsReachTheCommands();
  void findBarSearchesTheActivePane();
  void escapeCancelsADecodeBeforeClosingTheFindBar();
  void zoomLeavesTheStoredFontAlone();
  void recentFilesAreListedAndKept();
  void anotherStartsFileOpensHere();
  void optionChangeKeepsTheScrollPosition();

 private:
  std::unique_ptr<MainWindow> Start(const QString& commandLineFile = QString());
  template <typename T>
  T* Find(const char* name) const {
    return form_->findChild<T*>(QString::fromLatin1(name));
  }
  QPlainTextEdit* Source() const { return Find<QPlainTextEdit>("RichEdit1"); }
  QPlainTextEdit* Result() const { return Find<QPlainTextEdit>("RichEdit2"); }
  QTabWidget* Tabs() const { return Find<QTabWidget>("PageControl1"); }
  QWidget* ResultSheet() const { return Find<QWidget>("TabSheet2"); }
  QString Status() const { return Find<QLabel>("StatusBar1Text")->text(); }
  QAction* Action(const char* name) const { return Find<QAction>(name); }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
  bool OnResultTab() const { return Tabs()->currentWidget() == ResultSheet(); }
  QString MailFile();
  QString ConfigPath(const char* name) const { return config_->filePath(QString::fromLatin1(name)); }
  void CloseWindow();
  // Waits until no decode or file load is under way.
  bool Idle() const {
    return QTest::qWaitFor([this] { return !form_->isBusy(); });
  }
  void Drop(const QString& path);
  // The settings file asks for the Shift_JIS result (the window's default is the Unicode one).
  void ChooseShiftJisResult() { QVERIFY(WriteAll(ConfigPath("plumerd.ini"), "[OPTION]\r\nUNICODE_RESULT=0\r\n")); }

  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<QTemporaryDir> files_;
  std::unique_ptr<MainWindow> form_;
};

void MainWindowTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  files_ = std::make_unique<QTemporaryDir>();
  QGuiApplication::clipboard()->clear();
}

void MainWindowTest::cleanup() {
  form_.reset();
}

std::unique_ptr<MainWindow> MainWindowTest::Start(const QString& commandLineFile) {
  auto form = std::make_unique<MainWindow>(config_->path(), commandLineFile);
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  // The first paint is over and a file named on the command line is loaded.
  if (!QTest::qWaitFor([&] { return !form->startUpPending() && !form->isBusy(); })) return nullptr;
  return form;
}

// A file dropped on the Source pane, as a user would drop it.
void MainWindowTest::Drop(const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Source()->viewport(), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Source()->viewport(), &drop);
}

QString MainWindowTest::MailFile() {
  const QString path = files_->filePath("mail.eml");
  if (!QFileInfo::exists(path)) WriteAll(path, kMail);
  return path;
}

void MainWindowTest::CloseWindow() {
  form_->close();
  QTRY_VERIFY(!form_->isVisible());
}

// ---------------------------------------------------------------- the form

void MainWindowTest::startsWithTheFormsControls() {
  form_ = Start();
  QVERIFY(form_);
  QCOMPARE(form_->windowTitle(), QStringLiteral("Plumeread"));
  QCOMPARE(form_->minimumSize(), QSize(513, 385));
  // Without stored settings the window takes about two thirds of the screen, centred.
  const QRect screen = form_->screen()->availableGeometry();
  QCOMPARE(form_->size(), (screen.size() * 2 / 3).expandedTo(QSize(513, 385)));
  QVERIFY(qAbs(form_->geometry().center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(form_->geometry().center().y() - screen.center().y()) <= 1);
  QCOMPARE(Tabs()->count(), 2);
  QCOMPARE(Tabs()->tabText(0), QStringLiteral("&Source"));
  QCOMPARE(Tabs()->tabText(1), QStringLiteral("&Result"));
  QCOMPARE(Tabs()->widget(0), Find<QWidget>("TabSheet1"));
  QVERIFY(Tabs()->currentWidget() == Find<QWidget>("TabSheet1"));
  QCOMPARE(Source()->parentWidget(), Find<QWidget>("TabSheet1"));
  QCOMPARE(Result()->parentWidget(), ResultSheet());
  QVERIFY(Source()->toPlainText().isEmpty());
  QVERIFY(Result()->toPlainText().isEmpty());

  const struct {
    const char* name;
    const char* caption;
    QRect geometry;
  } buttons[] = {{"Button1", "&Paste Source && Result", {0, 2, 145, 21}},
                 {"Button2", "&Copy Result", {144, 2, 145, 21}},
                 {"Button4", "Save &As", {288, 2, 73, 21}},
                 {"Button3", "E&xit", {360, 2, 73, 21}}};
  for (const auto& b : buttons) {
    QPushButton* button = Button(b.name);
    QVERIFY2(button != nullptr, b.name);
    QCOMPARE(button->text(), QString::fromLatin1(b.caption));
    QCOMPARE(button->geometry(), b.geometry);
    QCOMPARE(button->parentWidget(), Find<QWidget>("Panel1"));
  }
  QVERIFY(!Button("Button2")->isEnabled());
  QVERIFY(Find<QStatusBar>("StatusBar1") != nullptr);
  QCOMPARE(Status(), QStringLiteral("File :"));
  QCOMPARE(form_->currentFileName(), QString());

  // First run: every option on, so both panes wrap; the result is the Unicode one.
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), QStringLiteral("Shift_JIS"));
  for (const char* option : {"WordWrap1", "HideFile1", "AT1", "UnicodeResult1"}) {
    QVERIFY(Action(option)->isCheckable());
    QVERIFY2(Action(option)->isChecked(), option);
  }
  QCOMPARE(Source()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(Result()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QVERIFY(!Source()->tabChangesFocus());

  // The dialog's state keeps the Windows face, 12 pixels high; that face not being installed, the
  // panes show the system's Japanese monospace font (see the test on the font without a file).
  QCOMPARE(form_->fontState().name, std::string(fontfile::kDefaultFace));
  QCOMPARE(form_->fontState().height, -12);
}

void MainWindowTest::menusHoldTheirItemsInOrder() {
  form_ = Start();
  QVERIFY(form_);
  auto captions = [](const QMenu* menu) {
    QStringList list;
    for (const QAction* a : menu->actions()) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
  };
  auto names = [](const QMenu* menu) {
    QStringList list;
    for (const QAction* a : menu->actions()) list << a->objectName();
    return list;
  };
  QStringList titles;
  for (const QAction* a : Find<QMenuBar>("MainMenu1")->actions()) titles << a->text();
  QCOMPARE(titles, QStringList({"&File", "&Edit", "&Option", "&Help"}));
  QCOMPARE(captions(Find<QMenu>("File1")),
           QStringList({"&New", "&Open...", "Open &Recent", "-", "Save &As...", "-", "E&xit"}));
  QCOMPARE(names(Find<QMenu>("File1")), QStringList({"New1", "Open1", "OpenRecent1", "N3", "SaveAs1", "N4", "Exit1"}));
  QCOMPARE(captions(Find<QMenu>("Edit1")),
           QStringList({"&Undo", "-", "Cu&t", "&Copy", "&Paste", "-", "Select &All", "-", "&Find..."}));
  QCOMPARE(names(Find<QMenu>("Edit1")),
           QStringList({"Undo2", "N5", "Cut2", "Copy2", "Paste2", "N6", "SelectAll2", "N7", "Find1"}));
  QCOMPARE(captions(Find<QMenu>("Option1")),
           QStringList({"&Word Wrap", "&Hide File Code", "&@ Correction", "&Unicode Result", "&Text Code", "Font...",
                        "-", "Zoom &In", "Zoom &Out"}));
  QCOMPARE(names(Find<QMenu>("Option1")), QStringList({"WordWrap1", "HideFile1", "AT1", "UnicodeResult1", "TextCode1",
                                                       "Font1", "N8", "ZoomIn1", "ZoomOut1"}));
  QCOMPARE(captions(Find<QMenu>("TextCode1")),
           QStringList({"&Auto", "&ISO-2022-JP", "&Shift_JIS", "&EUC-JP", "&UTF-8"}));
  QCOMPARE(captions(Find<QMenu>("Help1")), QStringList({"&Document", "&About"}));
  QCOMPARE(captions(Find<QMenu>("PopupMenu1")),
           QStringList({"&Undo", "-", "Cu&t", "&Copy", "&Paste", "-", "Select &All"}));
  // The context menu holds the Edit menu's own actions: one action per command.
  QCOMPARE(names(Find<QMenu>("PopupMenu1")), QStringList({"Undo2", "N1", "Cut2", "Copy2", "Paste2", "N2", "SelectAll2"}));
  for (const char* name : {"Undo2", "Cut2", "Copy2", "Paste2", "SelectAll2"})
    QVERIFY(Find<QMenu>("PopupMenu1")->actions().contains(Action(name)));
  // The desktop's standard keys, and F1 as always.
  const struct {
    const char* action;
    QKeySequence::StandardKey key;
  } keys[] = {{"New1", QKeySequence::New},       {"Open1", QKeySequence::Open},   {"SaveAs1", QKeySequence::Save},
              {"Undo2", QKeySequence::Undo},     {"Cut2", QKeySequence::Cut},
              {"Copy2", QKeySequence::Copy},     {"Paste2", QKeySequence::Paste}, {"SelectAll2", QKeySequence::SelectAll},
              {"Find1", QKeySequence::Find},     {"ZoomIn1", QKeySequence::ZoomIn}, {"ZoomOut1", QKeySequence::ZoomOut}};
  for (const auto& k : keys) QVERIFY2(Action(k.action)->shortcuts().contains(QKeySequence(k.key)), k.action);
  QCOMPARE(Action("SaveAs1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  QCOMPARE(Action("Exit1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QCOMPARE(Action("Document1")->shortcut(), QKeySequence(Qt::Key_F1));
  for (QWidget* w : {static_cast<QWidget*>(Source()), static_cast<QWidget*>(Result()), static_cast<QWidget*>(Tabs())}) {
    QCOMPARE(w->contextMenuPolicy(), Qt::CustomContextMenu);
  }
}

void MainWindowTest::markerIsPendingUntilTheFirstPaint() {
  MainWindow form(config_->path(), MailFile());
  QVERIFY(form.startUpPending());
  // Before the first paint nothing is loaded and a change of tab does not decode.
  QTabWidget* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"))->setPlainText(QString::fromLatin1(kMail));
  tabs->setCurrentIndex(1);
  QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"))->toPlainText().isEmpty());
  tabs->setCurrentIndex(0);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTRY_VERIFY(!form.startUpPending());
  QTRY_VERIFY(!form.isBusy());
  QVERIFY(form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"))->toPlainText().contains(kGreeting));
}

void MainWindowTest::commandLineMailIsDecodedFromTheFile() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  QCOMPARE(form_->currentFileName(), MailFile());
  QCOMPARE(Source()->toPlainText(), panetext::FromBytes(kMail.toStdString()));
  QVERIFY(Source()->isEnabled());
  QVERIFY(Result()->toPlainText().contains(kGreeting));
  // Decoded from the file, so @ Correction did not apply; the switch to the Result tab did not
  // decode again from the pane (which would have corrected it).
  QVERIFY(Result()->toPlainText().contains(kFullWidthAt));
  QVERIFY(Button("Button2")->isEnabled());
  QVERIFY(Tabs()->isEnabled());
  QVERIFY(!form_->startUpPending());
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::commandLineFileThatIsNoMail() {
  const QString path = files_->filePath("notes.txt");
  QVERIFY(WriteAll(path, "just a note\r\nsecond line\r\n"));
  form_ = Start(path);
  QVERIFY(form_);
  QVERIFY(!OnResultTab());
  QCOMPARE(Source()->toPlainText(), QStringLiteral("just a note\nsecond line\n"));
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY(!Button("Button2")->isEnabled());
  QCOMPARE(Status(), QStringLiteral("File : ") + path);
}

void MainWindowTest::commandLineArgumentThatIsNoFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("missing file") << "missing";
  QTest::newRow("folder") << "folder";
  QTest::newRow("no argument") << "none";
}

void MainWindowTest::commandLineArgumentThatIsNoFile() {
  // A file that cannot be read says so, as Open does, and its name stays in the status line.
  QFETCH(QString, kind);
  const QString argument = kind == "missing" ? files_->filePath("does-not-exist.eml")
                           : kind == "folder" ? files_->path()
                                              : QString();
  SeenBox box;
  if (!argument.isEmpty()) AnswerMessageBox(&box, QMessageBox::Ok);
  form_ = Start(argument);
  QVERIFY(form_);
  QVERIFY(!OnResultTab());
  QVERIFY(Source()->toPlainText().isEmpty());
  if (argument.isEmpty()) {
    QCOMPARE(Status(), QStringLiteral("File :"));
    return;
  }
  QTRY_COMPARE(box.text, QStringLiteral("Read Error !!"));
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(Status(), QStringLiteral("File : ") + argument);
  QVERIFY(Source()->isEnabled());
  QVERIFY(form_->recentFiles().isEmpty());  // only files that were read are remembered
}

void MainWindowTest::resultTabDecodesThePaneAgain() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  Result()->setPlainText(QStringLiteral("typed into the result"));
  Tabs()->setCurrentIndex(0);
  QCOMPARE(Result()->toPlainText(), QStringLiteral("typed into the result"));  // no decode on the way back
  Source()->appendPlainText(QStringLiteral("added line"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  // Rebuilt from the pane, without the file: @ Correction applies now and the edit is taken up.
  const QString result = Result()->toPlainText();
  QVERIFY(!result.contains(QStringLiteral("typed into the result")));
  QVERIFY(result.contains(QStringLiteral("user@example.jp")));
  QVERIFY(!result.contains(kFullWidthAt));
  QVERIFY(result.contains(QStringLiteral("added line")));
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
}

void MainWindowTest::pasteSourceAndResult() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  Tabs()->setCurrentIndex(0);
  QGuiApplication::clipboard()->setText(QString::fromUtf8("Subject: pasted\nFrom: someone\n\nbody ＠ here\n"));
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  QVERIFY(Idle());
  QVERIFY(OnResultTab());
  QVERIFY(!form_->startUpPending());
  QCOMPARE(Status(), QStringLiteral("File :"));
  QCOMPARE(form_->currentFileName(), QString());
  QCOMPARE(Source()->toPlainText(), QString::fromUtf8("Subject: pasted\nFrom: someone\n\nbody ＠ here\n"));
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("body @ here")));
  QVERIFY(Button("Button2")->isEnabled());
}

void MainWindowTest::pasteWithEmptyClipboardEndsOnEmptyResult() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  QVERIFY(Button("Button2")->isEnabled());
  Tabs()->setCurrentIndex(0);
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  QVERIFY(Idle());
  QVERIFY(OnResultTab());
  QVERIFY(Source()->toPlainText().isEmpty());
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY(!Button("Button2")->isEnabled());
}

void MainWindowTest::copyResultCopiesTheDecodersText_data() {
  QTest::addColumn<bool>("unicode");
  QTest::newRow("Unicode result") << true;
  QTest::newRow("Shift_JIS result") << false;
}

void MainWindowTest::copyResultCopiesTheDecodersText() {
  // Either result goes to the clipboard with LF line breaks, as every copy on this desktop does.
  QFETCH(bool, unicode);
  if (!unicode) ChooseShiftJisResult();
  form_ = Start(MailFile());
  QVERIFY(form_);
  QCOMPARE(Action("UnicodeResult1")->isChecked(), unicode);
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  decoder::DecodeOptions options;
  options.resultCode = unicode ? decoder::ResultCode::Unicode : decoder::ResultCode::ShiftJis;
  const auto result = decoder::DecodeSource(kMail.toStdString(), kMail.toStdString(), options);
  QVERIFY(result.status == decoder::DecodeStatus::Decoded);
  const std::string copied = decoder::ClipboardText(result.text, options.resultCode);
  const QString expected = unicode ? panetext::FromUtf8(copied) : panetext::FromBytes(copied);
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
  QVERIFY(!QGuiApplication::clipboard()->text().contains(QLatin1Char('\r')));
  QVERIFY(QGuiApplication::clipboard()->text().contains(kGreeting));
  // Select All and Copy in the pane gives the same text.
  Action("SelectAll2")->trigger();
  Action("Copy2")->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void MainWindowTest::copyResultAfterEditingCopiesThePane() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  Result()->setPlainText(QString::fromUtf8("edited\n結果"));
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("edited\n結果\n"));
}

void MainWindowTest::dropOpensOnlyTheFirstFile() {
  form_ = Start();
  QVERIFY(form_);
  const QString second = files_->filePath("second.eml");
  QVERIFY(WriteAll(second, "Subject: second\r\n\r\nsecond body\r\n"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(MailFile()), QUrl::fromLocalFile(second), QUrl::fromLocalFile(files_->path())});
  // Dropped on the Source pane, as a user would.
  QWidget* target = Source()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QVERIFY(drop.isAccepted());
  QVERIFY(Idle());
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  QVERIFY(OnResultTab());
  QVERIFY(Result()->toPlainText().contains(kGreeting));
  QVERIFY(!Result()->toPlainText().contains(QStringLiteral("second body")));
  QVERIFY(Result()->toPlainText().contains(kFullWidthAt));  // decoded from the file
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(Source()->isEnabled());
}

void MainWindowTest::dropOfAFolderChangesNothing() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  const QString before = Result()->toPlainText();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(files_->path()), QUrl::fromLocalFile(MailFile())});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &drop);
  QCOMPARE(Result()->toPlainText(), before);
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  QVERIFY(OnResultTab());
}

void MainWindowTest::newClearsEverything() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  Action("New1")->trigger();
  QVERIFY(!OnResultTab());
  QVERIFY(Source()->toPlainText().isEmpty());
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY(!Button("Button2")->isEnabled());
  QCOMPARE(Status(), QStringLiteral("File :"));
  QCOMPARE(form_->currentFileName(), QString());
  QCOMPARE(Find<QFileDialog>("OpenDialog1")->selectedFiles().value(0).section('/', -1), QString());
}

void MainWindowTest::editCommandsFollowThePane() {
  form_ = Start();
  QVERIFY(form_);
  QMenu* edit = Find<QMenu>("Edit1");
  QMenu* popup = Find<QMenu>("PopupMenu1");
  auto state = [&](const char* undo, const char* cut, const char* copy, const char* paste, const char* all) {
    return QList<bool>{Action(undo)->isEnabled(), Action(cut)->isEnabled(), Action(copy)->isEnabled(),
                       Action(paste)->isEnabled(), Action(all)->isEnabled()};
  };
  // Empty pane, empty clipboard.
  Q_EMIT edit->aboutToShow();
  QCOMPARE(state("Undo2", "Cut2", "Copy2", "Paste2", "SelectAll2"), QList<bool>({false, false, false, false, false}));
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  Q_EMIT popup->aboutToShow();
  QCOMPARE(state("Undo2", "Cut2", "Copy2", "Paste2", "SelectAll2"), QList<bool>({false, false, false, true, false}));

  // Typed text with a selection.
  Source()->setFocus();
  QTest::keyClicks(Source(), QStringLiteral("hello"));
  QTest::keyClick(Source(), Qt::Key_Left, Qt::ShiftModifier);
  Q_EMIT edit->aboutToShow();
  QCOMPARE(state("Undo2", "Cut2", "Copy2", "Paste2", "SelectAll2"), QList<bool>({true, true, true, true, true}));

  // The commands act on the active pane.
  Action("Cut2")->trigger();
  QCOMPARE(Source()->toPlainText(), QStringLiteral("hell"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("o"));
  Q_EMIT popup->aboutToShow();
  Action("SelectAll2")->trigger();
  Q_EMIT popup->aboutToShow();
  Action("Copy2")->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hell"));
  Action("Undo2")->trigger();
  QCOMPARE(Source()->toPlainText(), QStringLiteral("hello"));

  // On the Result tab the rules look at the Result pane, which is empty here.
  Result()->setPlainText(QString());
  Tabs()->setCurrentIndex(1);  // decodes "hello", which is no mail: the Result pane stays empty
  QVERIFY(Idle());
  Q_EMIT edit->aboutToShow();
  QCOMPARE(state("Undo2", "Cut2", "Copy2", "Paste2", "SelectAll2"), QList<bool>({false, false, false, true, false}));
  Action("Paste2")->trigger();
  QCOMPARE(Result()->toPlainText(), QStringLiteral("hell"));
}

void MainWindowTest::optionsInvertTheirCheckMarks() {
  form_ = Start();
  QVERIFY(form_);
  Action("WordWrap1")->trigger();
  QVERIFY(!Action("WordWrap1")->isChecked());
  QCOMPARE(Source()->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(Result()->lineWrapMode(), QPlainTextEdit::NoWrap);
  Action("WordWrap1")->trigger();
  QCOMPARE(Result()->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  Action("AT1")->trigger();
  QVERIFY(!Action("AT1")->isChecked());
  Action("HideFile1")->trigger();
  QVERIFY(!Action("HideFile1")->isChecked());
  // @ Correction off takes effect at the next decode.
  Source()->setPlainText(QString::fromUtf8("Subject: x\n\na＠b\n"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(QString::fromUtf8("a＠b")));
}

void MainWindowTest::openThroughTheDialog() {
  form_ = Start();
  QVERIFY(form_);
  QString title;
  QStringList filters;
  ChooseFile(MailFile(), {}, [&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
  });
  Action("Open1")->trigger();
  QVERIFY(Idle());
  QCOMPARE(title, QStringLiteral("Open File"));
  QCOMPARE(filters.value(0), QStringLiteral("Text & Email Files (*.txt;*.eml) (*.txt *.eml)"));
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  QVERIFY(OnResultTab());
  QVERIFY(Result()->toPlainText().contains(kFullWidthAt));

  // Cancelling changes nothing.
  ChooseFile(QString());
  Action("Open1")->trigger();
  QVERIFY(OnResultTab());
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
}

void MainWindowTest::openReadErrorKeepsTheName() {
  form_ = Start();
  QVERIFY(form_);
  // A file that exists but cannot be read, for every user including root.
  const QString unreadable = QStringLiteral("/proc/self/mem");
  SeenBox box;
  ChooseFile(unreadable, [&] { AnswerMessageBox(&box, QMessageBox::Ok); });
  Action("Open1")->trigger();
  // The worker reads the file; the box comes up once it has failed.
  QTRY_COMPARE(box.text, QStringLiteral("Read Error !!"));
  QVERIFY(Idle());
  QCOMPARE(box.caption, QStringLiteral("Plumeread"));
  QCOMPARE(box.text, QStringLiteral("Read Error !!"));
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(Status(), QStringLiteral("File : ") + unreadable);
  QVERIFY(Source()->isEnabled());
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::saveAsWritesTheActivePane() {
  ChooseShiftJisResult();
  form_ = Start(MailFile());
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  QString title;
  QString suggested;
  QString suffix;
  auto look = [&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    suffix = dialog->defaultSuffix();
  };
  const QString target = files_->filePath("saved");
  ChooseFile(target, {}, look);
  QTest::mouseClick(Button("Button4"), Qt::LeftButton);
  QCOMPARE(title, QStringLiteral("Save File"));
  QCOMPARE(suggested, QStringLiteral("mail.txt"));  // the mail's own name, in its folder
  QCOMPARE(suffix, QStringLiteral("txt"));
  decoder::DecodeOptions options;
  const auto result = decoder::DecodeSource(kMail.toStdString(), kMail.toStdString(), options);
  QVERIFY(result.status == decoder::DecodeStatus::Decoded);
  // The Shift_JIS result keeps its CR LF line breaks in a file.
  QCOMPARE(ReadAll(target + ".txt"), QByteArray::fromStdString(decoder::ClipboardText(result.text)));
  QVERIFY(ReadAll(target + ".txt").contains("\r\n"));

  // With the Source tab active the Source pane is written, its lines ended by CR LF, in Shift_JIS.
  Tabs()->setCurrentIndex(0);
  Source()->setPlainText(QString::fromUtf8("一行目\n二行目"));
  suggested.clear();
  ChooseFile(files_->filePath("source.eml"), {}, look);
  Action("SaveAs1")->trigger();
  QCOMPARE(suggested, QStringLiteral("mail.txt"));
  QCOMPARE(ReadAll(files_->filePath("source.eml")), QByteArray("\x88\xEA\x8D\x73\x96\xDA\r\n\x93\xF1\x8D\x73\x96\xDA\r\n"));
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());  // saving does not change the name

  // A source of no file suggests "default".
  Action("New1")->trigger();
  ChooseFile(QString(), {}, look);
  Action("SaveAs1")->trigger();
  QCOMPARE(suggested, QStringLiteral("default"));
}

void MainWindowTest::changingADecodeOptionDecodesAgain() {
  const QByteArray mail =
      "Subject: a\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
      "text \x81\x97 here\r\n--b\r\nContent-Type: image/png; name=a.png\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "iVBORw0KGgo=\r\n--b--\r\n";
  form_ = Start();
  QVERIFY(form_);
  Source()->setPlainText(panetext::FromBytes(mail.toStdString()));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QVERIFY(!Result()->toPlainText().contains(QStringLiteral("iVBORw0KGgo=")));
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("text @ here")));
  Action("HideFile1")->trigger();  // off: the attachment's content shows at once
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("iVBORw0KGgo=")));
  Action("AT1")->trigger();  // off: the full-width at sign stays
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(kFullWidthAt));
  // On the Source tab an option waits for the next decode.
  Tabs()->setCurrentIndex(0);
  Action("HideFile1")->trigger();
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("iVBORw0KGgo=")));
}

void MainWindowTest::sourceThatIsNoMailSaysSo() {
  form_ = Start();
  QVERIFY(form_);
  auto* notice = Find<QLabel>("StatusNotice1");
  QVERIFY(notice);
  Tabs()->setCurrentIndex(1);  // an empty pane: nothing to say
  QVERIFY(Idle());
  QVERIFY(notice->text().isEmpty());
  Tabs()->setCurrentIndex(0);
  Source()->setPlainText(QStringLiteral("just a note, not a mail"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY2(notice->text().contains(QStringLiteral("mail message")), qPrintable(notice->text()));
  QTRY_VERIFY_WITH_TIMEOUT(notice->text().isEmpty(), 10000);  // it fades away
  QCOMPARE(Status(), QStringLiteral("File :"));
}

void MainWindowTest::unicodeResultShowsEveryCharacter() {
  const QByteArray mail =
      "Subject: =?UTF-8?B?8J+YgCDtlZzquIA=?=\r\nContent-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n"
      + QByteArray("\xE4\xBC\x9A\xE8\xAD\xB0 \xF0\x9F\x98\x80 \xED\x95\x9C\xEA\xB8\x80 caf\xC3\xA9\r\n").toBase64() + "\r\n";
  const QString path = files_->filePath("unicode.eml");
  QVERIFY(WriteAll(path, mail));
  form_ = Start(path);
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString hangul = QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80");
  QVERIFY(Action("UnicodeResult1")->isChecked());  // on by default
  QVERIFY(Result()->toPlainText().contains(emoji));
  Action("UnicodeResult1")->trigger();  // decodes again at once
  QVERIFY(Idle());
  QVERIFY(!Result()->toPlainText().contains(emoji));  // the Shift_JIS result has the geta mark there
  Action("UnicodeResult1")->trigger();
  QVERIFY(Idle());
  QVERIFY2(Result()->toPlainText().contains(QStringLiteral("Subject: ") + emoji + QStringLiteral(" ") + hangul),
           qPrintable(Result()->toPlainText()));
  QVERIFY(Result()->toPlainText().contains(emoji + QStringLiteral(" ") + hangul + QString::fromUtf8(" caf\xC3\xA9")));

  // Save As on the Result tab writes the Unicode result: UTF-8 with LF.
  decoder::DecodeOptions unicode;
  unicode.resultCode = decoder::ResultCode::Unicode;
  const auto expected = decoder::DecodeSource(mail.toStdString(), mail.toStdString(), unicode);
  QVERIFY(expected.status == decoder::DecodeStatus::Decoded);
  ChooseFile(files_->filePath("unicode-result.txt"), {});
  Action("SaveAs1")->trigger();
  const QByteArray saved = ReadAll(files_->filePath("unicode-result.txt"));
  QCOMPARE(saved, QByteArray::fromStdString(decoder::ClipboardText(expected.text, decoder::ResultCode::Unicode)));
  QVERIFY(!saved.contains('\r'));

  // Copy Result gives the same text.
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  QVERIFY(QGuiApplication::clipboard()->text().contains(emoji));

  // Text Code decodes again at once too, and both options are kept for the next start.
  QSignalSpy decodes(form_.get(), &MainWindow::decodeFinished);
  Action("TextCodeSjis1")->trigger();
  QVERIFY(Idle());
  QCOMPARE(decodes.count(), 1);
  QVERIFY(Action("TextCodeSjis1")->isChecked());
  QVERIFY(!Action("TextCodeAuto1")->isChecked());
  Action("TextCodeAuto1")->trigger();
  QVERIFY(Idle());
  form_->close();
  form_.reset();
  form_ = Start();
  QVERIFY(form_);
  QVERIFY(Action("UnicodeResult1")->isChecked());
  QVERIFY(Action("TextCodeAuto1")->isChecked());
}

void MainWindowTest::unEditedSourceKeepsItsFilesBytes_data() {
  QTest::addColumn<QByteArray>("mail");
  QTest::newRow("raw UTF-8 body") << QByteArray(
      "Subject: utf-8\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
      "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE4\xBB\xB6 \xF0\x9F\x98\x80 \xED\x95\x9C caf\xC3\xA9\r\n");
  QTest::newRow("bytes that are no cp932") << QByteArray(
      "Subject: odd bytes\r\n\r\nA\x80" "B\xA0" "C\xFD\xFE\xFF D\x82\r\n\x85\x40 \xEF\xBB\xBF end\r\n");
}

void MainWindowTest::unEditedSourceKeepsItsFilesBytes() {
  // While the Source pane is unedited, decodes and Save As work from the file's own bytes, which the
  // pane's text cannot always hold.
  QFETCH(QByteArray, mail);
  const QString path = files_->filePath("mail.eml");
  QVERIFY(WriteAll(path, mail));
  form_ = Start(path);
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  const QString first = Result()->toPlainText();
  QVERIFY(!first.isEmpty());
  for (int flip = 0; flip < 3; ++flip) {
    Tabs()->setCurrentIndex(0);
    Tabs()->setCurrentIndex(1);
    QVERIFY(Idle());
    QCOMPARE(Result()->toPlainText(), first);
  }
  Tabs()->setCurrentIndex(0);
  ChooseFile(files_->filePath("saved.eml"), {});
  Action("SaveAs1")->trigger();
  QCOMPARE(ReadAll(files_->filePath("saved.eml")), mail);

  // Once edited, the pane's text is the source again.
  Source()->appendPlainText(QStringLiteral("edited"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("edited")));
}

void MainWindowTest::saveAsAsksBeforeOverwriting() {
  form_ = Start();
  QVERIFY(form_);
  Source()->setPlainText(QStringLiteral("new text"));
  const QString target = files_->filePath("existing.txt");
  QVERIFY(WriteAll(target, "old"));
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SeenBox box;
    ChooseFile(target, [&box, answer] { AnswerMessageBox(&box, answer); });
    Action("SaveAs1")->trigger();
    QCOMPARE(box.caption, QStringLiteral("Plumeread"));
    QCOMPARE(box.text, QStringLiteral("Over Write ?"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ReadAll(target), answer == QMessageBox::No ? QByteArray("old") : QByteArray("new text\r\n"));
  }
}

void MainWindowTest::saveAsReportsWriteError() {
  form_ = Start();
  QVERIFY(form_);
  Source()->setPlainText(QStringLiteral("text"));
  SeenBox error;
  // Typed without extension, the name becomes /proc/version.txt, which nobody may create.
  ChooseFile(QStringLiteral("/proc/version"), [&] { AnswerMessageBox(&error, QMessageBox::Ok); });
  Action("SaveAs1")->trigger();
  QCOMPARE(error.caption, QStringLiteral("Plumeread"));
  QCOMPARE(error.text, QStringLiteral("Write Error !!"));
  QCOMPARE(error.icon, QMessageBox::Critical);
  QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/version.txt")));
}

void MainWindowTest::aboutBoxIsCentredOverTheWindow() {
  form_ = Start();
  QVERIFY(form_);
  form_->move(40, 30);
  QTRY_COMPARE(form_->pos(), QPoint(40, 30));
  SeenBox box;
  AnswerMessageBox(&box, QMessageBox::Ok);
  Action("About1")->trigger();
  QCOMPARE(box.caption, QStringLiteral("Plumeread"));
  QCOMPARE(box.text.section('\n', 0, 0), QStringLiteral("Plumeread Version 1.8"));
  QVERIFY(box.text.section('\n', 1, 1).contains(QStringLiteral("2026")));
  const QRect frame = form_->frameGeometry();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const placement::ScreenPoint expected = placement::MessageBoxPosition(
      {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
      {0, 0, box.size.width(), box.size.height()}, screen.width(), screen.height());
  QCOMPARE(box.pos, QPoint(expected.x, expected.y));
}

void MainWindowTest::boxOverAWindowLeftOfTheScreenStartsThereToo() {
  form_ = Start();
  QVERIFY(form_);
  form_->move(-400, 30);
  QTRY_COMPARE(form_->pos(), QPoint(-400, 30));
  SeenBox ours;
  AnswerMessageBox(&ours, QMessageBox::Ok);
  Action("About1")->trigger();
  // Centred over the window, which puts it partly left of the screen: no correction is made.
  const int expectedX = (-400 + (-400 + form_->frameGeometry().width())) / 2 - ours.size.width() / 2;
  // The offscreen platform nudges a window at negative coordinates by its fake frame afterwards.
  const int frame = (form_->frameGeometry().width() - form_->width()) / 2;
  QVERIFY2(qAbs(ours.pos.x() - expectedX) <= frame, qPrintable(QString::number(ours.pos.x())));
  QVERIFY(ours.pos.x() < 0);

  // A box with another caption keeps the toolkit's own placement, which stays on the screen.
  SeenBox other;
  AnswerMessageBox(&other, QMessageBox::Ok);
  QMessageBox box(QMessageBox::Information, QStringLiteral("Other"), QStringLiteral("text"), QMessageBox::Ok,
                  form_.get());
  box.exec();
  QCOMPARE(other.caption, QStringLiteral("Other"));
  QVERIFY(other.pos.x() >= 0);
}

void MainWindowTest::documentOpensTheGuide() {
  form_ = Start();
  QVERIFY(form_);
  // The guide is looked for beside the program first: this test's own name with ".txt".
  const QString beside = QCoreApplication::applicationFilePath() + ".txt";
  const bool installed = QFileInfo::exists(QStringLiteral("/usr/share/doc/plumeread/plumeread.txt")) ||
                         QFileInfo::exists(QStringLiteral("/usr/local/share/doc/plumeread/plumeread.txt"));
  QFile::remove(beside);
  if (!installed) {
    // Missing: a warning names the path, and nothing is opened.
    SeenBox seen;
    AnswerMessageBox(&seen, QMessageBox::Ok);
    Action("Document1")->trigger();
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY2(seen.text.contains(QStringLiteral(".txt")), qPrintable(seen.text));
    QVERIFY(form_->findChild<DocumentViewer*>() == nullptr);
  }
  QVERIFY(WriteAll(beside, "Plumeread guide\n\nOne line about Find.\nAnother line about Find.\n"));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // F1 opens the guide in the program's own viewer, read-only, whatever the desktop can do.
  QTest::keyClick(form_.get(), Qt::Key_F1);
  DocumentViewer* viewer = nullptr;
  QTRY_VERIFY((viewer = form_->findChild<DocumentViewer*>()) != nullptr);
  auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("DocumentText"));
  QVERIFY(text->isReadOnly());
  QVERIFY(text->toPlainText().startsWith(QStringLiteral("Plumeread guide")));
  // Its text is searchable.
  auto* find = viewer->findChild<FindBar*>();
  QVERIFY(find->isVisibleTo(viewer));
  find->setText(QStringLiteral("Find"));
  QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Find"));
  const int first = text->textCursor().position();
  QVERIFY(find->findNext());
  QVERIFY(text->textCursor().position() > first);
  QCOMPARE(text->extraSelections().size(), 2);

  // "Open in Editor" reports a failing opener in words.
  viewer->setOpener({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo no editor here >&2; exit 3"),
                     QStringLiteral("opener")});
  QSignalSpy failed(viewer, &DocumentViewer::openerFailed);
  SeenBox seen;
  AnswerMessageBox(&seen, QMessageBox::Ok);
  viewer->findChild<QPushButton*>(QStringLiteral("OpenInEditor1"))->click();
  QTRY_COMPARE(failed.count(), 1);
  QTRY_VERIFY(!seen.text.isEmpty());
  QVERIFY2(seen.text.contains(QStringLiteral("code 3")) && seen.text.contains(QStringLiteral("no editor here")),
           qPrintable(seen.text));
  // An opener that cannot start at all says so too.
  viewer->setOpener({QStringLiteral("/nonexistent/opener")});
  SeenBox missing;
  AnswerMessageBox(&missing, QMessageBox::Ok);
  viewer->findChild<QPushButton*>(QStringLiteral("OpenInEditor1"))->click();
  QTRY_COMPARE(failed.count(), 2);
  QTRY_VERIFY(missing.text.contains(QStringLiteral("could not be started")));
  viewer->close();
  QFile::remove(beside);
}

// ---------------------------------------------------------------- settings and font files

void MainWindowTest::settingsAreReadAndWrittenBack() {
  QVERIFY(WriteAll(ConfigPath("plumerd.ini"),
                   "; my notes\r\n[Plumeread]\r\nVersion=0.9\r\n\r\n[OPTION]\r\nPOS_X=$20\r\nPOS_Y=40\r\nPOS_W=100\r\n"
                   "POS_H=500\r\nWORD_WRAP=0x0\r\nATMK_CORR=2\r\nHIDE_FILE=0\r\nMINE=kept\r\n[Elsewhere]\r\na=b\r\n"));
  form_ = Start();
  QVERIFY(form_);
  QCOMPARE(form_->pos(), QPoint(32, 40));
  QCOMPARE(form_->size(), QSize(513, 500));  // a width below the minimum is raised to it
  QVERIFY(!Action("WordWrap1")->isChecked());
  QCOMPARE(Source()->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(Result()->lineWrapMode(), QPlainTextEdit::NoWrap);
  QVERIFY(Action("AT1")->isChecked());
  QVERIFY(!Action("HideFile1")->isChecked());
  CloseWindow();
  QCOMPARE(ReadAll(ConfigPath("plumerd.ini")),
           QByteArray("; my notes\r\n[Plumeread]\r\nVersion=1.8\r\n\r\n[OPTION]\r\nPOS_X=32\r\nPOS_Y=40\r\nPOS_W=513\r\n"
                      "POS_H=500\r\nWORD_WRAP=0\r\nATMK_CORR=1\r\nHIDE_FILE=0\r\nMINE=kept\r\nUNICODE_RESULT=1\r\nTEXT_CODE=0\r\n[Elsewhere]\r\na=b\r\n"));
  QCOMPARE(ReadAll(ConfigPath("plumerd.fnt")), QByteArray::fromStdString(fontfile::WriteFontStream({})));
}

void MainWindowTest::offScreenPositionIsKept() {
  QVERIFY(WriteAll(ConfigPath("plumerd.ini"), "[OPTION]\nPOS_X=-2000\nPOS_Y=-10\n"));
  form_ = Start();
  QVERIFY(form_);
  QCOMPARE(form_->pos(), QPoint(-2000, -10));
  CloseWindow();
  const QByteArray ini = ReadAll(ConfigPath("plumerd.ini"));
  QVERIFY2(ini.contains("POS_X=-2000") && ini.contains("POS_Y=-10"), ini.constData());
}

void MainWindowTest::maximisedRectangleIsStored() {
  form_ = Start();
  QVERIFY(form_);
  form_->showMaximized();
  QTRY_VERIFY(form_->isMaximized());
  QTRY_VERIFY(form_->width() > 513);
  const QRect maximised(form_->pos(), form_->size());
  CloseWindow();
  form_.reset();
  form_ = Start();
  QVERIFY(form_);
  QVERIFY(!form_->isMaximized());
  QCOMPARE(QRect(form_->pos(), form_->size()), maximised);
}

void MainWindowTest::fontFileSetsThePanesFont() {
  fontfile::FontState state;
  state.name = "IPAGothic";
  state.height = -20;
  state.bold = true;
  state.italic = true;
  state.color = 0x0000FF;  // clRed
  QVERIFY(WriteAll(ConfigPath("plumerd.fnt"), QByteArray::fromStdString(fontfile::WriteFontStream(state))));
  form_ = Start();
  QVERIFY(form_);
  for (QPlainTextEdit* pane : {Source(), Result()}) {
    QCOMPARE(pane->font().families().value(0), QStringLiteral("IPAGothic"));
    QCOMPARE(pane->font().pixelSize(), 20);
    QVERIFY(pane->font().bold());
    QVERIFY(pane->font().italic());
    QCOMPARE(pane->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
  }
  CloseWindow();
  QCOMPARE(ReadAll(ConfigPath("plumerd.fnt")), QByteArray::fromStdString(fontfile::WriteFontStream(state)));
}

void MainWindowTest::withoutAFontFileThePanesUseTheSystemsJapaneseMonospace() {
  // The stored default face is a Windows font that is not installed here.
  form_ = Start();
  QVERIFY(form_);
  const QString expected = systemfont::JapaneseMonospaceFamily();
  const QFont first = Source()->font();
  for (QPlainTextEdit* pane : {Source(), Result()}) {
    QCOMPARE(QFontInfo(pane->font()).family(), QFontInfo(QFont(expected)).family());
    QVERIFY(pane->font().pixelSize() >= 12);
  }
  // The font file keeps the stored state: nothing was picked.
  CloseWindow();
  QCOMPARE(ReadAll(ConfigPath("plumerd.fnt")), QByteArray::fromStdString(fontfile::WriteFontStream(fontfile::FontState{})));
  // The next start finds that file, which still holds no pick: the same font again.
  form_ = Start();
  QVERIFY(form_);
  for (QPlainTextEdit* pane : {Source(), Result()}) QCOMPARE(pane->font(), first);
}

void MainWindowTest::damagedFontFileKeepsWhatWasRead() {
  fontfile::FontState state;
  state.name = "Other";
  state.height = -16;
  state.charset = 0;
  const std::string stream = fontfile::WriteFontStream(state);
  QVERIFY(WriteAll(ConfigPath("plumerd.fnt"),
                   QByteArray::fromStdString(stream.substr(0, stream.find("\x09" "Font.Name")))));
  form_ = Start();
  QVERIFY(form_);
  QCOMPARE(Source()->font().pixelSize(), 16);
  QCOMPARE(Source()->font().families().value(0), QString::fromUtf8("ＭＳ ゴシック"));
  QCOMPARE(form_->fontState().charset, 0);
}

void MainWindowTest::fontDialogCarriesCharsetAndColour() {
  fontfile::FontState state;
  state.charset = 0;
  state.color = 0x008000;
  state.pitch = fontfile::FontPitch::Fixed;
  QVERIFY(WriteAll(ConfigPath("plumerd.fnt"), QByteArray::fromStdString(fontfile::WriteFontStream(state))));
  form_ = Start();
  QVERIFY(form_);
  // Confirmed as offered: the face this system substitutes for the Windows face is not taken over.
  QString dialogName;
  WhenModal<QFontDialog>([&dialogName](QFontDialog* dialog) {
    dialogName = dialog->objectName();
    static_cast<QDialog*>(dialog)->accept();
  });
  Action("Font1")->trigger();
  QCOMPARE(dialogName, QStringLiteral("FontDialog1"));
  QCOMPARE(form_->fontState().name, std::string(fontfile::kDefaultFace));
  QCOMPARE(form_->fontState().height, -12);

  // Another face with a bold style, at 12 points.
  const QString offered = QFontInfo(Source()->font()).family();
  QString other;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
    if (family != offered && QFontDatabase::styles(family).contains(QStringLiteral("Bold")) &&
        std::all_of(family.begin(), family.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      other = family;
      break;
    }
  }
  if (other.isEmpty()) QSKIP("no second font family with a bold style on this system");
  WhenModal<QFontDialog>([other](QFontDialog* dialog) {
    QFont font(other);
    font.setPointSize(12);
    font.setBold(true);
    dialog->setCurrentFont(font);
    static_cast<QDialog*>(dialog)->accept();
  });
  Action("Font1")->trigger();
  const fontfile::FontState after = form_->fontState();
  QCOMPARE(QString::fromStdString(after.name), other);
  QCOMPARE(after.height, -16);  // 12 points at 96 pixels per inch
  QVERIFY(after.bold);
  QCOMPARE(after.charset, 0);
  QCOMPARE(after.color, 0x008000);
  QCOMPARE(after.pitch, fontfile::FontPitch::Fixed);
  QCOMPARE(Source()->font().pixelSize(), 16);
  QVERIFY(Result()->font().bold());

  // Cancelling keeps the font.
  WhenModal<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
  Action("Font1")->trigger();
  QCOMPARE(form_->fontState(), after);
  CloseWindow();
  QCOMPARE(ReadAll(ConfigPath("plumerd.fnt")), QByteArray::fromStdString(fontfile::WriteFontStream(after)));
}

void MainWindowTest::closeStillEndsWhenFilesCannotBeWritten() {
  // The configuration folder is a file, so neither file can be written.
  const QString blocked = files_->filePath("blocked");
  QVERIFY(WriteAll(blocked, "not a folder"));
  form_ = std::make_unique<MainWindow>(blocked, QString());
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  CloseWindow();
  QCOMPARE(ReadAll(blocked), QByteArray("not a folder"));
}

// ---------------------------------------------------------------- decoding while the window runs

void MainWindowTest::decodeRunsOnTheWorkerAndRefusesASecond() {
  form_ = Start();
  QVERIFY(form_);
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QSignalSpy finished(form_.get(), &MainWindow::decodeFinished);
  Source()->setPlainText(QString::fromLatin1(kMail));
  const QString source = Source()->toPlainText();
  Tabs()->setCurrentIndex(1);  // the user opens the Result tab
  QTRY_VERIFY(gate.Reached());
  QVERIFY(gate.Worker() != QThread::currentThread());
  // The window goes on running meanwhile, its tabs disabled.
  QVERIFY(form_->isBusy());
  QVERIFY(!Tabs()->isEnabled());
  QVERIFY(!Button("Button2")->isEnabled());

  // Every other way of starting a decode is refused while this one runs.
  QVERIFY(!form_->decodeSource());
  QGuiApplication::clipboard()->setText(QStringLiteral("Subject: other\n\nother body\n"));
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  Drop(MailFile());
  Action("New1")->trigger();
  QCOMPARE(Source()->toPlainText(), source);
  QCOMPARE(Status(), QStringLiteral("File :"));
  QCOMPARE(finished.count(), 0);

  gate.Open();
  QTRY_COMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toBool(), true);
  QVERIFY(!form_->isBusy());
  QVERIFY(Tabs()->isEnabled());
  QVERIFY(OnResultTab());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("greeting")));
  QVERIFY(Button("Button2")->isEnabled());
  QCoreApplication::processEvents();
  QCOMPARE(finished.count(), 1);  // nothing refused was started afterwards
}

void MainWindowTest::busyCursorAboveTheThreshold_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("busy");
  QTest::newRow("51200 bytes") << 51200 << false;
  QTest::newRow("51201 bytes") << 51201 << true;
}

void MainWindowTest::busyCursorAboveTheThreshold() {
  QFETCH(int, size);
  QFETCH(bool, busy);
  form_ = Start();
  QVERIFY(form_);
  // The pane's text counts with CR LF line breaks, as the decoder receives it.
  const QByteArray head = "Subject: big\r\n\r\n";
  const QByteArray text = head + QByteArray(size - head.size(), 'a');
  Source()->setPlainText(panetext::FromBytes(text.toStdString()));
  QCOMPARE(panetext::ToBytes(Source()->toPlainText()).size(), static_cast<std::size_t>(size));
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(gate.Reached());
  // The worker measured the source before it reached the gate; its word is delivered here.
  QCoreApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
  QCOMPARE(QApplication::overrideCursor() != nullptr, busy);
  gate.Open();
  QVERIFY(Idle());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(Result()->toPlainText().startsWith(QStringLiteral("Subject: big")));
}

void MainWindowTest::progressBarAfterASecond_data() {
  QTest::addColumn<double>("reported");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("value");
  QTest::newRow("a quarter reported") << 0.25 << 100 << 25;
  QTest::newRow("nothing reported: a busy indicator") << -1.0 << 0 << 0;
}

void MainWindowTest::progressBarAfterASecond() {
  QFETCH(double, reported);
  QFETCH(int, maximum);
  QFETCH(int, value);
  form_ = Start();
  QVERIFY(form_);
  auto* bar = Find<QProgressBar>("ProgressBar1");
  QVERIFY(bar != nullptr);
  QVERIFY(Find<QStatusBar>("StatusBar1")->isAncestorOf(bar));
  QVERIFY(!bar->isVisible());
  Source()->setPlainText(QString::fromLatin1(kMail));
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder(reported));
  QElapsedTimer running;
  running.start();
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(gate.Reached());
  QTRY_VERIFY(bar->isVisible());
  QVERIFY2(running.elapsed() >= 1000, "the bar is for decodes that last");
  QCOMPARE(bar->maximum(), maximum);
  if (maximum > 0) QCOMPARE(bar->value(), value);
  gate.Open();
  QVERIFY(Idle());
  QVERIFY(!bar->isVisible());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("greeting")));
}

void MainWindowTest::escapeCancelsARunningDecode_data() {
  QTest::addColumn<bool>("fromFile");
  QTest::newRow("the pane, on opening the Result tab") << false;
  QTest::newRow("a dropped file") << true;
}

void MainWindowTest::escapeCancelsARunningDecode() {
  QFETCH(bool, fromFile);
  form_ = Start();
  QVERIFY(form_);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // Large enough for the busy cursor.
  const QByteArray mail = "Subject: big\r\n\r\n" + QByteArray(60000, 'a') + "\r\n";
  const QString path = files_->filePath("big.eml");
  QVERIFY(WriteAll(path, mail));
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QSignalSpy finished(form_.get(), &MainWindow::decodeFinished);
  if (fromFile) {
    Drop(path);
  } else {
    Source()->setPlainText(panetext::FromBytes(mail.toStdString()));
    Tabs()->setCurrentIndex(1);
  }
  QTRY_VERIFY(gate.Reached());
  QCoreApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QVERIFY(!Tabs()->isEnabled());

  QTest::keyClick(form_.get(), Qt::Key_Escape);
  gate.Open();
  QTRY_COMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toBool(), false);
  QVERIFY(gate.Status() == decoder::DecodeStatus::Stopped);  // the decoder was told to stop
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY(!Button("Button2")->isEnabled());
  QVERIFY(Tabs()->isEnabled());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(Find<QLabel>("StatusNotice1")->text(), QStringLiteral("Decoding cancelled"));
  if (fromFile) {
    // Only the decode was cancelled: the file is loaded and the Source tab stays.
    QVERIFY(!OnResultTab());
    QCOMPARE(Source()->toPlainText(), panetext::FromBytes(mail.toStdString()));
    QVERIFY(Source()->isEnabled());
    QCOMPARE(Status(), QStringLiteral("File : ") + path);
  }

  // Esc with no decode running changes nothing; the next decode runs to its end.
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  form_->setDecodeFunction(nullptr);
  QVERIFY(form_->decodeSource());
  QTRY_COMPARE(finished.count(), 2);
  QCOMPARE(finished.at(1).at(0).toBool(), true);
}

void MainWindowTest::closeDuringADecodeStopsItAndThenCloses() {
  form_ = Start();
  QVERIFY(form_);
  Source()->setPlainText(QString::fromLatin1(kMail));
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(gate.Reached());
  form_->close();
  // The window waits for the worker, and writes its settings only once the worker has stopped.
  QVERIFY(form_->isVisible());
  QVERIFY(!QFileInfo::exists(ConfigPath("plumerd.ini")));
  gate.Open();
  QTRY_VERIFY(!form_->isVisible());
  QVERIFY(gate.Status() == decoder::DecodeStatus::Stopped);
  QVERIFY(Result()->toPlainText().isEmpty());
  QVERIFY(!form_->isBusy());
  QVERIFY(QFileInfo::exists(ConfigPath("plumerd.ini")));
  QVERIFY(QFileInfo::exists(ConfigPath("plumerd.fnt")));
}

void MainWindowTest::destroyingTheWindowWaitsForTheWorker() {
  form_ = Start();
  QVERIFY(form_);
  Source()->setPlainText(QString::fromLatin1(kMail));
  // A decode that goes on until it is told to stop.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto started = std::make_shared<std::atomic<bool>>(false);
  form_->setDecodeFunction([ended, started](std::string_view, std::optional<std::string_view>,
                                            const decoder::DecodeOptions& options) {
    *started = true;
    while (options.progress(0.5) == decoder::ProgressAnswer::Continue) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *ended = true;
    return decoder::DecodeResult{decoder::DecodeStatus::Stopped, {}};
  });
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(started->load());
  form_.reset();
  QVERIFY(ended->load());
}

void MainWindowTest::largeMailFillsBothPanes() {
  // A mail of more lines than a pane keeps one block each for.
  QByteArray mail = "Subject: many lines\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n";
  for (int i = 0; i < 20000; ++i) mail += "line " + QByteArray::number(i) + " \x82\xB1\x82\xF1\r\n";
  const QString path = files_->filePath("long.eml");
  QVERIFY(WriteAll(path, mail));
  ChooseShiftJisResult();
  form_ = Start(path);
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  QCOMPARE(Source()->toPlainText(), panetext::FromBytes(mail.toStdString()));
  QVERIFY(Source()->isEnabled());
  const auto result = decoder::DecodeSource(panetext::LeadingLines(mail.toStdString(), 2), mail.toStdString(), {});
  QVERIFY(result.status == decoder::DecodeStatus::Decoded);
  QCOMPARE(Result()->toPlainText(), panetext::FromBytes(decoder::ClipboardText(result.text)));
  for (QPlainTextEdit* pane : {Source(), Result()}) {
    QVERIFY2(pane->document()->blockCount() < 1000, "lines share blocks");
    QCOMPARE(pane->document()->defaultFont(), pane->font());
  }
  // The panes edit as usual: typing, undoing, copying the Result pane.
  Tabs()->setCurrentIndex(0);
  Source()->moveCursor(QTextCursor::End);
  QTest::keyClicks(Source(), QStringLiteral("xyz"));
  QVERIFY(Source()->toPlainText().endsWith(QStringLiteral("xyz")));
  // The undo history starts after the load: undoing everything gives the file's text back.
  while (Source()->document()->isUndoAvailable()) Source()->undo();
  const QString source = Source()->toPlainText();
  QCOMPARE(source, panetext::FromBytes(mail.toStdString()));
  // A selection over lines that share a block copies with ordinary line breaks.
  const int from = static_cast<int>(source.indexOf(QStringLiteral("line 10 ")));
  const int to = static_cast<int>(source.indexOf(QStringLiteral("line 13 ")));
  QTextCursor selection(Source()->document());
  selection.setPosition(from);
  selection.setPosition(to, QTextCursor::KeepAnchor);
  Source()->setTextCursor(selection);
  Source()->copy();
  QCOMPARE(QGuiApplication::clipboard()->text(), source.mid(from, to - from));
  QCOMPARE(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 3);
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  const QString expected = panetext::FromBytes(decoder::ClipboardText(
      decoder::DecodeSource(panetext::ToBytes(Source()->toPlainText()), std::nullopt, {}).text));
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void MainWindowTest::bringForwardRestoresAMinimisedWindow() {
  form_ = Start();
  QVERIFY(form_);
  form_->showMinimized();
  QTRY_VERIFY(form_->isMinimized());
  form_->bringForward();
  QTRY_VERIFY(!form_->isMinimized());
  QVERIFY(form_->isVisible());
}

// ---------------------------------------------------------------- the habits of a Linux desktop

void MainWindowTest::sourcePaneShowsItsOwnCode_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("code");
  QTest::newRow("raw UTF-8 mail") << QByteArray(
      "From: \xE5\xB1\xB1\xE7\x94\xB0 <y@example.jp>\r\nSubject: \xE4\xBC\x9A\xE8\xAD\xB0 \xF0\x9F\x98\x80\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n\r\n\xE6\x98\x8E\xE6\x97\xA5 caf\xC3\xA9 \xED\x95\x9C\r\n")
                                  << "UTF-8";
  QTest::newRow("UTF-8 text that is no mail") << QByteArray("\xE3\x83\xA1\xE3\x83\xA2\nnote \xF0\x9F\x98\x80\n")
                                              << "UTF-8";
  QTest::newRow("Shift_JIS mail") << kMail << "Shift_JIS";
  QTest::newRow("ASCII mail") << QByteArray("Subject: plain\r\n\r\nbody\r\n") << "Shift_JIS";
  QTest::newRow("broken UTF-8") << QByteArray("Subject: x\r\n\r\n\xE6\x98 \xC3\xA9\r\n") << "Shift_JIS";
}

void MainWindowTest::sourcePaneShowsItsOwnCode() {
  // The pane shows the file in its own code and names it; an edit turns the text back into bytes of
  // that code, so the source is the file with what was typed and nothing else.
  QFETCH(QByteArray, bytes);
  QFETCH(QString, code);
  const QString path = files_->filePath("source.eml");
  QVERIFY(WriteAll(path, bytes));
  form_ = Start(path);
  QVERIFY(form_);
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), code);
  const std::string raw = bytes.toStdString();
  QCOMPARE(Source()->toPlainText(), code == "UTF-8" ? panetext::FromUtf8(raw) : panetext::FromBytes(raw));

  Tabs()->setCurrentIndex(0);
  Source()->setFocus();
  Source()->moveCursor(QTextCursor::End);
  QTest::keyClicks(Source(), QStringLiteral("Z"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  const std::string edited = raw + "Z";
  decoder::DecodeOptions options;
  options.resultCode = decoder::ResultCode::Unicode;
  const auto expected = decoder::DecodeSource(edited, std::nullopt, options);
  if (expected.status == decoder::DecodeStatus::Decoded) {
    QCOMPARE(Result()->toPlainText(),
             panetext::FromUtf8(decoder::ClipboardText(expected.text, decoder::ResultCode::Unicode)));
  } else {
    QVERIFY(Result()->toPlainText().isEmpty());
  }
  // Save As on the Source tab writes the edited text in the code it is shown in, the file's line breaks kept.
  Tabs()->setCurrentIndex(0);
  ChooseFile(files_->filePath("edited.eml"), {});
  Action("SaveAs1")->trigger();
  const QByteArray lineBreak = bytes.contains("\r\n") ? "\r\n" : "\n";
  if (code == "UTF-8") QCOMPARE(ReadAll(files_->filePath("edited.eml")), bytes + "Z" + lineBreak);
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), code);
}

void MainWindowTest::pastedTextTakesTheCodeItNeeds() {
  form_ = Start();
  QVERIFY(form_);
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // Characters cp932 holds: the pasted source is Shift_JIS.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("Subject: \xE6\x97\xA5\n\n\xE6\x9C\xAC\xE6\x96\x87\n"));
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  QVERIFY(Idle());
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), QStringLiteral("Shift_JIS"));
  QVERIFY(Result()->toPlainText().contains(QString::fromUtf8("\xE6\x9C\xAC\xE6\x96\x87")));
  // One it lacks: UTF-8, and every character reaches the result.
  QGuiApplication::clipboard()->setText(QStringLiteral("Subject: smile\nContent-Type: text/plain; charset=UTF-8\n\nhello ") +
                                        emoji + QStringLiteral("\n"));
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  QVERIFY(Idle());
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), QStringLiteral("UTF-8"));
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("hello ") + emoji));
  // Pasted into a Shift_JIS pane, such text makes it UTF-8 as well.
  Action("New1")->trigger();
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), QStringLiteral("Shift_JIS"));
  Source()->setPlainText(QStringLiteral("Subject: typed\nContent-Type: text/plain; charset=UTF-8\n\n"));
  Source()->moveCursor(QTextCursor::End);
  QGuiApplication::clipboard()->setText(emoji);
  Action("Paste2")->trigger();
  QCOMPARE(Find<QLabel>("SourceCode1")->text(), QStringLiteral("UTF-8"));
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(emoji));
}

void MainWindowTest::shortcutsReachTheCommands() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // A closed dialog may hand the activation back late on a loaded machine: each key is pressed
  // again until the window has taken it (a dialog shows once; New and Exit may run twice).
  bool openShown = false;
  ChooseFile(QString(), [&] { openShown = true; });
  QTRY_VERIFY((QTest::keySequence(form_.get(), QKeySequence::Open), openShown));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QString saveTitle;
  ChooseFile(QString(), {}, [&](QFileDialog* dialog) { saveTitle = dialog->windowTitle(); });
  QTRY_VERIFY((QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_S)), !saveTitle.isEmpty()));
  QCOMPARE(saveTitle, QStringLiteral("Save File"));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QTRY_VERIFY((QTest::keySequence(form_.get(), QKeySequence::New), Status() == QStringLiteral("File :")));
  QVERIFY(Source()->toPlainText().isEmpty());
  QTRY_VERIFY((QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_Q)), !form_->isVisible()));
  QVERIFY(QFileInfo::exists(ConfigPath("plumerd.ini")));  // closed as Exit closes
}

void MainWindowTest::findBarSearchesTheActivePane() {
  QByteArray mail = "Subject: find\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n";
  for (int i = 0; i < 300; ++i) mail += "line " + QByteArray::number(i) + (i % 100 == 7 ? " needle" : "") + "\r\n";
  const QString path = files_->filePath("find.eml");
  QVERIFY(WriteAll(path, mail));
  form_ = Start(path);
  QVERIFY(form_);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  auto* bar = Find<FindBar>("FindBar1");
  QVERIFY(!bar->isVisible());
  QTest::keySequence(form_.get(), QKeySequence::Find);
  QVERIFY(bar->isVisible());
  QCOMPARE(bar->target(), static_cast<QPlainTextEdit*>(Result()));
  auto* field = Find<QLineEdit>("FindText1");
  QVERIFY(field->hasFocus());
  QTest::keyClicks(field, QStringLiteral("needle"));
  QCOMPARE(Result()->extraSelections().size(), 3);  // every match highlighted
  auto lineOfCursor = [this] { return Result()->textCursor().block().text().section(' ', 0, 1); };
  QCOMPARE(lineOfCursor(), QStringLiteral("line 7"));
  QTest::keyClick(field, Qt::Key_Return);
  QCOMPARE(lineOfCursor(), QStringLiteral("line 107"));
  QTest::keyClick(form_.get(), Qt::Key_F3);
  QCOMPARE(lineOfCursor(), QStringLiteral("line 207"));
  QTest::keyClick(form_.get(), Qt::Key_F3);  // round to the first again
  QCOMPARE(lineOfCursor(), QStringLiteral("line 7"));
  QTest::keyClick(form_.get(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(lineOfCursor(), QStringLiteral("line 207"));
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(lineOfCursor(), QStringLiteral("line 107"));
  // Text that is not there says so.
  field->setText(QStringLiteral("no such words"));
  QCOMPARE(Find<QLabel>("FindState1")->text(), QStringLiteral("Not found"));
  QVERIFY(Result()->extraSelections().isEmpty());
  // The bar follows the active pane.
  field->setText(QStringLiteral("needle"));
  Tabs()->setCurrentIndex(0);
  QCOMPARE(bar->target(), static_cast<QPlainTextEdit*>(Source()));
  QVERIFY(bar->findNext());
  QVERIFY(Source()->textCursor().selectedText() == QStringLiteral("needle"));
  // Esc closes it and takes the highlights away.
  QTest::keyClick(field, Qt::Key_Escape);
  QVERIFY(!bar->isVisible());
  QVERIFY(Source()->extraSelections().isEmpty());
}

void MainWindowTest::escapeCancelsADecodeBeforeClosingTheFindBar() {
  form_ = Start();
  QVERIFY(form_);
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  auto* bar = Find<FindBar>("FindBar1");
  Action("Find1")->trigger();
  QVERIFY(bar->isVisible());
  Source()->setPlainText(QString::fromLatin1(kMail));
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QSignalSpy finished(form_.get(), &MainWindow::decodeFinished);
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(gate.Reached());
  QTest::keyClick(Find<QLineEdit>("FindText1"), Qt::Key_Escape);
  QVERIFY(bar->isVisible());  // the first Esc went to the decode
  gate.Open();
  QTRY_COMPARE(finished.count(), 1);
  QVERIFY(gate.Status() == decoder::DecodeStatus::Stopped);
  QCOMPARE(Find<QLabel>("StatusNotice1")->text(), QStringLiteral("Decoding cancelled"));
  QTest::keyClick(Find<QLineEdit>("FindText1"), Qt::Key_Escape);
  QVERIFY(!bar->isVisible());
}

void MainWindowTest::zoomLeavesTheStoredFontAlone() {
  form_ = Start(MailFile());
  QVERIFY(form_);
  const QFont before = Result()->font();
  const auto size = [](const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); };
  Action("ZoomIn1")->trigger();
  Action("ZoomIn1")->trigger();
  QVERIFY(size(Result()->font()) > size(before));
  QCOMPARE(size(Source()->font()), size(Result()->font()));
  Action("ZoomOut1")->trigger();
  QVERIFY(size(Result()->font()) > size(before));
  Action("ZoomOut1")->trigger();
  QCOMPARE(size(Result()->font()), size(before));
  Action("ZoomIn1")->trigger();
  const fontfile::FontState state = form_->fontState();
  CloseWindow();
  QCOMPARE(ReadAll(ConfigPath("plumerd.fnt")), QByteArray::fromStdString(fontfile::WriteFontStream(state)));
  QCOMPARE(state, fontfile::FontState{});
}

void MainWindowTest::recentFilesAreListedAndKept() {
  QVERIFY(WriteAll(ConfigPath("plumerd.ini"), "[OPTION]\r\nPOS_X=20\r\nHIDE_FILE=0\r\n"));
  form_ = Start(MailFile());
  QVERIFY(form_);
  QStringList paths;
  for (int i = 0; i < 9; ++i) {
    paths << files_->filePath(QStringLiteral("m%1.eml").arg(i));
    QVERIFY(WriteAll(paths.last(), "Subject: " + QByteArray::number(i) + "\r\n\r\nbody\r\n"));
    Drop(paths.last());
    QVERIFY(Idle());
  }
  // The newest first, eight at most; the mail of the command line fell off the end.
  QStringList expected;
  for (int i = 8; i >= 1; --i) expected << paths[i];
  QCOMPARE(form_->recentFiles(), expected);
  QMenu* menu = Find<QMenu>("OpenRecent1");
  QVERIFY(menu->isEnabled());
  QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("&1 ") + paths[8]);
  // An item opens its file as Open does.
  Find<QAction>("RecentFile3")->trigger();
  QVERIFY(Idle());
  QCOMPARE(Status(), QStringLiteral("File : ") + paths[6]);
  QCOMPARE(form_->recentFiles().value(0), paths[6]);
  CloseWindow();
  // Kept in a section of their own; the window's own keys are written as ever.
  const QByteArray ini = ReadAll(ConfigPath("plumerd.ini"));
  QVERIFY2(ini.contains("[RECENT]\r\nFile1=" + paths[6].toUtf8() + "\r\nFile2=" + paths[8].toUtf8()), ini.constData());
  QVERIFY(ini.startsWith("[OPTION]\r\nPOS_X="));
  QVERIFY(ini.contains("HIDE_FILE=0\r\n"));
  form_.reset();
  form_ = Start();
  QVERIFY(form_);
  QCOMPARE(form_->recentFiles().size(), 8);
  QCOMPARE(form_->recentFiles().value(0), paths[6]);
  // A file that has gone gives "Read Error !!", as Open would.
  QFile::remove(paths[8]);
  SeenBox box;
  AnswerMessageBox(&box, QMessageBox::Ok);
  Find<QAction>("RecentFile2")->trigger();
  QTRY_COMPARE(box.text, QStringLiteral("Read Error !!"));
  QVERIFY(Idle());
  Find<QAction>("ClearRecent1")->trigger();
  QVERIFY(form_->recentFiles().isEmpty());
  QVERIFY(!Find<QMenu>("OpenRecent1")->isEnabled());
}

void MainWindowTest::anotherStartsFileOpensHere() {
  form_ = Start();
  QVERIFY(form_);
  form_->showMinimized();
  QTRY_VERIFY(form_->isMinimized());
  form_->openFileFromAnotherStart(MailFile());
  QTRY_VERIFY(!form_->isMinimized());  // it comes forward
  QVERIFY(Idle());
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  QVERIFY(OnResultTab());
  QVERIFY(Result()->toPlainText().contains(kGreeting));

  // While a decode runs, the file waits for it.
  const QString second = files_->filePath("second.eml");
  QVERIFY(WriteAll(second, "Subject: second\r\n\r\nsecond body\r\n"));
  Tabs()->setCurrentIndex(0);
  DecodeGate gate;
  form_->setDecodeFunction(gate.Decoder());
  QVERIFY(form_->decodeSource());
  QTRY_VERIFY(gate.Reached());
  form_->openFileFromAnotherStart(second);
  QCOMPARE(Status(), QStringLiteral("File : ") + MailFile());
  gate.Open();
  form_->setDecodeFunction(nullptr);
  QTRY_COMPARE(Status(), QStringLiteral("File : ") + second);
  QVERIFY(Idle());
  QVERIFY(Result()->toPlainText().contains(QStringLiteral("second body")));

  // One that cannot be read says so, as Open does.
  SeenBox box;
  AnswerMessageBox(&box, QMessageBox::Ok);
  form_->openFileFromAnotherStart(files_->filePath("gone.eml"));
  QTRY_COMPARE(box.text, QStringLiteral("Read Error !!"));
}

void MainWindowTest::optionChangeKeepsTheScrollPosition() {
  QByteArray mail = "Subject: long\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n";
  for (int i = 0; i < 2000; ++i) mail += "line " + QByteArray::number(i) + " \x82\xB1\x82\xF1\r\n";
  const QString path = files_->filePath("long.eml");
  QVERIFY(WriteAll(path, mail));
  form_ = Start(path);
  QVERIFY(form_);
  QVERIFY(OnResultTab());
  QScrollBar* bar = Result()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int middle = bar->value();
  QVERIFY(middle > 100);
  for (const char* option : {"UnicodeResult1", "HideFile1", "TextCodeSjis1"}) {
    Action(option)->trigger();
    QVERIFY(Idle());
    QCOMPARE(bar->value(), middle);
  }
  // A decode of another kind starts at the top.
  Tabs()->setCurrentIndex(0);
  Tabs()->setCurrentIndex(1);
  QVERIFY(Idle());
  QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
