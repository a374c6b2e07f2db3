// The font file: the component stream written for the font dialog and read back from it.
#include <QtTest>
#include <string>

#include "font_names.h"
#include "font_stream.h"

using fontfile::FontPitch;
using fontfile::FontState;
using fontfile::ReadFontStream;
using fontfile::WriteFontStream;

namespace {

// A length byte followed by the text: "Top" becomes 03 and its three letters. The length must not
// exceed 255, as the cast keeps only the low byte and 256 would be written as 0.
std::string Short(std::string_view s) { return std::string(1, static_cast<char>(s.size())) + std::string(s); }
// The value is given with its kind byte in front and gets no length of its own. A literal passed
// here ends at its first zero byte, so values that contain zeros are built as strings with an
// explicit size.
std::string Entry(std::string_view name, std::string_view value) { return Short(name) + std::string(value); }
// Kind 07 is an identifier: a name stored as a short string, used for named charsets, colours and
// pitches.
std::string Ident(std::string_view name) {
  std::string ident(1, '\x07');
  ident += Short(name);
  return ident;
}

// The signature, then the class name and the component's name: 4 + 12 + 12 = 28 bytes in front of
// the first entry.
const std::string kHead = "TPF0" + Short("TFontDialog") + Short("FontDialog1");

// The stream of the built-in font, entry by entry.
std::string DefaultStream() {
  // Kind 02 is a signed one-byte integer: F4 is -12, 50 is 80 and 20 is 32. Kind 0B is a set, here
  // empty and so closed at once by a zero. There is no Font.Pitch entry, since the default pitch
  // is not written. The last two zeros end the entries and the component.
  return kHead + Entry("Font.Charset", Ident("SHIFTJIS_CHARSET")) + Entry("Font.Color", Ident("clWindowText")) +
         Entry("Font.Height", std::string("\x02\xF4", 2)) +
         Entry("Font.Name", std::string("\x06") + Short("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E")) +
         Entry("Font.Style", std::string("\x0B\x00", 2)) + Entry("MinFontSize", std::string("\x02\x00", 2)) +
         Entry("MaxFontSize", std::string("\x02\x00", 2)) + Entry("Left", "\x02\x50") + Entry("Top", "\x02\x20") +
         std::string("\x00\x00", 2);
}

// The size is passed along because streams contain zero bytes, where a constructor that looks for
// the end of a C string would stop.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The expected bytes are put together by the helpers above and not by the writer, so a mistake
// made alike in writing and reading does not cancel itself out.
class FontFileTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void defaultFontIs179Bytes();
  void roundTrip_data();
  void roundTrip();
  void fixedPitchSitsBetweenNameAndStyle();
  void styleMembersInOrder();
  void integersTakeTheSmallestTag_data();
  void integersTakeTheSmallestTag();
  void longFaceNameUsesLongString();
  void emptyFaceNameAndZeroPositionsAreLeftOut();
  void wrongSignatureChangesNothing();
  void cutAfterHeightKeepsWhatWasRead();
  void everyCutIsReadAsFarAsItGoes();
  void faultStopsReading_data();
  void faultStopsReading();
  void missingEntriesKeepTheirValues();
  void prefixByteBeforeClassName_data();
  void prefixByteBeforeClassName();
  void namesIgnoreCase();
  void pointSizeBecomesHeight();
  void allNamedValuesRoundTrip();
};

void FontFileTest::defaultFontIs179Bytes() {
  const std::string stream = WriteFontStream(FontState{});
  // 28 bytes of head, 149 of entries (31, 25, 14, 25, 13, 14, 14, 7 and 6) and two end marks make
  // 179.
  QCOMPARE(stream.size(), std::size_t{179});
  QCOMPARE(Bytes(stream), Bytes(DefaultStream()));
  FontState read;
  // Values other than the defaults, so the final comparison shows that reading stored these fields
  // and did not just leave them alone.
  read.height = 99;
  read.name = "x";
  QVERIFY(ReadFontStream(stream, read));
  QCOMPARE(read, FontState{});
}

void FontFileTest::roundTrip_data() {
  QTest::addColumn<int>("charset");
  QTest::addColumn<int>("color");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("pitch");
  QTest::addColumn<int>("style");  // bits: bold, italic, underline, strike-out
  QTest::newRow("named charset and colour") << 0 << 0x0000FF << -16 << 0 << 0;
  // A charset without a name has to survive as a plain number; the same goes for the two unnamed
  // colours below.
  QTest::newRow("unnamed charset") << 100 << 0 << 20 << 1 << 1;
  QTest::newRow("unnamed colour") << 128 << 0x123456 << -12 << 2 << 15;
  // The colour has its top bit set and is negative as an int, and the height needs four bytes, so
  // both test that the sign is kept.
  QTest::newRow("unnamed system colour") << 1 << static_cast<int>(0x80000019u) << -40000 << 0 << 4;
  QTest::newRow("clNone") << 255 << 0x1FFFFFFF << 2147483647 << 0 << 8;
}

void FontFileTest::roundTrip() {
  QFETCH(int, charset);
  QFETCH(int, color);
  QFETCH(int, height);
  QFETCH(int, pitch);
  QFETCH(int, style);
  FontState s;
  s.charset = charset;
  s.color = color;
  s.height = height;
  s.pitch = static_cast<FontPitch>(pitch);
  // Each masked bit turns into a bool, so 8 counts as true just as 1 does. Style 15 sets all four,
  // style 4 only the underline.
  s.bold = style & 1;
  s.italic = style & 2;
  s.underline = style & 4;
  s.strikeOut = style & 8;
  s.name = "Noto Sans Mono";
  s.minFontSize = 8;
  s.maxFontSize = 72;
  // A negative position fits in one byte, while the 300 below takes two.
  s.left = -5;
  s.top = 300;
  FontState read;
  QVERIFY(ReadFontStream(WriteFontStream(s), read));
  QCOMPARE(read, s);
}

void FontFileTest::fixedPitchSitsBetweenNameAndStyle() {
  FontState s;
  s.pitch = FontPitch::Fixed;
  const std::string stream = WriteFontStream(s);
  const std::string pitch = Entry("Font.Pitch", Ident("fpFixed"));
  const auto at = stream.find(pitch);
  QVERIFY(at != std::string::npos);
  QVERIFY(stream.find(Short("Font.Name")) < at);
  // Eleven bytes are the length byte and the ten letters of Font.Style, so the style entry follows
  // with nothing in between.
  QCOMPARE(stream.substr(at + pitch.size(), 11), Short("Font.Style"));
  // The pitch entry is the only difference from the default stream: 11 bytes of name and 9 of
  // value, 199 in all.
  QCOMPARE(stream.size(), std::size_t{179} + pitch.size());
  s.pitch = FontPitch::Variable;
  QVERIFY(WriteFontStream(s).find(Entry("Font.Pitch", Ident("fpVariable"))) != std::string::npos);
}

void FontFileTest::styleMembersInOrder() {
  FontState s;
  s.italic = true;
  s.bold = true;
  const std::string stream = WriteFontStream(s);
  // The flags were set in the other order, so the order in the stream is the format's own. Members
  // are short strings one after another, and an empty one, a single zero byte, ends the set.
  QVERIFY(stream.find(Entry("Font.Style", std::string("\x0B") + Short("fsBold") + Short("fsItalic") + std::string(1, '\0'))) !=
          std::string::npos);
}

void FontFileTest::integersTakeTheSmallestTag_data() {
  QTest::addColumn<int>("height");
  QTest::addColumn<QByteArray>("encoded");
  // Rows stand on both sides of each limit. The kinds 02, 03 and 04 hold one, two and four bytes,
  // signed and with the low byte first: -129 is FF7F and so is stored as 7F FF.
  QTest::newRow("-128 in one byte") << -128 << QByteArray("\x02\x80", 2);
  QTest::newRow("127 in one byte") << 127 << QByteArray("\x02\x7F", 2);
  QTest::newRow("128 in two bytes") << 128 << QByteArray("\x03\x80\x00", 3);
  QTest::newRow("-129 in two bytes") << -129 << QByteArray("\x03\x7F\xFF", 3);
  QTest::newRow("32767 in two bytes") << 32767 << QByteArray("\x03\xFF\x7F", 3);
  QTest::newRow("32768 in four bytes") << 32768 << QByteArray("\x04\x00\x80\x00\x00", 5);
  QTest::newRow("-32769 in four bytes") << -32769 << QByteArray("\x04\xFF\x7F\xFF\xFF", 5);
}

void FontFileTest::integersTakeTheSmallestTag() {
  QFETCH(int, height);
  QFETCH(QByteArray, encoded);
  FontState s;
  s.height = height;
  const QByteArray stream = Bytes(WriteFontStream(s));
  // The value is looked for between its own name and the next entry's name, so a longer form or a
  // stray byte would not match.
  QVERIFY(stream.contains(Bytes(Short("Font.Height")) + encoded + Bytes(Short("Font.Name"))));
  FontState read;
  QVERIFY(ReadFontStream(stream.toStdString(), read));
  QCOMPARE(read.height, height);
}

void FontFileTest::longFaceNameUsesLongString() {
  FontState s;
  // 255 is the most that a single length byte can hold.
  s.name = std::string(255, 'a');
  QVERIFY(WriteFontStream(s).find(Entry("Font.Name", std::string("\x06") + Short(s.name))) != std::string::npos);
  s.name = std::string(256, 'b');
  const std::string stream = WriteFontStream(s);
  // One byte more calls for kind 0C, whose length takes four bytes with the low byte first: 00 01
  // 00 00 is 256.
  QVERIFY(stream.find(Short("Font.Name") + std::string("\x0C\x00\x01\x00\x00", 5) + s.name) != std::string::npos);
  FontState read;
  QVERIFY(ReadFontStream(stream, read));
  QCOMPARE(read.name, s.name);
}

void FontFileTest::emptyFaceNameAndZeroPositionsAreLeftOut() {
  FontState s;
  s.name.clear();
  s.left = 0;
  s.top = 0;
  const std::string stream = WriteFontStream(s);
  // An empty name gets no entry at all, not an entry with an empty string.
  QVERIFY(stream.find("Font.Name") == std::string::npos);
  QVERIFY(stream.find("Left") == std::string::npos);
  QVERIFY(stream.find("Top") == std::string::npos);
  QCOMPARE(stream.substr(stream.size() - 3), std::string("\x00\x00\x00", 3));  // MaxFontSize 0, two end marks
  FontState read;
  QVERIFY(ReadFontStream(stream, read));
  QCOMPARE(read.left, 80);  // absent entries keep the dialog's value
  QCOMPARE(read.name, FontState{}.name);
}

void FontFileTest::wrongSignatureChangesNothing() {
  std::string stream = WriteFontStream(FontState{});
  FontState changed;
  // A height other than the default, so a reader that went on after the wrong signature would show
  // up in the comparison.
  changed.height = -20;
  stream = WriteFontStream(changed);
  // Turns TPF0 into TPF1 and leaves the rest of the stream as it was.
  stream[3] = '1';
  FontState read;
  QVERIFY(!ReadFontStream(stream, read));
  QCOMPARE(read, FontState{});
}

void FontFileTest::cutAfterHeightKeepsWhatWasRead() {
  FontState s;
  s.charset = 0;
  s.color = 0x0000FF;
  s.height = -20;
  s.name = "Other Face";
  s.bold = true;
  const std::string stream = WriteFontStream(s);
  // The position of the length byte in front of the name, so the shortened stream ends right after
  // a complete height entry.
  const auto end = stream.find(Short("Font.Name"));
  FontState read;
  // False does not mean that nothing changed: entries are stored as they are read, and those
  // before the cut stay. A caller who wants all or nothing has to read into a copy.
  QVERIFY(!ReadFontStream(stream.substr(0, end), read));
  QCOMPARE(read.charset, 0);
  QCOMPARE(read.color, 0x0000FF);
  QCOMPARE(read.height, -20);
  QCOMPARE(read.name, FontState{}.name);
  QVERIFY(!read.bold);
}

void FontFileTest::everyCutIsReadAsFarAsItGoes() {
  FontState s;
  s.charset = 0;
  s.color = 0xFF;
  s.height = -30;
  // Long enough for the long string form, so cuts also fall inside its four-byte length and its
  // text.
  s.name = std::string(300, 'n');
  s.pitch = FontPitch::Fixed;
  s.bold = true;
  s.minFontSize = 6;
  s.maxFontSize = 7;
  s.left = 1;
  s.top = 2;
  const std::string stream = WriteFontStream(s);
  int applied = 0;
  // The whole stream is left out of the loop, so every length tried is a real cut and has to give
  // false.
  for (std::size_t length = 0; length < stream.size(); ++length) {
    FontState read;
    QVERIFY2(!ReadFontStream(stream.substr(0, length), read), qPrintable(QString::number(length)));
    // Each field is either still the default or already the written value, never anything else.
    const FontState d;
    QVERIFY(read.charset == d.charset || read.charset == s.charset);
    QVERIFY(read.height == d.height || read.height == s.height);
    QVERIFY(read.name == d.name || read.name == s.name);
    QVERIFY(read.top == d.top || read.top == s.top);
    // Top is the last entry written, and 2 differs from its default, so this counts the cuts that
    // come after all the entries.
    if (read.top == s.top) ++applied;
  }
  // The entry for Top ends two bytes before the end of the stream. Only the cuts that keep none or
  // one of the two end marks contain it whole.
  QCOMPARE(applied, 2);  // only the cuts inside the two end markers have read "Top"
}

void FontFileTest::faultStopsReading_data() {
  QTest::addColumn<QByteArray>("entries");
  QTest::addColumn<int>("height");  // what Font.Height is afterwards (written first, as -20)
  QTest::addColumn<int>("top");     // what Top is afterwards (written last, as 5)
  const std::string height = Entry("Font.Height", "\x02\xEC");
  const std::string top = Entry("Top", "\x02\x05");
  // Each fault sits between a good height and a good Top. The height must then be the -20 read
  // before it (EC as a signed byte), and Top must still be its default of 32, which shows that
  // reading stopped at the fault.
  auto row = [&](const char* name, const std::string& fault) {
    QTest::newRow(name) << Bytes(height + fault + top) << -20 << 32;
  };
  row("unknown entry", Entry("Font.Weight", "\x02\x01"));
  // A second height of the wrong kind must not disturb the first: the value stays -20.
  row("height as a string", Entry("Font.Height", std::string("\x06") + Short("12")));
  row("name as an integer", Entry("Font.Name", "\x02\x01"));
  row("unknown charset name", Entry("Font.Charset", Ident("KLINGON_CHARSET")));
  row("unknown colour name", Entry("Font.Color", Ident("clPlaid")));
  row("unknown pitch", Entry("Font.Pitch", Ident("fpWide")));
  row("pitch as an integer", Entry("Font.Pitch", "\x02\x01"));
  row("unknown style member", Entry("Font.Style", std::string("\x0B") + Short("fsShadow") + std::string(1, '\0')));
  row("style as an identifier", Entry("Font.Style", Ident("fsBold")));
  row("unknown value kind", Entry("MinFontSize", "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"));
  // The length says 2147483647 bytes, so it has to be compared with what is left of the stream
  // before any text is taken.
  row("long string longer than the stream", Entry("Font.Name", std::string("\x0C\xFF\xFF\xFF\x7F", 5)));
  // As a signed number this length is -1, which a check for too large a length alone would let
  // through.
  row("negative long string length", Entry("Font.Name", std::string("\x0C\xFF\xFF\xFF\xFF", 5)));
  // The same two entries without a fault are read to the end, so it is the fault that stops the
  // other rows.
  QTest::newRow("no fault") << Bytes(height + top) << -20 << 5;
}

void FontFileTest::faultStopsReading() {
  QFETCH(QByteArray, entries);
  QFETCH(int, height);
  QFETCH(int, top);
  const std::string stream = kHead + entries.toStdString() + std::string("\x00\x00", 2);
  FontState read;
  // Only the row without a fault expects a Top of 5, so that value also says whether the read
  // should succeed.
  QCOMPARE(ReadFontStream(stream, read), top == 5);
  QCOMPARE(read.height, height);
  QCOMPARE(read.top, top);
}

void FontFileTest::missingEntriesKeepTheirValues() {
  const std::string stream = kHead + Entry("Font.Style", std::string("\x0B") + Short("fsUnderline") + std::string(1, '\0')) +
                             std::string("\x00\x00", 2);
  FontState read;
  // The stream's set names only the underline, so bold has to be cleared. Members are not added to
  // the style already there.
  read.bold = true;  // a set replaces the whole style
  QVERIFY(ReadFontStream(stream, read));
  QVERIFY(read.underline);
  QVERIFY(!read.bold);
  // The height and the charset have no entry, so they keep what the caller's FontState held, here
  // its defaults.
  QCOMPARE(read.height, -12);
  QCOMPARE(read.charset, 128);
}

void FontFileTest::prefixByteBeforeClassName_data() {
  QTest::addColumn<QByteArray>("prefix");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("none") << QByteArray() << true;
  QTest::newRow("flags only") << QByteArray("\xF1", 1) << true;
  // After F2 comes an integer value, 02 03, which has to be read past before the class name.
  QTest::newRow("child position follows") << QByteArray("\xF2\x02\x03", 3) << true;
  // A string stands where the integer belongs. Reading ends before the first entry, so the height
  // keeps its default.
  QTest::newRow("child position of the wrong kind") << QByteArray("\xF2\x06\x01x", 4) << false;
}

void FontFileTest::prefixByteBeforeClassName() {
  QFETCH(QByteArray, prefix);
  QFETCH(bool, accepted);
  FontState s;
  s.height = -33;
  std::string stream = WriteFontStream(s);
  // Offset 4 is just after the signature, in front of the length byte of the class name.
  stream.insert(4, prefix.toStdString());
  FontState read;
  QCOMPARE(ReadFontStream(stream, read), accepted);
  QCOMPARE(read.height, accepted ? -33 : -12);
}

void FontFileTest::namesIgnoreCase() {
  // Covers the three places where names occur: entries, identifiers and the members of a set.
  const std::string stream = kHead + Entry("FONT.CHARSET", Ident("ansi_charset")) +
                             Entry("font.color", Ident("CLRED")) +
                             Entry("Font.Style", std::string("\x0B") + Short("FSBOLD") + std::string(1, '\0')) +
                             std::string("\x00\x00", 2);
  FontState read;
  QVERIFY(ReadFontStream(stream, read));
  QCOMPARE(read.charset, 0);
  QCOMPARE(read.color, 0x0000FF);
  QVERIFY(read.bold);
}

// A size in points is turned into pixels, 9 * 96 / 72 = 12, and stored as a negative height, the
// form the default of -12 has too.
void FontFileTest::pointSizeBecomesHeight() {
  const std::string stream = kHead + Entry("Font.Size", "\x02\x09") + std::string("\x00\x00", 2);
  FontState read;
  QVERIFY(ReadFontStream(stream, read));
  QCOMPARE(read.height, -12);  // 9 points at 96 pixels per inch
}

void FontFileTest::allNamedValuesRoundTrip() {
  int charsets = 0;
  for (int value = 0; value < 256; ++value) {
    if (fontfile::CharsetName(value)) {
      ++charsets;
      // Goes from number to name and back, so two charsets sharing a name would fail here. The
      // name is dereferenced only after the check that there is one.
      QCOMPARE(*fontfile::CharsetValue(*fontfile::CharsetName(value)), value);
    }
  }
  // The loop skips numbers without a name, so without this count a name lost from the table would
  // go unnoticed.
  QCOMPARE(charsets, 18);
  // System colours have the top bit set and an index in the low byte, here 18 hex. The cast gives
  // the negative number that a signed 32-bit colour holds.
  QCOMPARE(*fontfile::ColorValue("clInfoBk"), static_cast<std::int32_t>(0x80000018u));
  QCOMPARE(*fontfile::ColorValue("clScrollBar"), static_cast<std::int32_t>(0x80000000u));
  // Red is the lowest byte and blue the third, so green with blue is FFFF00, and the red in
  // namesIgnoreCase is 0000FF.
  QCOMPARE(*fontfile::ColorValue("clAqua"), 0xFFFF00);
  QCOMPARE(*fontfile::ColorValue("clNone"), 0x1FFFFFFF);
  // One past clInfoBk there is no name, which is what makes it the unnamed system colour of the
  // round trip.
  QVERIFY(!fontfile::ColorName(static_cast<std::int32_t>(0x80000019u)));
}

// Nothing here needs a widget or an event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(FontFileTest)
#include "tst_font_file.moc"
