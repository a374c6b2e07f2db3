// The Source pane's paste and drop of text.
#include "source_pane.h"

#include <QMimeData>

void SourcePane::insertFromMimeData(const QMimeData* source) {
  if (source != nullptr && source->hasText()) emit textArriving(source->text());
  QPlainTextEdit::insertFromMimeData(source);
}
