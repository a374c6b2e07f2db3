// Showing and placing the program's message boxes.
#include "message_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include "message_box_placement.h"

namespace msgbox {
namespace {

placement::ScreenRect ToScreenRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

void Place(QMessageBox* box) {
  QWidget* active = QApplication::activeWindow();
  if (active == box) active = nullptr;
  if (active == nullptr && box->parentWidget() != nullptr) active = box->parentWidget()->window();
  if (active == nullptr || !active->isVisible()) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;

  // The box settles its size while it is shown; ask for that now so the centring uses it.
  QEvent layout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(box, &layout);
  QSize size = box->size();
  if (size.isEmpty()) size = box->sizeHint();

  const QRect boxRect(box->pos(), size);
  const placement::ScreenPoint at = placement::MessageBoxPosition(
      ToScreenRect(active->frameGeometry()), ToScreenRect(boxRect), screen->geometry().width(),
      screen->geometry().height());
  const QPoint target(at.x, at.y);
  box->move(target);
  // Before the box is on the screen its frame is not known yet, so the move may land a frame's width
  // off; once it is shown, put its outer corner exactly there.
  QTimer::singleShot(0, box, [box, target] {
    if (box->isVisible() && box->pos() != target) box->move(target);
  });
}

}  // namespace

QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, QString::fromLatin1(kCaption), text, buttons, owner);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

MessageBoxPlacer::MessageBoxPlacer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

MessageBoxPlacer::~MessageBoxPlacer() { qApp->removeEventFilter(this); }

bool MessageBoxPlacer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && box->isWindow() && box->windowTitle() == QLatin1String(kCaption)) Place(box);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace msgbox
