// Dragging items onto a category: the speed of the drop-target list's own scroll near the window's edges,
// each tick's move, and where the parts of the drag image go.
#include "clientcore/features/actions/state/drag_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace velmora::actions {
namespace {

TEST(DragAutoScroll, speedRisesTowardsEitherEdgeOfTheWindow) {
  struct Case {
    double y;
    double height;
    double speed;
  };
  const Case cases[] = {
      {0, 720, -20},
      {56, 720, -20},
      {30, 720, -20},
      {106, 720, -10},
      {155, 720, -0.2},
      {156, 720, 0},
      {400, 720, 0},
      {620, 720, 0},
      {670, 720, 10},
      {720, 720, 20},
      {800, 720, 20},
      {-40, 720, -20},
      // A window lower than both zones together: the top zone wins where they overlap.
      {120, 200, -7.2},
      {180, 200, 16},
      {std::numeric_limits<double>::quiet_NaN(), 720, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(autoScrollSpeed(c.y, c.height), c.speed, 1e-9) << "y " << c.y << " in " << c.height;
  }
}

TEST(DragAutoScroll, aTickMovesWithinTheListAndWaitsAtItsEnds) {
  struct Case {
    double offset;
    double max;
    double speed;
    std::optional<double> next;
  };
  const Case cases[] = {
      {300, 900, -20, 280.0},
      {10, 900, -20, 0.0},
      {0, 900, -20, std::nullopt},
      {300, 900, 20, 320.0},
      {890, 900, 20, 900.0},
      {900, 900, 20, std::nullopt},
      {300, 900, 0, std::nullopt},
      // A list that fits its view does not move.
      {0, 0, 20, std::nullopt},
      {0, -5, 20, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autoScrollStep(c.offset, c.max, c.speed), c.next)
        << "offset " << c.offset << " of " << c.max << " at " << c.speed;
  }
}

TEST(DragImage, theCardTakesMostOfTheScreenWithTheBadgeAndThePillOutsideItsCorners) {
  // A compact window: a 388 px row on a 400 px screen is drawn smaller, on a card of 323 px.
  const DragImageLayout compact = dragImageLayout(
      {.rowWidth = 388, .rowHeight = 64, .screenWidth = 400, .count = 1, .grabX = 194, .grabY = 32});
  EXPECT_EQ(compact.card, (Rect{12, 12, 323, std::round(64 * 323.0 / 388)}));
  EXPECT_NEAR(compact.scale, 323.0 / 388, 1e-9);
  EXPECT_EQ(compact.badge, (Rect{0, 0, 32, 32}));
  EXPECT_EQ(compact.countPill, std::nullopt) << "one item shows no count";
  EXPECT_EQ(compact.width, 12 + 323);
  EXPECT_NEAR(compact.hotspotX, 12 + 194 * compact.scale, 1e-9) << "held where it was grabbed";
  EXPECT_NEAR(compact.hotspotY, 12 + 32 * compact.scale, 1e-9);

  // A wide window: the row keeps its size on a wider card; three items show their count at the top end.
  const DragImageLayout wide = dragImageLayout({.rowWidth = 400,
                                                .rowHeight = 64,
                                                .screenWidth = 1024,
                                                .count = 3,
                                                .pillWidth = 30,
                                                .grabX = 10,
                                                .grabY = 60});
  EXPECT_EQ(wide.scale, 1);
  EXPECT_EQ(wide.card, (Rect{12, 12, 827, 64}));
  ASSERT_TRUE(wide.countPill.has_value());
  EXPECT_EQ(*wide.countPill, (Rect{12 + 827 + 8 - 30, 4, 30, 28}));
  EXPECT_EQ(wide.width, 12 + 827 + 8);
  EXPECT_EQ(wide.height, 12 + 64);
  EXPECT_EQ(wide.hotspotX, 22);
  EXPECT_EQ(wide.hotspotY, 72);

  // Right to left the badge moves to the right-hand corner, the pill to the left one, and the row is drawn
  // from the card's right edge.
  const DragImageLayout mirrored = dragImageLayout({.rowWidth = 400,
                                                    .rowHeight = 64,
                                                    .screenWidth = 1024,
                                                    .count = 3,
                                                    .grabX = 390,
                                                    .grabY = 0,
                                                    .rightToLeft = true});
  EXPECT_EQ(mirrored.card, (Rect{8, 12, 827, 64}));
  EXPECT_EQ(mirrored.badge, (Rect{8 + 827 + 12 - 32, 0, 32, 32}));
  EXPECT_EQ(*mirrored.countPill, (Rect{0, 4, 28, 28}));
  EXPECT_EQ(mirrored.hotspotX, 8 + 827 - 400 + 390);

  // A grab point outside the row (a drag that began at its edge) stays on the card.
  const DragImageLayout outside =
      dragImageLayout({.rowWidth = 400, .rowHeight = 64, .screenWidth = 1024, .grabX = 900, .grabY = -5});
  EXPECT_EQ(outside.hotspotX, 12 + 400);
  EXPECT_EQ(outside.hotspotY, 12);
}

}  // namespace
}  // namespace velmora::actions
