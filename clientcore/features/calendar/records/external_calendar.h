#pragma once

// An external calendar (Google or Outlook) that the service may synchronise into the app, as the
// calendar-selection screen lists it.
//
//   {"id": "work", "summary": "Work", "sync_enabled": true}        Google: the title is "summary"
//   {"id": "AAMk=", "name": "Team"}                                Outlook: the title is "name"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::calendar {

enum class ExternalCalendars { google, outlook };

struct ExternalCalendar {
  std::string id;
  std::string title;
  bool syncEnabled = false;    // "sync_enabled"; false when absent or not a flag
  bool isAppCalendar = false;  // "is_velmora_calendar": always synchronised
  bool canSync = true;         // Google's "can_sync" (true when absent); Outlook's calendars always can

  bool operator==(const ExternalCalendar&) const = default;
};

// The entries of the list in order; an entry that is no object, or has no text id or title, cannot be shown
// or switched and is left out.
std::vector<ExternalCalendar> readExternalCalendars(const nlohmann::json& list, ExternalCalendars provider);

}  // namespace velmora::calendar
