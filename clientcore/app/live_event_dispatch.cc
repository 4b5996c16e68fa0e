#include "clientcore/app/live_event_dispatch.h"

#include <exception>
#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/truncated_integer.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/router_provider.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

using nlohmann::json;

constexpr std::string_view kMain = "Main";

void logFailure(std::string_view message, const std::exception_ptr& failure) {
  devLog(message, kMain, {.level = LogLevel::error, .error = engine::describeException(failure)});
}

// A member read as text: nothing when absent or null; a JsonDecodeError for another type.
std::optional<std::string> textAt(const json& payload, std::initializer_list<std::string_view> names) {
  return engine::JsonReader(payload).optional<std::string>(names);
}

}  // namespace

LiveEventDispatch::LiveEventDispatch(engine::ProviderContainer& container, LiveEventHooks hooks)
    : container_(container), hooks_(std::move(hooks)) {}

LiveEventDispatch::~LiveEventDispatch() {
  if (!events_) return;
  SSEService& s = *events_;
  s.onAuthRefresh = nullptr;
  s.onNotificationEvent = nullptr;
  s.onDeviceRemoved = s.onTokenRevoked = s.onSubscriptionUpdated = s.onJobStatus = nullptr;
  s.onActionCreated = s.onActionUpdated = s.onEventCreated = s.onEventUpdated = s.onItemsSync = nullptr;
  s.onActionDeleted = s.onEventDeleted = nullptr;
  s.onEventsDeletedBatch = nullptr;
  s.onContactChanged = nullptr;
}

void LiveEventDispatch::setupCallbacks() {
  devInfo("Setting up SSE callbacks", kMain);
  events_ = container_.read(sseServiceProvider);
  SSEService& s = *events_;

  if (hooks_.presentNotification) {
    s.onNotificationEvent = [this](const std::string& event, const json& payload,
                                   const std::optional<std::string>& owner) {
      onNotificationEvent(event, payload, owner);
    };
  }
  s.onAuthRefresh = [this] { return refreshForStream(); };
  if (hooks_.installGateRefresh) hooks_.installGateRefresh([this] { return refreshSession(); });

  s.onDeviceRemoved = [this](const json& payload) { onDeviceRemoved(payload); };
  s.onTokenRevoked = [this](const json& payload) { onTokenRevoked(payload); };
  s.onSubscriptionUpdated = [this](const json& payload) { onSubscriptionUpdated(payload); };
  s.onJobStatus = [this](const json& payload) { onJobStatus(payload); };

  s.onActionCreated = [this](const json& payload) { onItemChanged("SSE: Action item created", payload); };
  s.onActionUpdated = [this](const json& payload) { onItemChanged("SSE: Action item updated", payload); };
  s.onActionDeleted = [this](const std::string& id) {
    devInfo("SSE: Action item deleted", kMain, {{"itemId", id}});
    onItemMutated(std::nullopt);
  };
  s.onEventCreated = [this](const json& payload) { onItemChanged("SSE: Calendar event created", payload); };
  s.onEventUpdated = [this](const json& payload) { onItemChanged("SSE: Calendar event updated", payload); };
  s.onEventDeleted = [this](const std::string& id) {
    devInfo("SSE: Calendar event deleted", kMain, {{"eventId", id}});
    onItemMutated(std::nullopt);
  };
  s.onEventsDeletedBatch = [this](const std::vector<std::string>& ids) {
    devInfo("SSE: Calendar events deleted (batch)", kMain, {{"count", ids.size()}});
    onItemMutated(std::nullopt);
  };
  s.onItemsSync = [this](const json& payload) { onItemChanged("SSE: Items sync", payload); };

  if (hooks_.contactsVersionBehind && hooks_.refreshServerContacts) {
    s.onContactChanged = [this](const json& payload) { onContactChanged(payload); };
  }
}

engine::Task<bool> LiveEventDispatch::refreshSession() {
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  const engine::JobOutcome<std::optional<AuthTokenResponse>> session =
      co_await engine::settle(auth->refreshSession());
  if (session.failed()) {
    logFailure("SSE auth refresh failed", session.error());
    co_return false;
  }
  co_return session.value().has_value();
}

engine::Task<std::optional<bool>> LiveEventDispatch::refreshForStream() {
  engine::Task<bool> refresh = refreshSession();
  co_return co_await std::move(refresh);
}

void LiveEventDispatch::onDeviceRemoved(const json& payload) {
  devInfo("SSE: Device removed", kMain);
  std::optional<std::string> removed = textAt(payload, {"device_id"});
  engine::spawn(signOutIfThisDevice(std::move(removed)), alive_, "SSE device_removed");
}

engine::Task<void> LiveEventDispatch::signOutIfThisDevice(std::optional<std::string> removedDeviceId) {
  std::shared_ptr<DeviceIdManager> deviceIds = container_.read(deviceIdManagerProvider);
  const std::string current = co_await deviceIds->getOrCreateDeviceId();
  if (removedDeviceId != current) {
    devInfo("SSE: Another device was removed, ignoring", kMain,
            {{"removed", removedDeviceId ? json(*removedDeviceId) : json(nullptr)}, {"current", current}});
    co_return;
  }
  devInfo("SSE: This device was removed, logging out", kMain);
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  // The local sign-out marks the session ended before its first wait, so the sign-in screen is reached
  // signed out; it finishes on its own.
  engine::spawn(auth->clearLocalSession(), alive_, "SSE device_removed sign-out");
  container_.read(routerProvider)->go("/login");
}

void LiveEventDispatch::onTokenRevoked(const json& payload) {
  devInfo("SSE: token_revoked received", kMain);
  std::string deviceId = textAt(payload, {"device_id"}).value_or("");
  std::string reason = textAt(payload, {"reason"}).value_or("");
  if (deviceId.empty()) return;
  engine::spawn(forceLogoutIfThisDevice(std::move(deviceId), std::move(reason)), alive_, "SSE token_revoked");
}

engine::Task<void> LiveEventDispatch::forceLogoutIfThisDevice(std::string deviceId, std::string reason) {
  std::shared_ptr<DeviceIdManager> deviceIds = container_.read(deviceIdManagerProvider);
  const std::string current = co_await deviceIds->getOrCreateDeviceId();
  if (deviceId != current) co_return;
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  co_await auth->forceLogout("sse_token_revoked:" + reason);
}

void LiveEventDispatch::onSubscriptionUpdated(const json&) {
  devInfo("SSE: Subscription updated", kMain);
  container_.invalidate(registeredNumbersProvider);
}

void LiveEventDispatch::onJobStatus(const json& payload) {
  devInfo("SSE: Job status changed", kMain);
  std::optional<std::string> jobId;
  try {
    jobId = textAt(payload, {"job_id", "JobId"});
  } catch (const engine::JsonDecodeError&) {
    logFailure("SSE: Error parsing job status", std::current_exception());
    return;
  }
  container_.read(jobStatusChangedIdProvider.notifier()).set(jobId.value_or(""));
}

void LiveEventDispatch::onItemChanged(const char* message, const json& payload) {
  devInfo(message, kMain);
  onItemMutated(textAt(payload, {"call_sid"}));
}

void LiveEventDispatch::onItemMutated(const std::optional<std::string>& callSid) {
  if (callSid && !callSid->empty())
    container_.read(conversationActionsChangedProvider.notifier()).set(*callSid);
}

void LiveEventDispatch::onContactChanged(const json& payload) {
  devInfo("SSE: Contact changed", kMain);
  const std::int64_t version = truncatedInteger(engine::JsonReader(payload), "version", 0);
  if (hooks_.contactsVersionBehind(version)) hooks_.refreshServerContacts(version);
}

void LiveEventDispatch::onNotificationEvent(const std::string& event, const json& payload,
                                            const std::optional<std::string>& streamOwner) {
  hooks_.presentNotification(event, payload, streamOwner);
}

}  // namespace velmora
