#pragma once

// The system's time zone as an IANA name ("Europe/Berlin"), for the service and for ICU calendars.

#include <string>

namespace velmora::engine::platform {

class LocalTimeZone {
 public:
  virtual ~LocalTimeZone() = default;
  // Never empty: "UTC" when the system's zone cannot be named.
  virtual std::string ianaName() const = 0;
};

}  // namespace velmora::engine::platform
