// The settings file: profile text reading and editing, integer values, and the window's settings.
#include <QtTest>
#include <string>

#include "profile_file.h"
#include "profile_integer.h"
#include "recent_files.h"
#include "window_settings.h"

using profile::ParseProfileInteger;
using profile::ProfileText;
using profile::ReadWindowSettings;
using profile::WindowSettings;
using profile::WriteWindowSettings;

namespace {
// Both helpers go through UTF-8, so profile bytes that hold UTF-8 compare as text and a failed
// comparison prints readable strings.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

// Exercises reading and editing of profile text and the settings built on it, wholly in memory: no
// settings file on disk is read or written. Qt Test runs the slot ending in _data first and then
// calls the slot of the same name once for each row, so the column names here must match the
// QFETCH names there.
class SettingsFileTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void integer_data();
  void integer();
  void value_data();
  void value();
  void setValueKeepsEverythingElse_data();
  void setValueKeepsEverythingElse();
  void firstRunWritesBothSections();
  void defaultsWhenMissingOrNotNumbers();
  void optionValues_data();
  void optionValues();
  void writeBackNormalisesFlagsAndVersion();
  void valuesLongerThanTheBufferAreCut();
  void unicodeResultAndPlaceFromTheFile_data();
  void unicodeResultAndPlaceFromTheFile();
  void recentFilesKeepASectionOfTheirOwn();
};

// The whole text has to be one number: leading blanks, at most one sign, then decimal digits or
// hex digits behind $ or 0x. Anything else gives the fallback. No readable row expects 77, so a
// fallback cannot pass for a parsed value.
void SettingsFileTest::integer_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("expected");  // the fallback is 77
  QTest::newRow("decimal") << "513" << 513;
  QTest::newRow("negative") << "-2000" << -2000;
  QTest::newRow("plus sign") << "+5" << 5;
  QTest::newRow("leading blanks") << "  \t12" << 12;
  QTest::newRow("dollar hex") << "$1F" << 31;
  QTest::newRow("0x hex") << "0x10" << 16;
  QTest::newRow("0X hex upper digits") << "0XfF" << 255;
  QTest::newRow("zero in hex") << "0x0" << 0;
  QTest::newRow("negative hex") << "-$10" << -16;
  // Hex digits fill the 32-bit pattern, so all bits set reads as -1. Decimal text is held to the
  // signed range instead: 2147483648 is refused although it would fit in 32 bits.
  QTest::newRow("hex fills 32 bits") << "$FFFFFFFF" << -1;
  QTest::newRow("largest int") << "2147483647" << 2147483647;
  // The literal 2147483648 does not fit an int, so writing the value directly would give it a
  // wider type than the int column accepts.
  QTest::newRow("smallest int") << "-2147483648" << (-2147483647 - 1);
  QTest::newRow("one past the largest int") << "2147483648" << 77;
  QTest::newRow("hex beyond 32 bits") << "$100000000" << 77;
  // The range is judged by the value and not by the number of digits.
  QTest::newRow("leading zeros do not overflow") << "000000000000000000042" << 42;
  QTest::newRow("empty") << "" << 77;
  QTest::newRow("blanks only") << "   " << 77;
  QTest::newRow("word") << "yes" << 77;
  QTest::newRow("trailing letters") << "12abc" << 77;
  // Blanks are skipped only in front: "  \t12" is 12, but "12 " is no number.
  QTest::newRow("trailing blank") << "12 " << 77;
  QTest::newRow("sign only") << "-" << 77;
  QTest::newRow("prefix only") << "$" << 77;
  QTest::newRow("0x only") << "0x" << 77;
  QTest::newRow("hex digits without prefix") << "1F" << 77;
  QTest::newRow("blank after sign") << "- 5" << 77;
  QTest::newRow("two signs") << "--5" << 77;
  QTest::newRow("decimal point") << "1.5" << 77;
}

void SettingsFileTest::integer() {
  QFETCH(QString, text);
  QFETCH(int, expected);
  // The rows that expect the fallback rely on the 77 passed here, so the two must change together.
  QCOMPARE(ParseProfileInteger(S(text), 77), expected);
}

// The found column separates a key that is missing from a key whose value is empty; both have an
// empty value column.
void SettingsFileTest::value_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<bool>("found");
  QTest::addColumn<QString>("value");
  const QString basic = "[OPTION]\r\nPOS_X=10\r\nPOS_Y=20\r\n";
  QTest::newRow("plain") << basic << "OPTION" << "POS_Y" << true << "20";
  QTest::newRow("names ignore case") << basic << "option" << "pos_x" << true << "10";
  QTest::newRow("missing key") << basic << "OPTION" << "POS_W" << false << "";
  QTest::newRow("missing section") << basic << "Plumeread" << "POS_X" << false << "";
  QTest::newRow("blanks around name and value") << "  [ OPTION ]  \n  POS_X \t=  7 \t\n" << "OPTION" << "POS_X" << true << "7";
  QTest::newRow("quotes are removed") << "[A]\nk=\"a b\"\n" << "A" << "k" << true << "a b";
  QTest::newRow("single quotes too") << "[A]\nk='x'\n" << "A" << "k" << true << "x";
  // Quotes go only as a matching pair around the value; a single one is part of the text.
  QTest::newRow("unmatched quote stays") << "[A]\nk=\"x\n" << "A" << "k" << true << "\"x";
  QTest::newRow("empty value") << "[A]\nk=\n" << "A" << "k" << true << "";
  // The lookup ends with the first section whose name matches. The later [a] is the same name in
  // another case, yet its j=3 is not consulted.
  QTest::newRow("first section of a name wins") << "[A]\nk=1\n[a]\nk=2\nj=3\n" << "A" << "j" << false << "";
  QTest::newRow("first key of a name wins") << "[A]\nk=1\nK=2\n" << "A" << "k" << true << "1";
  QTest::newRow("keys before any section are nobody's") << "k=1\n[A]\n" << "A" << "k" << false << "";
  QTest::newRow("key of another section is not seen") << "[A]\n[B]\nk=1\n" << "A" << "k" << false << "";
  QTest::newRow("lone CR line ends") << "[A]\rk=5\r" << "A" << "k" << true << "5";
  QTest::newRow("byte order mark before the first section") << "\xEF\xBB\xBF[A]\nk=9\n" << "A" << "k" << true << "9";
  // The line is split at its first equals sign, which leaves "a=b" as the value.
  QTest::newRow("equals sign in the value") << "[A]\nk=a=b\n" << "A" << "k" << true << "a=b";
  QTest::newRow("section line without closing bracket") << "[A\nk=4\n" << "A" << "k" << true << "4";
  QTest::newRow("last line without line break") << "[A]\nk=4" << "A" << "k" << true << "4";
}

void SettingsFileTest::value() {
  QFETCH(QString, file);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(bool, found);
  QFETCH(QString, value);
  // Build the bytes from Latin-1 so that the BOM row keeps its three bytes.
  const QByteArray bytes = file.toLatin1();
  const ProfileText text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  const auto v = text.Value(S(section), S(key));
  QCOMPARE(v.has_value(), found);
  // QCOMPARE leaves the test on a mismatch, so the optional is dereferenced only when it holds a
  // value.
  if (found) QCOMPARE(Q(*v), value);
}

// The value written is V in each row, and the after column is the complete file. Lines that are
// not edited keep their blanks and their own kind of line break, while added lines end in CR LF
// even in a file that uses LF.
void SettingsFileTest::setValueKeepsEverythingElse_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("after");
  // The key keeps its spelling in the file, pos_x, though POS_X was asked for. The blanks around
  // the equals sign go, and the line break stays.
  QTest::newRow("rewrites the value where it stands")
      << "; note\r\n[Other]\nx = 1\n\n[OPTION]\r\npos_x = 5\r\nPOS_Y=6\r\n" << "OPTION" << "POS_X"
      << "; note\r\n[Other]\nx = 1\n\n[OPTION]\r\npos_x=V\r\nPOS_Y=6\r\n";
  // The new key goes before the blank line, so that line still separates the section from [Next].
  QTest::newRow("adds a missing key after the section's last line")
      << "[OPTION]\r\nPOS_X=1\r\n\r\n[Next]\r\na=b\r\n" << "OPTION" << "POS_Y"
      << "[OPTION]\r\nPOS_X=1\r\nPOS_Y=V\r\n\r\n[Next]\r\na=b\r\n";
  QTest::newRow("adds a key to an empty section") << "[OPTION]\n[Next]\n" << "OPTION" << "K"
                                                   << "[OPTION]\nK=V\r\n[Next]\n";
  QTest::newRow("adds a missing section at the end") << "[A]\r\nk=1\r\n" << "B" << "K" << "[A]\r\nk=1\r\n[B]\r\nK=V\r\n";
  // Without the added line break the result would be the single line "k=1j=V".
  QTest::newRow("ends an unterminated last line first") << "[A]\nk=1" << "A" << "j" << "[A]\nk=1\r\nj=V\r\n";
  // Reading uses the first section of a name too; a value written to the second would never be
  // read back.
  QTest::newRow("only the first of two sections changes")
      << "[A]\nk=1\n[A]\nk=2\n" << "a" << "K" << "[A]\nk=V\n[A]\nk=2\n";
  QTest::newRow("empty file") << "" << "S" << "k" << "[S]\r\nk=V\r\n";
}

void SettingsFileTest::setValueKeepsEverythingElse() {
  QFETCH(QString, before);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, after);
  ProfileText text(S(before));
  text.SetValue(S(section), S(key), "V");
  // Comparing all the bytes, rather than reading the key back, also catches damage to the lines
  // around it.
  QCOMPARE(Q(text.Bytes()), after);
}

// Starting from an empty profile, this pins the order of sections and keys, the default values and
// the CR LF line ends. A changed default in WindowSettings has to be changed here too.
void SettingsFileTest::firstRunWritesBothSections() {
  ProfileText file;
  WriteWindowSettings(file, WindowSettings{});
  QCOMPARE(Q(file.Bytes()), QStringLiteral("[Plumeread]\r\nVersion=1.8\r\n[OPTION]\r\nPOS_X=16\r\nPOS_Y=16\r\n"
                                           "POS_W=513\r\nPOS_H=385\r\nWORD_WRAP=1\r\nATMK_CORR=1\r\nHIDE_FILE=1\r\nUNICODE_RESULT=1\r\nTEXT_CODE=0\r\n"));
}

// Each unreadable value falls back by itself to the default an absent key would have. Numbers are
// not read in part: "1e3" is neither 1 nor 1000.
void SettingsFileTest::defaultsWhenMissingOrNotNumbers() {
  QCOMPARE(ReadWindowSettings(ProfileText()), WindowSettings{});
  const ProfileText junk("[OPTION]\nPOS_X=left\nPOS_Y=\nPOS_W=1e3\nPOS_H=0x\nWORD_WRAP=yes\nATMK_CORR=on\nHIDE_FILE=true\n");
  QCOMPARE(ReadWindowSettings(junk), WindowSettings{});
}

// A key left out of the file shows up with its default, hence the repeated 16 for left, 513 for
// width and true for the flags.
void SettingsFileTest::optionValues_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("wordWrap");
  QTest::addColumn<bool>("atCorrection");
  QTest::addColumn<bool>("hideFileCode");
  // The hex zero is a readable number and switches the flag off. Taken as unreadable, it would
  // leave the default, on.
  QTest::newRow("hex zero is off") << "[OPTION]\nWORD_WRAP=0x0\n" << 16 << 513 << false << true << true;
  // Any number but zero turns a flag on, so both 2 and -1 count.
  QTest::newRow("two is on") << "[OPTION]\nWORD_WRAP=2\nATMK_CORR=0\nHIDE_FILE=-1\n" << 16 << 513 << true << false << true;
  QTest::newRow("off the screen stays") << "[OPTION]\nPOS_X=-2000\nPOS_W=100\n" << -2000 << 100 << true << true << true;
  // Section names match whole and without regard to case: [option2] is a different section,
  // [Option] is the wanted one.
  QTest::newRow("other section is ignored") << "[option2]\nPOS_X=1\n[Option]\nHIDE_FILE=0\n" << 16 << 513 << true << true << false;
}

void SettingsFileTest::optionValues() {
  QFETCH(QString, file);
  QFETCH(int, left);
  QFETCH(int, width);
  QFETCH(bool, wordWrap);
  QFETCH(bool, atCorrection);
  QFETCH(bool, hideFileCode);
  const WindowSettings s = ReadWindowSettings(ProfileText(S(file)));
  QCOMPARE(s.left, left);
  QCOMPARE(s.width, width);
  QCOMPARE(s.wordWrap, wordWrap);
  QCOMPARE(s.atCorrection, atCorrection);
  QCOMPARE(s.hideFileCode, hideFileCode);
}

// A read followed by a write turns WORD_WRAP=2 into 1, because the setting is a bool, and raises
// the version from 1.2 to 1.8. Keys the settings do not know, Owner and EXTRA, stay in place.
// Missing keys are added behind EXTRA, ahead of [Tail], whose unterminated last line is left
// alone.
void SettingsFileTest::writeBackNormalisesFlagsAndVersion() {
  ProfileText file(
      "; kept\n[Plumeread]\nVersion=1.2\nOwner=me\n\n[OPTION]\nWORD_WRAP=2\nPOS_X=-2000\nEXTRA=x\n[Tail]\nz=1");
  WindowSettings s = ReadWindowSettings(file);
  WriteWindowSettings(file, s);
  QCOMPARE(Q(file.Bytes()), QStringLiteral("; kept\n[Plumeread]\nVersion=1.8\nOwner=me\n\n[OPTION]\nWORD_WRAP=1\n"
                                           "POS_X=-2000\nEXTRA=x\nPOS_Y=16\r\nPOS_W=513\r\nPOS_H=385\r\n"
                                           "ATMK_CORR=1\r\nHIDE_FILE=1\r\nUNICODE_RESULT=1\r\nTEXT_CODE=0\r\n[Tail]\nz=1"));
}

void SettingsFileTest::unicodeResultAndPlaceFromTheFile_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("unicodeResult");
  QTest::addColumn<bool>("placed");
  QTest::newRow("no file") << "" << true << false;
  QTest::newRow("stored off") << "[OPTION]\nUNICODE_RESULT=0\n" << false << false;
  QTest::newRow("stored on") << "[OPTION]\nUNICODE_RESULT=1\nPOS_W=600\n" << true << true;
  // A position that is no number does not count as stored, so placed stays false.
  QTest::newRow("not a number") << "[OPTION]\nUNICODE_RESULT=no\nPOS_X=left\n" << true << false;
  QTest::newRow("a place alone") << "[OPTION]\nPOS_Y=-5\n" << true << true;
}

void SettingsFileTest::unicodeResultAndPlaceFromTheFile() {
  // The Unicode result is on unless the file says otherwise; a stored place or size counts as placed.
  QFETCH(QString, file);
  QFETCH(bool, unicodeResult);
  QFETCH(bool, placed);
  const WindowSettings s = ReadWindowSettings(ProfileText(S(file)));
  QCOMPARE(s.unicodeResult, unicodeResult);
  QCOMPARE(s.placed, placed);
}

void SettingsFileTest::recentFilesKeepASectionOfTheirOwn() {
  ProfileText file("[OPTION]\r\nPOS_X=3\r\n");
  RecentFiles recent;
  recent.Write(file);
  QCOMPARE(Q(file.Bytes()), QStringLiteral("[OPTION]\r\nPOS_X=3\r\n"));  // no list, no section
  for (int i = 0; i < 10; ++i) recent.Add(QStringLiteral("/mail/%1.eml").arg(i));
  recent.Add(QStringLiteral("/mail/5.eml"));  // again: it moves to the front, once
  // A line break would split the entry over two lines of the profile, so Add leaves such a path
  // out and the front of the list does not move.
  recent.Add(QString::fromUtf8("/メール/line\nbreak.eml"));  // cannot stand in the file
  QCOMPARE(recent.Paths().size(), RecentFiles::kMaximum);
  QCOMPARE(recent.Paths().value(0), QStringLiteral("/mail/5.eml"));
  QCOMPARE(recent.Paths().value(1), QStringLiteral("/mail/9.eml"));
  recent.Add(QString::fromUtf8("/メール/日本.eml"));
  recent.Write(file);
  RecentFiles read;
  // Reading into a fresh object shows that order and Japanese characters survive in the file's
  // bytes alone.
  read.Read(ProfileText(file.Bytes()));
  QCOMPARE(read.Paths(), recent.Paths());
  QVERIFY(Q(file.Bytes()).startsWith(QStringLiteral("[OPTION]\r\nPOS_X=3\r\n[RECENT]\r\nFile1=/")));
  // A shorter list empties the keys it no longer needs.
  RecentFiles one;
  one.Add(QStringLiteral("/only.eml"));
  // The file still holds the longer list. The keys beyond File1 stay but get empty values, and
  // Read skips those; otherwise old paths would return behind the new one.
  one.Write(file);
  read.Read(ProfileText(file.Bytes()));
  QCOMPARE(read.Paths(), QStringList{QStringLiteral("/only.eml")});
  QVERIFY(Q(file.Bytes()).contains(QStringLiteral("File8=\r\n")));
}

void SettingsFileTest::valuesLongerThanTheBufferAreCut() {
  // The value is read through a 2047-character buffer: 2046 zeros and a 5 read as 5; a 2048th
  // character is never seen.
  const std::string fits = std::string(2046, '0') + "5";
  QCOMPARE(ReadWindowSettings(ProfileText("[OPTION]\nPOS_X=" + fits + "\n")).left, 5);
  // Here 2047 zeros fill the buffer. Were the x seen, the text would be no number and left would
  // be the default 16; the result 0 shows that the cut comes before the parsing.
  const std::string cut = std::string(2047, '0') + "x";
  QCOMPARE(ReadWindowSettings(ProfileText("[OPTION]\nPOS_X=" + cut + "\n")).left, 0);
}

// No application object is created, which is enough for tests on plain text. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(SettingsFileTest)
#include "tst_settings_file.moc"
