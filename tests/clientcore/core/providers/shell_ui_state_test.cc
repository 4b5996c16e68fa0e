// The shell UI state on real preferences files: the sidebar and the theme mode as stored and restored, and
// the scroll rule of the floating chrome.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/scroll_visibility_notifier.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/providers/theme_mode_notifier.h"
#include "engine/platform/json_preferences.h"
#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using engine::platform::JsonPreferences;
using testing::makeTempDir;
using testing::runUntilDone;

// The fixture keeps one folder and one store open on it for the whole test. A test writes through
// that store or through a container built on it, then opens the folder again as a second store to
// see what reached the file.
class ShellUiStateTest : public ::testing::Test {
 protected:
  // A container of a run of the app on the preferences folder, as the start-up wires it.
  std::unique_ptr<engine::ProviderContainer> run(std::shared_ptr<JsonPreferences> store) {
    return std::make_unique<engine::ProviderContainer>(
        std::vector<engine::Override>{engine::overrideWithValue(preferencesProvider, std::move(store))});
  }
  // The folder as the next run reads it from its file.
  std::shared_ptr<JsonPreferences> nextRun() {
    // The flush has to finish before the second store is built, since that store learns only what
    // the file holds. The first store stays open, so a test can go on writing through it and call
    // this again.
    EXPECT_TRUE(runUntilDone(preferences->flush()));
    return std::make_shared<JsonPreferences>(folder);
  }

  std::string folder = makeTempDir("shell-ui");
  // Must stay declared after the folder: members are initialised in declaration order, and this
  // initialiser reads it.
  std::shared_ptr<JsonPreferences> preferences = std::make_shared<JsonPreferences>(folder);
};

TEST_F(ShellUiStateTest, theSidebarSelectsOnlyExistingSubDestinations) {
  auto container = run(preferences);
  SidebarStateNotifier& sidebar = container->read(sidebarStateProvider.notifier());
  struct Step {
    const char* name;
    std::function<void()> act;
    SidebarState expected;
  };
  // The steps share one notifier, so each expected state is the sum of all steps up to it, as
  // collapsed flag, phone index, profile index. A refused index keeps the earlier one: 3 and -1
  // both leave phone at 2. The reset then turns {true, 2, 1} into {true, 0, 0}, clearing both
  // indexes but not the flag.
  const std::vector<Step> steps{
      {"messages", [&] { sidebar.setPhoneSubIndex(2); }, {false, 2, 0}},
      {"phone 3 is no sub-destination", [&] { sidebar.setPhoneSubIndex(3); }, {false, 2, 0}},
      {"phone -1 neither", [&] { sidebar.setPhoneSubIndex(-1); }, {false, 2, 0}},
      {"plan", [&] { sidebar.setProfileSubIndex(1); }, {false, 2, 1}},
      {"profile 2 is no sub-destination", [&] { sidebar.setProfileSubIndex(2); }, {false, 2, 1}},
      {"collapse", [&] { sidebar.toggleCollapsed(); }, {true, 2, 1}},
      {"a tab switch keeps it collapsed", [&] { sidebar.resetToDefaults(); }, {true, 0, 0}},
      {"contacts", [&] { sidebar.setPhoneSubIndex(1); }, {true, 1, 0}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(container->read(sidebarStateProvider), step.expected) << step.name;
  }
  EXPECT_EQ(preferences->getBool(SidebarStateNotifier::kCollapsedKey), true);
}

TEST_F(ShellUiStateTest, theCollapsedSidebarIsRestoredByTheNextRun) {
  {
    auto container = run(preferences);
    SidebarStateNotifier& sidebar = container->read(sidebarStateProvider.notifier());
    sidebar.toggleCollapsed();
    sidebar.toggleCollapsed();
    EXPECT_FALSE(container->read(sidebarStateProvider).isCollapsed)
        << "two quick toggles end where they began";
    EXPECT_EQ(preferences->getBool(SidebarStateNotifier::kCollapsedKey), false);
    sidebar.toggleCollapsed();
    sidebar.setPhoneSubIndex(2);
  }
  // The earlier run ended collapsed with phone index 2. Comparing the whole state, not just the
  // flag, shows that the index came back as 0.
  auto later = run(nextRun());
  EXPECT_EQ(later->read(sidebarStateProvider), (SidebarState{.isCollapsed = true}))
      << "the collapsed state is stored, the sub-destinations are not";

  // The key held true until now, so reading false afterwards can't be the old value left over; it
  // is the default that replaces a string where a bool is expected.
  preferences->setString(SidebarStateNotifier::kCollapsedKey, "yes");
  EXPECT_FALSE(run(nextRun())->read(sidebarStateProvider).isCollapsed)
      << "an unreadable value is the default";
}

TEST_F(ShellUiStateTest, theThemeModeIsStoredByNameAndAnythingElseIsSystem) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    AppThemeMode loaded;
  };
  const std::vector<Case> cases{
      {"nothing stored", std::nullopt, AppThemeMode::system},
      {"light", "light", AppThemeMode::light},
      {"dark", "dark", AppThemeMode::dark},
      {"system", "system", AppThemeMode::system},
      {"another letter case", "Dark", AppThemeMode::system},
      {"another word", "sepia", AppThemeMode::system},
      {"empty", "", AppThemeMode::system},
  };
  // All cases write the same key in the same store, so a case with nothing stored removes the key
  // instead of relying on its place in the table. Each case is then read by a new container on a
  // newly opened store, never from a notifier's memory.
  for (const Case& c : cases) {
    if (c.stored) {
      preferences->setString(ThemeModeNotifier::kThemeModeKey, *c.stored);
    } else {
      preferences->remove(ThemeModeNotifier::kThemeModeKey);
    }
    EXPECT_EQ(run(nextRun())->read(themeModeProvider), c.loaded) << c.name;
  }
  preferences->setInt(ThemeModeNotifier::kThemeModeKey, 2);
  EXPECT_EQ(run(nextRun())->read(themeModeProvider), AppThemeMode::system) << "a value of another type";

  // Built on the open store rather than on the next run's, so that each mode can be looked up in
  // that store right after it is set. The first one replaces the integer left above.
  auto container = run(preferences);
  // The list ends on dark because system is also what a failed load gives; only another mode lets
  // the last check tell a restored value from the default.
  for (AppThemeMode mode :
       {AppThemeMode::dark, AppThemeMode::light, AppThemeMode::system, AppThemeMode::dark}) {
    container->read(themeModeProvider.notifier()).setThemeMode(mode);
    EXPECT_EQ(container->read(themeModeProvider), mode);
    EXPECT_EQ(preferences->getString(ThemeModeNotifier::kThemeModeKey), std::string(appThemeModeName(mode)));
  }
  EXPECT_EQ(run(nextRun())->read(themeModeProvider), AppThemeMode::dark);
}

TEST_F(ShellUiStateTest, withoutAStoreTheStateLivesInMemory) {
  // The override supplies a null store. Both values set below differ from their defaults, expanded
  // and system, so the checks can't pass on a change that was dropped.
  engine::ProviderContainer container(
      {engine::overrideWithValue(preferencesProvider, std::shared_ptr<engine::platform::Preferences>())});
  container.read(sidebarStateProvider.notifier()).toggleCollapsed();
  container.read(themeModeProvider.notifier()).setThemeMode(AppThemeMode::light);
  EXPECT_TRUE(container.read(sidebarStateProvider).isCollapsed);
  EXPECT_EQ(container.read(themeModeProvider), AppThemeMode::light);
}

TEST(ScrollVisibility, theChromeHidesPastTenPixelsDownAndReturnsPastThreeUp) {
  struct Case {
    const char* name;
    std::vector<double> offsets;
    bool shown;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each offset is compared with the last one accepted, starting from 0, and both limits are
  // exclusive. Steps of 4 therefore never hide the chrome though they reach 24, and 20 to 17 is
  // exactly 3 up, so it stays hidden. Broken offsets must not become the reference: after {20,
  // nan}, 16 counts as 4 up and shows; after {inf}, 11 counts as 11 down from 0 and hides.
  const std::vector<Case> cases{
      {"no scrolling", {}, true},
      {"exactly ten down", {10.0}, true},
      {"ten and a half down", {10.5}, false},
      {"small steps add up to nothing", {4, 8, 12, 16, 20, 24}, true},
      {"down, then exactly three up", {20, 17}, false},
      {"down, then three and a half up", {20, 16.5}, true},
      {"up while shown changes nothing", {-50}, true},
      {"down twice stays hidden", {20, 40}, false},
      {"bounce past the top", {20, -5}, true},
      {"a broken offset is ignored", {20, nan, 16}, true},
      {"an endless offset is ignored", {inf, 11}, false},
  };
  for (const Case& c : cases) {
    // A new container for each case, so that no offset or hidden state carries over from the one
    // before.
    engine::ProviderContainer container;
    ScrollVisibilityNotifier& scroll = container.read(scrollVisibilityProvider.notifier());
    for (double offset : c.offsets) scroll.onScroll(offset);
    EXPECT_EQ(container.read(scrollVisibilityProvider), c.shown) << c.name;
  }
}

TEST(ScrollVisibility, showStartsANewScreenAtTheTop) {
  engine::ProviderContainer container;
  ScrollVisibilityNotifier& scroll = container.read(scrollVisibilityProvider.notifier());
  scroll.onScroll(500);
  scroll.onScroll(520);
  EXPECT_FALSE(container.read(scrollVisibilityProvider));
  scroll.show();
  EXPECT_TRUE(container.read(scrollVisibilityProvider));
  scroll.onScroll(8);
  EXPECT_TRUE(container.read(scrollVisibilityProvider)) << "8 pixels from the new top";
  // Measured from the report before it: 19 - 8 = 11, just over the ten that hide the chrome.
  scroll.onScroll(19);
  EXPECT_FALSE(container.read(scrollVisibilityProvider));
}

TEST(ScrollVisibility, aReplacedNotifierIgnoresReports) {
  engine::ProviderContainer container;
  ScrollVisibilityNotifier& old = container.read(scrollVisibilityProvider.notifier());
  container.invalidate(scrollVisibilityProvider);
  // On the current notifier 100 pixels down would hide the chrome, as the last lines show with the
  // same offset. The reference was taken before the invalidation, so this report goes to the
  // replaced one and must not reach the provider's state.
  old.onScroll(100);
  old.show();
  EXPECT_TRUE(container.read(scrollVisibilityProvider));
  container.read(scrollVisibilityProvider.notifier()).onScroll(100);
  EXPECT_FALSE(container.read(scrollVisibilityProvider));
}

}  // namespace
}  // namespace velmora
