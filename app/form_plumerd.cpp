// The Plumeread window: building the form and the small helpers its commands share.
#include "form_plumerd.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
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
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "file_filters.h"
#include "font_conversion.h"
#include "message_boxes.h"

namespace {

// Builds the main window piece by piece and holds the small state changes its commands share. The
// constructor makes the actions first, then the menus that list them, the panes, the button bar
// laid out beneath them, the status line, the dialogs and the worker's connections; later steps
// use pointers set by earlier ones, so their order matters. User input reaches the class's slots
// through Qt signals. The helpers work on shared state: the marker kept on the Result sheet, the
// two panes in Edits, the result bytes with their edited flag, and the font state.
constexpr int kMinimumWidth = 513;
constexpr int kMinimumHeight = 385;
// Used for a pane's width and height alike.
constexpr int kPaneMinimumSize = 120;

// The window's own font and the status line's, with fallbacks that show Japanese on systems without
// the Windows faces.
QFont FormFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("ＭＳ ゴシック")} + fontconv::FallbackFamilies());
  // A size in pixels rather than points keeps the text in proportion to the button bar, whose
  // height and button rectangles are fixed in pixels too.
  font.setPixelSize(12);
  return font;
}

QFont StatusFont() {
  // Qt tries the families in list order, so the generic last entry is reached only when the named
  // faces before it are absent.
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
  font.setPixelSize(12);
  return font;
}

// The separator belongs to the given parent, not to the menu it is put in, because
// QMenu::addActions takes no ownership. The name lets it be found among the parent's children.
QAction* Separator(QObject* parent, const char* name) {
  auto* action = new QAction(parent);
  action->setSeparator(true);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

TFormPlumerd::TFormPlumerd(QString configFolder, QString commandLineFile, QWidget* parent)
    : QMainWindow(parent), configFolder_(std::move(configFolder)), commandLineFile_(std::move(commandLineFile)) {
  setObjectName(QStringLiteral("FormPlumerd"));
  setWindowTitle(QStringLiteral("Plumeread"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Child widgets inherit this font unless they set their own, as the status labels do.
  setFont(FormFont());

  createActions();
  createMenus();
  createPanes();
  createButtonBar();
  createStatusLine();
  createDialogs();
  createWorker();

  setAcceptDrops(true);
  // Index 0 must stay the Source pane and index 1 the Result pane, since ActivePane picks by
  // index. Until this line the entries are null, which SetWordWrap tolerates and ApplyPaneFont
  // does not.
  Edits = {RichEdit1, RichEdit2};

  // The Source sheet was added first and is therefore already current, so this normally changes
  // nothing and raises no tab signal.
  ShowSourceTab();
  RichEdit1->clear();
  RichEdit2->clear();
  Button2->setEnabled(false);
  SetCurrentFileName(QString());

  // The files are read only now, after the panes, actions and dialogs have been created and put in
  // their empty state.
  readSettings();
  readFontFile();
  // Set last, so that whatever the steps above did to the marker, construction ends with the
  // startup value in force.
  SetResultTabMarker(kMarkerStartupPending);
  placer_ = std::make_unique<msgbox::MessageBoxPlacer>();
}

// The window never goes before its worker: whatever still runs is stopped and waited for. The file
// dialogs use the icon provider, a member that goes before the window's children do.
TFormPlumerd::~TFormPlumerd() {
  StopWorker();
  // Deleting a child takes it out of its parent's list, so QWidget's own destructor does not
  // delete the dialogs a second time. iconProvider_ is still alive here because members are
  // destroyed after this body has run.
  delete OpenDialog1;
  delete SaveDialog1;
}

// ---------------------------------------------------------------- construction

void TFormPlumerd::createActions() {
  // Each action is owned by the window and reports through triggered, which fires on a user's
  // choice or a call to trigger() but not on setChecked(). Setting check marks from code therefore
  // runs none of these slots.
  auto make = [this](const char* name, const QString& text, void (TFormPlumerd::*slot)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    if (slot != nullptr) connect(action, &QAction::triggered, this, slot);
    return action;
  };
  New1 = make("New1", tr("&New"), &TFormPlumerd::New1Click);
  Open1 = make("Open1", tr("&Open..."), &TFormPlumerd::Open1Click);
  SaveAs1 = make("SaveAs1", tr("Save &As..."), &TFormPlumerd::SaveAs1Click);
  Exit1 = make("Exit1", tr("E&xit"), &TFormPlumerd::Exit1Click);

  Undo2 = make("Undo2", tr("&Undo"), &TFormPlumerd::Undo2Click);
  Cut2 = make("Cut2", tr("Cu&t"), &TFormPlumerd::Cut2Click);
  Copy2 = make("Copy2", tr("&Copy"), &TFormPlumerd::Copy2Click);
  Paste2 = make("Paste2", tr("&Paste"), &TFormPlumerd::Paste2Click);
  SelectAll2 = make("SelectAll2", tr("Select &All"), &TFormPlumerd::SelectAll2Click);

  // The popup menu has its own action objects, connected to the same slots as the Edit menu's, so
  // each menu's items can be enabled or disabled separately.
  Undo1 = make("Undo1", tr("&Undo"), &TFormPlumerd::Undo2Click);
  Cut1 = make("Cut1", tr("Cu&t"), &TFormPlumerd::Cut2Click);
  Copy1 = make("Copy1", tr("&Copy"), &TFormPlumerd::Copy2Click);
  Paste1 = make("Paste1", tr("&Paste"), &TFormPlumerd::Paste2Click);
  SelectAll1 = make("SelectAll1", tr("Select &All"), &TFormPlumerd::SelectAll2Click);

  WordWrap1 = make("WordWrap1", tr("&Word Wrap"), &TFormPlumerd::WordWrap1Click);
  HideFile1 = make("HideFile1", tr("&Hide File Code"), &TFormPlumerd::DecodeOptionChanged);
  AT1 = make("AT1", tr("&@ Correction"), &TFormPlumerd::DecodeOptionChanged);
  UnicodeResult1 = make("UnicodeResult1", tr("&Unicode Result"), &TFormPlumerd::DecodeOptionChanged);
  // Checkable but left unchecked, unlike the three options switched on further down.
  UnicodeResult1->setCheckable(true);
  // A QActionGroup is exclusive by default: choosing one text code clears the mark of the one
  // chosen before, so the choices act as radio buttons.
  auto* textCodeGroup = new QActionGroup(this);
  for (std::size_t i = 0; i < TextCodes.size(); ++i) {
    // The position in TextCodes equals the position in kTextCodeChoices, so the index of the
    // checked action gives its code. Index 1, for example, is the ISO-2022-JP entry.
    TextCodes[i] = make(kTextCodeChoices[i].objectName, tr(kTextCodeChoices[i].caption), &TFormPlumerd::DecodeOptionChanged);
    TextCodes[i]->setCheckable(true);
    textCodeGroup->addAction(TextCodes[i]);
  }
  // Entry 0 is Auto. Starting with it checked means the group has a choice from the outset.
  TextCodes[0]->setChecked(true);
  Font1 = make("Font1", tr("Font..."), &TFormPlumerd::Font1Click);
  // Triggering an option inverts its check mark; Word Wrap takes effect at once, and so do Hide File
  // Code, @ Correction, Unicode Result and Text Code, by decoding again, when the Result tab shows a
  // decode.
  for (QAction* option : {WordWrap1, HideFile1, AT1}) {
    option->setCheckable(true);
    option->setChecked(true);
  }

  Document1 = make("Document1", tr("&Document"), &TFormPlumerd::Document1Click);
  Document1->setShortcut(QKeySequence(Qt::Key_F1));
  // With application scope, F1 also works while another window of the program is active, not just
  // this one.
  Document1->setShortcutContext(Qt::ApplicationShortcut);
  About1 = make("About1", tr("&About"), &TFormPlumerd::About1Click);
}

void TFormPlumerd::createMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  File1 = bar->addMenu(tr("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  File1->addActions({New1, Open1, Separator(this, "N3"), SaveAs1, Separator(this, "N4"), Exit1});

  Edit1 = bar->addMenu(tr("&Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->addActions({Undo2, Separator(this, "N5"), Cut2, Copy2, Paste2, Separator(this, "N6"), SelectAll2});
  // aboutToShow runs before the menu appears, which gives Edit1Click the chance to bring the items
  // up to date each time.
  connect(Edit1, &QMenu::aboutToShow, this, &TFormPlumerd::Edit1Click);

  Option1 = bar->addMenu(tr("&Option"));
  Option1->setObjectName(QStringLiteral("Option1"));
  Option1->addActions({WordWrap1, HideFile1, AT1, UnicodeResult1});
  TextCode1 = Option1->addMenu(tr("&Text Code"));
  TextCode1->setObjectName(QStringLiteral("TextCode1"));
  // A submenu is shown through a QAction of its own; giving that action the same name lets a
  // search for either a QMenu or a QAction find it.
  TextCode1->menuAction()->setObjectName(QStringLiteral("TextCode1"));
  for (QAction* choice : TextCodes) TextCode1->addAction(choice);
  Option1->addAction(Font1);

  Help1 = bar->addMenu(tr("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Help1->addActions({Document1, About1});

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addActions({Undo1, Separator(this, "N1"), Cut1, Copy1, Paste1, Separator(this, "N2"), SelectAll1});
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TFormPlumerd::PopupMenu1Popup);
}

void TFormPlumerd::createPanes() {
  PageControl1 = new QTabWidget;
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageControl1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowPopupMenu(PageControl1->mapToGlobal(pos)); });

  // Builds one tab: a sheet whose margin-free layout holds a single pane. It returns the two
  // pointers, and the caller stores them in the members with std::tie. Adding the sheet to
  // PageControl1 hands over ownership, and the pane goes with its sheet.
  auto makePane = [this](const char* sheetName, const char* paneName, const QString& caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(sheetName));
    auto* pane = new QPlainTextEdit(sheet);
    pane->setObjectName(QString::fromLatin1(paneName));
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setMinimumSize(kPaneMinimumSize, kPaneMinimumSize);
    // The Tab key types a tab character into the text instead of moving the focus on.
    pane->setTabChangesFocus(false);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    pane->viewport()->installEventFilter(this);  // file drops on the pane open the file
    // Keep the selection as visible when the pane loses focus as while it has it.
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    pane->setPalette(palette);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the pane would shift the menu by the frame width.
    connect(pane, &QWidget::customContextMenuRequested, this,
            [this, pane](const QPoint& pos) { ShowPopupMenu(pane->viewport()->mapToGlobal(pos)); });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    PageControl1->addTab(sheet, caption);
    return std::pair{sheet, pane};
  };
  std::tie(TabSheet1, RichEdit1) = makePane("TabSheet1", "RichEdit1", tr("&Source"));
  std::tie(TabSheet2, RichEdit2) = makePane("TabSheet2", "RichEdit2", tr("&Result"));
  // The marker lives in a dynamic property of the sheet rather than in a member; ResultTabMarker
  // and SetResultTabMarker use the same "Tag" key.
  TabSheet2->setProperty("Tag", kMarkerStartupPending);
  // Connected after both sheets are in, because adding the first tab to an empty QTabWidget
  // already emits currentChanged, and the slot would run on a half-built window.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TFormPlumerd::PageControl1Change);
}

void TFormPlumerd::createButtonBar() {
  Panel1 = new QWidget;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // The buttons start at y = 2 and are 21 high, so they end exactly at 23.
  Panel1->setFixedHeight(23);
  // Buttons are placed by fixed rectangles instead of a layout. Neighbours overlap by one pixel:
  // the first spans x 0 to 144 and the second begins at 144. The last ends at 360 + 73 = 433,
  // inside the minimum window width of 513, so none is cut off. A longer caption needs a wider
  // rectangle and a shift of those after it.
  auto makeButton = [this](const char* name, const QString& caption, QRect geometry, void (TFormPlumerd::*slot)()) {
    auto* button = new QPushButton(caption, Panel1);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
  };
  // The doubled ampersand shows as a single one; the lone ampersand marks the shortcut letter.
  Button1 = makeButton("Button1", tr("&Paste Source && Result"), QRect(0, 2, 145, 21), &TFormPlumerd::Button1Click);
  Button2 = makeButton("Button2", tr("&Copy Result"), QRect(144, 2, 145, 21), &TFormPlumerd::Button2Click);
  // Save As and Exit go to the same slots as their File menu items, so a change there affects both
  // ways in.
  Button4 = makeButton("Button4", tr("Save &As"), QRect(288, 2, 73, 21), &TFormPlumerd::SaveAs1Click);
  Button3 = makeButton("Button3", tr("E&xit"), QRect(360, 2, 73, 21), &TFormPlumerd::Exit1Click);
  // There is no result to copy yet; ClearResult returns the button to this state.
  Button2->setEnabled(false);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 gives the tabs all the extra height, while the panel keeps its fixed 23 pixels.
  layout->addWidget(PageControl1, 1);
  layout->addWidget(Panel1);
  setCentralWidget(central);
}

void TFormPlumerd::createStatusLine() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1Text = new QLabel(QStringLiteral("File :"));
  StatusBar1Text->setObjectName(QStringLiteral("StatusBar1Text"));
  StatusBar1Text->setFont(StatusFont());
  // Plain text keeps a path from being read as rich text, so angle brackets or ampersands in a
  // file name appear as they are.
  StatusBar1Text->setTextFormat(Qt::PlainText);
  // The stretch lets the file name take the spare width and pushes the notice to its right.
  bar->addWidget(StatusBar1Text, 1);

  // A short notice beside the file name, such as a source that is no mail message; it fades away.
  StatusNotice1 = new QLabel;
  StatusNotice1->setObjectName(QStringLiteral("StatusNotice1"));
  StatusNotice1->setFont(StatusFont());
  StatusNotice1->setTextFormat(Qt::PlainText);
  // A plain widget has no opacity of its own to animate, so the fade runs on this effect. The
  // label owns it, and ShowNotice fetches it back from the label.
  auto* noticeOpacity = new QGraphicsOpacityEffect(StatusNotice1);
  StatusNotice1->setGraphicsEffect(noticeOpacity);
  noticeFade_ = new QPropertyAnimation(noticeOpacity, "opacity", this);
  noticeFade_->setStartValue(1.0);
  noticeFade_->setEndValue(0.0);
  noticeFade_->setDuration(1000);
  // The text is removed only once the fade has run to its end. Stopping the animation midway does
  // not emit finished, which ShowNotice relies on.
  connect(noticeFade_, &QPropertyAnimation::finished, StatusNotice1, &QLabel::clear);
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  // A notice stays fully visible for 4000 ms and then fades for 1000 ms, so it is gone about five
  // seconds after ShowNotice.
  noticeTimer_->setInterval(4000);
  connect(noticeTimer_, &QTimer::timeout, noticeFade_, [this] { noticeFade_->start(); });
  bar->addWidget(StatusNotice1);

  ProgressBar1 = new QProgressBar;
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setMaximumWidth(160);
  // Capped at the label's height so that showing the bar does not make the status line grow and
  // push the panes up.
  ProgressBar1->setMaximumHeight(StatusBar1Text->sizeHint().height());
  // A permanent widget sits at the right end and is not covered by temporary status messages.
  bar->addPermanentWidget(ProgressBar1);
  ProgressBar1->hide();
}

// Can be called while an earlier notice is still showing or fading. The running fade is stopped
// first, or it would go on lowering the opacity of the new text and clear it at the end; then the
// opacity is put back to full, and starting the timer again restarts the whole 4000 ms wait.
void TFormPlumerd::ShowNotice(const QString& text) {
  noticeFade_->stop();
  static_cast<QGraphicsOpacityEffect*>(StatusNotice1->graphicsEffect())->setOpacity(1.0);
  StatusNotice1->setText(text);
  noticeTimer_->start();
}

void TFormPlumerd::createWorker() {
  SetDecodeFunction(nullptr);
  // The watchers belong to the window's thread, so their finished signals arrive through its event
  // loop and the slots may touch widgets.
  connect(&decodeWatcher_, &QFutureWatcherBase::finished, this, &TFormPlumerd::FinishDecode);
  connect(&sourceWatcher_, &QFutureWatcherBase::finished, this, &TFormPlumerd::FinishSourceDocument);

  progressTimer_ = new QTimer(this);
  // Only the interval is set here, the timer is not started: while it runs, progress is refreshed
  // about ten times a second.
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, &TFormPlumerd::ShowDecodeProgress);

  // Esc stops a running decode. It is no menu item, so it is a shortcut of the window alone, and only
  // live while a decode runs: the rest of the time Esc is the panes' and the dialogs' own.
  cancelShortcut_ = new QShortcut(QKeySequence::Cancel, this);
  cancelShortcut_->setObjectName(QStringLiteral("CancelDecodeShortcut"));
  cancelShortcut_->setContext(Qt::WindowShortcut);
  cancelShortcut_->setEnabled(false);
  connect(cancelShortcut_, &QShortcut::activated, this, &TFormPlumerd::CancelDecode);
}

void TFormPlumerd::createDialogs() {
  // The platform's own dialog is used where there is one; Qt's dialog judges files by name only.
  iconProvider_ = std::make_unique<NameOnlyIconProvider>();
  OpenDialog1 = new QFileDialog(this, tr("Open File"));
  // The dialog does not take ownership of the provider; the window keeps it and must outlast the
  // dialog's use of it.
  OpenDialog1->setIconProvider(iconProvider_.get());
  OpenDialog1->setOption(QFileDialog::DontUseCustomDirectoryIcons);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  // The filter list then shows only the description, without the file patterns in parentheses.
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
  OpenDialog1->setNameFilters(filefilters::NameFilters(QString::fromLatin1(filefilters::kOpenFilter)));

  SaveDialog1 = new QFileDialog(this, tr("Save File"));
  SaveDialog1->setIconProvider(iconProvider_.get());
  SaveDialog1->setOption(QFileDialog::DontUseCustomDirectoryIcons);
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  // Added only when the typed name has no suffix: "notes" becomes "notes.txt", while "notes.eml"
  // stays as it is.
  SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);  // the window asks "Over Write ?" itself
  SaveDialog1->setOption(QFileDialog::HideNameFilterDetails);
  SaveDialog1->setNameFilters(filefilters::NameFilters(QString::fromLatin1(filefilters::kSaveFilter)));
}

// ---------------------------------------------------------------- helpers

QPlainTextEdit* TFormPlumerd::ActivePane() const { return SourceTabActive() ? Edits[0] : Edits[1]; }

// Compares the sheet itself rather than a tab index, so it does not depend on the order of the
// tabs.
bool TFormPlumerd::SourceTabActive() const { return PageControl1->currentWidget() == TabSheet1; }

// A property that was never set converts to 0, which equals kMarkerIdle.
int TFormPlumerd::ResultTabMarker() const { return TabSheet2->property("Tag").toInt(); }

void TFormPlumerd::SetResultTabMarker(int marker) { TabSheet2->setProperty("Tag", marker); }

void TFormPlumerd::ShowSourceTab() {
  if (!SourceTabActive()) PageControl1->setCurrentWidget(TabSheet1);
}

// The marker is raised before the switch because currentChanged calls PageControl1Change directly,
// inside setCurrentWidget; the slot can thus tell this switch from a user's click. It is lowered
// right after, so the next click counts as the user's. If the Result tab is already current no
// signal comes, but the marker still ends up idle, which also ends a pending startup state.
void TFormPlumerd::ShowResultTabByProgram() {
  SetResultTabMarker(kMarkerProgramSwitch);
  PageControl1->setCurrentWidget(TabSheet2);
  SetResultTabMarker(kMarkerIdle);
}

// Keeps the stored path and the status text in step, so the name should be changed only through
// here. An empty path means no file and leaves the bare "File :".
void TFormPlumerd::SetCurrentFileName(const QString& path) {
  currentFileName_ = path;
  StatusBar1Text->setText(path.isEmpty() ? QStringLiteral("File :") : QStringLiteral("File : ") + path);
}

void TFormPlumerd::ClearResult() {
  // The pane is cleared before the edited flag is reset, since clearing also changes the document.
  // The bytes must go along with the text, or Copy Result and Save As could still give out the old
  // result.
  RichEdit2->clear();
  resultBytes_.reset();
  resultEdited_ = false;
  Button2->setEnabled(false);
}

void TFormPlumerd::SetWordWrap(bool on) {
  const auto mode = on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
  for (QPlainTextEdit* pane : Edits) {
    if (pane != nullptr && pane->lineWrapMode() != mode) pane->setLineWrapMode(mode);
  }
}

// A font in systemDefaultFont_ takes precedence over the one built from fontState_; the text
// colour comes from fontState_ in either case. Needs Edits to be filled, as the panes are used
// without a null check.
void TFormPlumerd::ApplyPaneFont() {
  const QFont font = systemDefaultFont_ ? *systemDefaultFont_ : fontconv::PaneFont(fontState_);
  const std::optional<QColor> color = fontconv::PaneTextColor(fontState_);
  for (QPlainTextEdit* pane : Edits) {
    pane->setFont(font);
    QPalette palette = pane->palette();
    // With no colour of its own, the font state falls back to the application's text colour, which
    // also undoes a colour set by an earlier call.
    const QColor text = color ? *color : QApplication::palette(pane).color(QPalette::Text);
    // The disabled group keeps its own text colour.
    for (auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, QPalette::Text, text);
    pane->setPalette(palette);
  }
}

// popup() returns at once instead of waiting for a choice; the chosen action's slot runs later
// from the event loop.
void TFormPlumerd::ShowPopupMenu(const QPoint& globalPos) { PopupMenu1->popup(globalPos); }

void TFormPlumerd::SetBusyCursor() {
  // Qt stacks override cursors. Pushing only when none is set keeps repeated calls from piling up.
  if (QApplication::overrideCursor() == nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
}

// One screen cursor, as the program has always had: restoring it ends every busy state at once.
void TFormPlumerd::RestoreDefaultCursor() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

