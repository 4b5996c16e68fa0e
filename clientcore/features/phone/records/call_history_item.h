#pragma once

// CallHistoryItem: one call of the phone tab's recents, as a page of "/me/call-history" lists it. A member
// of the wrong JSON type, or a time that does not parse, fails the whole page (FormatError): a page is shown
// whole or not at all. Missing members take their defaults; a missing time is the moment of reading.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/state/page.h"

namespace velmora::phone {

struct CallHistoryItem {
  std::string callSessionId;
  std::string fromPhone;
  std::string toPhone;
  std::string direction = "outbound";  // "inbound" or "outbound"
  std::string conversationType;
  std::int64_t durationSeconds = 0;
  std::string status = "initiated";  // "initiated", "answered", "completed", "missed"
  utils::UtcInstant createdAt{};

  static CallHistoryItem fromJson(const nlohmann::json& json, utils::UtcInstant now);

  bool isInbound() const { return direction == "inbound"; }
  bool isMissed() const { return status == "missed"; }
  // The other party: the caller of an inbound call, the number called otherwise.
  const std::string& remoteNumber() const { return isInbound() ? fromPhone : toPhone; }

  bool operator==(const CallHistoryItem&) const = default;
};

// One page of the history: "items" (absent: none) and "nextCursor" (absent or empty: the last page).
// FormatError for an answer that is no object or items that are no list; an item that does not read (no
// object, a member of the wrong type, a time that does not parse) is left out, and the items are read up to
// the page bound (page_reader.h).
engine::Page<CallHistoryItem, std::string> callHistoryPageFromJson(const nlohmann::json& answer,
                                                                   utils::UtcInstant now);

// The call of a "call_ended" event's payload, as recents lists it: its session, numbers, direction and
// type (absent: empty), duration (absent: 0), status (absent: "completed") and start time (absent or
// unreadable: `now`). FormatError for a member of the wrong type: the event adds no row.
CallHistoryItem callHistoryItemOfEndedCall(const nlohmann::json& payload, utils::UtcInstant now);

}  // namespace velmora::phone
