/*
 * Checks how AppShare picks the rectangle a share starts from. topEndOrigin derives a 48 by 48
 * square at the top end corner from the screen size, the insets and the reading direction;
 * originOf clips the anchor widget to the screen and falls back to topEndOrigin when nothing of it
 * is left.
 */
#include "clientcore/core/platform/app_share.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(AppShare, topEndOrigin) {
  struct Case {
    const char* label;
    ShareContext context;
    ShareRect expected;
  };
  // In the insets case x is 800 - 30 - 48 = 722 and y is 20 + 4 = 24. A side below 48 cannot hold
  // the square and gives {0, 0, 1, 1}.
  const std::vector<Case> cases = {
      {"left to right", {.logicalScreen = ShareSize{800, 600}}, {752, 4, 48, 48}},
      {"insets", {.logicalScreen = ShareSize{800, 600}, .insets = {10, 20, 30, 0}}, {722, 24, 48, 48}},
      {"right to left sits at the left inset",
       {.logicalScreen = ShareSize{800, 600}, .insets = {10, 20, 30, 0}, .rightToLeft = true},
       {10, 24, 48, 48}},
      {"too narrow", {.logicalScreen = ShareSize{47, 600}}, {0, 0, 1, 1}},
      {"too low", {.logicalScreen = ShareSize{800, 47.9}}, {0, 0, 1, 1}},
      {"no size at all", {}, {0, 0, 1, 1}},
      {"view size over pixel ratio",
       {.physicalView = ShareSize{1600, 1200}, .devicePixelRatio = 2},
       {752, 4, 48, 48}},
      {"huge insets clamp into the screen",
       {.logicalScreen = ShareSize{100, 100}, .insets = {0, 500, 500, 0}},
       {0, 52, 48, 48}},
  };
  for (const auto& c : cases) EXPECT_EQ(AppShare::topEndOrigin(c.context), c.expected) << c.label;
}

TEST(AppShare, originOfClipsTheWidgetToTheScreen) {
  ShareContext context{.logicalScreen = ShareSize{800, 600}};
  context.anchor = ShareRect{100, 200, 50, 30};
  EXPECT_EQ(AppShare::originOf(context), (ShareRect{100, 200, 50, 30}));
  // Spans x 780 to 830 and y -10 to 20, so 20 by 20 remains on the screen.
  context.anchor = ShareRect{780, -10, 50, 30};
  EXPECT_EQ(AppShare::originOf(context), (ShareRect{780, 0, 20, 20}));
  context.anchor = ShareRect{900, 10, 50, 30};
  EXPECT_EQ(AppShare::originOf(context), AppShare::topEndOrigin(context)) << "off screen";
  context.anchor = ShareRect{10, 10, 0, 30};
  EXPECT_EQ(AppShare::originOf(context), AppShare::topEndOrigin(context)) << "no width";
}

}  // namespace
}  // namespace velmora
