// Help > Document: the guide in a read-only window of Plumeread's own, searchable with its find bar,
// so that reading it never depends on the desktop. "Open in Editor" hands the file to the desktop's
// opener and says in words when that fails.
#pragma once
#include <QDialog>
#include <QStringList>

class FindBar;
class QPlainTextEdit;

class DocumentViewer : public QDialog {
  Q_OBJECT
 public:
  // Shows the text of `path`, which has been read already.
  DocumentViewer(const QString& path, const QString& text, QWidget* parent = nullptr);

  // The program (and its arguments before the file) that opens the guide in an editor: xdg-open
  // unless set (tests set a program that fails).
  void setOpener(const QStringList& command) { opener_ = command; }

 signals:
  // The opener could not open the guide; `words` say why, as the viewer showed them.
  void openerFailed(const QString& words);

 private slots:
  void openInEditor();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void reportFailure(const QString& words);

  QString path_;
  QStringList opener_{QStringLiteral("xdg-open")};
  QPlainTextEdit* text_ = nullptr;
  FindBar* findBar_ = nullptr;
};
