// Searching a pane from the find bar.
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Runs a text search over a pane that the bar points to but does not own. Typing, Enter, F3 and
// the arrow buttons all end in find, which moves the pane's own cursor; that cursor is the only
// record of where the search stands, so a click in the pane changes where the next search begins.
// Highlighting is a separate pass over the whole document that leaves the cursor alone. Both
// passes write to the same state label, so the later one decides what it says.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

// Enter and Shift+Enter in the field.
class EnterKeys : public QObject {
 public:
  EnterKeys(QObject* parent, FindBar* bar) : QObject(parent), bar_(bar) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (key->modifiers() & Qt::ShiftModifier) {
          bar_->findPrevious();
        } else {
          bar_->findNext();
        }
        // The key is used up here, so neither the field nor a dialog around the bar acts on Enter
        // as well.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  FindBar* bar_;
};

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar1"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(tr("Find:"), this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("FindText1"));
  field_->setClearButtonEnabled(true);
  field_->installEventFilter(new EnterKeys(this, this));
  label->setBuddy(field_);
  QToolButton* previous = Button(this, "FindPrevious1", tr("Previous"), tr("Previous match (Shift+F3)"));
  QToolButton* next = Button(this, "FindNext1", tr("Next"), tr("Next match (F3)"));
  QToolButton* close = Button(this, "FindClose1", QStringLiteral("×"), tr("Close (Esc)"));
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("FindState1"));
  layout->addWidget(label);
  layout->addWidget(field_, 1);
  layout->addWidget(previous);
  layout->addWidget(next);
  layout->addWidget(state_);
  layout->addStretch();
  layout->addWidget(close);

  connect(field_, &QLineEdit::textChanged, this, [this] {
    // Runs before the search because it resets the state label, which would wipe out "Wrapped" if
    // it came second.
    highlight();
    // Typing searches from where the current match starts, so that the match grows with the text.
    if (target_ != nullptr) {
      QTextCursor cursor = target_->textCursor();
      // Drops the selection back to its start. With "a" matched at 10 to 11, typing "b" searches
      // from 10 and can find "ab" there; from the selection's end at 11 it would be missed.
      cursor.setPosition(cursor.selectionStart());
      target_->setTextCursor(cursor);
    }
    // An emptied field starts no search, and the cursor stays where the last match began.
    if (!field_->text().isEmpty()) findNext();
  });
  connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
  connect(next, &QToolButton::clicked, this, &FindBar::findNext);
  connect(close, &QToolButton::clicked, this, &FindBar::close);

  // F3 and Shift+F3 anywhere in the window while the bar is open.
  next_ = new QShortcut(QKeySequence::FindNext, this, this, &FindBar::findNext, Qt::WindowShortcut);
  previous_ = new QShortcut(QKeySequence::FindPrevious, this, this, &FindBar::findPrevious, Qt::WindowShortcut);
  // The bar starts hidden, so its shortcuts start disabled; from here on showEvent and hideEvent
  // switch them.
  next_->setEnabled(false);
  previous_->setEnabled(false);
  hide();
}

void FindBar::setTarget(QPlainTextEdit* pane) {
  if (pane == target_) return;
  // Must come before the target changes, as it clears whichever pane target_ names; afterwards the
  // old pane would keep its highlights.
  clearHighlights();
  target_ = pane;
  if (isVisible()) highlight();
}

void FindBar::open() {
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
  // Closing took the highlights away while the field kept its text, so they are found again here.
  highlight();
}

void FindBar::close() {
  hide();
  clearHighlights();
  say(QString());
  if (target_ != nullptr) target_->setFocus(Qt::OtherFocusReason);
  // Sent last, so that a listener finds the bar hidden and the focus already moved.
  emit closed();
}

void FindBar::refresh() {
  if (isVisible()) highlight();
}

QString FindBar::text() const { return field_->text(); }
// A text that differs from the present one fires textChanged, so it is highlighted and searched at
// once, even while the bar is hidden.
void FindBar::setText(const QString& text) { field_->setText(text); }

bool FindBar::findNext() { return find(false); }
bool FindBar::findPrevious() { return find(true); }

void FindBar::showEvent(QShowEvent* event) {
  next_->setEnabled(true);
  previous_->setEnabled(true);
  QWidget::showEvent(event);
}

void FindBar::hideEvent(QHideEvent* event) {
  next_->setEnabled(false);
  previous_->setEnabled(false);
  QWidget::hideEvent(event);
}

// From the pane's cursor on (or back), wrapping round once at the end of the text.
bool FindBar::find(bool backward) {
  const QString what = field_->text();
  if (target_ == nullptr || what.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  QTextDocument* document = target_->document();
  // The search starts past the selection: with a match at 10 to 13 selected, forward goes on from
  // 13 and backward from 10, so repeated calls step through the matches.
  QTextCursor found = document->find(what, target_->textCursor(), flags);
  bool wrapped = false;
  if (found.isNull()) {
    // A new cursor stands at position 0, which suits a forward search; a backward one has to start
    // from the end. This second pass covers the whole text, so a sole match is found again and
    // reported as "Wrapped".
    QTextCursor from(document);
    if (backward) from.movePosition(QTextCursor::End);
    found = document->find(what, from, flags);
    wrapped = true;
  }
  if (found.isNull()) {
    say(tr("Not found"));
    return false;
  }
  target_->setTextCursor(found);
  target_->ensureCursorVisible();
  say(wrapped ? tr("Wrapped") : QString());
  return true;
}

void FindBar::highlight() {
  if (target_ == nullptr) return;
  say(QString());
  QList<QTextEdit::ExtraSelection> selections;
  const QString what = field_->text();
  if (!what.isEmpty()) {
    QTextCharFormat format;
    format.setBackground(QColor(255, 230, 110));
    format.setForeground(Qt::black);
    QTextDocument* document = target_->document();
    // Each search resumes at the end of the match before, so matches do not overlap: "aa" in
    // "aaaa" is marked at 0 and 2.
    for (QTextCursor at = document->find(what, 0); !at.isNull() && selections.size() < kMostHighlights;
         at = document->find(what, at)) {
      selections.append(QTextEdit::ExtraSelection{at, format});
    }
    if (selections.isEmpty()) say(tr("Not found"));
  }
  // Replaces the previous list, so an empty field or a failed search also removes old highlights.
  // Extra selections are only painted, leaving the document and its undo history unchanged.
  target_->setExtraSelections(selections);
}

void FindBar::clearHighlights() {
  if (target_ != nullptr) target_->setExtraSelections({});
}

void FindBar::say(const QString& words) { state_->setText(words); }
