// The small pieces at the window's edges: pane text and Shift_JIS, dialog filters, the About text,
// the user guide's place, the configuration folder and the single-instance lock.
#include <QtTest>
#include <QLocalServer>
#include <QTemporaryDir>

#include "about_text.h"
#include "config_location.h"
#include "document_location.h"
#include "file_filters.h"
#include "pane_text.h"
#include "single_instance.h"

class WindowEdgesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void paneTextFromBytes_data();
  void paneTextFromBytes();
  void paneTextToBytes_data();
  void paneTextToBytes();
  void leadingLines_data();
  void leadingLines();
  void nameFilters();
  void aboutText();
  void documentBesideProgram_data();
  void documentBesideProgram();
  void documentFallsBackToInstalledCopy();
  void configFolderChoice_data();
  void configFolderChoice();
  void configFileWriteIsAtomicAndReportsFailure();
  void secondInstanceIsRefusedAndAsksTheFirst();
  void lockOfAFinishedInstanceIsTakenOver();
};

void WindowEdgesTest::paneTextFromBytes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::newRow("CR LF, lone CR and lone LF are each one break") << QByteArray("a\r\nb\rc\nd") << "a\nb\nc\nd";
  QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << "a\n\nb";
  QTest::newRow("kana and kanji") << QByteArray("\x82\xB1\x82\xF1\x93\xFA\x96\x7B") << QString::fromUtf8("こん日本");
  QTest::newRow("trail byte 5C is no backslash") << QByteArray("\x95\x5C\r\n") << QString::fromUtf8("表\n");
  QTest::newRow("half-width kana") << QByteArray("\xB1\xB2") << QString::fromUtf8("ｱｲ");
}

void WindowEdgesTest::paneTextFromBytes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QCOMPARE(panetext::FromBytes(bytes.toStdString()), text);
}

void WindowEdgesTest::paneTextToBytes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("whole");
  QTest::addColumn<QByteArray>("lines");
  QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
  QTest::newRow("one line") << "abc" << QByteArray("abc") << QByteArray("abc\r\n");
  QTest::newRow("ends with a break") << "abc\n" << QByteArray("abc\r\n") << QByteArray("abc\r\n");
  QTest::newRow("empty last line") << "a\n\n" << QByteArray("a\r\n\r\n") << QByteArray("a\r\n\r\n");
  QTest::newRow("Japanese") << QString::fromUtf8("表\nソ") << QByteArray("\x95\x5C\r\n\x83\x5C")
                            << QByteArray("\x95\x5C\r\n\x83\x5C\r\n");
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

void WindowEdgesTest::leadingLines_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("count");
  QTest::addColumn<QByteArray>("lines");
  QTest::newRow("two of three") << QByteArray("a\r\nb\r\nc") << 2 << QByteArray("a\r\nb");
  QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << 2 << QByteArray("a\r\nb");
  QTest::newRow("fewer lines than asked") << QByteArray("only") << 2 << QByteArray("only");
  QTest::newRow("a break ends the text: an empty last line") << QByteArray("a\r\n") << 2 << QByteArray("a\r\n");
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
  QCOMPARE(QByteArray::fromStdString(panetext::ToBytes(paneLines.join(QLatin1Char('\n')))), lines);
}

void WindowEdgesTest::nameFilters() {
  QCOMPARE(filefilters::NameFilters(QString::fromLatin1(filefilters::kOpenFilter)),
           QStringList({"Text & Email Files (*.txt;*.eml) (*.txt *.eml)", "All Files (*.*) (*)"}));
  QCOMPARE(filefilters::NameFilters(QString::fromLatin1(filefilters::kSaveFilter)),
           QStringList({"Text Files (*.txt) (*.txt)", "Email Files (*.eml) (*.eml)", "All Files (*.*) (*)"}));
  QCOMPARE(filefilters::NameFilters("Odd|*.a; *.b|Dangling"), QStringList({"Odd (*.a *.b)"}));
}

void WindowEdgesTest::aboutText() {
  const std::string text = about::AboutText();
  QVERIFY(text.size() < 260);
  const QStringList lines = QString::fromStdString(text).split('\n');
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
  QTest::newRow("dot in the folder only") << "/a.b/plumeread" << "/a.b/plumeread.txt";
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
  QCOMPARE(document::FirstExisting({beside, installed}), beside);  // none exists: the first
  QFile f(installed);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  QCOMPARE(document::FirstExisting({beside, installed}), installed);
  QFile g(beside);
  QVERIFY(g.open(QIODevice::WriteOnly));
  g.close();
  QCOMPARE(document::FirstExisting({beside, installed}), beside);
}

void WindowEdgesTest::configFolderChoice_data() {
  QTest::addColumn<QString>("override");
  QTest::addColumn<bool>("hasFiles");
  QTest::addColumn<bool>("writable");
  QTest::addColumn<QString>("expected");
  QTest::newRow("installed, read-only folder") << "" << false << false << "/home/u/.config/Plumeread";
  QTest::newRow("portable copy: writable folder") << "" << false << true << "/opt/p";
  QTest::newRow("files already beside the program") << "" << true << false << "/opt/p";
  QTest::newRow("environment overrides") << "/tmp/cfg" << true << true << "/tmp/cfg";
}

void WindowEdgesTest::configFolderChoice() {
  QFETCH(QString, override);
  QFETCH(bool, hasFiles);
  QFETCH(bool, writable);
  QFETCH(QString, expected);
  appconfig::FolderFacts facts;
  facts.overrideFolder = override;
  facts.programFolder = "/opt/p";
  facts.programFolderHasFiles = hasFiles;
  facts.programFolderWritable = writable;
  facts.userConfigFolder = "/home/u/.config/Plumeread";
  QCOMPARE(appconfig::ChooseConfigFolder(facts), expected);
}

void WindowEdgesTest::configFileWriteIsAtomicAndReportsFailure() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("deep/er");
  QString error;
  QVERIFY(appconfig::WriteConfigFile(folder, "plumerd.ini", "one", &error));
  QCOMPARE(*appconfig::ReadConfigFile(folder, "plumerd.ini"), QByteArray("one"));
  QVERIFY(!appconfig::ReadConfigFile(folder, "missing.ini").has_value());
  // A folder that cannot exist (a file stands in its place) fails with a description.
  QFile blocker(dir.filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(!appconfig::WriteConfigFile(dir.filePath("blocker"), "plumerd.ini", "two", &error));
  QVERIFY(!error.isEmpty());
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"plumerd.ini"});  // no temporary left behind
}

void WindowEdgesTest::secondInstanceIsRefusedAndAsksTheFirst() {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  QVERIFY(first.TryBecomeFirst());
  int activations = 0;
  QVERIFY(first.Listen([&] { ++activations; }));

  SingleInstance second(dir.path());
  QVERIFY(!second.TryBecomeFirst());
  QVERIFY(second.AskRunningInstanceToActivate());
  QTRY_COMPARE(activations, 1);
  QVERIFY(second.AskRunningInstanceToActivate());
  QTRY_COMPARE(activations, 2);
}

void WindowEdgesTest::lockOfAFinishedInstanceIsTakenOver() {
  QTemporaryDir dir;
  {
    SingleInstance first(dir.path());
    QVERIFY(first.TryBecomeFirst());
    // Still building its window: it does not listen yet, so nobody can be asked.
    SingleInstance early(dir.path());
    QVERIFY(!early.TryBecomeFirst());
    QVERIFY(!early.AskRunningInstanceToActivate());
  }
  SingleInstance next(dir.path());
  QVERIFY(next.TryBecomeFirst());
}

QTEST_MAIN(WindowEdgesTest)
#include "tst_window_edges.moc"
