// Building a pane's document piece by piece, and putting it into the pane.
#include "pane_document.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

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

// A chunk's text as the pane shows it. Chunks end after a line break, so each converts on its own.
QString ChunkText(std::string_view chunk, Encoding encoding) {
  return encoding == Encoding::Utf8 ? panetext::FromUtf8(chunk) : panetext::FromBytes(chunk);
}

// Chunks converted ahead of the one being inserted, so that the conversion of the next chunks and the
// growth of the document overlap. Two threads of the build's own convert: each thread that allocates
// keeps memory of its own in the allocator, which any number of the global pool's threads would
// multiply. Whatever is still running when the build ends is cancelled and waited for: it reads the
// bytes the build was given.
class ChunksAhead {
 public:
  ChunksAhead(std::string_view bytes, Encoding encoding, std::size_t chunkBytes)
      : bytes_(bytes), encoding_(encoding) {
    converters_.setMaxThreadCount(2);
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t stop = ChunkEnd(bytes, start, chunkBytes);
      limits_.emplace_back(start, stop);
      start = stop;
    }
  }
  ChunksAhead(const ChunksAhead&) = delete;
  ChunksAhead& operator=(const ChunksAhead&) = delete;
  ~ChunksAhead() {
    for (QFuture<QString>& pending : running_) pending.cancel();
    for (QFuture<QString>& pending : running_) pending.waitForFinished();
  }

  std::size_t Count() const { return limits_.size(); }

  // The text of chunk `index`, taken in order from 0 up.
  QString Take(std::size_t index) {
    constexpr std::size_t kAhead = 3;
    while (started_ < limits_.size() && started_ <= index + kAhead) {
      const auto [start, stop] = limits_[started_++];
      running_.push_back(QtConcurrent::run(&converters_, ChunkText, bytes_.substr(start, stop - start), encoding_));
    }
    QString text = running_.front().takeResult();
    running_.pop_front();
    return text;
  }

 private:
  std::string_view bytes_;
  Encoding encoding_;
  QThreadPool converters_;
  std::vector<std::pair<std::size_t, std::size_t>> limits_;
  std::deque<QFuture<QString>> running_;
  std::size_t started_ = 0;  // chunks handed to the pool so far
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
  ChunksAhead chunks(cp932, encoding, std::max<std::size_t>(pieces.chunkBytes, 1));
  for (std::size_t index = 0; index < chunks.Count(); ++index) {
    if (stopRequested && stopRequested()) return nullptr;
    QString text = chunks.Take(index);
    if (grouper) grouper->Group(text);
    end.insertText(text);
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
