// Placement arithmetic for the program's message boxes.
#include "message_box_placement.h"

namespace placement {

ScreenPoint MessageBoxPosition(const ScreenRect& active, const ScreenRect& box, int screenWidth,
                               int screenHeight) {
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  // Integer division of int truncates toward zero, which is the rounding wanted here.
  int x = (active.left + active.right) / 2 - w / 2;
  int y = (active.top + active.bottom) / 2 - h / 2;
  if (x + w > screenWidth) x = screenWidth - w;
  if (y + h > screenHeight) y = screenHeight - h;
  if (active.left >= 0 && x < 0) x = 0;
  if (active.top >= 0 && y < 0) y = 0;
  return {x, y};
}

}  // namespace placement
