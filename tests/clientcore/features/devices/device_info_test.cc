// The device record as the service's list gives it: absent and null values, wrong types, dates that do not
// parse, and the label, name and icon of each platform.
#include "clientcore/core/models/device_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

// Decodes device records from JSON in memory and checks the texts and icons derived from them,
// with no service or window. The first test feeds the reader full, null, unparsable and mistyped
// values; the second sets the platform by hand on a default record, so it depends on no decoding.
// Bad input has two outcomes: text that is no date leaves the login unset, while a value of the
// wrong type throws.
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

  // Three keys are null and the other three are absent, so one comparison with a default record
  // covers both cases.
  const nlohmann::json nulls = {{"device_id", nullptr}, {"active", nullptr}, {"last_login", nullptr}};
  const DeviceInfo empty = engine::JsonReader(nulls).get<DeviceInfo>();
  EXPECT_EQ(empty, DeviceInfo{});
  const DeviceInfo unparsable =
      engine::JsonReader(nlohmann::json{{"last_login", "yesterday"}}).get<DeviceInfo>();
  EXPECT_FALSE(unparsable.lastLogin);

  // Nothing is converted between types: 1 for is_current and a bare number for last_login throw
  // just as an array for platform does.
  for (const nlohmann::json& wrong :
       {nlohmann::json{{"device_id", 7}}, nlohmann::json{{"active", "yes"}},
        nlohmann::json{{"is_current", 1}}, nlohmann::json{{"last_login", 1700000000}},
        nlohmann::json{{"platform", nlohmann::json::array()}}}) {
    EXPECT_THROW((void)engine::JsonReader(wrong).get<DeviceInfo>(), engine::JsonDecodeError) << wrong.dump();
  }
}

TEST(DeviceInfo, LabelNameAndIconOfEachPlatform) {
  // The expected labels and the " device" ending are English, so the locale is fixed.
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  struct Case {
    std::string platform;
    std::string label;
    DeviceIconKind icon;
  };
  // Matching is case-sensitive: "linux" gets its label and the computer icon, "Linux" ends as
  // Unknown.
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
    DeviceInfo device;
    device.platform = one.platform;
    EXPECT_EQ(device.platformLabel(*texts), one.label) << one.platform;
    EXPECT_EQ(device.displayName(*texts), one.label + " device") << one.platform;
    EXPECT_EQ(device.icon(), one.icon) << one.platform;
    // A given name replaces the built one: "iOS device" becomes "Named".
    device.deviceName = "Named";
    EXPECT_EQ(device.displayName(*texts), "Named");
  }
}

}  // namespace
}  // namespace velmora
