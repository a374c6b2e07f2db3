// The text documents of the Source and Result panes, built from Shift_JIS bytes away from the window's
// thread and then put into a pane whole, so that a large mail never holds the window up.
//
// A QPlainTextEdit keeps a layout object (some 300 bytes) for every block of its document and visits
// every block whenever its width changes: with one block per line, a mail of 250,000 lines costs about
// 80 MB and a pause at each resize. A text of many lines therefore has its lines joined into blocks of
// up to 64 lines by line separators (U+2028), which the pane draws, copies and gives back from
// toPlainText() as ordinary line breaks. A text of fewer lines keeps one block per line.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class QPlainTextEdit;
class QTextDocument;
class QThread;

namespace panedoc {

// How a text is cut while its document is built. The defaults serve the panes; tests use small ones.
struct Pieces {
  std::size_t chunkBytes = 256 * 1024;  // converted and inserted at a time; a chunk ends after a line break
  int groupAboveLines = 16384;          // only a text of more lines than this is grouped
  int linesPerBlock = 64;               // a grouped block holds at most this many lines
  int charactersPerBlock = 8192;        // and takes no further line once it holds this many characters
};

// What the bytes of a text are: Shift_JIS (the result and the sources), or UTF-8 (a Unicode result).
enum class Encoding { ShiftJis, Utf8 };

// Builds a document whose text is panetext::FromBytes(cp932) (or the UTF-8 text), and one more line break when
// `closingLineBreak` (the Result pane ends its text so). Runs on any thread, converting the chunks after
// the one it inserts on two threads of its own meanwhile; the document belongs to `owner` afterwards.
// Returns nullptr when `stopRequested` answers true, which it is asked before every chunk.
std::unique_ptr<QTextDocument> Build(std::string_view cp932, bool closingLineBreak, QThread* owner,
                                     const std::function<bool()>& stopRequested = {}, const Pieces& pieces = {},
                                     Encoding encoding = Encoding::ShiftJis);

// Puts a built document into a pane, on the pane's thread: the document takes the pane's font, wrap
// mode and tab width, starts with an empty undo history, and replaces (and deletes) the pane's previous
// document.
void Install(QPlainTextEdit* pane, std::unique_ptr<QTextDocument> document);

}  // namespace panedoc
