#pragma once

// Where a desktop notification leads: the in-app locations that the notifications of live events name, and
// the reading of a notification's payload when the user clicks it. A payload comes back from the desktop,
// so it is read as strictly as a link from outside (externalLinkRoute): it may only name a location of the
// route table with a well-formed identifier, and anything else leads nowhere.
//
// Payload forms: an in-app location ("/conversation/C-1", the form this client writes), "sms:" followed by a
// phone number, "conversation:" or "job:" followed by an identifier, and "dashboard".
//
//   smsThreadLocation("+1 555 0100")                    // "/sms/%2B1%20555%200100"
//   readNotificationPayload("job:J-42").location          // "/job/J-42"
//   readNotificationPayload("/settings/../../etc").location   // nothing

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The location that opens credits over a call in progress; a click on it during a call keeps the call.
inline constexpr std::string_view kTopUpOverCallLocation = "/profile?tab=1&buy=credits";

// "/sms/" and the sender as one URI component, or nothing for a sender that is no phone number or name of
// the link rules (isLinkSmsSender).
std::optional<std::string> smsThreadLocation(std::string_view sender);
// "/conversation/" and the id, or nothing for an id that is not an identifier of the link rules.
std::optional<std::string> conversationLocation(std::string_view conversationId);
// "/job/" and the id, or nothing for an id that is not an identifier of the link rules (or "create", which
// names the job creation page).
std::optional<std::string> jobLocation(std::string_view jobId);

// The forms of payload, in the order they are tested.
enum class NotificationPayloadForm { routePath, sms, conversation, job, dashboard, unknown };

// A payload as read: its form, the identifier after the form's prefix (the number of "sms:", the id of
// "conversation:" and "job:") and the location it opens, nothing when the form is known but the location is
// refused (a hostile identifier, a location the link rules do not know) or the form is unknown.
struct NotificationTap {
  NotificationPayloadForm form = NotificationPayloadForm::unknown;
  std::string identifier;
  std::optional<std::string> location;
  bool operator==(const NotificationTap&) const = default;
};

// Reads the payload of a clicked notification. An in-app location is accepted as it is written when the link
// rules read it as that same location (any other spelling, a fragment, an unknown query member is refused);
// kTopUpOverCallLocation is accepted as it is.
NotificationTap readNotificationPayload(std::string_view payload);

}  // namespace velmora
