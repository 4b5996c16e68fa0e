/*
 * Compares each offset with the one reported just before it, so a slow scroll of 0, 8, 16, 24
 * keeps the chrome shown: no single step exceeds 10.
 */
#include "clientcore/core/providers/scroll_visibility_notifier.h"

#include <cmath>

namespace velmora {

void ScrollVisibilityNotifier::onScroll(double offset) {
  // A broken offset would poison every later delta.
  if (!mounted() || !std::isfinite(offset)) return;
  const double delta = offset - lastOffset_;
  if (delta > kHideAfter && state()) {
    setState(false);
  } else if (delta < -kShowAfter && !state()) {
    setState(true);
  }
  lastOffset_ = offset;
}

void ScrollVisibilityNotifier::show() {
  if (!mounted()) return;
  setState(true);
  lastOffset_ = 0.0;
}

}  // namespace velmora
