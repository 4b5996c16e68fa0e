/*
 * Gathers the session, device and platform pieces into a setup and builds the notification objects
 * around one shared delivery gate. Live events pass from presentation_ through that gate to
 * alerts_, which displays them; handler_ receives answers to call prompts and sends locations out
 * through locations_. The gate is also published with installShared() for as long as this object
 * lives.
 */
#include "clientcore/core/notifications/notification_services.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/notifications/incoming_ring_target.h"

namespace velmora {
namespace {

// Bound to the gate: a ring approval under way ends with the gate.
engine::Task<std::optional<nlohmann::json>> approveRing(NotificationDelivery& delivery, nlohmann::json offer,
                                                        std::optional<std::string> streamOwner) {
  // An offer that yields no target ends here without asking the gate. After approval the metadata
  // comes from the target that approved() returned, not from the one built from the offer.
  const std::optional<IncomingRingTarget> target = IncomingRingTarget::from(offer, streamOwner);
  if (!target) co_return std::nullopt;
  const std::optional<IncomingRingTarget> ring = co_await target->approved(delivery);
  if (!ring) co_return std::nullopt;
  co_return ring->metadata();
}

}  // namespace

NotificationServicesSetup notificationServicesSetup(engine::ProviderContainer& container,
                                                    const engine::PlatformServices& services) {
  NotificationServicesSetup setup;
  std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
  std::shared_ptr<DeviceIdManager> deviceIds = container.read(deviceIdManagerProvider);
  setup.delivery.apiBaseUrl = container.read(apiClientProvider)->baseUrl();
  // These functions share ownership of the objects they read and ask them on each call, so they
  // give the current token and user. The base URL above is read once.
  setup.delivery.accessToken = [tokens] { return tokens->getAccessToken(); };
  setup.delivery.currentUser = [tokens] { return tokens->getUserId(); };
  setup.delivery.deviceId = [deviceIds] { return deviceIds->getOrCreateDeviceId(); };
  setup.notifications = services.get<engine::platform::DesktopNotifications>();
  setup.audio = services.get<engine::platform::AudioPlayerFactory>();
  setup.windowManager = services.get<engine::platform::WindowManager>();
  // Captures the container by reference, so the container has to outlive every copy of this
  // function.
  setup.localizations = [&container] { return container.read(i18n::appLocalizationsProvider); };
  return setup;
}

// setup is used up piece by piece: localizations is copied first and moved later, and
// notifications is not moved because three members take it. Members are initialized in the order
// the class declares them, so alerts_ must come before presentation_ and handler_, which keep its
// raw pointer.
NotificationServices::NotificationServices(NotificationServicesSetup setup)
    : localizations_(setup.localizations),
      delivery_(std::make_shared<NotificationDelivery>(std::move(setup.delivery))),
      alerts_(std::make_unique<IncomingCallAlertService>(setup.notifications, std::move(setup.audio))),
      presentation_(std::make_unique<SseNotificationPresentation>(
          *delivery_,
          [alerts = alerts_.get()](std::string title, std::string body, std::optional<std::string> tag,
                                   std::optional<std::string> path) {
            alerts->showGenericNotification(std::move(title), std::move(body), std::move(tag),
                                            std::move(path));
          })),
      handler_(std::make_unique<FCMNotificationHandler>(FCMNotificationHandlerDependencies{
          .notifications = setup.notifications,
          .windowManager = std::move(setup.windowManager),
          .alerts = alerts_.get(),
          .navigate = [this](const std::string& location) { locations_.emit(location); },
          .localizations = std::move(setup.localizations)})),
      permission_(std::make_unique<NotificationPermissionService>(setup.notifications)) {
  NotificationDelivery::installShared(delivery_);
}

NotificationServices::~NotificationServices() {
  // Ended first, so a prompt answered from now on finds the token dead and leaves handler_ alone.
  alive_.end();
  NotificationDelivery::releaseShared(delivery_.get());
}

void NotificationServices::setWindowCallPrompt(WindowCallPrompt prompt) {
  IncomingCallPromptHooks hooks;
  // Without a show function the hook stays empty rather than wrapping an empty function that would
  // throw when called.
  if (prompt.show) {
    hooks.show = [show = std::move(prompt.show), handler = handler_.get(),
                  alive = alive_.weak()](const IncomingCallPrompt& call) {
      // The answer may come long after this call, so the id is copied out of `call`, and the token
      // is tested before the raw handler pointer is used.
      show(call, [handler, alive, callId = call.callId](bool accept) {
        if (alive) handler->onWindowCallAction(callId, accept);
      });
    };
  }
  hooks.dismiss = std::move(prompt.dismiss);
  alerts_->setCallPrompt(std::move(hooks));
}

std::vector<engine::Subscription> NotificationServices::presentLiveEvents(
    engine::ProviderContainer& container, SseNotificationPresentation::StreamOwner streamOwner) {
  // Passes on the function, not a catalog, so each record is worded in the language current when
  // it is heard.
  return presentation_->listen(container, std::move(streamOwner), localizations_);
}

NotificationServices::RingApproval NotificationServices::ringApproval() {
  // The returned function holds its own share of the gate, so the gate lives at least as long as
  // the function does.
  return [delivery = delivery_](nlohmann::json offer, std::optional<std::string> streamOwner) {
    return approveRing(*delivery, std::move(offer), std::move(streamOwner));
  };
}

void NotificationServices::setSessionRefresh(NotificationDelivery::SessionRefresh refresh) {
  delivery_->setSessionRefresh(std::move(refresh));
}

}  // namespace velmora
