/*
 * Turns a decoded JSON list into calendar entries, reading the fields leniently: a value of the
 * wrong type counts the same as a missing key.
 */
#include "clientcore/features/calendar/records/external_calendar.h"

namespace velmora::calendar {
namespace {

std::string textOf(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag(const nlohmann::json& entry, const char* key, bool fallback) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

std::vector<ExternalCalendar> readExternalCalendars(const nlohmann::json& list, ExternalCalendars provider) {
  const bool google = provider == ExternalCalendars::google;
  std::vector<ExternalCalendar> out;
  // A range-for over a JSON object would walk its member values, so anything but an array ends
  // here with no entries.
  if (!list.is_array()) return out;
  for (const nlohmann::json& one : list) {
    if (!one.is_object()) continue;
    ExternalCalendar calendar{.id = textOf(one, "id"),
                              .title = textOf(one, google ? "summary" : "name"),
                              .syncEnabled = flag(one, "sync_enabled", false),
                              .isAppCalendar = flag(one, "is_velmora_calendar", false),
                              .canSync = !google || flag(one, "can_sync", true)};
    // textOf gives an empty string for missing and non-text values alike, so a Google entry {"id":
    // "a", "summary": 5} is dropped here.
    if (!calendar.id.empty() && !calendar.title.empty()) out.push_back(std::move(calendar));
  }
  return out;
}

}  // namespace velmora::calendar
