/*
 * Builds in-app locations from identifiers and reads the payload of a clicked notification back
 * into a location, refusing what the link rules do not read. The builders check their identifier
 * and give nothing for a bad one. The payload reader picks a form by its prefix, calls the
 * matching builder, and passes the result through the same check that a written path gets. No
 * state is kept, so calls may come in any order.
 */
#include "clientcore/core/notifications/notification_tap_location.h"

#include "clientcore/core/navigation/external_link_route.h"
#include "clientcore/core/navigation/routes.h"
#include "engine/http/uri_encoding.h"
#include "engine/router/route_location.h"

namespace velmora {
namespace {

// Compares parsed parts and not text. Text that does not parse equals nothing, not even itself.
bool sameLocation(std::string_view a, std::string_view b) {
  try {
    const engine::RouteLocation left = engine::RouteLocation::parse(a);
    const engine::RouteLocation right = engine::RouteLocation::parse(b);
    return left.segments() == right.segments() && left.query() == right.query() &&
           left.fragment() == right.fragment();
  } catch (const engine::LocationError&) {
    return false;
  }
}

// `location` when the link rules read it, written as this client's own link, as that very location.
std::optional<std::string> knownLocation(std::string_view location) {
  // The limit counts the location alone, before the 13 characters of the link prefix are added.
  if (location.size() > kMaxLinkLength) return std::nullopt;
  const std::optional<std::string> route =
      externalLinkRoute("velmora://app" + std::string(location), std::nullopt);
  // A link that the rules lead to another place is refused; on a match the caller's own spelling
  // is returned, not the route's.
  if (!route || !sameLocation(location, *route)) return std::nullopt;
  return std::string(location);
}

}  // namespace

std::optional<std::string> smsThreadLocation(std::string_view sender) {
  if (!isLinkSmsSender(sender)) return std::nullopt;
  // Every character but the unreserved ones stays encoded, as in the payloads of notifications already on the
  // desktop; the router reads it as the same location as routes::sms(sender).
  return std::string(routes::sms.prefix()) + engine::http::encodePathSegment(sender);
}

std::optional<std::string> conversationLocation(std::string_view conversationId) {
  if (!isLinkIdentifier(conversationId)) return std::nullopt;
  return routes::conversation(conversationId);
}

std::optional<std::string> jobLocation(std::string_view jobId) {
  if (jobId == "create" || !isLinkIdentifier(jobId)) return std::nullopt;
  return routes::job(jobId);
}

NotificationTap readNotificationPayload(std::string_view payload) {
  using Form = NotificationPayloadForm;
  NotificationTap tap;
  if (payload.starts_with('/')) {
    tap.form = Form::routePath;
    tap.location =
        payload == kTopUpOverCallLocation ? std::optional<std::string>(payload) : knownLocation(payload);
  } else if (payload.starts_with("sms:")) {
    tap.form = Form::sms;
    tap.identifier = payload.substr(4);
    tap.location = smsThreadLocation(tap.identifier);
  } else if (payload.starts_with("conversation:")) {
    tap.form = Form::conversation;
    // The offset is the length of the prefix with its colon: "conversation:C-1" leaves "C-1".
    tap.identifier = payload.substr(13);
    tap.location = conversationLocation(tap.identifier);
  } else if (payload.starts_with("job:")) {
    tap.form = Form::job;
    tap.identifier = payload.substr(4);
    tap.location = jobLocation(tap.identifier);
  } else if (payload == "dashboard") {
    tap.form = Form::dashboard;
    tap.location = routes::dashboard.str();
  }
  // Written paths were checked above. A built location that fails here is dropped, while form and
  // identifier stay for the caller.
  if (tap.form != Form::routePath && tap.location) tap.location = knownLocation(*tap.location);
  return tap;
}

}  // namespace velmora
