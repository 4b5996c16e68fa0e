/*
 * Computes the automatic scroll of a drop list and the layout of the drag image from plain
 * numbers, without state. The speed from autoScrollSpeed() goes into autoScrollStep() on every
 * tick, and dragImageLayout() works alone.
 */
#include "clientcore/features/actions/state/drag_rules.h"

#include <algorithm>
#include <cmath>

namespace velmora::actions {

namespace {

constexpr double kTopZone = 156;
constexpr double kBottomZone = 100;
constexpr double kZoneRamp = 100;
constexpr double kBadge = 32;
constexpr double kBadgeOutside = 12;
constexpr double kPillHeight = 28;
constexpr double kPillOutside = 8;

}  // namespace

// In a window 800 high, y = 100 gives -20 * 0.56 = -11.2 and y = 750 gives 20 * 0.5 = 10. Where
// the zones overlap in a low window, the top one wins.
double autoScrollSpeed(double y, double windowHeight) {
  if (!std::isfinite(y) || !std::isfinite(windowHeight)) return 0;
  if (y < kTopZone) return -kAutoScrollMaxStep * std::clamp((kTopZone - y) / kZoneRamp, 0.0, 1.0);
  if (y > windowHeight - kBottomZone)
    return kAutoScrollMaxStep * std::clamp((y - (windowHeight - kBottomZone)) / kZoneRamp, 0.0, 1.0);
  return 0;
}

std::optional<double> autoScrollStep(double offset, double maxOffset, double speed) {
  // A negative maximum counts as 0, which keeps the clamp's bounds in order. From 95 of 100 at
  // speed 10 the step lands on 100, and the next tick returns nothing.
  const double end = std::max(maxOffset, 0.0);
  if ((speed > 0 && offset < end) || (speed < 0 && offset > 0)) return std::clamp(offset + speed, 0.0, end);
  return std::nullopt;
}

DragImageLayout dragImageLayout(const DragImageInput& input) {
  DragImageLayout layout;
  // A screen 400 wide gives a card of 323; a row 646 wide is then drawn at scale 0.5, while one of
  // 300 stays at 1 and leaves part of the card uncovered.
  const double cardWidth = std::max(1.0, std::round(input.screenWidth * 0.85 * 0.95));
  layout.scale = input.rowWidth > cardWidth ? cardWidth / input.rowWidth : 1.0;
  const double cardHeight = std::max(1.0, std::round(input.rowHeight * layout.scale));
  const bool pill = input.count > 1;
  const double pillWidth = std::max(kPillHeight, input.pillWidth);
  // Room around the card for the badge at one corner and the pill at the other.
  const double startMargin = kBadgeOutside;
  const double endMargin = pill ? kPillOutside : 0;
  const double top = std::max(kBadgeOutside, pill ? kPillOutside : 0.0);
  layout.width = startMargin + cardWidth + endMargin;
  layout.height = top + cardHeight;
  const double cardX = input.rightToLeft ? endMargin : startMargin;
  layout.card = {cardX, top, cardWidth, cardHeight};
  // The badge overhangs into the start margin: at x = 0 left to right, and flush with the image's
  // right edge when mirrored.
  const double badgeX =
      input.rightToLeft ? cardX + cardWidth + kBadgeOutside - kBadge : cardX - kBadgeOutside;
  layout.badge = {badgeX, top - kBadgeOutside, kBadge, kBadge};
  if (pill) {
    const double pillX =
        input.rightToLeft ? cardX - kPillOutside : cardX + cardWidth + kPillOutside - pillWidth;
    layout.countPill = Rect{pillX, top - kPillOutside, pillWidth, kPillHeight};
  }
  // The grab point in the row's own pixels; right to left the row is drawn from the card's right edge.
  const double grabX = std::clamp(input.grabX, 0.0, input.rowWidth) * layout.scale;
  // A row narrower than its card leaves a gap on the left when mirrored, so the grab point is
  // counted from where the drawn row begins.
  const double drawnWidth = input.rowWidth * layout.scale;
  layout.hotspotX = input.rightToLeft ? cardX + cardWidth - drawnWidth + grabX : cardX + grabX;
  layout.hotspotY = top + std::clamp(input.grabY, 0.0, input.rowHeight) * layout.scale;
  return layout;
}

}  // namespace velmora::actions
