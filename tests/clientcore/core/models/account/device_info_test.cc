// The device record as the service's list gives it: absent and null values, wrong types, dates that do not
// parse, the label, name and icon of each platform, which devices can be removed, and the whole list with
// its counts.
#include "clientcore/core/models/account/device_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

// A complete record is read first, then one whose values are null, then one whose date does not
// parse, and last records whose values have the wrong type. The first three give a device; the
// last must throw.
TEST(DeviceInfo, ReadsEachKeyAndFallsBackForAbsentOrNullValues) {
  const nlohmann::json full = {{"device_id", "D-1"},    {"platform", "linux"},
                               {"device_name", "Desk"}, {"active", true},
                               {"is_current", true},    {"last_login", "2024-03-04T10:00:00Z"}};
  const DeviceInfo device = engine::JsonReader(full).get<DeviceInfo>();
  EXPECT_EQ(device.deviceId, "D-1");
  EXPECT_EQ(device.platform, "linux");
  EXPECT_EQ(device.deviceName, "Desk");
  EXPECT_TRUE(device.active);
  EXPECT_TRUE(device.isCurrent);
  ASSERT_TRUE(device.lastLogin);

  // Null under a key counts the same as no key, so this record equals a default DeviceInfo. The
  // keys left out here, such as platform, have to keep their defaults too, because the whole
  // struct is compared.
  const nlohmann::json nulls = {{"device_id", nullptr}, {"active", nullptr}, {"last_login", nullptr}};
  const DeviceInfo empty = engine::JsonReader(nulls).get<DeviceInfo>();
  EXPECT_EQ(empty, DeviceInfo{});
  // A text that is no date costs only the date: lastLogin stays empty and nothing is thrown. The
  // number under the same key further down does throw, so the type is strict while the content is
  // not.
  const DeviceInfo unparsable =
      engine::JsonReader(nlohmann::json{{"last_login", "yesterday"}}).get<DeviceInfo>();
  EXPECT_FALSE(unparsable.lastLogin);

  // No conversion between types takes place: the text "yes" and the number 1 are not accepted as
  // flags, and 7 is not turned into the text "7".
  for (const nlohmann::json& wrong :
       {nlohmann::json{{"device_id", 7}}, nlohmann::json{{"active", "yes"}},
        nlohmann::json{{"is_current", 1}}, nlohmann::json{{"last_login", 1700000000}},
        nlohmann::json{{"platform", nlohmann::json::array()}}}) {
    EXPECT_THROW((void)engine::JsonReader(wrong).get<DeviceInfo>(), engine::JsonDecodeError) << wrong.dump();
  }
}

// The platform is matched exactly, case included: "linux" gives the computer icon, while "Linux"
// falls to "Unknown" and the other icon, as the empty platform does.
TEST(DeviceInfo, LabelNameAndIconOfEachPlatform) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  struct Case {
    std::string platform;
    std::string label;
    DeviceIconKind icon;
  };
  const std::vector<Case> cases = {
      {"ios", "iOS", DeviceIconKind::apple},
      {"android", "Android", DeviceIconKind::android},
      {"web", "Web", DeviceIconKind::web},
      {"macos", "macOS", DeviceIconKind::computer},
      {"windows", "Windows", DeviceIconKind::computer},
      {"linux", "Linux", DeviceIconKind::computer},
      {"Linux", "Unknown", DeviceIconKind::other},
      {"", "Unknown", DeviceIconKind::other},
  };
  for (const Case& one : cases) {
    // A fresh device for each row keeps deviceName empty, which the generated name needs: "ios"
    // gives "iOS device". The own name is set only after that check, and from then on it replaces
    // the generated one.
    DeviceInfo device;
    device.platform = one.platform;
    EXPECT_EQ(device.platformLabel(*texts), one.label) << one.platform;
    EXPECT_EQ(device.displayName(*texts), one.label + " device") << one.platform;
    EXPECT_EQ(device.icon(), one.icon) << one.platform;
    device.deviceName = "Named";
    EXPECT_EQ(device.displayName(*texts), "Named");
  }
}

TEST(DeviceList, ReadsTheListAndItsCounts) {
  // An empty list is a valid answer. Without the two count keys the limit is 1 and the active
  // count 0.
  const DeviceList empty = DeviceList::fromJson(nlohmann::json{{"devices", nlohmann::json::array()}});
  EXPECT_TRUE(empty.devices.empty());
  EXPECT_EQ(empty.deviceLimit, 1);
  EXPECT_EQ(empty.activeCount, 0);
  // The list itself is required: no key, null, a text in its place or an array as the whole body
  // all throw.
  for (const nlohmann::json& broken : {nlohmann::json::object(), nlohmann::json{{"devices", nullptr}},
                                       nlohmann::json{{"devices", "D1"}}, nlohmann::json::array()}) {
    EXPECT_THROW((void)DeviceList::fromJson(broken), engine::JsonDecodeError) << broken.dump();
  }
  // A device that does not read costs that device only.
  const DeviceList partly = DeviceList::fromJson(
      nlohmann::json{{"devices", {{{"device_id", "D0"}, {"active", "yes"}}, 7, {{"device_id", "D1"}}}}});
  // Of the three entries D0 fails on its text flag and 7 is no record, so D1 alone is left.
  ASSERT_EQ(partly.devices.size(), 1u);
  EXPECT_EQ(partly.devices[0].deviceId, "D1");

  const DeviceList some = DeviceList::fromJson(
      nlohmann::json{{"device_limit", 3},
                     {"active_count", 2},
                     {"devices",
                      {{{"device_id", "D1"}, {"platform", "linux"}, {"active", true}, {"is_current", true}},
                       {{"device_id", "D2"}, {"platform", "ios"}, {"active", true}},
                       {{"device_id", "D3"}, {"platform", "web"}, {"active", false}},
                       {{"device_id", "D4"}, {"platform", "beos"}, {"is_current", true}}}}});
  EXPECT_EQ(some.deviceLimit, 3);
  EXPECT_EQ(some.activeCount, 2);
  std::vector<std::string> ids;
  std::vector<bool> removable;
  for (const DeviceInfo& device : some.devices) {
    ids.push_back(device.deviceId);
    removable.push_back(device.removable());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"D1", "D2", "D3", "D4"}));
  // Only an active device that is not the current one can be removed. D1 is active but current, D2
  // is active and not current, D3 is not active, and D4 is current with no active flag, so only D2
  // gives true.
  EXPECT_EQ(removable, (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace velmora
