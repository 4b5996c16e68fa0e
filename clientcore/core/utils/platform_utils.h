#pragma once

// Small queries of the desktop that sign-up, sign-in, time-zone-aware requests and the local stores need: the
// country of the system locale, the local IANA time zone and the application's per-user data folder.

#include <optional>
#include <string>
#include <string_view>

#include "engine/async/task.h"
#include "engine/platform/local_time_zone.h"

namespace velmora {

class PlatformUtils {
 public:
  // The country of the system locale as two upper-case letters; "US" when the locale has no country or
  // cannot be read. Legacy region codes are mapped to their current ones first.
  static std::string deviceCountry();
  // The same rule applied to one POSIX or BCP 47 locale name ("de_DE.UTF-8", "pt-BR", "C").
  static std::string countryOfLocaleName(std::string_view localeName);

  // The folder under which this installation keeps its own files: the user's data folder followed by the
  // application id. Not created here.
  static std::string applicationSupportDirectory();
};

// The IANA name of the system's time zone (for example "Europe/Berlin") from the platform's time-zone
// service, or nullopt when there is no such service or it fails. Never fails itself.
engine::Task<std::optional<std::string>> getLocalIANATimezone(const engine::platform::LocalTimeZone* service);

}  // namespace velmora
