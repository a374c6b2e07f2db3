// Where a Plumeread message box goes: centred over the window that was active when it appeared,
// pushed back inside the primary screen on the right and at the bottom.
#pragma once

namespace placement {

// A screen rectangle; right and bottom lie one past the last pixel.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The top-left corner for a box `box` shown over the active window `active`. The screen size is the
// primary screen's. Halves round toward zero. A box over a window that lies partly at negative
// coordinates may start at negative coordinates too.
ScreenPoint MessageBoxPosition(const ScreenRect& active, const ScreenRect& box, int screenWidth,
                               int screenHeight);

}  // namespace placement
