// The worker's side of a decode, without a window: reading the source, running the core, handing the
// outcome back, stopping when asked, and building and installing the panes' documents.
#include <QtTest>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtConcurrent>
#include <stdexcept>

#include "decode_task.h"
#include "decoder/decoder.h"
#include "pane_document.h"
#include "pane_text.h"

namespace {

// A Shift_JIS mail whose body has a full-width at sign (kept from a file, "@" from the pane).
const QByteArray kMail =
    "From: sender@example.jp\r\n"
    "Subject: greeting\r\n"
    "Content-Type: text/plain; charset=Shift_JIS\r\n"
    "\r\n"
    "user\x81\x97" "example.jp \x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n";

// The file is opened without the Text flag, so CR LF goes to disk unchanged. Opening for writing
// also truncates an existing file. The result is true only when all the bytes were accepted (write
// gives -1 on an error), and the file is closed as f goes out of scope, so a caller can read the
// path straight after the call.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs a decode on a worker thread, as the window does, and waits for its outcome.
decodetask::Outcome RunOnWorker(decodetask::Request request, decodetask::DecodeFunction decode,
                                decodetask::DecodeChannel& channel, std::size_t* measured = nullptr) {
  // Taken before the worker starts: inside the lambda, currentThread() would name the pool thread.
  // Run gets it as the thread that is to own the result document.
  QThread* window = QThread::currentThread();
  // Capturing everything by reference is sound only because takeResult blocks until the worker is
  // done, so the request, the channel and the caller's locals outlive the run. The same wait lets
  // tests read plain variables that the worker wrote, without atomics.
  return QtConcurrent::run([&] {
           return decodetask::Run(std::move(request), decode, channel, window, [measured](std::size_t size) {
             // A null pointer means the caller does not want the size. The callback itself runs on
             // the worker thread.
             if (measured != nullptr) *measured = size;
           });
         })
      .takeResult();
}

// Breaks between blocks and breaks inside a block both come out as LF, so expected texts are
// compared in LF form however the lines are grouped.
QString Text(const QTextDocument& document) { return document.toPlainText(); }

}  // namespace

// QTest runs each private slot as a test. A slot ending in _data is not a test: it fills the table
// for the slot of the same name without the ending, which then runs once for each row, so a new
// row needs no other code.
class DecodeTaskTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void fileIsReadDecodedAndHandedBack();
  void paneTextIsDecodedAsPasted();
  void fileThatCannotBeRead_data();
  void fileThatCannotBeRead();
  void messageTestReadsTheFilesFirstLines();
  void sourceThatIsNoMail();
  void cancelStopsAtTheNextProgressPoint();
  void stopAbandonsTheResultDocument();
  void failureInsideTheDecode_data();
  void failureInsideTheDecode();
  void readWholeFileOfEverySize_data();
  void readWholeFileOfEverySize();

  void documentShowsTheBytesAsThePaneWould_data();
  void documentShowsTheBytesAsThePaneWould();
  void documentBuildStopsWhenAsked();
  void documentOfManyChunksKeepsTheirOrder();
  void lineBreaksBecomeLf_data();
  void lineBreaksBecomeLf();
  void installedDocumentTakesThePanesSettings();
};

// Goes the whole way with the real decoder: bytes on disk, worker thread, decode, document. The
// checks cover both what is handed back and which thread owns it.
void DecodeTaskTest::fileIsReadDecodedAndHandedBack() {
  QTemporaryDir dir;
  const QString path = dir.filePath("mail.eml");
  QVERIFY(WriteAll(path, kMail));
  decodetask::Request request;
  request.filePath = path;
  decodetask::DecodeChannel channel;
  std::size_t measured = 0;
  decodetask::Outcome outcome = RunOnWorker(request, decoder::DecodeSource, channel, &measured);
  // Failure is asked about first, since the fields checked below mean something only after a
  // successful run.
  QVERIFY(!outcome.readFailed && !outcome.failed);
  QVERIFY(outcome.status == decoder::DecodeStatus::Decoded);
  QCOMPARE(measured, static_cast<std::size_t>(kMail.size()));
  QVERIFY(outcome.fileBytes);
  // The outcome carries the file's raw bytes, CR LF and Shift_JIS included, not a converted text.
  QCOMPARE(QByteArray::fromStdString(*outcome.fileBytes), kMail);
  // The reference result comes from a direct call that gets the whole mail as the pane's text too,
  // whereas Run passes only the file's first lines there (see messageTestReadsTheFilesFirstLines).
  // Equal texts show that the shorter pane text does not change the result.
  const auto expected = decoder::DecodeSource(kMail.toStdString(), kMail.toStdString(), {});
  QCOMPARE(outcome.resultBytes, expected.text);
  QVERIFY(outcome.resultBytes.find("\x81\x97") != std::string::npos);  // from the file: no @ Correction
  QVERIFY(outcome.resultDocument != nullptr);
  // A QObject can be moved to another thread only from the thread it lives in, so the worker has
  // to hand the document over before it ends. The window could not fetch it afterwards.
  QCOMPARE(outcome.resultDocument->thread(), QThread::currentThread());
  // The pane's text ends with the line break that the pane adds, as Copy Result gives it.
  QCOMPARE(Text(*outcome.resultDocument), panetext::FromBytes(decoder::ClipboardText(outcome.resultBytes)));
}

// With no filePath in the request the pane's text is the source. It is held with LF breaks and
// converted to bytes before the decode, so the measured size is larger than the count of its
// characters.
void DecodeTaskTest::paneTextIsDecodedAsPasted() {
  decodetask::Request request;
  request.paneText = QString::fromUtf8("Subject: pasted\nFrom: someone\n\nbody ＠ here\n");
  decodetask::DecodeChannel channel;
  std::size_t measured = 0;
  decodetask::Outcome outcome = RunOnWorker(request, decoder::DecodeSource, channel, &measured);
  QVERIFY(outcome.status == decoder::DecodeStatus::Decoded);
  QCOMPARE(measured, panetext::ToBytes(request.paneText).size());  // CR LF counted
  // Nothing was read from disk, so there are no file bytes to hand back.
  QVERIFY(!outcome.fileBytes);
  // The full-width at sign becomes a plain @ here, while the same sign from a file stays as it is
  // in fileIsReadDecodedAndHandedBack.
  QVERIFY(Text(*outcome.resultDocument).contains(QStringLiteral("body @ here")));
}

void DecodeTaskTest::fileThatCannotBeRead_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("missing") << QStringLiteral("/nonexistent/plumeread/mail.eml");
  // On Linux a process may open its own memory file, but the read at offset 0 meets an unmapped
  // address and fails. This reaches the error path after a successful open, which the missing file
  // cannot.
  QTest::newRow("opens but cannot be read") << QStringLiteral("/proc/self/mem");
}

void DecodeTaskTest::fileThatCannotBeRead() {
  QFETCH(QString, path);
  decodetask::Request request;
  request.filePath = path;
  decodetask::DecodeChannel channel;
  bool decodeCalled = false;
  decodetask::Outcome outcome = RunOnWorker(
      request,
      [&](std::string_view, std::optional<std::string_view>, const decoder::DecodeOptions&) {
        decodeCalled = true;
        return decoder::DecodeResult{};
      },
      channel);
  QVERIFY(outcome.readFailed);
  QVERIFY(!decodeCalled);
  QVERIFY(outcome.resultDocument == nullptr);
}

void DecodeTaskTest::messageTestReadsTheFilesFirstLines() {
  QTemporaryDir dir;
  const QString path = dir.filePath("mail.eml");
  QVERIFY(WriteAll(path, "Subject: a\r\nFrom: b\r\n\r\nbody\r\n"));
  decodetask::Request request;
  request.filePath = path;
  request.hideFileCode = false;
  request.atCorrection = false;
  std::string pane;
  std::string file;
  bool hideFileCode = true;
  bool atCorrection = true;
  decodetask::DecodeChannel channel;
  (void)RunOnWorker(
      request,
      [&](std::string_view p, std::optional<std::string_view> f, const decoder::DecodeOptions& options) {
        // Copied into strings, because the views point at buffers that need not outlive the decode
        // call.
        pane = p;
        // The marker tells an absent file argument from an empty one; both would otherwise leave
        // an empty string.
        file = f.value_or("(none)");
        hideFileCode = options.hideFileCode;
        atCorrection = options.atCorrection;
        return decoder::DecodeResult{};
      },
      channel);
  // The break between the two lines stays CR LF, and the one after the second line is not
  // included.
  QCOMPARE(pane, std::string("Subject: a\r\nFrom: b"));  // the two lines the pane will show first
  QCOMPARE(file, std::string("Subject: a\r\nFrom: b\r\n\r\nbody\r\n"));
  QVERIFY(!hideFileCode);
  QVERIFY(!atCorrection);
}

// Text without mail headers is a normal outcome with a status of its own, not a failure. Neither a
// document nor bytes come with it, so a caller must look at the status before using the result.
void DecodeTaskTest::sourceThatIsNoMail() {
  decodetask::Request request;
  request.paneText = QStringLiteral("just a note\nsecond line\n");
  decodetask::DecodeChannel channel;
  decodetask::Outcome outcome = RunOnWorker(request, decoder::DecodeSource, channel);
  QVERIFY(outcome.status == decoder::DecodeStatus::NotAMessage);
  QVERIFY(outcome.resultDocument == nullptr);
  QVERIFY(outcome.resultBytes.empty());
}

void DecodeTaskTest::cancelStopsAtTheNextProgressPoint() {
  decodetask::Request request;
  request.paneText = QString::fromLatin1(kMail);
  decodetask::DecodeChannel channel;
  // The stand-in reports progress twice; the cancel comes between the two.
  std::vector<decoder::ProgressAnswer> answers;
  // Outside the range of a fraction, so a run in which nothing was reported cannot pass the
  // comparison with 0.3.
  double reported = -1;
  decodetask::Outcome outcome = RunOnWorker(
      request,
      [&](std::string_view pane, std::optional<std::string_view> file, const decoder::DecodeOptions& options) {
        // The cancel flag is not yet set, so this answer is Continue. The call also stores 0.3 in
        // the channel, where the next line reads it as the window would.
        answers.push_back(options.progress(0.3));
        reported = channel.fractionDone.load();
        // Setting the flag from inside the decode fixes its place between the two reports. Setting
        // it from the test's own thread would make the answers depend on timing.
        channel.cancel = true;
        answers.push_back(options.progress(0.6));
        // The real decoder now runs with the cancel already set, and the outcome has to be
        // Stopped, with no partial text left in it.
        return decoder::DecodeSource(pane, file, options);
      },
      channel);
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
  QVERIFY(answers == (std::vector{decoder::ProgressAnswer::Continue, decoder::ProgressAnswer::Stop}));
  QCOMPARE(reported, 0.3);
  QVERIFY(outcome.status == decoder::DecodeStatus::Stopped);
  QVERIFY(outcome.resultDocument == nullptr);
  QVERIFY(outcome.resultBytes.empty());
}

void DecodeTaskTest::stopAbandonsTheResultDocument() {
  decodetask::Request request;
  request.paneText = QString::fromLatin1(kMail);
  decodetask::DecodeChannel channel;
  // A close arrives after the decoder is done: the document is not built.
  decodetask::Outcome outcome = RunOnWorker(
      request,
      [&](std::string_view pane, std::optional<std::string_view> file, const decoder::DecodeOptions& options) {
        // The decode runs to its end before the flag is set, so a complete result exists and Run
        // has to drop it.
        decoder::DecodeResult result = decoder::DecodeSource(pane, file, options);
        channel.stop = true;
        return result;
      },
      channel);
  // The decoder's own status is replaced: a stop after a finished decode looks to the caller just
  // like a stop during one, with neither document nor bytes.
  QVERIFY(outcome.status == decoder::DecodeStatus::Stopped);
  QVERIFY(outcome.resultDocument == nullptr);
  QVERIFY(outcome.resultBytes.empty());
}

void DecodeTaskTest::failureInsideTheDecode_data() {
  QTest::addColumn<bool>("standardException");
  QTest::newRow("a standard exception") << true;
  QTest::newRow("anything else thrown") << false;
}

void DecodeTaskTest::failureInsideTheDecode() {
  QFETCH(bool, standardException);
  decodetask::Request request;
  request.paneText = QString::fromLatin1(kMail);
  decodetask::DecodeChannel channel;
  decodetask::Outcome outcome = RunOnWorker(
      request,
      [standardException](std::string_view, std::optional<std::string_view>,
                          const decoder::DecodeOptions&) -> decoder::DecodeResult {
        if (standardException) throw std::length_error("too long");
        // An int is not derived from std::exception, so a handler for standard exceptions alone
        // would miss it.
        throw 42;
      },
      channel);
  QVERIFY(outcome.failed);
  QVERIFY(outcome.resultDocument == nullptr);
}

void DecodeTaskTest::readWholeFileOfEverySize_data() {
  QTest::addColumn<int>("size");
  QTest::newRow("empty") << 0;
  QTest::newRow("one byte") << 1;
  // That is 1048579 bytes, three past a power of two, so a read in blocks of such a size has to
  // deal with a short last piece.
  QTest::newRow("one megabyte and a bit") << (1 << 20) + 3;
}

void DecodeTaskTest::readWholeFileOfEverySize() {
  QFETCH(int, size);
  QTemporaryDir dir;
  const QString path = dir.filePath("f");
  QByteArray bytes(size, '\0');
  // As 7 is odd, any 256 bytes in a row take each value once. Zero, CR and LF are therefore among
  // them, and a reader that stopped at a zero or changed line breaks would fail the comparison.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  QVERIFY(WriteAll(path, bytes));
  const std::optional<std::string> read = decodetask::ReadWholeFile(path);
  QVERIFY(read.has_value());
  QCOMPARE(QByteArray::fromStdString(*read), bytes);
  // A file that reports no size is read to its end all the same.
  const std::optional<std::string> proc = decodetask::ReadWholeFile(QStringLiteral("/proc/self/status"));
  // Linux gives a size of 0 for this file although it has content, so a buffer sized from the
  // reported length alone would come back empty.
  QVERIFY(proc.has_value());
  // The LF in front ties the match to the start of a line, so the end of "PPid:" does not count.
  QVERIFY(proc->find("\nPid:") != std::string::npos);
}

// ---------------------------------------------------------------- pane documents

void DecodeTaskTest::documentShowsTheBytesAsThePaneWould_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("chunkBytes");
  QTest::addColumn<int>("groupAboveLines");
  QTest::addColumn<int>("blocks");  // how many blocks the document holds
  // More lines than any row has, so nothing is grouped and each line gets a block of its own.
  const int never = 1000;
  // A document has at least one block, even with no text.
  QTest::newRow("empty") << QByteArray() << 1024 << never << 1;
  QTest::newRow("CR LF, lone CR and lone LF") << QByteArray("a\r\nb\rc\nd") << 1024 << never << 4;
  QTest::newRow("a break at the end: an empty last line") << QByteArray("a\r\n") << 1024 << never << 2;
  // With one byte to a chunk, a cut at the exact size would split both the two-byte characters and
  // the CR LF pairs. The last character also ends in 5C, the ASCII backslash, which must not be
  // read on its own.
  QTest::newRow("Japanese over many chunks") << QByteArray("\x93\xFA\x96\x7B\r\n\x8C\xEA\r\n\x95\x5C") << 1 << never
                                             << 3;
  // Three bytes reach just past the CR. Cutting there would make two breaks of one, and more
  // blocks than the three expected.
  QTest::newRow("a chunk edge between CR and LF") << QByteArray("ab\r\ncd\r\nef") << 3 << never << 3;
  QTest::newRow("a line longer than a chunk") << QByteArray("x\r\n" + QByteArray(50, 'y') + "\r\nz") << 4 << never
                                              << 3;
  // Grouped: nine lines, three to a block.
  QTest::newRow("grouped") << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9") << 5 << 2 << 3;
  // The break at the end opens an empty fifth line, and five is above the limit of two. The blocks
  // hold 1, 2, 3 and then 4 with the empty line.
  QTest::newRow("grouped, with a break at the end") << QByteArray("1\n2\n3\n4\n") << 1024 << 2 << 2;
  // A long line closes its block early: "1234567890" | "2 3 4" | "5 6" (by lines alone: two blocks)
  QTest::newRow("grouped, a block full of characters") << QByteArray("1234567890\n2\n3\n4\n5\n6") << 1024 << 2 << 3;
  // Grouping starts only above the limit: three lines with a limit of three stay three blocks,
  // where grouping would have made one.
  QTest::newRow("as many lines as the limit: not grouped") << QByteArray("1\n2\n3") << 1024 << 3 << 3;
}

void DecodeTaskTest::documentShowsTheBytesAsThePaneWould() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, chunkBytes);
  QFETCH(int, groupAboveLines);
  QFETCH(int, blocks);
  panedoc::Pieces pieces;
  pieces.chunkBytes = static_cast<std::size_t>(chunkBytes);
  pieces.groupAboveLines = groupAboveLines;
  // Small limits, so that short rows reach both ways of closing a block: by its third line, or by
  // its characters.
  pieces.linesPerBlock = 3;
  pieces.charactersPerBlock = 8;
  QThread* window = QThread::currentThread();
  const std::string text = bytes.toStdString();
  std::unique_ptr<QTextDocument> document =
      QtConcurrent::run([&] { return panedoc::Build(text, false, window, {}, pieces); }).takeResult();
  QVERIFY(document != nullptr);
  // Built on a pool thread, yet owned by the window's thread when it arrives.
  QCOMPARE(document->thread(), window);
  // The text must not depend on chunks or groups, so the expected value is a conversion of all the
  // bytes in one go.
  QCOMPARE(document->toPlainText(), panetext::FromBytes(text));
  QCOMPARE(document->blockCount(), blocks);
  // As the Result pane shows a result: one more line break.
  const auto closed = panedoc::Build(text, true, window, {}, pieces);
  QCOMPARE(closed->toPlainText(), panetext::FromBytes(text) + QLatin1Char('\n'));
  // The closing break always adds one block, even when lines are grouped: nine lines in three
  // blocks become four blocks, and the last group is not extended.
  QCOMPARE(closed->blockCount(), blocks + 1);
}

void DecodeTaskTest::documentBuildStopsWhenAsked() {
  int asked = 0;
  panedoc::Pieces pieces;
  pieces.chunkBytes = 1;  // a line to a chunk
  // Stops before the third chunk.
  const auto document =
      panedoc::Build("a\nb\nc\nd\n", false, QThread::currentThread(), [&asked] { return ++asked == 3; }, pieces);
  // A stopped build gives null rather than a document with the first two lines, so callers have to
  // check for it.
  QVERIFY(document == nullptr);
  // One question for each chunk, and none after the answer was yes.
  QCOMPARE(asked, 3);
  // A callback that keeps answering no leaves the build to finish, so it was the answer above that
  // stopped it, not the mere presence of a callback.
  QVERIFY(panedoc::Build("a\nb\n", false, QThread::currentThread(), [] { return false; }, pieces) != nullptr);
}

// Chunks are converted ahead on other threads; the document takes them in the text's order, and
// groups its lines as a build of one chunk does.
void DecodeTaskTest::documentOfManyChunksKeepsTheirOrder() {
  std::string text;
  const char* breaks[] = {"\n", "\r\n", "\r"};
  // The three kinds of break take turns. The three bytes are one character in UTF-8. Read as
  // Shift_JIS, E3 81 is one character and 82 is a lead byte with a line break where its second
  // byte would be, and that break still has to count.
  for (int line = 0; line < 300; ++line) text += std::to_string(line) + "\xE3\x81\x82" + breaks[line % 3];
  panedoc::Pieces small;
  // Even the shortest line has five bytes (a digit, three bytes and LF), so the text falls into a
  // great many chunks.
  small.chunkBytes = 5;
  small.groupAboveLines = 16;
  small.linesPerBlock = 7;
  panedoc::Pieces whole = small;
  // A single chunk leaves no order to get wrong, so this build is the reference for the grouping.
  whole.chunkBytes = text.size();
  for (const auto encoding : {panedoc::Encoding::Utf8, panedoc::Encoding::ShiftJis}) {
    const QString expected = encoding == panedoc::Encoding::Utf8 ? panetext::FromUtf8(text) : panetext::FromBytes(text);
    const auto chunked = panedoc::Build(text, true, QThread::currentThread(), {}, small, encoding);
    const auto single = panedoc::Build(text, true, QThread::currentThread(), {}, whole, encoding);
    QVERIFY(chunked && single);
    QCOMPARE(chunked->toPlainText(), expected + QLatin1Char('\n'));
    QCOMPARE(chunked->blockCount(), single->blockCount());
    QCOMPARE(chunked->blockCount(), 300 / 7 + 1 + 1);  // 42 blocks of seven lines, one of six, the closing one
  }
}

void DecodeTaskTest::lineBreaksBecomeLf_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("lf");
  QTest::newRow("none") << QString() << QString();
  QTest::newRow("no CR") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
  QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
  QTest::newRow("lone CRs") << QStringLiteral("\ra\rb\r") << QStringLiteral("\na\nb\n");
  // The first CR is a break of its own and the second forms one with the LF, which makes two, not
  // three.
  QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
  // Only CR followed by LF is a pair; in this order they are two breaks.
  QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
  // The pair uses up just one LF, so the next one counts for itself. The last character lies
  // outside Latin-1.
  QTest::newRow("CR LF LF") << QStringLiteral("\r\n\n\u3042") << QStringLiteral("\n\n\u3042");
}

void DecodeTaskTest::lineBreaksBecomeLf() {
  QFETCH(QString, text);
  QFETCH(QString, lf);
  const QString shared = text;  // a shared text is left as it was
  QCOMPARE(panetext::WithLfLineBreaks(text), lf);
  QCOMPARE(text, shared);
}

void DecodeTaskTest::installedDocumentTakesThePanesSettings() {
  QPlainTextEdit pane;
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(17);
  pane.setFont(font);
  pane.setLineWrapMode(QPlainTextEdit::NoWrap);
  pane.setPlainText(QStringLiteral("old"));
  // A QPointer turns null when its object is destroyed, so it can watch for the deletion without
  // owning the document.
  QPointer<QTextDocument> first = pane.document();

  panedoc::Install(&pane, panedoc::Build("one\r\ntwo", false, QThread::currentThread()));
  QVERIFY(first.isNull());  // the pane's own first document is gone, deleted once
  QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntwo"));
  QCOMPARE(pane.document()->defaultFont(), pane.font());
  QCOMPARE(pane.document()->defaultFont().pixelSize(), 17);
  // Wrapping is a setting of the document's text option, and a new document starts with word wrap.
  // Without carrying it over, installing a result would switch wrapping back on.
  QCOMPARE(pane.document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
  // Filling the document must leave no undo step, or the user's first undo would take the result
  // away.
  QVERIFY(!pane.document()->isUndoAvailable());
  QVERIFY(!pane.document()->isModified());
  pane.moveCursor(QTextCursor::End);
  pane.insertPlainText(QStringLiteral("!"));
  // Undo has to be working again for edits made after the install, and undoing the typed character
  // brings back the installed text, not an empty pane.
  QVERIFY(pane.document()->isUndoAvailable());
  pane.undo();
  QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntwo"));

  QPointer<QTextDocument> second = pane.document();
  panedoc::Install(&pane, panedoc::Build("three", true, QThread::currentThread()));
  // This document came from Build and not from the pane, and it too has to be deleted when the
  // next one replaces it; otherwise each decode would leave a document behind.
  QVERIFY(second.isNull());
  QCOMPARE(pane.toPlainText(), QStringLiteral("three\n"));  // with the closing line break
  // The pane's own commands go on working on the new document.
  pane.clear();
  QVERIFY(pane.toPlainText().isEmpty());
  pane.setPlainText(QStringLiteral("again"));
  QCOMPARE(pane.document()->firstBlock().text(), QStringLiteral("again"));
}

// QPlainTextEdit needs a QApplication, which this macro creates before the tests run.
QTEST_MAIN(DecodeTaskTest)
#include "tst_decode_task.moc"
