/*
 * Answers both permission questions with one live query to the notification server. Nothing is
 * cached, so a server that starts or stops later changes the next answer; isGranted() and
 * request() differ only in result type and log text.
 */
#include "clientcore/core/notifications/notification_permission_service.h"

#include <string>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr std::string_view kLog = "Notifications";

}  // namespace

NotificationPermissionService::NotificationPermissionService(
    std::shared_ptr<engine::platform::DesktopNotifications> notifications)
    : notifications_(std::move(notifications)) {}

engine::Task<bool> NotificationPermissionService::serverAnswers() {
  // Without a notifications object there is nothing to query, so both callers log their warning
  // and report no permission.
  if (!notifications_) co_return false;
  const engine::platform::NotificationServer server = co_await notifications_->queryServer();
  co_return server.answering;
}

engine::Task<bool> NotificationPermissionService::isGranted() {
  const bool answering = co_await serverAnswers();
  if (answering) co_return true;
  devWarn("Notification permission status check failed: no notification server answers", kLog);
  co_return false;
}

engine::Task<NotificationPermissionResult> NotificationPermissionService::request() {
  const bool answering = co_await serverAnswers();
  if (answering) co_return NotificationPermissionResult::granted;
  devWarn("Notification permission request failed: no notification server answers", kLog);
  // permanentlyDenied is never returned here, so a caller may ask again later.
  co_return NotificationPermissionResult::denied;
}

}  // namespace velmora
