#include "clientcore/core/notifications/notification_presentation.h"

#include <cstdint>
#include <utility>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "engine/async/spawn.h"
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

std::shared_ptr<const AppLocalizations> orEnglish(std::shared_ptr<const AppLocalizations> localizations) {
  return localizations ? std::move(localizations) : i18n::lookupAppLocalizations(i18n::Locale("en"));
}

}  // namespace

SseNotificationPresentation::SseNotificationPresentation(NotificationDelivery& delivery,
                                                         ShowNotification show)
    : delivery_(delivery), show_(std::move(show)) {}

engine::Task<void> SseNotificationPresentation::handle(
    live::VoicemailReceived event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  const AppLocalizations& texts = *localizations;
  const std::string& caller = event.callerName.empty() ? event.callerNumber : event.callerName;
  Notification notification{
      .title = texts.notificationNewVoicemailTitle(),
      .body = texts.notificationFromCaller(caller),
      .tag = "voicemail-" + event.conversationId,
      .path = event.conversationId.empty()
                  ? "/actions"
                  : locationOr(conversationLocation(event.conversationId), "/actions", "voicemail_received")};
  co_await presentAllowed("voicemail_received", std::move(notification), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::CalendarEventCreated event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  localizations = orEnglish(std::move(localizations));
  const AppLocalizations& texts = *localizations;
  Notification notification{.title = texts.notificationNewEventTitle(),
                            .body = event.title.value_or(texts.notificationCalendarEventCreatedFallback()),
                            .tag = "event-" + event.id,
                            .path = "/actions"};
  co_await presentAllowed("event_created", std::move(notification), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::ItemsSynced event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  if (event.actionCount == 0 && event.eventCount == 0) co_return;
  localizations = orEnglish(std::move(localizations));
  const AppLocalizations& texts = *localizations;
  Notification notification{.title = texts.notificationCallAnalysisReadyTitle(),
                            .body = texts.notificationCallAnalysisBody(event.actionCount, event.eventCount),
                            .tag = "items-sync-" + event.callSid.value_or(""),
                            .path = "/actions"};
  co_await presentAllowed("items_sync", std::move(notification), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::JobStatusChanged event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  const std::string& status = event.status;
  if (status != "completed" && status != "failed" && status != "partially_completed") co_return;
  localizations = orEnglish(std::move(localizations));
  const AppLocalizations& texts = *localizations;
  const std::string jobId = event.jobId.value_or("");
  Notification notification{
      .title = status == "completed" ? texts.notificationJobCompletedTitle()
               : status == "failed"  ? texts.notificationJobFailedTitle()
                                     : texts.notificationJobPartiallyCompletedTitle(),
      .body = event.objective.empty() ? texts.jobDetailScreenJobDefaultTitle() : event.objective,
      .tag = "job-" + jobId,
      .path = jobId.empty() ? "/actions" : locationOr(jobLocation(jobId), "/actions", "job_status")};
  co_await presentAllowed("job_status", std::move(notification), std::move(streamOwner));
}

engine::Task<void> SseNotificationPresentation::presentAllowed(std::string event,
                                                               std::optional<Notification> notification,
                                                               std::optional<std::string> streamOwner) {
  if (!notification) co_return;
  const bool allowed = co_await delivery_.allows(event, std::move(streamOwner));
  if (!allowed) co_return;
  present(std::move(notification->title), std::move(notification->body), std::move(notification->tag),
          std::move(notification->path));
}

engine::Task<void> SseNotificationPresentation::handle(
    live::SmsReceived event, std::optional<std::string> streamOwner,
    std::shared_ptr<const AppLocalizations> localizations) {
  if (event.direction == "outbound") co_return;
  localizations = orEnglish(std::move(localizations));
  const std::optional<nlohmann::json> answer =
      co_await delivery_.authorizedSmsForStream(streamOwner, event.messageId);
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
  present(localizations->notificationNewMessageTitle(), std::move(body),
          "sms-" + event.messageId.value_or(""), std::move(path));
}

template <typename Record, typename Event>
engine::Subscription SseNotificationPresentation::handleEach(engine::ProviderContainer& container,
                                                             const live::LiveEventDomain<Event>& domain,
                                                             const StreamOwner& streamOwner,
                                                             const Localizations& localizations) {
  return domain.template on<Record>(
      container, [this, alive = alive_.weak(), streamOwner, localizations](const Record& record) {
        if (!alive) return;
        std::optional<std::string> owner = streamOwner ? streamOwner() : std::nullopt;
        std::shared_ptr<const AppLocalizations> texts;
        try {
          if (localizations) texts = localizations();
        } catch (...) {
          // The presentation falls back on English.
        }
        engine::spawn(handle(record, std::move(owner), std::move(texts)), alive_, "notification event");
      });
}

std::vector<engine::Subscription> SseNotificationPresentation::listen(engine::ProviderContainer& container,
                                                                      StreamOwner streamOwner,
                                                                      Localizations localizations) {
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(
      handleEach<live::SmsReceived>(container, live::messageEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::VoicemailReceived>(container, live::conversationEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::CalendarEventCreated>(container, live::calendarEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::ItemsSynced>(container, live::actionEvents, streamOwner, localizations));
  subscriptions.push_back(
      handleEach<live::JobStatusChanged>(container, live::jobEvents, streamOwner, localizations));
  return subscriptions;
}

void SseNotificationPresentation::present(std::string title, std::string body, std::string tag,
                                          std::string path) {
  if (show_) show_(std::move(title), std::move(body), std::move(tag), std::move(path));
}

}  // namespace velmora
