/*
 * Finds the share rectangle in two steps: the widget's box clipped to the screen, or, when nothing
 * of it is left, a square at the top end of the screen.
 */
#include "clientcore/core/platform/app_share.h"

#include <algorithm>

namespace velmora {
namespace {

ShareSize screenSize(const ShareContext& context) {
  if (context.logicalScreen) return *context.logicalScreen;
  if (context.physicalView && context.devicePixelRatio > 0) {
    return {context.physicalView->width / context.devicePixelRatio,
            context.physicalView->height / context.devicePixelRatio};
  }
  return {};
}

}  // namespace

ShareRect AppShare::topEndOrigin(const ShareContext& context) {
  const ShareSize screen = screenSize(context);
  // This also keeps the clamps below valid, since std::clamp needs an upper bound that is not
  // below the lower one.
  if (screen.width < kAnchorSize || screen.height < kAnchorSize) return {0, 0, 1, 1};
  const double top = std::clamp(context.insets.top + 4, 0.0, screen.height - kAnchorSize);
  // With a width of 400 and a right inset of 10, the left edge is 400 - 10 - 48 = 342.
  const double wanted =
      context.rightToLeft ? context.insets.left : screen.width - context.insets.right - kAnchorSize;
  const double left = std::clamp(wanted, 0.0, screen.width - kAnchorSize);
  return {left, top, kAnchorSize, kAnchorSize};
}

ShareRect AppShare::originOf(const ShareContext& context) {
  const ShareSize screen = screenSize(context);
  if (context.anchor) {
    const ShareRect& box = *context.anchor;
    const double left = std::max(box.left, 0.0);
    const double top = std::max(box.top, 0.0);
    const double right = std::min(box.left + box.width, screen.width);
    const double bottom = std::min(box.top + box.height, screen.height);
    // The strict tests refuse a box that only touches an edge, and any box when the screen size is
    // unknown and so zero.
    if (left < right && top < bottom) return {left, top, right - left, bottom - top};
  }
  return topEndOrigin(context);
}

}  // namespace velmora
