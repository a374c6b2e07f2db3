// The small pieces at the window's edges: pane text and Shift_JIS, dialog filters, the About text,
// the user guide's place, the configuration folder and the single-instance lock.
#include <QtTest>
#include <QLocalSocket>
#include <QLocalServer>
#include <QTemporaryDir>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>

#include "about_text.h"
#include "config_location.h"
#include "document_location.h"
#include "file_filters.h"
#include "decoder/decoder.h"
#include "name_only_icon_provider.h"
#include "pane_text.h"
#include "single_instance.h"
#include "source_code.h"

// Checks the helpers around the main window one at a time, on byte strings, plain values or
// temporary folders, without opening the window itself. The pane text tests build on each other:
// fixed rows pin single cases, then a comparison with the decoder covers byte combinations at
// large. The instance tests put both sides into this one process and let the event loop carry
// requests between them.
class WindowEdgesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void paneTextFromBytes_data();
  void paneTextFromBytes();
  void paneTextToBytes_data();
  void paneTextToBytes();
  void leadingLines_data();
  void leadingLines();
  void paneTextReadsAsTheCoreDoes();
  void nameFilters();
  void fileDialogIconsNeverReadAFile();
  void aboutText();
  void documentBesideProgram_data();
  void documentBesideProgram();
  void documentFallsBackToInstalledCopy();
  void configFolderChoice_data();
  void configFolderChoice();
  void configFileWriteIsAtomicAndReportsFailure();
  void secondInstanceIsRefusedAndAsksTheFirst();
  void secondStartHandsOverItsFile();
  void sourceCodeOfBytesAndText_data();
  void sourceCodeOfBytesAndText();
  void singleInstanceWorksUnderALongPath();
  void lockOfAFinishedInstanceIsTakenOver();
};

void WindowEdgesTest::paneTextFromBytes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::newRow("CR LF, lone CR and lone LF are each one break") << QByteArray("a\r\nb\rc\nd") << "a\nb\nc\nd";
  // The first CR stands alone and is a break; the second pairs with the LF.
  QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << "a\n\nb";
  QTest::newRow("kana and kanji") << QByteArray("\x82\xB1\x82\xF1\x93\xFA\x96\x7B") << QString::fromUtf8("こん日本");
  // The character is the pair 95 5C. Read byte by byte, its second half would become a backslash.
  QTest::newRow("trail byte 5C is no backslash") << QByteArray("\x95\x5C\r\n") << QString::fromUtf8("表\n");
  QTest::newRow("half-width kana") << QByteArray("\xB1\xB2") << QString::fromUtf8("ｱｲ");
}

void WindowEdgesTest::paneTextFromBytes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QCOMPARE(panetext::FromBytes(bytes.toStdString()), text);
}

// The whole column is the text converted as it stands, with LF turned into CR LF. The lines column
// also ends the last line, but adds nothing when a break is already there.
void WindowEdgesTest::paneTextToBytes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("whole");
  QTest::addColumn<QByteArray>("lines");
  // An empty text has no line to end, so it yields no CR LF.
  QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
  QTest::newRow("one line") << "abc" << QByteArray("abc") << QByteArray("abc\r\n");
  QTest::newRow("ends with a break") << "abc\n" << QByteArray("abc\r\n") << QByteArray("abc\r\n");
  QTest::newRow("empty last line") << "a\n\n" << QByteArray("a\r\n\r\n") << QByteArray("a\r\n\r\n");
  QTest::newRow("Japanese") << QString::fromUtf8("表\nソ") << QByteArray("\x95\x5C\r\n\x83\x5C")
                            << QByteArray("\x95\x5C\r\n\x83\x5C\r\n");
  // The accented letter is replaced by the geta mark, 81 AC. The literal is split before b because
  // b is a hex digit and would be taken into the escape.
  QTest::newRow("no Shift_JIS form: geta") << QString::fromUtf8("a\u00E9b") << QByteArray("a\x81\xAC" "b")
                                           << QByteArray("a\x81\xAC" "b\r\n");
}

void WindowEdgesTest::paneTextToBytes() {
  QFETCH(QString, text);
  QFETCH(QByteArray, whole);
  QFETCH(QByteArray, lines);
  QCOMPARE(QByteArray::fromStdString(panetext::ToBytes(text)), whole);
  QCOMPARE(QByteArray::fromStdString(panetext::LinesWithCrLf(text)), lines);
}

// The result is the first lines joined by CR LF, with no break after the last: two lines of
// "a\r\nb\r\nc" are "a\r\nb".
void WindowEdgesTest::leadingLines_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("count");
  QTest::addColumn<QByteArray>("lines");
  QTest::newRow("two of three") << QByteArray("a\r\nb\r\nc") << 2 << QByteArray("a\r\nb");
  QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << 2 << QByteArray("a\r\nb");
  QTest::newRow("fewer lines than asked") << QByteArray("only") << 2 << QByteArray("only");
  // The text counts as two lines, "a" and an empty one. The break in the result is the joint
  // between them, not an ending.
  QTest::newRow("a break ends the text: an empty last line") << QByteArray("a\r\n") << 2 << QByteArray("a\r\n");
  // Two empty lines joined give one break.
  QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << 2 << QByteArray("\r\n");
  QTest::newRow("one line") << QByteArray("a\nb") << 1 << QByteArray("a");
  QTest::newRow("trail byte 5C stays") << QByteArray("\x95\x5C: x\r\nb") << 2 << QByteArray("\x95\x5C: x\r\nb");
  // What the pane gives back for a byte without a Unicode form is the geta mark.
  QTest::newRow("invalid byte as the pane shows it") << QByteArray("\x80: x\r\ny") << 1 << QByteArray("\x81\xAC: x");
}

void WindowEdgesTest::leadingLines() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, count);
  QFETCH(QByteArray, lines);
  QCOMPARE(QByteArray::fromStdString(panetext::LeadingLines(bytes.toStdString(), count)), lines);
  // The same as the pane's first lines once the pane holds the text.
  const QStringList paneLines = panetext::FromBytes(bytes.toStdString()).split(QLatin1Char('\n')).mid(0, count);
  // The second route goes through the pane's form and back: convert, split, take the first lines,
  // convert again. It must give the same bytes, so a change to either conversion has to be matched
  // in LeadingLines. Asking for more lines than there are simply takes them all.
  QCOMPARE(QByteArray::fromStdString(panetext::ToBytes(paneLines.join(QLatin1Char('\n')))), lines);
}

namespace {

// Pane text as the core's converter gives it: line breaks made LF, then Shift_JIS through UTF-8.
QString ThroughTheCore(const std::string& cp932) {
  std::string lf;
  // Folding breaks byte by byte before the conversion cannot split a character, because CR and LF
  // lie below 0x40, where Shift_JIS second bytes begin.
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (cp932[i] == '\r') {
      lf += '\n';
      // Skips the LF of a pair, so CR LF gives one break while CR CR LF gives two.
      if (i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
    } else {
      lf += cp932[i];
    }
  }
  const std::string utf8 = decoder::ShiftJisToUtf8(lf);
  // The length is passed along, so a zero byte inside the text does not end it.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QByteArray Hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex(' '); }

}  // namespace

// Holds panetext::FromBytes to the decoder's own conversion. Short texts are tried exhaustively,
// three-byte texts over chosen bytes and longer ones at random, since a wrong reading can depend
// on the bytes before it.
void WindowEdgesTest::paneTextReadsAsTheCoreDoes() {
  // Gives an empty string when both agree, otherwise a message with input and results in hex. The
  // check itself stays with the caller, because a QVERIFY in a lambda returns only from the
  // lambda.
  auto mismatch = [](const std::string& bytes) {
    const QString fast = panetext::FromBytes(bytes);
    const QString core = ThroughTheCore(bytes);
    if (fast == core) return QString();
    return QStringLiteral("%1 reads %2 instead of %3")
        .arg(QString::fromLatin1(Hex(bytes)), QString::fromLatin1(fast.toUtf8().toHex(' ')),
             QString::fromLatin1(core.toUtf8().toHex(' ')));
  };
  // Appends byte by byte, which lets a text contain zero bytes; a C string would stop there.
  auto text = [](std::initializer_list<int> bytes) {
    std::string t;
    for (int b : bytes) t += static_cast<char>(b);
    return t;
  };
  // Every text of one and of two bytes.
  for (int a = 0; a < 256; ++a) {
    const QString one = mismatch(text({a}));
    QVERIFY2(one.isEmpty(), qPrintable(one));
    // With the outer loop this makes 256 texts of one byte and 65,536 of two.
    for (int b = 0; b < 256; ++b) {
      const QString two = mismatch(text({a, b}));
      QVERIFY2(two.isEmpty(), qPrintable(two));
    }
  }
  // Every text of three bytes from those where readings change: control bytes, line breaks, the
  // edges of the single-byte, lead-byte and second-byte ranges, and bytes no character starts with.
  const int edges[] = {0x00, 0x0A, 0x0D, 0x1A, 0x20, 0x3F, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x82,
                       0x87, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xEA, 0xEF, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF};
  // The 26 edge bytes give 17,576 texts; all three-byte texts would be more than 16 million.
  for (int a : edges) {
    for (int b : edges) {
      for (int c : edges) {
        const QString three = mismatch(text({a, b, c}));
        QVERIFY2(three.isEmpty(), qPrintable(three));
      }
    }
  }
  // Longer texts, mostly Japanese, with every kind of byte mixed in.
  std::mt19937 random(20261216);
  // Gives 0 to n - 1, so n must be at least 1. The engine has a fixed seed, so a failing text
  // turns up again when the test is repeated with the same library.
  auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int n = 0; n < 3000; ++n) {
    std::string mixed;
    // The length is drawn once, 0 to 79 pieces; a piece is one or two bytes.
    for (int i = below(80); i > 0; --i) {
      const int kind = below(10);
      if (kind < 4) {
        // Lead bytes run from 0x81 to 0x9F and second bytes from 0x40 to 0xFC. The latter range
        // includes 0x7F, which is no valid second byte, so broken pairs occur as well.
        mixed += text({0x81 + below(0x1F), 0x40 + below(0xBD)});  // a lead byte and a second byte
      } else if (kind < 6) {
        mixed += text({edges[below(static_cast<int>(std::size(edges)))]});
      } else {
        mixed += text({below(256)});
      }
    }
    const QString longer = mismatch(mixed);
    QVERIFY2(longer.isEmpty(), qPrintable(longer));
  }
}

// The filter constants alternate label and patterns, divided by bars. Each pair becomes one Qt
// name filter with blanks instead of semicolons, and "*.*" becomes "*", since a Qt wildcard with a
// dot would miss names that have none.
void WindowEdgesTest::nameFilters() {
  QCOMPARE(filefilters::NameFilters(QString::fromLatin1(filefilters::kOpenFilter)),
           QStringList({"Text & Email Files (*.txt;*.eml) (*.txt *.eml)", "All Files (*.*) (*)"}));
  QCOMPARE(filefilters::NameFilters(QString::fromLatin1(filefilters::kSaveFilter)),
           QStringList({"Text Files (*.txt) (*.txt)", "Email Files (*.eml) (*.eml)", "All Files (*.*) (*)"}));
  // The blank after the semicolon is dropped, and so is a last label that has no pattern.
  QCOMPARE(filefilters::NameFilters("Odd|*.a; *.b|Dangling"), QStringList({"Odd (*.a *.b)"}));
}

void WindowEdgesTest::aboutText() {
  const std::string text = about::AboutText();
  QVERIFY(text.size() < 260);
  const QStringList lines = QString::fromStdString(text).split('\n');
  // A line break at the end would make a third, empty part, so this also rules one out.
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0], QStringLiteral("Plumeread Version 1.8"));
  QVERIFY(lines[1].startsWith(QStringLiteral("Copyright (C) 2026")));
}

void WindowEdgesTest::documentBesideProgram_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("document");
  QTest::newRow("no extension") << "/usr/bin/plumeread" << "/usr/bin/plumeread.txt";
  QTest::newRow("extension replaced") << "/opt/p/plumeread.exe" << "/opt/p/plumeread.txt";
  QTest::newRow("only the last extension") << "/a.b/plume.read.bin" << "/a.b/plume.read.txt";
  // Only a dot in the file name counts; cutting at the one in "/a.b" would lose the program's
  // name.
  QTest::newRow("dot in the folder only") << "/a.b/plumeread" << "/a.b/plumeread.txt";
  // A leading dot starts the name and not an extension, so the result is not "/x/.txt".
  QTest::newRow("hidden file name") << "/x/.plumeread" << "/x/.plumeread.txt";
}

void WindowEdgesTest::documentBesideProgram() {
  QFETCH(QString, program);
  QFETCH(QString, document);
  QCOMPARE(document::DocumentBesideProgram(program), document);
}

void WindowEdgesTest::documentFallsBackToInstalledCopy() {
  QTemporaryDir dir;
  const QString beside = dir.filePath("plumeread.txt");
  const QString installed = dir.filePath("share/plumeread.txt");
  QVERIFY(QDir().mkpath(dir.filePath("share")));
  // With nothing on disk the first candidate is still returned, so the caller has a path to name.
  QCOMPARE(document::FirstExisting({beside, installed}), beside);  // none exists: the first
  QFile f(installed);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // An empty file is enough, since only existence counts.
  f.close();
  QCOMPARE(document::FirstExisting({beside, installed}), installed);
  QFile g(beside);
  QVERIFY(g.open(QIODevice::WriteOnly));
  g.close();
  QCOMPARE(document::FirstExisting({beside, installed}), beside);
}

// The rows fix an order of precedence. The override wins over everything, then an installed
// program uses the user's folder. Otherwise the program's folder is taken if it already has files
// or can be written, and the user's folder is the last resort.
void WindowEdgesTest::configFolderChoice_data() {
  QTest::addColumn<QString>("override");
  QTest::addColumn<bool>("hasFiles");
  QTest::addColumn<bool>("writable");
  QTest::addColumn<bool>("installed");
  QTest::addColumn<QString>("expected");
  QTest::newRow("installed, read-only folder") << "" << false << false << true << "/home/u/.config/Plumeread";
  // Root can write to the installed folder as well, so being writable must not decide before being
  // installed does.
  QTest::newRow("installed, run by root") << "" << false << true << true << "/home/u/.config/Plumeread";
  QTest::newRow("installed, files left there") << "" << true << true << true << "/home/u/.config/Plumeread";
  QTest::newRow("read-only folder elsewhere") << "" << false << false << false << "/home/u/.config/Plumeread";
  QTest::newRow("portable copy: writable folder") << "" << false << true << false << "/opt/p";
  QTest::newRow("files already beside the program") << "" << true << false << false << "/opt/p";
  QTest::newRow("environment overrides") << "/tmp/cfg" << true << true << false << "/tmp/cfg";
  QTest::newRow("environment overrides the installed folder") << "/tmp/cfg" << false << true << true << "/tmp/cfg";
}

void WindowEdgesTest::configFolderChoice() {
  QFETCH(QString, override);
  QFETCH(bool, hasFiles);
  QFETCH(bool, writable);
  QFETCH(bool, installed);
  QFETCH(QString, expected);
  appconfig::FolderFacts facts;
  facts.overrideFolder = override;
  // The choice works on these facts alone, so none of the folders has to exist.
  facts.programFolder = "/opt/p";
  facts.programFolderHasFiles = hasFiles;
  facts.programFolderWritable = writable;
  facts.programFolderIsInstalled = installed;
  facts.userConfigFolder = "/home/u/.config/Plumeread";
  QCOMPARE(appconfig::ChooseConfigFolder(facts), expected);
}

void WindowEdgesTest::configFileWriteIsAtomicAndReportsFailure() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("deep/er");
  QString error;
  // Neither "deep" nor "er" exists yet, so the write has to create both levels.
  QVERIFY(appconfig::WriteConfigFile(folder, "plumerd.ini", "one", &error));
  QCOMPARE(*appconfig::ReadConfigFile(folder, "plumerd.ini"), QByteArray("one"));
  // A missing file gives an empty optional, which differs from a file that is there but empty.
  QVERIFY(!appconfig::ReadConfigFile(folder, "missing.ini").has_value());
  // A folder that cannot exist (a file stands in its place) fails with a description.
  QFile blocker(dir.filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(!appconfig::WriteConfigFile(dir.filePath("blocker"), "plumerd.ini", "two", &error));
  QVERIFY(!error.isEmpty());
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"plumerd.ini"});  // no temporary left behind
}

void WindowEdgesTest::fileDialogIconsNeverReadAFile() {
  // A named pipe blocks whoever reads it until a writer comes: an icon or a type taken from the
  // file's content would hang here.
  QTemporaryDir dir;
  const QString pipe = dir.filePath(QStringLiteral("mail.eml"));
  // No writer ever opens the pipe, so a read would block for good; mkfifo gives 0 on success.
  QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  NameOnlyIconProvider provider;
  const QFileInfo info(pipe);
  QVERIFY(!provider.icon(info).isNull());
  QVERIFY(!provider.type(info).isEmpty());
  QVERIFY(!provider.icon(QFileInfo(dir.path())).isNull());
  // A file without an extension is of unknown type, whatever its first bytes say.
  const QString pdf = dir.filePath(QStringLiteral("no-extension"));
  QFile file(pdf);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // These first bytes mark a PDF; a lookup by content would name that type instead of the unknown
  // one.
  file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  file.close();
  // The expected name comes from the MIME database because the description may be translated.
  QCOMPARE(provider.type(QFileInfo(pdf)),
           QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment());
}

void WindowEdgesTest::secondInstanceIsRefusedAndAsksTheFirst() {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  QVERIFY(first.TryBecomeFirst());
  int activations = 0;
  QVERIFY(first.Listen([&] { ++activations; }));

  SingleInstance second(dir.path());
  // The lock has to refuse a second holder even within one process, since both objects live here.
  QVERIFY(!second.TryBecomeFirst());
  QVERIFY(second.AskRunningInstance());
  // The request travels over a socket and is counted once the event loop runs, hence the polling
  // comparison.
  QTRY_COMPARE(activations, 1);
  // The same object may ask again, and the first instance keeps listening after it has served a
  // request.
  QVERIFY(second.AskRunningInstance());
  QTRY_COMPARE(activations, 2);
}

void WindowEdgesTest::secondStartHandsOverItsFile() {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  QVERIFY(first.TryBecomeFirst());
  int activations = 0;
  QStringList opened;
  // With a second handler, a request that names a file goes there and is not counted as an
  // activation.
  QVERIFY(first.Listen([&] { ++activations; }, [&](const QString& path) { opened << path; }));
  SingleInstance second(dir.path());
  QVERIFY(!second.TryBecomeFirst());
  // Any path arrives whole: blanks, line breaks, percent signs and characters beyond ASCII.
  const QString odd = QString::fromUtf8("/tmp/メール 100%/a\nb.eml");
  QVERIFY(second.AskRunningInstance(odd));
  QTRY_COMPARE(opened.size(), 1);
  QCOMPARE(opened[0], odd);
  QCOMPARE(activations, 0);
  QVERIFY(second.AskRunningInstance());  // without a file it only comes forward
  QTRY_COMPARE(activations, 1);
  QCOMPARE(opened.size(), 1);
  // Lines that are no request are dropped.
  QLocalSocket stranger;
#ifdef Q_OS_LINUX
  // On Linux the name lives in the abstract namespace and not in the file system, so a client
  // without this option would look for a socket file and not find the server.
  stranger.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
  stranger.connectToServer(first.SocketPath());
  QVERIFY(stranger.waitForConnected(2000));
  // None of these is a request: "open" has no path, "openx" only begins like one and the last is
  // an unknown word.
  stranger.write("open\nopenx /etc/passwd\nrm -rf\n");
  QVERIFY(stranger.waitForBytesWritten(2000));
  // A proper request afterwards shows that the stray lines have not stopped the listener.
  QVERIFY(second.AskRunningInstance());
  QTRY_COMPARE(activations, 2);
  QCOMPARE(opened.size(), 1);
}

// The answer is UTF-8 only for text that is valid throughout and has something beyond ASCII. Pure
// ASCII reads the same either way and is not reported as UTF-8.
void WindowEdgesTest::sourceCodeOfBytesAndText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("utf8");
  QTest::newRow("ASCII") << QByteArray("Subject: a\r\n\r\nb\r\n") << false;
  QTest::newRow("UTF-8 kanji") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC") << true;
  QTest::newRow("UTF-8 emoji") << QByteArray("a \xF0\x9F\x98\x80") << true;
  QTest::newRow("Shift_JIS kanji") << QByteArray("\x93\xFA\x96\x7B") << false;
  // The second character lacks its third byte; one incomplete sequence at the end is enough to
  // refuse the text.
  QTest::newRow("cut sequence") << QByteArray("\xE6\x97\xA5\xE6\x9C") << false;
  // C0 AF spells a slash in two bytes where one would do, which UTF-8 forbids. The valid character
  // after it does not make up for that.
  QTest::newRow("overlong slash") << QByteArray("\xC0\xAF \xE6\x97\xA5") << false;
  // ED A0 80 would be U+D800, half of a surrogate pair and no character.
  QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80 \xE6\x97\xA5") << false;
  // F4 90 80 80 would be U+110000, the first value past the Unicode range.
  QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
  // C6 calls for a continuation byte from 80 to BF, and FC is not one.
  QTest::newRow("EUC-JP") << QByteArray("\xC6\xFC\xCB\xDC") << false;
}

void WindowEdgesTest::sourceCodeOfBytesAndText() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, utf8);
  QCOMPARE(sourcecode::OfBytes(bytes.toStdString()) == sourcecode::Code::Utf8, utf8);
  if (utf8) {
    // Shown as UTF-8 and turned back with the file's line breaks, the bytes are the same.
    const QByteArray withBreaks = bytes + "\r\nline\r\n";
    // The added lines give LineBreakOf a break to find, since the UTF-8 rows contain none.
    const QString text = sourcecode::ToPaneText(withBreaks.toStdString(), sourcecode::Code::Utf8);
    QCOMPARE(QByteArray::fromStdString(sourcecode::FromPaneText(text, sourcecode::Code::Utf8,
                                                                decoder::ResultCode::Unicode,
                                                                sourcecode::LineBreakOf(withBreaks.toStdString()))),
             withBreaks);
  }
  // Text: Shift_JIS exactly when every character reads back from cp932.
  QCOMPARE(sourcecode::OfText(QString::fromUtf8("日本語 ｶﾅ ①\n")), sourcecode::Code::ShiftJis);
  QCOMPARE(sourcecode::OfText(QString::fromUtf8("한국어")), sourcecode::Code::Utf8);
  QCOMPARE(sourcecode::OfText(QString::fromUtf8("caf\u00e9")), sourcecode::Code::Utf8);
  // The first break decides for the whole text, even when later ones differ; without any break the
  // answer is CR LF.
  QCOMPARE(sourcecode::LineBreakOf("a\nb\r\n"), std::string_view("\n"));
  QCOMPARE(sourcecode::LineBreakOf("a\r\nb\n"), std::string_view("\r\n"));
  QCOMPARE(sourcecode::LineBreakOf("no break"), std::string_view("\r\n"));
}

void WindowEdgesTest::singleInstanceWorksUnderALongPath() {
  // A socket file's path may not exceed 107 bytes; the instance must not depend on it.
  QTemporaryDir dir;
  const QString folder = dir.filePath(QString(60, QLatin1Char('a')) + QLatin1Char('/') + QString(60, QLatin1Char('b')));
  // Two names of 60 characters and a slash already make 121 bytes, whatever the temporary folder
  // is called.
  QVERIFY(folder.toUtf8().size() > 120);
  SingleInstance first(folder);
  // The test only builds the path and does not create the folder, so taking the lock has to work
  // from there.
  QVERIFY(first.TryBecomeFirst());
  int activations = 0;
  QVERIFY(first.Listen([&] { ++activations; }));
  SingleInstance second(folder);
  QVERIFY(!second.TryBecomeFirst());
  QVERIFY(second.AskRunningInstance());
  QTRY_COMPARE(activations, 1);
  // Another folder is another instance: it is neither refused nor heard by the first.
  QTemporaryDir other;
  SingleInstance elsewhere(other.path());
  QVERIFY(elsewhere.TryBecomeFirst());
  // This instance holds its own lock, but nobody listens for its folder, so asking fails rather
  // than reaching the first.
  QVERIFY(!elsewhere.AskRunningInstance());
}

void WindowEdgesTest::lockOfAFinishedInstanceIsTakenOver() {
  QTemporaryDir dir;
  {
    SingleInstance first(dir.path());
    QVERIFY(first.TryBecomeFirst());
    // Still building its window: it does not listen yet, so nobody can be asked.
    SingleInstance early(dir.path());
    QVERIFY(!early.TryBecomeFirst());
    // A refused start cannot take for granted that somebody answers: holding the lock and
    // listening are separate steps, and a false here tells the caller that its request was not
    // delivered.
    QVERIFY(!early.AskRunningInstance());
  }
  // Both earlier objects are destroyed at the end of the block, and the lock must be free again by
  // then.
  SingleInstance next(dir.path());
  QVERIFY(next.TryBecomeFirst());
}

// Creates a QApplication, which the icons need and whose event loop delivers the socket requests.
QTEST_MAIN(WindowEdgesTest)
#include "tst_window_edges.moc"
