#include "clientcore/app/signed_in_services.h"

#include <optional>
#include <string>

#include "clientcore/app/notification_wiring.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/post_sign_in_decision.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/notifications/first_result_notification_status.h"
#include "clientcore/core/providers/call_budget_billing_refresh.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";

}  // namespace

SignedInServices::SignedInServices(engine::ProviderContainer& container, NotificationServices& notifications,
                                   LiveEventDispatch& liveEvents)
    : container_(container), notifications_(notifications), liveEvents_(liveEvents) {}

void SignedInServices::start() {
  if (started_) return;
  started_ = true;
  engine::spawn(setUpNotificationHandler(notifications_.handler(), softphoneCallSlots(container_)),
                "notification handler");
  liveEvents_.setupCallbacks();
  // The softphone: its ring goes through the notifications, and its registration's health check starts.
  if (const std::shared_ptr<VoIPService> voip = softphoneOf(container_)) {
    connectSoftphone(*voip, container_, notifications_);
    voip->start();
    // A call's reservation and its stop move the balance: the plan and the wallet are fetched again.
    callBudgets_ = refreshBillingOnCallBudgets(container_, voip->calls().budgetStream());
  }
  // App-store purchases do not exist on this desktop: nothing to start for them.
  prefetchAiNumbersIfFullScope();
  // The desktop has no address book: the cache only marks itself loaded, and the permission check answers no.
  engine::spawn(container_.read(contactsCacheProvider.notifier()).syncContacts(), "contacts cache");
  (void)container_.read(contactsPermissionProvider);
  engine::spawn(container_.read(firstResultNotificationStatusProvider)->refresh(), alive_,
                "notification permission");
  engine::spawn(delayed(), alive_, "signed-in services");
}

void SignedInServices::prefetchAiNumbersIfFullScope() {
  const std::string scope = container_.read(authTokensProvider)->getScope().value_or("full");
  if (storedScopeManagesDevicesOnly(scope)) {
    devInfo("Skipping AI numbers prefetch (scope: " + scope + ")", kMain);
    return;
  }
  // Reading the provider starts the load, which also refreshes the AI numbers cache.
  (void)container_.read(aiNumbersProvider);
}

engine::Task<void> SignedInServices::delayed() {
  co_await engine::sleepFor(kContactSyncDelay);
  engine::spawn(ContactSync::syncContactsWithServer(container_), "contact sync");
  co_await engine::sleepFor(kEventStreamDelay - kContactSyncDelay);
  devInfo("Initial SSE connection", kMain);
  container_.read(sseServiceProvider)->connect();
}

}  // namespace velmora
