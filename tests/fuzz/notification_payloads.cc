// Reads the whole input as the payload of a clicked desktop notification. Whatever the payload holds, it
// opens nothing or one location: the form is the one its prefix names; an in-app location opens only as it
// is written, and only when the link rules read it as that same location (or it is the credits-over-a-call
// location); every location opened is one the link rules know, without a fragment, and reads back through
// the router's parser; a payload with no known form opens nothing. The SMS, conversation and job locations
// of the event notifications are checked the same way, with the input as the identifier.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/navigation/external_link_route.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "engine/router/route_location.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::NotificationPayloadForm;
using velmora::engine::LocationError;
using velmora::engine::RouteLocation;
using velmora::fuzz::require;

namespace {

// The location as the link rules read it, when they do, is that same location.
bool knownToTheLinkRules(const std::string& location) {
  if (location == velmora::kTopUpOverCallLocation) return true;
  const std::optional<std::string> route =
      velmora::externalLinkRoute("velmora://app" + location, std::nullopt);
  if (!route) return false;
  try {
    const RouteLocation read = RouteLocation::parse(location);
    const RouteLocation canonical = RouteLocation::parse(*route);
    return read.fragment().empty() && read.segments() == canonical.segments() &&
           read.query() == canonical.query();
  } catch (const LocationError&) {
    return false;
  }
}

NotificationPayloadForm formOf(std::string_view payload) {
  if (payload.starts_with('/')) return NotificationPayloadForm::routePath;
  if (payload.starts_with("sms:")) return NotificationPayloadForm::sms;
  if (payload.starts_with("conversation:")) return NotificationPayloadForm::conversation;
  if (payload.starts_with("job:")) return NotificationPayloadForm::job;
  if (payload == "dashboard") return NotificationPayloadForm::dashboard;
  return NotificationPayloadForm::unknown;
}

void checkEventLocation(const std::optional<std::string>& location, std::string_view prefix) {
  if (!location) return;
  require(location->starts_with(prefix), "an event location stays in its place");
  require(knownToTheLinkRules(*location), "an event location is one the link rules know");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload = velmora::fuzz::asText(data, size);
  const velmora::NotificationTap tap = velmora::readNotificationPayload(payload);
  require(tap.form == formOf(payload), "the form is the one the prefix names");
  if (tap.location) {
    require(tap.form != NotificationPayloadForm::unknown, "a payload of no known form opens nothing");
    require(knownToTheLinkRules(*tap.location), "a click opens only a location the link rules know");
    if (tap.form == NotificationPayloadForm::routePath) {
      require(*tap.location == payload, "an in-app location opens as it is written");
    }
  }
  checkEventLocation(velmora::smsThreadLocation(payload), "/sms/");
  checkEventLocation(velmora::conversationLocation(payload), "/conversation/");
  checkEventLocation(velmora::jobLocation(payload), "/job/");
  return 0;
}
