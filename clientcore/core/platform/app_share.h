#pragma once

// AppShare: the screen rectangle that a share sheet is anchored to. Pure geometry in logical pixels: the
// widget that shares fills in a ShareContext (screen size, insets, text direction, its own box) and gets the
// rectangle back, so the rule is tested without a display.

#include <optional>

namespace velmora {

struct ShareRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const ShareRect&) const = default;
};

struct ShareSize {
  double width = 0;
  double height = 0;
};

struct ShareInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct ShareContext {
  // The logical size of the screen when the context knows it; else the view's physical size divided by its
  // device pixel ratio; else zero.
  std::optional<ShareSize> logicalScreen = std::nullopt;
  std::optional<ShareSize> physicalView = std::nullopt;
  double devicePixelRatio = 1;
  ShareInsets insets = {};
  bool rightToLeft = false;
  // The sharing widget's box in screen coordinates, when it is on screen and has a size.
  std::optional<ShareRect> anchor = std::nullopt;
};

class AppShare {
 public:
  static constexpr double kAnchorSize = 48;

  // A 48 x 48 square near the top end of the screen (inside the insets), or the unit rectangle on a screen
  // smaller than 48 in either direction.
  static ShareRect topEndOrigin(const ShareContext& context);
  // The widget's box clipped to the screen when that leaves something, else topEndOrigin.
  static ShareRect originOf(const ShareContext& context);
};

}  // namespace velmora
