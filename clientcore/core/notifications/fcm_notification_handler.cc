/*
 * Turns presses on desktop notifications into calls on the call engine or the router. initialize()
 * subscribes to the service's responses, and onNotificationTap() sorts them: the two call buttons
 * go to onCallAction(), other payloads are read and end in navigate(). The notification's buttons
 * and the window's banner meet in actOnCall(), so both pass the same check that the call still
 * rings. Failures of the slots, the router and the window manager are caught where each is called,
 * so a failed step does not stop the ones after it.
 */
#include "clientcore/core/notifications/fcm_notification_handler.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/notifications/notification_tap_location.h"
#include "engine/async/errors.h"

namespace velmora {
namespace {

using engine::platform::NotificationResponse;

void log(std::string_view message, LogPayload payload = nullptr) {
  devInfo(message, FCMNotificationHandler::kLog, std::move(payload));
}

void logError(std::string_view message, std::exception_ptr failure) {
  devError(message,
           {.name = std::string(FCMNotificationHandler::kLog), .error = engine::describeException(failure)});
}

nlohmann::json optionalText(const std::optional<std::string>& text) {
  // An absent text becomes JSON null, so the log entry keeps its key.
  return text ? nlohmann::json(*text) : nlohmann::json();
}

}  // namespace

FCMNotificationHandler::FCMNotificationHandler(FCMNotificationHandlerDependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

engine::Task<void> FCMNotificationHandler::initialize(NotificationCallSlots slots) {
  log("initialize() called");
  // Stored outside the try and before listening starts: the first response already finds the
  // slots, and the buttons of the window's banner work even when the set-up below fails.
  slots_ = std::move(slots);
  try {
    log("Setting up local notifications...");
    // Thrown only to reach the catch below, so a missing service is logged like any other set-up
    // failure and the caller carries on.
    if (!dependencies_.notifications) throw std::runtime_error("No desktop notification service");
    dependencies_.notifications->setDefaultActionLabel(appLocalizations()->trayMenuOpen());
    responses_ = dependencies_.notifications->responses().listen(
        [this](const NotificationResponse& response) { onNotificationTap(response); });
    log("Local notifications initialized");
    // A desktop notification never launches the application, so there is no launching one to look at.
    log("Initialized successfully");
  } catch (...) {
    logError("INITIALIZATION FAILED", std::current_exception());
  }
  co_return;
}

engine::Task<void> FCMNotificationHandler::refreshNotificationCategories() {
  try {
    // A missing service is passed over silently here; initialize() has already logged it as a
    // failure.
    if (dependencies_.notifications) {
      dependencies_.notifications->setDefaultActionLabel(appLocalizations()->trayMenuOpen());
    }
  } catch (...) {
    logError("Refreshing the notification texts failed", std::current_exception());
  }
  co_return;
}

void FCMNotificationHandler::onNotificationTap(const NotificationResponse& response) {
  log("Local notification tap", {{"id", response.id}, {"actionId", optionalText(response.actionId)}});
  // Runs for every response, Reject included, and before the payload is read, so a click whose
  // location is refused still brings the window up.
  ensureWindowVisible();
  // A response without an action id equals neither constant and goes on to the payload.
  if (response.actionId == IncomingCallAlertService::kAcceptCallAction) {
    log("Call accepted from notification action");
    onCallAction(response, true);
    return;
  }
  if (response.actionId == IncomingCallAlertService::kRejectCallAction) {
    log("Call rejected from notification action");
    onCallAction(response, false);
    return;
  }
  // A click on the body of a call notification ends here: IncomingCallAlertService sends those
  // without a payload, so the click raises the window and neither answers nor rejects.
  if (!response.payload) {
    log("Payload is null, no navigation");
    return;
  }
  const NotificationTap tap = readNotificationPayload(*response.payload);
  switch (tap.form) {
    case NotificationPayloadForm::routePath:
      log("Navigating via route path");
      break;
    case NotificationPayloadForm::sms:
      log("Navigating to SMS");
      break;
    case NotificationPayloadForm::conversation:
      log("Navigating to conversation", {{"id", tap.identifier}});
      break;
    case NotificationPayloadForm::job:
      log("Navigating to job detail", {{"jobId", tap.identifier}});
      break;
    case NotificationPayloadForm::dashboard:
      log("Navigating to dashboard");
      break;
    case NotificationPayloadForm::unknown:
      log("Unknown payload format");
      return;
  }
  // A payload can have a known form and still yield no location, so the form alone never leads to
  // navigation.
  if (!tap.location) {
    devWarn("Notification location refused: not a location of the app", kLog);
    return;
  }
  // Only a route path gets the check for the credits sheet over a call; the other forms navigate
  // directly.
  if (tap.form == NotificationPayloadForm::routePath) {
    goToFixedLocation(*tap.location);
  } else {
    navigate(*tap.location);
  }
}

void FCMNotificationHandler::onCallAction(const NotificationResponse& response, bool accept) {
  // The call is found by the id its notification was sent under. The entry is gone once the
  // notification closed or newer calls pushed it out, and the press is then dropped.
  const std::optional<std::string> callId =
      dependencies_.alerts ? dependencies_.alerts->callOfNotification(response.id) : std::nullopt;
  if (!callId) {
    devWarn("Call action ignored: the notification announces no call", kLog, {{"id", response.id}});
    return;
  }
  actOnCall(*callId, accept);
}

void FCMNotificationHandler::onWindowCallAction(const std::string& callId, bool accept) {
  log(accept ? "Call accepted from the window" : "Call rejected from the window");
  actOnCall(callId, accept);
}

void FCMNotificationHandler::actOnCall(const std::string& callId, bool accept) {
  const auto& slot = accept ? slots_.answerCall : slots_.rejectCall;
  if (!slot) {
    devWarn("Call action ignored: no call engine yet", kLog, {{"callId", callId}});
    return;
  }
  // Tested at the moment of the press, because a notification can outlast its ring. With call "b"
  // ringing, a press for call "a" stops here, as does a press after stopRingtone() has cleared the
  // ringing id.
  if (!dependencies_.alerts || dependencies_.alerts->ringingCallId() != callId) {
    devWarn("Call action ignored: that call no longer rings", kLog, {{"callId", callId}});
    return;
  }
  try {
    slot(callId);
  } catch (...) {
    logError(accept ? "Answering the call failed" : "Rejecting the call failed", std::current_exception());
  }
}

void FCMNotificationHandler::goToFixedLocation(const std::string& path) {
  try {
    // callActive() comes last, so the call engine is asked only when the path matches and both
    // slots are installed. Otherwise the path opens like any other.
    if (slots_.callActive && slots_.openTopUpOverCall && path == kTopUpOverCallLocation &&
        slots_.callActive()) {
      // Marked before navigate() below, so the mark is already set when the sheet's location
      // opens.
      slots_.openTopUpOverCall();
    }
  } catch (...) {
    // The check only decides whether the sheet keeps the call in view; the navigation goes on.
  }
  navigate(path);
}

void FCMNotificationHandler::navigate(const std::string& location) {
  if (!dependencies_.navigate) {
    devWarn("Notification navigation skipped: no router", kLog);
    return;
  }
  try {
    dependencies_.navigate(location);
  } catch (...) {
    logError("Notification navigation failed", std::current_exception());
  }
}

void FCMNotificationHandler::ensureWindowVisible() {
  try {
    // Treats a missing window manager like a failing one: it is logged, and the handling of the
    // tap goes on.
    if (!dependencies_.windowManager) throw engine::platform::WindowManagerError("No window manager");
    dependencies_.windowManager->show();
    dependencies_.windowManager->focus();
  } catch (...) {
    logError("windowManager show/focus failed", std::current_exception());
  }
}

std::shared_ptr<const AppLocalizations> FCMNotificationHandler::appLocalizations() const {
  try {
    if (dependencies_.localizations) {
      // A null catalog falls through to English just as an exception does, because the callers
      // dereference the result without a check.
      if (std::shared_ptr<const AppLocalizations> current = dependencies_.localizations()) return current;
    }
  } catch (...) {
    // The English catalog below.
  }
  return i18n::lookupAppLocalizations(i18n::Locale("en"));
}

}  // namespace velmora
