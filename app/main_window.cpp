// The Plumeread window: building it and the small helpers its commands share.
#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "file_filters.h"
#include "find_bar.h"
#include "source_pane.h"
#include "font_conversion.h"
#include "message_boxes.h"

namespace {

constexpr int kMinimumWidth = 513;
constexpr int kMinimumHeight = 385;
constexpr int kPaneMinimumSize = 120;

// The window's own font and the status line's, with fallbacks that show Japanese on systems without
// the Windows faces.
QFont FormFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("ＭＳ ゴシック")} + fontconv::FallbackFamilies());
  font.setPixelSize(12);
  return font;
}

QFont StatusFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
  font.setPixelSize(12);
  return font;
}

// The desktop's keys for a standard command, or `usual` where the platform names none.
QList<QKeySequence> Keys(QKeySequence::StandardKey key, const QKeySequence& usual) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (!keys.contains(usual)) keys.prepend(usual);
  return keys;
}

QAction* Separator(QObject* parent, const char* name) {
  auto* action = new QAction(parent);
  action->setSeparator(true);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

MainWindow::MainWindow(QString configFolder, QString commandLineFile, QWidget* parent)
    : QMainWindow(parent), configFolder_(std::move(configFolder)), commandLineFile_(std::move(commandLineFile)) {
  setObjectName(QStringLiteral("FormPlumerd"));
  setWindowTitle(QStringLiteral("Plumeread"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setFont(FormFont());

  createActions();
  createMenus();
  createPanes();
  createFindBar();
  createButtonBar();
  createStatusLine();
  createWorker();

  setAcceptDrops(true);
  panes_ = {sourcePane_, resultPane_};

  showSourceTab();
  sourcePane_->clear();
  resultPane_->clear();
  copyResultButton_->setEnabled(false);
  setCurrentFileName(QString());

  readSettings();
  readFontFile();
  startUpPending_ = true;
  placer_ = std::make_unique<msgbox::MessageBoxPlacer>();
}

// The window never goes before its worker: whatever still runs is stopped and waited for. The file
// dialogs use the icon provider, a member that goes before the window's children do.
MainWindow::~MainWindow() {
  stopWorker();
  delete openDialog_;
  delete saveDialog_;
}

// ---------------------------------------------------------------- construction

void MainWindow::createActions() {
  auto make = [this](const char* name, const QString& text, void (MainWindow::*slot)(),
                     QList<QKeySequence> keys = {}) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    if (slot != nullptr) connect(action, &QAction::triggered, this, slot);
    addAction(action);  // its shortcut works while the menus are closed
    return action;
  };
  newAct_ = make("New1", tr("&New"), &MainWindow::newSource, Keys(QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N)));
  openAct_ = make("Open1", tr("&Open..."), &MainWindow::open, Keys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
  saveAsAct_ = make("SaveAs1", tr("Save &As..."), &MainWindow::saveAs,
                    Keys(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)) + QKeySequence::keyBindings(QKeySequence::SaveAs));
  exitAct_ = make("Exit1", tr("E&xit"), nullptr, Keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  connect(exitAct_, &QAction::triggered, this, &QWidget::close);

  // The pane in focus handles these keys itself; the actions serve the menus and the other pane.
  undoAct_ = make("Undo2", tr("&Undo"), &MainWindow::undo, QKeySequence::keyBindings(QKeySequence::Undo));
  cutAct_ = make("Cut2", tr("Cu&t"), &MainWindow::cut, QKeySequence::keyBindings(QKeySequence::Cut));
  copyAct_ = make("Copy2", tr("&Copy"), &MainWindow::copy, QKeySequence::keyBindings(QKeySequence::Copy));
  pasteAct_ = make("Paste2", tr("&Paste"), &MainWindow::paste, QKeySequence::keyBindings(QKeySequence::Paste));
  selectAllAct_ = make("SelectAll2", tr("Select &All"), &MainWindow::selectAll,
                       QKeySequence::keyBindings(QKeySequence::SelectAll));
  for (QAction* action : {undoAct_, cutAct_, copyAct_, pasteAct_, selectAllAct_})
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  findAct_ = make("Find1", tr("&Find..."), &MainWindow::showFindBar, Keys(QKeySequence::Find, QKeySequence(Qt::CTRL | Qt::Key_F)));

  wordWrapAct_ = make("WordWrap1", tr("&Word Wrap"), &MainWindow::toggleWordWrap);
  hideFileCodeAct_ = make("HideFile1", tr("&Hide File Code"), &MainWindow::decodeWithNewOptions);
  atCorrectionAct_ = make("AT1", tr("&@ Correction"), &MainWindow::decodeWithNewOptions);
  unicodeResultAct_ = make("UnicodeResult1", tr("&Unicode Result"), &MainWindow::decodeWithNewOptions);
  unicodeResultAct_->setCheckable(true);
  unicodeResultAct_->setChecked(true);
  auto* textCodeGroup = new QActionGroup(this);
  for (std::size_t i = 0; i < textCodeActs_.size(); ++i) {
    textCodeActs_[i] = make(kTextCodeChoices[i].objectName, tr(kTextCodeChoices[i].caption), &MainWindow::decodeWithNewOptions);
    textCodeActs_[i]->setCheckable(true);
    textCodeGroup->addAction(textCodeActs_[i]);
  }
  textCodeActs_[0]->setChecked(true);
  fontAct_ = make("Font1", tr("Font..."), &MainWindow::chooseFont);
  // Triggering an option inverts its check mark; Word Wrap takes effect at once, and so do Hide File
  // Code, @ Correction, Unicode Result and Text Code, by decoding again, when the Result tab shows a
  // decode.
  for (QAction* option : {wordWrapAct_, hideFileCodeAct_, atCorrectionAct_}) {
    option->setCheckable(true);
    option->setChecked(true);
  }
  // Zooming changes the panes' size for this run only; the stored font stays as it is.
  zoomInAct_ = make("ZoomIn1", tr("Zoom &In"), &MainWindow::zoomIn,
                    Keys(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)) + QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomOutAct_ = make("ZoomOut1", tr("Zoom &Out"), &MainWindow::zoomOut, Keys(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)));

  documentAct_ = make("Document1", tr("&Document"), &MainWindow::showDocument, {QKeySequence(Qt::Key_F1)});
  documentAct_->setShortcutContext(Qt::ApplicationShortcut);
  aboutAct_ = make("About1", tr("&About"), &MainWindow::about);
}

void MainWindow::createMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  fileMenu_ = bar->addMenu(tr("&File"));
  fileMenu_->setObjectName(QStringLiteral("File1"));
  fileMenu_->addActions({newAct_, openAct_});
  recentMenu_ = fileMenu_->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("OpenRecent1"));
  recentMenu_->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  fileMenu_->addActions({Separator(this, "N3"), saveAsAct_, Separator(this, "N4"), exitAct_});

  editMenu_ = bar->addMenu(tr("&Edit"));
  editMenu_->setObjectName(QStringLiteral("Edit1"));
  editMenu_->addActions({undoAct_, Separator(this, "N5"), cutAct_, copyAct_, pasteAct_, Separator(this, "N6"),
                         selectAllAct_, Separator(this, "N7"), findAct_});
  connect(editMenu_, &QMenu::aboutToShow, this, &MainWindow::updateEditActions);

  optionMenu_ = bar->addMenu(tr("&Option"));
  optionMenu_->setObjectName(QStringLiteral("Option1"));
  optionMenu_->addActions({wordWrapAct_, hideFileCodeAct_, atCorrectionAct_, unicodeResultAct_});
  textCodeMenu_ = optionMenu_->addMenu(tr("&Text Code"));
  textCodeMenu_->setObjectName(QStringLiteral("TextCode1"));
  textCodeMenu_->menuAction()->setObjectName(QStringLiteral("TextCode1"));
  for (QAction* choice : textCodeActs_) textCodeMenu_->addAction(choice);
  optionMenu_->addActions({fontAct_, Separator(this, "N8"), zoomInAct_, zoomOutAct_});

  helpMenu_ = bar->addMenu(tr("&Help"));
  helpMenu_->setObjectName(QStringLiteral("Help1"));
  helpMenu_->addActions({documentAct_, aboutAct_});

  // The context menu holds the Edit menu's own actions.
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  contextMenu_->addActions({undoAct_, Separator(this, "N1"), cutAct_, copyAct_, pasteAct_, Separator(this, "N2"),
                            selectAllAct_});
  connect(contextMenu_, &QMenu::aboutToShow, this, &MainWindow::updateEditActions);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::updateEditActions);
}

void MainWindow::createPanes() {
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { showContextMenu(tabs_->mapToGlobal(pos)); });

  auto makePane = [this](const char* sheetName, QPlainTextEdit* pane, const char* paneName, const QString& caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(sheetName));
    pane->setObjectName(QString::fromLatin1(paneName));
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setMinimumSize(kPaneMinimumSize, kPaneMinimumSize);
    pane->setTabChangesFocus(false);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    pane->viewport()->installEventFilter(this);  // file drops on the pane open the file
    // Keep the selection as visible when the pane loses focus as while it has it.
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    pane->setPalette(palette);
    connect(pane, &QWidget::customContextMenuRequested, this,
            [this, pane](const QPoint& pos) { showContextMenu(pane->viewport()->mapToGlobal(pos)); });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    tabs_->addTab(sheet, caption);
    // The edit actions follow the pane's state, so that their shortcuts and menu items agree.
    connect(pane, &QPlainTextEdit::copyAvailable, this, &MainWindow::updateEditActions);
    connect(pane, &QPlainTextEdit::undoAvailable, this, &MainWindow::updateEditActions);
    return sheet;
  };
  sourcePane_ = new SourcePane;
  resultPane_ = new QPlainTextEdit;
  sourceTab_ = makePane("TabSheet1", sourcePane_, "RichEdit1", tr("&Source"));
  resultTab_ = makePane("TabSheet2", resultPane_, "RichEdit2", tr("&Result"));
  // Text pasted or dropped into the Source pane that cp932 cannot hold makes it a UTF-8 source.
  connect(sourcePane_, &SourcePane::textArriving, this, [this](const QString& text) {
    if (sourceCode_ == sourcecode::Code::ShiftJis && sourcecode::OfText(text) == sourcecode::Code::Utf8)
      setSourceCode(sourcecode::Code::Utf8);
  });
  connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::decodeOnResultTab);
}

void MainWindow::createFindBar() {
  findBar_ = new FindBar;
  findBar_->setTarget(activePane());
  connect(findBar_, &FindBar::closed, this, &MainWindow::updateEscape);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { findBar_->setTarget(activePane()); });
}

void MainWindow::createButtonBar() {
  buttonBar_ = new QWidget;
  buttonBar_->setObjectName(QStringLiteral("Panel1"));
  buttonBar_->setFixedHeight(23);
  auto makeButton = [this](const char* name, const QString& caption, QRect geometry, auto slot) {
    auto* button = new QPushButton(caption, buttonBar_);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
  };
  pasteButton_ = makeButton("Button1", tr("&Paste Source && Result"), QRect(0, 2, 145, 21), &MainWindow::pasteSourceAndResult);
  copyResultButton_ = makeButton("Button2", tr("&Copy Result"), QRect(144, 2, 145, 21), &MainWindow::copyResult);
  saveAsButton_ = makeButton("Button4", tr("Save &As"), QRect(288, 2, 73, 21), &MainWindow::saveAs);
  exitButton_ = makeButton("Button3", tr("E&xit"), QRect(360, 2, 73, 21), &QWidget::close);
  copyResultButton_->setEnabled(false);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_, 1);
  layout->addWidget(findBar_);
  layout->addWidget(buttonBar_);
  setCentralWidget(central);
}

void MainWindow::createStatusLine() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  statusText_ = new QLabel(QStringLiteral("File :"));
  statusText_->setObjectName(QStringLiteral("StatusBar1Text"));
  statusText_->setFont(StatusFont());
  statusText_->setTextFormat(Qt::PlainText);
  bar->addWidget(statusText_, 1);

  // A short notice beside the file name, such as a source that is no mail message; it fades away.
  statusNotice_ = new QLabel;
  statusNotice_->setObjectName(QStringLiteral("StatusNotice1"));
  statusNotice_->setFont(StatusFont());
  statusNotice_->setTextFormat(Qt::PlainText);
  auto* noticeOpacity = new QGraphicsOpacityEffect(statusNotice_);
  statusNotice_->setGraphicsEffect(noticeOpacity);
  noticeFade_ = new QPropertyAnimation(noticeOpacity, "opacity", this);
  noticeFade_->setStartValue(1.0);
  noticeFade_->setEndValue(0.0);
  noticeFade_->setDuration(1000);
  connect(noticeFade_, &QPropertyAnimation::finished, statusNotice_, &QLabel::clear);
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(4000);
  connect(noticeTimer_, &QTimer::timeout, noticeFade_, [this] { noticeFade_->start(); });
  bar->addWidget(statusNotice_);

  // The code the Source pane shows its text in.
  sourceCodeLabel_ = new QLabel(sourcecode::Name(sourceCode_));
  sourceCodeLabel_->setObjectName(QStringLiteral("SourceCode1"));
  sourceCodeLabel_->setFont(StatusFont());
  sourceCodeLabel_->setToolTip(tr("The code the Source pane shows its text in"));
  bar->addPermanentWidget(sourceCodeLabel_);

  progressBar_ = new QProgressBar;
  progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
  progressBar_->setRange(0, 100);
  progressBar_->setMaximumWidth(160);
  progressBar_->setMaximumHeight(statusText_->sizeHint().height());
  bar->addPermanentWidget(progressBar_);
  progressBar_->hide();
}

void MainWindow::showNotice(const QString& text) {
  noticeFade_->stop();
  static_cast<QGraphicsOpacityEffect*>(statusNotice_->graphicsEffect())->setOpacity(1.0);
  statusNotice_->setText(text);
  noticeTimer_->start();
}

void MainWindow::createWorker() {
  setDecodeFunction(nullptr);
  connect(&decodeWatcher_, &QFutureWatcherBase::finished, this, &MainWindow::finishDecode);
  connect(&sourceWatcher_, &QFutureWatcherBase::finished, this, &MainWindow::finishSourceDocument);

  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, &MainWindow::showDecodeProgress);

  // Esc stops a running decode first, and otherwise closes the find bar. It is no menu item, so it is
  // a shortcut of the window alone, and only live while there is something for it to do: the rest of
  // the time Esc is the panes' and the dialogs' own.
  escapeShortcut_ = new QShortcut(QKeySequence::Cancel, this);
  escapeShortcut_->setObjectName(QStringLiteral("CancelDecodeShortcut"));
  escapeShortcut_->setContext(Qt::WindowShortcut);
  escapeShortcut_->setEnabled(false);
  connect(escapeShortcut_, &QShortcut::activated, this, &MainWindow::escape);
}

// The platform's own dialog is used where there is one; Qt's dialog judges files by name only. A
// file dialog lists its folder as soon as it is made (on a thread, then filtered and given icons on
// the window's thread), so the two are made after the start-up step, while a file given on the command
// line decodes, or when first needed before that; each is kept, and remembers its folder and file.
QFileDialog* MainWindow::openDialog() {
  if (openDialog_ != nullptr) return openDialog_;
  if (!iconProvider_) iconProvider_ = std::make_unique<NameOnlyIconProvider>();
  openDialog_ = new QFileDialog(this, tr("Open File"));
  openDialog_->setIconProvider(iconProvider_.get());
  openDialog_->setOption(QFileDialog::DontUseCustomDirectoryIcons);
  openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
  openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  openDialog_->setOption(QFileDialog::HideNameFilterDetails);
  openDialog_->setNameFilters(filefilters::NameFilters(QString::fromLatin1(filefilters::kOpenFilter)));
  return openDialog_;
}

QFileDialog* MainWindow::saveDialog() {
  if (saveDialog_ != nullptr) return saveDialog_;
  if (!iconProvider_) iconProvider_ = std::make_unique<NameOnlyIconProvider>();
  saveDialog_ = new QFileDialog(this, tr("Save File"));
  saveDialog_->setIconProvider(iconProvider_.get());
  saveDialog_->setOption(QFileDialog::DontUseCustomDirectoryIcons);
  saveDialog_->setObjectName(QStringLiteral("SaveDialog1"));
  saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog_->setFileMode(QFileDialog::AnyFile);
  saveDialog_->setDefaultSuffix(QStringLiteral("txt"));
  saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);  // the window asks "Over Write ?" itself
  saveDialog_->setOption(QFileDialog::HideNameFilterDetails);
  saveDialog_->setNameFilters(filefilters::NameFilters(QString::fromLatin1(filefilters::kSaveFilter)));
  return saveDialog_;
}

// ---------------------------------------------------------------- helpers

QPlainTextEdit* MainWindow::activePane() const { return sourceTabActive() ? panes_[0] : panes_[1]; }

bool MainWindow::sourceTabActive() const { return tabs_->currentWidget() == sourceTab_; }

void MainWindow::showSourceTab() {
  if (!sourceTabActive()) tabs_->setCurrentWidget(sourceTab_);
}

// The program's own switch to the Result tab shows what it has just decoded, so it decodes nothing.
void MainWindow::showResultTab() {
  {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentWidget(resultTab_);
  }
  findBar_->setTarget(activePane());
  updateEditActions();
}

void MainWindow::setCurrentFileName(const QString& path) {
  currentFileName_ = path;
  statusText_->setText(path.isEmpty() ? QStringLiteral("File :") : QStringLiteral("File : ") + path);
  statusText_->setToolTip(path);
}

void MainWindow::setSourceCode(sourcecode::Code code) {
  sourceCode_ = code;
  sourceCodeLabel_->setText(sourcecode::Name(code));
}

// An empty Source pane with no bytes behind it, shown as Shift_JIS until something says otherwise.
void MainWindow::clearSource() {
  sourcePane_->clear();
  sourceBytes_.reset();
  sourceFromFile_ = false;
  sourceLineBreak_.clear();
  setSourceCode(sourcecode::Code::ShiftJis);
}

void MainWindow::clearResult() {
  resultPane_->clear();
  resultBytes_.reset();
  resultEdited_ = false;
  copyResultButton_->setEnabled(false);
}

void MainWindow::applyWordWrap(bool on) {
  const auto mode = on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
  for (QPlainTextEdit* pane : panes_) {
    if (pane != nullptr && pane->lineWrapMode() != mode) pane->setLineWrapMode(mode);
  }
}

void MainWindow::applyPaneFont() {
  QFont font = systemDefaultFont_ ? *systemDefaultFont_ : fontconv::PaneFont(fontState_);
  if (zoomSteps_ != 0) {
    // Zoomed in steps of one point (or pixel), never below a readable size.
    if (font.pointSizeF() > 0) {
      font.setPointSizeF(std::max(4.0, font.pointSizeF() + zoomSteps_));
    } else {
      font.setPixelSize(std::max(6, font.pixelSize() + zoomSteps_));
    }
  }
  const std::optional<QColor> color = fontconv::PaneTextColor(fontState_);
  for (QPlainTextEdit* pane : panes_) {
    pane->setFont(font);
    QPalette palette = pane->palette();
    const QColor text = color ? *color : QApplication::palette(pane).color(QPalette::Text);
    for (auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, QPalette::Text, text);
    pane->setPalette(palette);
  }
}

void MainWindow::showContextMenu(const QPoint& globalPos) { contextMenu_->popup(globalPos); }

void MainWindow::setBusyCursor() {
  if (QApplication::overrideCursor() == nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
}

// One screen cursor, as the program has always had: restoring it ends every busy state at once.
void MainWindow::restoreCursor() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

