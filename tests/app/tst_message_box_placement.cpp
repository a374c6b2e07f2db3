// Placement of the program's message boxes over the active window.
#include <QtTest>

#include "message_box_placement.h"

using placement::MessageBoxPosition;
using placement::ScreenPoint;
using placement::ScreenRect;

// Each table row streams an active window rectangle, a box size and the expected top-left corner,
// and the test function replays the rows one at a time against a fixed screen size. QVariant
// carries the row values, so the rectangle type must be registered here before a column can hold
// it.
Q_DECLARE_METATYPE(ScreenRect)

class MessageBoxPlacementTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test pairs this with position() through the _data suffix, so rename both together.
  void position_data();
  void position();
};

void MessageBoxPlacementTest::position_data() {
  // Names and types must match the QFETCH calls, and rows stream values in this column order.
  QTest::addColumn<ScreenRect>("active");
  QTest::addColumn<int>("boxWidth");
  QTest::addColumn<int>("boxHeight");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  // The primary screen is 1024 x 768 in every case.
  QTest::newRow("centred") << ScreenRect{100, 100, 600, 500} << 200 << 100 << 250 << 250;
  QTest::newRow("odd sizes halve toward zero") << ScreenRect{0, 0, 513, 385} << 201 << 101 << 156 << 142;
  QTest::newRow("box position does not matter") << ScreenRect{10, 20, 110, 220} << 50 << 50 << 35 << 95;
  // Centring gives 1150 - 100 = 1050, whose right edge 1250 passes 1024, so x becomes 1024 - 200.
  QTest::newRow("pushed back from the right edge") << ScreenRect{900, 100, 1400, 400} << 200 << 100 << 824 << 200;
  QTest::newRow("pushed back from the bottom edge") << ScreenRect{100, 600, 500, 1000} << 200 << 100 << 200 << 668;
  QTest::newRow("exactly touching the right edge stays") << ScreenRect{824, 0, 1024, 100} << 200 << 100 << 824 << 0;
  QTest::newRow("kept off negative when the window is not") << ScreenRect{0, 0, 100, 100} << 300 << 200 << 0 << 0;
  // The edges are summed before halving: -513 / 2 is -256, minus 100 gives -356. Halving the width
  // first would give -357.
  QTest::newRow("window left of the screen: box may be too") << ScreenRect{-513, 0, 0, 385} << 200 << 100 << -356 << 142;
  QTest::newRow("negative halves round toward zero") << ScreenRect{-3, -3, 0, 0} << 2 << 2 << -2 << -2;
  QTest::newRow("window above the screen: box may be too") << ScreenRect{100, -400, 500, -100} << 200 << 100 << 200 << -300;
  QTest::newRow("wider than the screen starts at 0") << ScreenRect{0, 0, 513, 385} << 1100 << 900 << 0 << 0;
  // Centring gives x = 501 - 550 = -49; the right edge 1051 overshoots, so x becomes 1024 - 1100 =
  // -76, and the negative window edge lets it stay.
  QTest::newRow("wider than the screen, window off the left") << ScreenRect{-10, -10, 1013, 757} << 1100 << 900 << -76 << -132;
}

void MessageBoxPlacementTest::position() {
  QFETCH(ScreenRect, active);
  QFETCH(int, boxWidth);
  QFETCH(int, boxHeight);
  QFETCH(int, x);
  QFETCH(int, y);
  // The box's own position must not influence the result, only its size.
  const ScreenRect box{37, 41, 37 + boxWidth, 41 + boxHeight};
  const ScreenPoint at = MessageBoxPosition(active, box, 1024, 768);
  QCOMPARE(at.x, x);
  QCOMPARE(at.y, y);
}

// No application object is created; the screen size is passed in as plain numbers.
QTEST_APPLESS_MAIN(MessageBoxPlacementTest)
#include "tst_message_box_placement.moc"
