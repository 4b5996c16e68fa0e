#pragma once

// The rules of dragging action items onto a category: how fast the list of drop targets scrolls by itself
// while the pointer is near the top or the bottom of the window, where each tick of that scroll moves it, and
// the geometry of the image under the pointer (the row on a card, a category badge at its top-start corner,
// the number of dragged items at its top-end corner, and the point where the row was grabbed).
//
//   const double speed = autoScrollSpeed(pointerY, windowHeight);      // pixels per tick, up is negative
//   if (std::optional<double> next = autoScrollStep(offset, maxOffset, speed)) adjustment->set_value(*next);

#include <optional>

namespace velmora::actions {

// The scroll's ticker runs every 16 ms while the pointer stays in an edge zone.
inline constexpr int kAutoScrollTickMs = 16;
// The most a tick moves the list, in pixels.
inline constexpr double kAutoScrollMaxStep = 20;

// The speed for a pointer `y` pixels below the window's top in a window `windowHeight` high: upwards within
// 156 px of the top (full speed from 56 px up), downwards within 100 px of the bottom (full speed at the
// bottom edge), 0 between them.
double autoScrollSpeed(double y, double windowHeight);

// The offset after one tick at `speed` from `offset` in a list that scrolls from 0 to `maxOffset`; none when
// the list does not move (no speed, or already at the end the speed points to).
std::optional<double> autoScrollStep(double offset, double maxOffset, double speed);

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// Where the parts of the drag image go, in the image's own pixels.
struct DragImageLayout {
  double width = 0;  // the whole image
  double height = 0;
  Rect card;         // the row's card
  double scale = 1;  // of the row drawn on the card
  Rect badge;        // the category badge
  std::optional<Rect> countPill;
  // The point of the image that sits under the pointer: where the row was grabbed.
  double hotspotX = 0;
  double hotspotY = 0;
  bool operator==(const DragImageLayout&) const = default;
};

struct DragImageInput {
  double rowWidth = 0;
  double rowHeight = 0;
  double screenWidth = 0;  // the width of the window the row is dragged in
  int count = 1;           // the items dragged; a pill tells it when there are more than one
  double pillWidth = 28;   // the measured width of the count's label with its padding (at least 28)
  double grabX = 0;        // where the row was grabbed, in its own pixels
  double grabY = 0;
  bool rightToLeft = false;
};

// The card is 85 % of the screen's width, shown at 95 %; the row is drawn on it at the card's width (scaled
// down only, never up); the badge (32 x 32) stands 12 px outside the card's top-start corner and the pill
// (28 high) 8 px outside its top-end corner, mirrored right to left.
DragImageLayout dragImageLayout(const DragImageInput& input);

}  // namespace velmora::actions
