// The Source pane: a plain-text pane that says what is pasted or dropped into it before it takes it,
// so that the window can choose the code the text is kept in.
#pragma once
#include <QPlainTextEdit>

class SourcePane : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;

 signals:
  // Text from the clipboard or a drop is about to go into the pane.
  void textArriving(const QString& text);

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};
