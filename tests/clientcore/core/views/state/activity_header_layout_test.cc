// The layout rule of the Activity views' header: the four tools beside the switcher only when the
// switcher, the tools and the end gap fit.
#include "clientcore/core/views/state/activity_header_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::widgets {
namespace {

TEST(ActivityHeaderLayout, TheToolsSitBesideTheSwitcherOnlyWhenAllFits) {
  EXPECT_EQ(kActivityToolsWidth, 204);
  struct Case {
    int switcher, gap, available;
    bool oneRow;
  };
  for (const Case& c : std::vector<Case>{{300, 16, 520, true},
                                         {300, 16, 519, false},
                                         {300, 60, 564, true},
                                         {0, 16, 220, true},
                                         {400, 16, 500, false}}) {
    EXPECT_EQ(activityHeaderFitsOneRow(c.switcher, c.gap, c.available), c.oneRow) << c.available;
  }
}

}  // namespace
}  // namespace velmora::widgets
