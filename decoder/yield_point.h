// Yield points: the places where a long decode lets the window repaint. The window installs a hook;
// elsewhere (the command-line tool, tests) it is empty. The core never sleeps.
#pragma once
#include <functional>

namespace decoder {
void SetYieldHook(std::function<void()> hook);
void YieldToWindow();
}  // namespace decoder
