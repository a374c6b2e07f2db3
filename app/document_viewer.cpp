// The guide's own viewer.
#include "document_viewer.h"

#include <QAction>
#include <QDir>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "find_bar.h"
#include "message_boxes.h"

// Shows text the caller has already loaded and uses the path just for the external editor and its
// error messages. The find bar works directly on the text widget, and the dialog passes it the
// Find shortcut, the focus on opening and the first Esc. Opening in an editor starts a separate
// process whose signals report back later, so the viewer stays usable meanwhile. Both buttons give
// up auto-default, since Enter in a dialog would otherwise press one of them.
DocumentViewer::DocumentViewer(const QString& path, const QString& text, QWidget* parent)
    : QDialog(parent), path_(path) {
  setObjectName(QStringLiteral("DocumentViewer"));
  setWindowTitle(tr("Plumeread Document"));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("DocumentText"));
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setPlainText(text);

  findBar_ = new FindBar(this);
  findBar_->setTarget(text_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* editor = buttons->addButton(tr("Open in &Editor"), QDialogButtonBox::ActionRole);
  editor->setObjectName(QStringLiteral("OpenInEditor1"));
  editor->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
  connect(editor, &QPushButton::clicked, this, &DocumentViewer::openInEditor);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, findBar_, &FindBar::open);
  addAction(find);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addWidget(findBar_);
  layout->addWidget(buttons);
  resize(780, 580);
}

// The viewer opens ready to search: the find bar's field has the focus.
void DocumentViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  findBar_->open();
}

// Esc closes the find bar first, then the viewer.
void DocumentViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && findBar_->isVisible()) {
    findBar_->close();
    // Returning here keeps Esc from QDialog, which would close the whole viewer along with the
    // bar.
    return;
  }
  QDialog::keyPressEvent(event);
}

// The opener runs apart from the viewer; what it says at its end (or that it could not start) is
// reported in words.
void DocumentViewer::openInEditor() {
  // Each click gets its own process object. The viewer is its parent, so one still running is
  // destroyed with the viewer.
  auto* process = new QProcess(this);
  const QString program = opener_.value(0);
  // With the default command, the program is "xdg-open" and the guide's path its single argument.
  QStringList arguments = opener_.mid(1);
  arguments << path_;
  connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
    // A failed start is never followed by finished, so it is reported and cleaned up here. A crash
    // also raises this signal, but finished follows it and does both jobs, which keeps the user
    // from seeing two messages.
    if (error == QProcess::FailedToStart) {
      reportFailure(tr("The guide could not be opened in an editor: %1 could not be started (%2).")
                        .arg(program, process->errorString()));
      process->deleteLater();
    }
  });
  connect(process, &QProcess::finished, this, [this, process, program](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) {
      QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
      // Keeps the message box to a readable size when the opener prints a great deal.
      if (said.size() > 300) said = said.left(300) + QStringLiteral("…");
      QString words = tr("The guide could not be opened in an editor: %1 ended with code %2.").arg(program).arg(code);
      if (!said.isEmpty()) words += QLatin1Char('\n') + said;
      words += QLatin1Char('\n') + tr("The guide is %1.").arg(QDir::toNativeSeparators(path_));
      reportFailure(words);
    }
    process->deleteLater();
  });
  process->setProcessChannelMode(QProcess::SeparateChannels);
  // Standard output is discarded, while standard error stays on its own channel for the failure
  // message to quote.
  process->setStandardOutputFile(QProcess::nullDevice());
  // Started last, because a failure may be signalled as soon as the start is attempted and both
  // handlers must be connected by then.
  process->start(program, arguments);
}

void DocumentViewer::reportFailure(const QString& words) {
  // The signal goes out before the message box, so listeners need not wait for the user to dismiss
  // it.
  emit openerFailed(words);
  msgbox::Show(this, QMessageBox::Warning, words);
}
