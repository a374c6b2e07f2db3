// Yield points: the window's hook, empty elsewhere.
#include "decoder/yield_point.h"

#include <utility>

namespace decoder {

namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetYieldHook(std::function<void()> hook) { Hook() = std::move(hook); }

void YieldToWindow() {
  if (auto& hook = Hook()) hook();
}

}  // namespace decoder
