// The find bar under a text pane: type to search, Enter or F3 for the next match, Shift+Enter or
// Shift+F3 for the previous one, every match highlighted. The window it sits in decides when Esc
// closes it.
#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QShortcut;

class FindBar : public QWidget {
  Q_OBJECT
 public:
  // Matches highlighted at most; a search in a large text goes on past them.
  static constexpr int kMostHighlights = 1000;

  explicit FindBar(QWidget* parent = nullptr);

  // The pane searched; its highlights move with it.
  void setTarget(QPlainTextEdit* pane);
  QPlainTextEdit* target() const { return target_; }

  // Shows the bar and puts the cursor in its field, with the field's text selected.
  void open();
  // Hides the bar, takes its highlights away and gives the focus back to the pane.
  void close();

  // The pane's text changed under the bar (a new decode): the highlights are found again.
  void refresh();

  QString text() const;
  void setText(const QString& text);

 public slots:
  bool findNext();
  bool findPrevious();

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool find(bool backward);
  void highlight();
  void clearHighlights();
  void say(const QString& words);

  QPlainTextEdit* target_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* state_ = nullptr;
  QShortcut* next_ = nullptr;
  QShortcut* previous_ = nullptr;
};
