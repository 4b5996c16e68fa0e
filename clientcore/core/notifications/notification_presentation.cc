#include "clientcore/core/notifications/notification_presentation.h"

#include <utility>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

constexpr std::string_view kLog = "NotificationPresentation";

using engine::JsonDecodeError;
using engine::JsonReader;

void logMalformed(std::string_view event, const std::string& problem) {
  devWarn("Live event not shown as a notification: a member has an unexpected type", kLog, {{"event", event}},
          problem);
}

// `location` when the event's identifier was accepted, else the list the notification belongs to.
std::string locationOr(const std::optional<std::string>& location, std::string_view fallback,
                       std::string_view event) {
  if (location) return *location;
  devWarn("Identifier of a live event refused for the notification's location", kLog, {{"event", event}});
  return std::string(fallback);
}

struct Notification {
  std::string title;
  std::string body;
  std::string tag;
  std::string path;
};

std::optional<Notification> voicemailNotification(const JsonReader& in, const AppLocalizations& texts) {
  const std::string conversationId = in.optionalOr<std::string>("conversation_id", "");
  std::string caller = in.optionalOr<std::string>("caller_name", "");
  if (caller.empty()) caller = in.optionalOr<std::string>("caller_number", "");
  return Notification{.title = texts.notificationNewVoicemailTitle(),
                      .body = texts.notificationFromCaller(caller),
                      .tag = "voicemail-" + conversationId,
                      .path = conversationId.empty() ? "/actions"
                                                     : locationOr(conversationLocation(conversationId),
                                                                  "/actions", "voicemail_received")};
}

std::optional<Notification> calendarEventNotification(const JsonReader& in, const AppLocalizations& texts) {
  return Notification{
      .title = texts.notificationNewEventTitle(),
      .body = in.optionalOr<std::string>("title", texts.notificationCalendarEventCreatedFallback()),
      .tag = "event-" + in.optionalOr<std::string>("id", ""),
      .path = "/actions"};
}

std::optional<Notification> itemsSyncNotification(const JsonReader& in, const AppLocalizations& texts) {
  const auto actions = in.optionalOr<std::int64_t>("action_count", 0);
  const auto events = in.optionalOr<std::int64_t>("event_count", 0);
  if (actions == 0 && events == 0) return std::nullopt;
  return Notification{.title = texts.notificationCallAnalysisReadyTitle(),
                      .body = texts.notificationCallAnalysisBody(actions, events),
                      .tag = "items-sync-" + in.optionalOr<std::string>("call_sid", ""),
                      .path = "/actions"};
}

std::optional<Notification> jobStatusNotification(const JsonReader& in, const AppLocalizations& texts) {
  const std::string status = in.optionalOr<std::string>({"status", "Status"}, "");
  if (status != "completed" && status != "failed" && status != "partially_completed") return std::nullopt;
  const std::string objective = in.optionalOr<std::string>({"objective", "Objective"}, "");
  const std::string jobId = in.optionalOr<std::string>({"job_id", "JobId"}, "");
  return Notification{
      .title = status == "completed" ? texts.notificationJobCompletedTitle()
               : status == "failed"  ? texts.notificationJobFailedTitle()
                                     : texts.notificationJobPartiallyCompletedTitle(),
      .body = objective.empty() ? texts.jobDetailScreenJobDefaultTitle() : objective,
      .tag = "job-" + jobId,
      .path = jobId.empty() ? "/actions" : locationOr(jobLocation(jobId), "/actions", "job_status")};
}

// The notification of an event the gate approves by its kind; none for an event that shows nothing. Throws
// JsonDecodeError for a member of the wrong type.
std::optional<Notification> eventNotification(std::string_view event, const JsonReader& in,
                                              const AppLocalizations& texts) {
  if (event == "voicemail_received") return voicemailNotification(in, texts);
  if (event == "event_created") return calendarEventNotification(in, texts);
  if (event == "items_sync") return itemsSyncNotification(in, texts);
  if (event == "job_status") return jobStatusNotification(in, texts);
  return std::nullopt;
}

}  // namespace

SseNotificationPresentation::SseNotificationPresentation(NotificationDelivery& delivery,
                                                         ShowNotification show)
    : delivery_(delivery), show_(std::move(show)) {}

engine::Task<void> SseNotificationPresentation::handle(
    std::string event, nlohmann::json data, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  if (!data.is_object()) {
    logMalformed(event, "$: expected an object");
    co_return;
  }
  if (!localizations) localizations = i18n::lookupAppLocalizations(i18n::Locale("en"));
  if (event == "sms_received") {
    co_await presentSms(data, std::move(streamOwner), std::move(localizations));
    co_return;
  }
  std::optional<Notification> notification;
  try {
    notification = eventNotification(event, JsonReader(data), *localizations);
  } catch (const JsonDecodeError& error) {
    logMalformed(event, error.what());
    co_return;
  }
  if (!notification) co_return;
  const bool allowed = co_await delivery_.allows(event, std::move(streamOwner));
  if (!allowed) co_return;
  present(std::move(notification->title), std::move(notification->body), std::move(notification->tag),
          std::move(notification->path));
}

engine::Task<void> SseNotificationPresentation::presentSms(
    const nlohmann::json& data, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  std::optional<std::string> messageId;
  try {
    const JsonReader in(data);
    if (in.optionalOr<std::string>("direction", "") == "outbound") co_return;
    messageId = in.optional<std::string>("message_id");
  } catch (const JsonDecodeError& error) {
    logMalformed("sms_received", error.what());
    co_return;
  }
  const std::optional<nlohmann::json> answer =
      co_await delivery_.authorizedSmsForStream(streamOwner, messageId);
  if (!answer) co_return;

  // The preview is the gate's, never the event's own.
  std::string sender;
  std::string text;
  try {
    if (const auto preview = answer->find("sms_preview"); preview != answer->end() && preview->is_object()) {
      const JsonReader in(*preview, "$.sms_preview");
      sender = in.optionalOr<std::string>("sender_phone", "");
      text = in.optionalOr<std::string>("body", "");
    }
  } catch (const JsonDecodeError& error) {
    logMalformed("sms_received", error.what());
    co_return;
  }
  std::string body;
  if (!sender.empty()) body = localizations->notificationFromCaller(sender);
  if (!text.empty()) body += (body.empty() ? "" : "\n") + text;
  std::string path =
      sender.empty() ? "/phone" : locationOr(smsThreadLocation(sender), "/phone", "sms_received");
  present(localizations->notificationNewMessageTitle(), std::move(body), "sms-" + messageId.value_or(""),
          std::move(path));
}

void SseNotificationPresentation::present(std::string title, std::string body, std::string tag,
                                          std::string path) {
  if (show_) show_(std::move(title), std::move(body), std::move(tag), std::move(path));
}

}  // namespace velmora
