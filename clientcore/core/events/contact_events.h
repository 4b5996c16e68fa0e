#pragma once

// The live events of the service's contact list: a contact was created, updated or deleted. All three say
// only the list's new version; the contacts cache fetches what changed when it is behind that version.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/models/billing/truncated_integer.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "contact_created", "contact_updated" and "contact_deleted". The version is a whole number, a fraction cut
// off, 0 when missing; text or a number past 64 bits makes the event malformed, so no absurd version is ever
// taken as seen.
struct ContactsChanged {
  std::int64_t version = 0;
  static ContactsChanged fromJson(const nlohmann::json& payload) {
    return {truncatedInteger(engine::JsonReader(payload), "version", 0)};
  }
  bool operator==(const ContactsChanged&) const = default;
};

using ContactEvent = std::variant<ContactsChanged>;

inline const LiveEventDomain<ContactEvent> contactEvents{"contactEvents",
                                                         {
                                                             liveEvent<ContactsChanged>("contact_created"),
                                                             liveEvent<ContactsChanged>("contact_updated"),
                                                             liveEvent<ContactsChanged>("contact_deleted"),
                                                         }};

}  // namespace velmora::live
