/*
 * Checks how SystemLocalTimeZone finds the name of the local zone: from TZ, from the target of the
 * localtime link and from the timezone file. The first tests use the real system settings with TZ
 * changed for a scope, while the fallback test builds a small etc folder for each case and checks
 * names against the real zone database. Tests that need that database are skipped where it is
 * missing.
 */
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "plugins/local_timezone/system_local_time_zone.h"
#include "tests/support/test_environment.h"

namespace velmora::plugins {
namespace {

constexpr const char* kZoneInfo = "/usr/share/zoneinfo";

// One well-known zone stands for the whole database.
bool haveZoneDatabase() {
  return g_file_test((std::string(kZoneInfo) + "/Europe/Berlin").c_str(), G_FILE_TEST_EXISTS);
}

// Sets TZ (or unsets it for nullopt) for the scope.
class ScopedTz {
 public:
  explicit ScopedTz(std::optional<std::string> value) {
    // Copied, because the pointer from g_getenv may not survive the change below. If TZ was not
    // set, saved_ stays empty and the destructor unsets it again.
    if (const char* old = g_getenv("TZ")) saved_ = old;
    if (value) {
      g_setenv("TZ", value->c_str(), TRUE);
    } else {
      g_unsetenv("TZ");
    }
  }
  ~ScopedTz() {
    if (saved_) {
      g_setenv("TZ", saved_->c_str(), TRUE);
    } else {
      g_unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(SystemLocalTimeZone, followsTz) {
  if (!haveZoneDatabase()) GTEST_SKIP() << "no zone database on this system";
  struct Case {
    std::string tz;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"Asia/Kolkata", "Asia/Kolkata"},
      {"UTC", "UTC"},
  };
  // One object serves all cases, so a name remembered from an earlier TZ would fail the next case.
  SystemLocalTimeZone zone;
  for (const auto& c : cases) {
    ScopedTz tz(c.tz);
    EXPECT_EQ(zone.ianaName(), c.expected) << "TZ=" << c.tz;
  }
}

TEST(SystemLocalTimeZone, withoutTzTheSystemZoneIsNamed) {
  ScopedTz tz(std::nullopt);
  SystemLocalTimeZone zone;
  const std::string name = zone.ianaName();
  EXPECT_TRUE(zone.isUsableName(name)) << name;
  // Null when /etc/localtime is missing or is not a link; then only the usability check above
  // applies.
  std::unique_ptr<char, decltype(&g_free)> link(g_file_read_link("/etc/localtime", nullptr), &g_free);
  if (link) {
    const std::string target = link.get();
    const auto at = target.rfind("zoneinfo/");
    if (at != std::string::npos) {
      // "zoneinfo/" is 9 characters long: in "/usr/share/zoneinfo/Europe/Berlin" it is found at
      // 11, and the text from 20 on is "Europe/Berlin".
      EXPECT_EQ(name, target.substr(at + 9));
    }
  }
}

TEST(SystemLocalTimeZone, theFallbacksReadTheLinkAndTheTimezoneFile) {
  if (!haveZoneDatabase()) GTEST_SKIP() << "no zone database on this system";
  // An input of nullopt means that the link or file is not created; an expected nullopt means that
  // this source must give no name.
  struct Case {
    std::optional<std::string> linkTarget;  // of etc/localtime
    std::optional<std::string> timezoneFile;
    std::optional<std::string> fromLink;
    std::optional<std::string> fromFile;
  };
  const std::vector<Case> cases = {
      {"/usr/share/zoneinfo/Europe/Paris", std::nullopt, "Europe/Paris", std::nullopt},
      {"../usr/share/zoneinfo/posix/Asia/Tokyo", std::nullopt, "Asia/Tokyo", std::nullopt},
      {"/usr/share/zoneinfo/Not/AZone", "Europe/Rome\n", std::nullopt, "Europe/Rome"},
      {"/nowhere/localtime", "  Europe/Rome \t\r\nsecond line\n", std::nullopt, "Europe/Rome"},
      {std::nullopt, "../../etc/passwd\n", std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt, std::nullopt},
      {std::nullopt, "Europe/Ber lin\n", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps an earlier link or file from being read, and symlink()
    // would fail on an existing one.
    const std::string etc = testing::makeTempDir("etc");
    if (c.linkTarget) {
      // A link may point at nothing, as "/nowhere/localtime" does, so the name has to come from
      // the text of the link.
      ASSERT_EQ(symlink(c.linkTarget->c_str(), (etc + "/localtime").c_str()), 0);
    }
    if (c.timezoneFile)
      g_file_set_contents((etc + "/timezone").c_str(), c.timezoneFile->c_str(), -1, nullptr);
    // "Not/AZone" is well formed but absent from the database, so the link gives nothing and the
    // file's "Europe/Rome" is the usable name.
    SystemLocalTimeZone zone(etc, kZoneInfo);
    EXPECT_EQ(zone.fromLocaltimeLink(), c.fromLink) << c.linkTarget.value_or("(no link)");
    EXPECT_EQ(zone.fromTimezoneFile(), c.fromFile) << c.timezoneFile.value_or("(no file)");
  }
}

TEST(SystemLocalTimeZone, onlyZoneNamesAreUsable) {
  SystemLocalTimeZone zone("/nonexistent-etc", "/nonexistent-zoneinfo");  // syntax only
  // "EST5EDT" looks like a POSIX rule but is also a plain zone name; the rule with commas below
  // must be refused.
  for (const char* good :
       {"Europe/Berlin", "America/Argentina/Buenos_Aires", "Etc/GMT+5", "UTC", "EST5EDT"}) {
    EXPECT_TRUE(zone.isUsableName(good)) << good;
  }
  for (const char* bad : {"", "/etc/localtime", "Europe/", "../x", "a//b", "Europe/Ber lin",
                          "CET-1CEST,M3.5.0", "Zone\nInjected", "Ζώνη"}) {
    EXPECT_FALSE(zone.isUsableName(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmora::plugins
