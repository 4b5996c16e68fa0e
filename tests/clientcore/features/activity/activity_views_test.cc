// The Activity tab's views: which location selects which view and back, the switcher's tabs in English and
// the pseudo-locale, what a switcher choice opens and the views built once.
#include "clientcore/features/activity/state/activity_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/l10n/generated/app_localizations_en.h"
#include "clientcore/l10n/generated/app_localizations_en_xa.h"

namespace velmora::activity {
namespace {

// Only the exact path of a view selects it: "/actions" gives 1 but "/actions/edit-categories"
// falls back to 0, as do unknown and empty paths. The second loop checks that the two functions
// undo each other for each index.
TEST(ActivityViews, TheLocationSelectsTheViewAndEachViewHasItsLocation) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"/dashboard", 0},
      {"/actions", 1},
      {"/calendar", 2},
      {"/conversation/7", 0},
      {"/actions/edit-categories", 0},
      {"/", 0},
      {"", 0},
  };
  for (const auto& [path, view] : cases) EXPECT_EQ(activityViewForPath(path), view) << path;
  for (int view = 0; view < kActivityViewCount; ++view) {
    EXPECT_EQ(activityViewForPath(activityViewLocation(view)), view);
  }
  // An index beyond the last view yields the first view's location instead of failing.
  EXPECT_EQ(activityViewLocation(7), "/dashboard");
}

TEST(ActivityViews, TheSwitcherTabsAreLabelledInTheCatalogsLanguageWithFixedIds) {
  AppLocalizationsEn en;
  AppLocalizationsEnXa xa;
  const auto english = activityViewTabs(en);
  const auto pseudo = activityViewTabs(xa);
  // Indexed up to kActivityViewCount below, so a further view needs its label added here too.
  const std::vector<std::string> labels = {"Conversations", "Outcomes", "Calendar"};
  for (int i = 0; i < kActivityViewCount; ++i) {
    EXPECT_EQ(english[i].label, labels[i]);
    EXPECT_EQ(english[i].id, "activity.view." + std::to_string(i));
    EXPECT_EQ(pseudo[i].id, english[i].id) << "ids stay in every language";
    EXPECT_NE(pseudo[i].label, english[i].label);
  }
}

TEST(ActivityViews, ChoosingAnotherViewOpensItsLocationTheCurrentOneNothing) {
  struct Case {
    int current, chosen;
    std::optional<std::string> target;
  };
  // A target is returned only for a valid index other than the current one; 3 and -1 are out of
  // range and give nullopt, just like choosing the current view again.
  for (const Case& c : std::vector<Case>{{1, 0, "/dashboard"},
                                         {0, 2, "/calendar"},
                                         {2, 1, "/actions"},
                                         {1, 1, std::nullopt},
                                         {0, 3, std::nullopt},
                                         {0, -1, std::nullopt}}) {
    EXPECT_EQ(activitySwitchTarget(c.current, c.chosen), c.target) << c.current << " -> " << c.chosen;
  }
}

// select() returns true only when the view joins the set, which tells the caller to build it;
// selecting 2 again after 0 returns false and removes nothing.
TEST(ActivityViews, AViewIsBuiltWhenFirstSelectedAndKept) {
  ActivityLoadedViews loaded;
  EXPECT_TRUE(loaded.select(2)) << "opening at the calendar builds only the calendar";
  EXPECT_EQ(loaded.views(), (std::set<int>{2}));
  EXPECT_TRUE(loaded.select(0));
  EXPECT_FALSE(loaded.select(2)) << "kept, not built again";
  EXPECT_EQ(loaded.views(), (std::set<int>{0, 2}));
}

}  // namespace
}  // namespace velmora::activity
