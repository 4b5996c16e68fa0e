/*
 * Joins the notification services to the router, the event stream and the start-up. Clicked
 * locations go to the router through a subscription, the stream's ring question goes to the
 * approval function taken from the services, and the handler's set-up is awaited with its outcome
 * logged.
 */
#include "clientcore/app/notification_wiring.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

using nlohmann::json;

constexpr std::string_view kMain = "Main";

// A free coroutine with its own copy of the approval: nothing it uses belongs to the caller's frame.
engine::Task<std::optional<json>> approveRing(NotificationServices::RingApproval approve, json offer,
                                              std::string streamOwner) {
  // The owner is wrapped whatever its text, so the approval is always given an engaged optional.
  std::optional<std::string> owner(std::move(streamOwner));
  engine::Task<std::optional<json>> approval = approve(std::move(offer), std::move(owner));
  co_return co_await std::move(approval);
}

}  // namespace

engine::Subscription routeNotificationLocations(NotificationServices& notifications, engine::Router& router) {
  return notifications.locations().listen([&router](const std::string& location) { router.go(location); });
}

void connectRingApproval(SSEService& events, NotificationServices& notifications) {
  // The approval function is taken once, here, and the lambda keeps that copy instead of a
  // reference to `notifications`. The stream's first argument is not used.
  events.ringApproval = [approve = notifications.ringApproval()](std::string, json offer,
                                                                 std::string streamOwner) {
    // `approve` is copied again into the coroutine's frame, so replacing events.ringApproval
    // during a wait does not destroy the function in use.
    return approveRing(approve, std::move(offer), std::move(streamOwner));
  };
}

engine::Task<void> setUpNotificationHandler(FCMNotificationHandler& handler, NotificationCallSlots slots) {
  devInfo("Setting up FCM callbacks", kMain);
  // A failure comes back as an outcome, so whoever awaits this task carries on without the
  // handler. `handler` is held by reference and must outlive the task.
  const engine::JobOutcome<void> initialised = co_await engine::settle(handler.initialize(std::move(slots)));
  if (initialised.failed()) {
    devError("FCM notification handler initialization failed",
             {.name = std::string(kMain), .error = engine::describeException(initialised.error())});
    co_return;
  }
  devInfo("FCM notification handler initialized", kMain);
}

}  // namespace velmora
