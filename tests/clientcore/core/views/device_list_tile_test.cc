// The device row as assistive technology reads it, for each kind of device: one node named by the device
// with its last sign-in as description, carrying the row's automation id, and at its end the "This device"
// or "Inactive" badge as text or the remove button as a named, focusable child whose action removes.
#include "clientcore/core/views/device_list_tile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "tests/clientcore/core/widgets/accessible_states.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;

// The cases differ in what stands at the end of the row: a badge for the current and the inactive
// device, a remove button for the others, disabled while a removal is running.
TEST(DeviceListTile, EachKindOfDeviceIsOneNodeWithItsBadgeOrRemoveButtonInside) {
  struct Case {
    const char* label;
    DeviceInfo device;
    bool removing;
    // Expected child nodes, each written as its role, a colon and its name. Comparing the whole
    // list also rules out an extra node, such as a button beside a badge.
    std::vector<std::string> children;
    bool removeEnabled;
  };
  KitTestWindow window(800, 600);
  const AppLocalizations& texts = window.texts();
  // One instant serves both the expected text and the tiles, so a sign-in text that depends on the
  // current time cannot differ between them.
  const auto now = std::chrono::system_clock::now();
  const utils::UtcInstant lastLogin = *utils::parseUtcInstant("2019-05-02T08:30:00Z");
  const std::string lastLoginLine = lastLoginText(texts, lastLogin, now);
  // The first element names its type so that the braced list can be deduced as a list of Case.
  for (const Case& c : {
           Case{"this device",
                {.deviceId = "D1",
                .platform = "linux",
                .deviceName = "Work desktop",
                .active = true,
                .isCurrent = true,
                .lastLogin = lastLogin},
                false,
                {"label: This device"},
                false},
           Case{"another active device",
                {.deviceId = "D2",
                .platform = "ios",
                .deviceName = "Phone",
                .active = true,
                .lastLogin = lastLogin},
                false,
                {"push button: Remove device"},
                true},
           Case{"a device being removed",
                {.deviceId = "D2",
                .platform = "ios",
                .deviceName = "Phone",
                .active = true,
                .lastLogin = lastLogin},
                true,
                {"push button: Remove device"},
                false},
           Case{"an inactive device without a last sign-in",
                {.deviceId = "D3", .platform = "web", .active = false},
                false,
                {"label: Inactive"},
                false},
       }) {
    SCOPED_TRACE(c.label);
    // Starts at zero for each case, as the tile's callback counts into it.
    int removals = 0;
    auto& tile = window.place(Gtk::make_managed<DeviceListTile>(
        texts, c.device, c.removing, [&] { ++removals; }, now));
    // The id is set on the tile but expected on the inner row's node below, as that is the node
    // assistive technology reads.
    setAutomationId(tile, "devices.row");
    const std::vector<AppListTile*> rows = testing::findAllOf<AppListTile>(tile);
    ASSERT_EQ(rows.size(), 1u);
    TapTarget& node = rows.front()->target();
    EXPECT_EQ(testing::roleOf(node), ATK_ROLE_LIST_ITEM);
    EXPECT_EQ(testing::accessibleName(node), c.device.displayName(texts));
    // The last case has no sign-in time, and its description must then be empty.
    EXPECT_EQ(testing::descriptionOf(node), c.device.lastLogin ? lastLoginLine : "");
    EXPECT_EQ(testing::accessibleId(node), "devices.row");
    EXPECT_EQ(testing::childSummaries(node), c.children);
    // Null for the rows with a badge; their child list has already been compared above.
    if (Gtk::Button* remove = tile.removeButton()) {
      EXPECT_TRUE(remove->get_can_focus());
      EXPECT_EQ(testing::hasState(*remove, ATK_STATE_ENABLED), c.removeEnabled);
      // The action must report failure on a disabled button, and the counter then confirms that
      // nothing was removed: 1 when enabled, 0 otherwise.
      EXPECT_EQ(testing::doAction(*remove), c.removeEnabled);
      window.settle();
      EXPECT_EQ(removals, c.removeEnabled ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
