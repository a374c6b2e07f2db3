// Building a pane's document piece by piece, and putting it into the pane.
#include "pane_document.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <optional>

#include "pane_text.h"

namespace panedoc {

namespace {

// Whether the bytes hold more than `limit` lines; the count stops as soon as it is known.
bool MoreLinesThan(std::string_view cp932, int limit) {
  long long breaks = 0;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const char c = cp932[i];
    if (c == '\n' || (c == '\r' && (i + 1 == cp932.size() || cp932[i + 1] != '\n'))) {
      if (++breaks >= limit) return true;  // `limit` breaks make limit + 1 lines
    }
  }
  return false;
}

// Where the chunk that starts at `start` ends: after the first line break at or beyond `start + size`
// (a CR LF pair is never split), or at the end of the text.
std::size_t ChunkEnd(std::string_view cp932, std::size_t start, std::size_t size) {
  if (cp932.size() - start <= size) return cp932.size();
  const std::size_t lineBreak = cp932.find_first_of("\r\n", start + size);
  if (lineBreak == std::string_view::npos) return cp932.size();
  return lineBreak + (cp932.compare(lineBreak, 2, "\r\n") == 0 ? 2 : 1);
}

// Turns line breaks into line separators within groups of lines, carrying its count across chunks.
class LineGrouper {
 public:
  explicit LineGrouper(const Pieces& pieces) : pieces_(pieces) {}

  void Group(QString& text) {
    for (QChar& c : text) {
      ++characters_;
      if (c != QLatin1Char('\n')) continue;
      if (++lines_ < pieces_.linesPerBlock && characters_ < pieces_.charactersPerBlock) {
        c = QChar::LineSeparator;
      } else {
        lines_ = 0;
        characters_ = 0;
      }
    }
  }

 private:
  const Pieces& pieces_;
  int lines_ = 0;       // line breaks in the block being filled
  int characters_ = 0;  // characters in it
};

}  // namespace

std::unique_ptr<QTextDocument> Build(std::string_view cp932, bool closingLineBreak, QThread* owner,
                                     const std::function<bool()>& stopRequested, const Pieces& pieces,
                                     Encoding encoding) {
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  QTextCursor end(document.get());
  std::optional<LineGrouper> grouper;
  if (MoreLinesThan(cp932, pieces.groupAboveLines)) grouper.emplace(pieces);
  // Converted a chunk at a time, so that the whole text exists only once, in the document.
  for (std::size_t start = 0; start < cp932.size();) {
    if (stopRequested && stopRequested()) return nullptr;
    const std::size_t stop = ChunkEnd(cp932, start, std::max<std::size_t>(pieces.chunkBytes, 1));
    const std::string_view chunk = cp932.substr(start, stop - start);
    QString text = encoding == Encoding::Utf8 ? panetext::FromUtf8(chunk) : panetext::FromBytes(chunk);
    if (grouper) grouper->Group(text);
    end.insertText(text);
    start = stop;
  }
  if (closingLineBreak) end.insertText(QStringLiteral("\n"));
  if (stopRequested && stopRequested()) return nullptr;
  document->moveToThread(owner);
  return document;
}

void Install(QPlainTextEdit* pane, std::unique_ptr<QTextDocument> document) {
  QTextDocument* previous = pane->document();
  // The pane's first document belongs to the pane's text control, which deletes it on replacement;
  // the ones put in here belong to the pane itself.
  const bool previousIsOurs = previous->parent() == pane;
  document->setDefaultFont(pane->font());
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  QTextDocument* installed = document.release();
  installed->setParent(pane);
  pane->setDocument(installed);
  if (previousIsOurs) delete previous;
}

}  // namespace panedoc
