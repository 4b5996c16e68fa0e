#pragma once

// SystemLocalTimeZone: the LocalTimeZone of this system. The name comes from GLib's local zone (which follows
// TZ), else from the /etc/localtime link, else from /etc/timezone, else it is "UTC". Only a name that looks
// like an IANA zone name, and that the zone database has where the system has one, is taken.

#include <optional>
#include <string>

#include "engine/platform/local_time_zone.h"

namespace velmora::plugins {

class SystemLocalTimeZone : public engine::platform::LocalTimeZone {
 public:
  // The folders are parameters so that tests can lay out a system of their own.
  explicit SystemLocalTimeZone(std::string etcDir = "/etc", std::string zoneInfoDir = "/usr/share/zoneinfo");

  std::string ianaName() const override;

  // The single steps, for tests. Each answers a usable name or nullopt.
  std::optional<std::string> fromGlib() const;
  std::optional<std::string> fromLocaltimeLink() const;
  std::optional<std::string> fromTimezoneFile() const;
  // Whether `name` is an IANA zone name that this system knows (only the syntax when it has no database).
  bool isUsableName(const std::string& name) const;

 private:
  std::string etcDir_;
  std::string zoneInfoDir_;
};

}  // namespace velmora::plugins
