// The program's message boxes: captioned "Plumeread" and, once placement is switched on, centred over
// the window that is active when they appear.
#pragma once
#include <QMessageBox>
#include <QObject>

namespace msgbox {

inline constexpr char kCaption[] = "Plumeread";

// Shows a modal message box captioned "Plumeread" owned by `owner` (null: no owner) and returns the
// button pressed.
QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// While it exists, every message box captioned exactly "Plumeread" is moved, as it is shown, to the
// place the placement rule gives over the active window (or, when no window is active, over the box's
// visible owner). Other dialogs keep their own placement.
class MessageBoxPlacer : public QObject {
  Q_OBJECT
 public:
  explicit MessageBoxPlacer(QObject* parent = nullptr);
  ~MessageBoxPlacer() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace msgbox
