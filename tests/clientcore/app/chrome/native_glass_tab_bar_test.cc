// The native tab bar's stored measurements on real preference files: estimates before any report, what the
// start-up restores of good and bad stored values, and that a width within half a pixel changes nothing.
#include "clientcore/app/chrome/native_glass_tab_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/platform_fakes/platform_fakes.h"

namespace velmora::widgets {
namespace {

using Placement = NativeGlassTabBar::Placement;

// Only the labels differ between the items. Icon and id are the same for each one, so a lookup
// that finds the right width has to go by the labels alone.
std::vector<GlassTabItem> tabs(std::vector<std::string> labels) {
  std::vector<GlassTabItem> out;
  for (std::string& label : labels)
    out.push_back(GlassTabItem{.label = label, .icon = Glyph::phone, .id = "x"});
  return out;
}

// The measurements live in static state of NativeGlassTabBar, shared by every test in the process.
// Resetting before and after each test keeps a reported height or width from reaching the next
// one.
class NativeGlassTabBarTest : public ::testing::Test {
 protected:
  void SetUp() override { NativeGlassTabBar::resetForTesting(); }
  void TearDown() override { NativeGlassTabBar::resetForTesting(); }
};

TEST_F(NativeGlassTabBarTest, EstimatesUntilAReportAtTheSameInset) {
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::inlineBar, 0), 62);
  // The bottom estimate is 49 plus the inset: 49 + 34 = 83 here, and 49 with no inset.
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::bottom, 34), 83);
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::bottom, 0), 49);
  auto preferences = testing::makeTempPreferences();
  NativeGlassTabBar::keepReportedHeight(Placement::bottom, 90, 34, preferences.get());
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::bottom, 34), 90);
  // The report of 90 belongs to inset 34 alone, so inset 20 falls back to the estimate, 49 + 20 =
  // 69.
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::bottom, 20), 69);  // reported at another inset
  EXPECT_EQ(preferences->getDouble(NativeGlassTabBar::kHeightKey), 90);
  EXPECT_EQ(preferences->getDouble(NativeGlassTabBar::kInsetKey), 34);
  NativeGlassTabBar::keepReportedHeight(Placement::inlineBar, 70, 0, preferences.get());
  EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::inlineBar, 0), 70);
  EXPECT_EQ(preferences->getDouble(NativeGlassTabBar::kHeightKey), 90);  // only the bottom bar is kept
}

TEST_F(NativeGlassTabBarTest, RestoresOnlyUsableStoredValues) {
  struct Case {
    const char* name;
    std::optional<std::string> widths;
    std::optional<double> height;
    std::optional<double> inset;
    std::map<std::string, double> restoredWidths;
    // The estimate is asked at inset 10, so 59 (49 + 10) means that no height was restored, and
    // another number means that the stored one was.
    double bottomEstimateAt10;
  };
  // A width is stored under its labels key, which is itself JSON text, so its quotes appear
  // escaped inside the outer object. One bad entry drops only itself, while text that does not
  // parse gives no widths at all.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, {}, 59},
      {"good values", R"({"[\"A\",\"B\"]":180.5})", 75, 10, {{R"(["A","B"])", 180.5}}, 75},
      {"bad entries are skipped",
       R"({"a":0,"b":-3,"c":"wide","d":120})",
       std::nullopt,
       std::nullopt,
       {{"d", 120}},
       59},
      {"not JSON", "{not json", std::nullopt, std::nullopt, {}, 59},
      {"a height of 0 is not restored", std::nullopt, 0, 10, {}, 59},
      {"a height without an inset is not restored", std::nullopt, 80, std::nullopt, {}, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture resets once for the whole test, so each row needs its own reset, or the values
    // restored by the row before would still be there.
    NativeGlassTabBar::resetForTesting();
    auto preferences = testing::makeTempPreferences();
    if (c.widths) preferences->setString(NativeGlassTabBar::kOwnWidthsKey, *c.widths);
    if (c.height) preferences->setDouble(NativeGlassTabBar::kHeightKey, *c.height);
    if (c.inset) preferences->setDouble(NativeGlassTabBar::kInsetKey, *c.inset);
    NativeGlassTabBar::restoreReportedHeight(*preferences);
    EXPECT_EQ(NativeGlassTabBar::ownWidths(), c.restoredWidths);
    EXPECT_EQ(NativeGlassTabBar::estimatedHeight(Placement::bottom, 10), c.bottomEstimateAt10);
  }
}

TEST_F(NativeGlassTabBarTest, KeepsOwnWidthsByLabelsAndIgnoresTinyChanges) {
  auto preferences = testing::makeTempPreferences();
  const std::vector<GlassTabItem> four = tabs({"Build", "Activity", "Phone", "You"});
  EXPECT_EQ(NativeGlassTabBar::labelsKey(four), R"(["Build","Activity","Phone","You"])");
  EXPECT_FALSE(NativeGlassTabBar::ownWidthOf(four).has_value());
  int changes = 0;
  engine::Subscription heard = NativeGlassTabBar::ownWidthsChanges().listen([&] { ++changes; });
  NativeGlassTabBar::keepOwnWidth(four, 300, preferences.get());
  EXPECT_EQ(NativeGlassTabBar::ownWidthOf(four), 300);
  EXPECT_EQ(changes, 1);
  const std::optional<std::string> stored = preferences->getString(NativeGlassTabBar::kOwnWidthsKey);
  ASSERT_TRUE(stored.has_value());
  // With the stored value removed, any write by the next call would bring the key back, so its
  // absence shows that 300.4 was not stored over 300.
  preferences->remove(NativeGlassTabBar::kOwnWidthsKey);
  NativeGlassTabBar::keepOwnWidth(four, 300.4, preferences.get());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(preferences->getString(NativeGlassTabBar::kOwnWidthsKey).has_value());  // nothing written
  // A step from 300 to 301 is more than half a pixel, so it is announced and written again.
  NativeGlassTabBar::keepOwnWidth(four, 301, preferences.get());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(preferences->getString(NativeGlassTabBar::kOwnWidthsKey),
            std::string(R"({"[\"Build\",\"Activity\",\"Phone\",\"You\"]":301.0})"));
}

}  // namespace
}  // namespace velmora::widgets
