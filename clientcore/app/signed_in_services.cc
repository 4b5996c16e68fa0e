#include "clientcore/app/signed_in_services.h"

#include <utility>

#include "clientcore/core/auth/post_sign_in_decision.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";

void call(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

SignedInServices::SignedInServices(SignedInSteps steps) : steps_(std::move(steps)) {}

void SignedInServices::start() {
  if (started_) return;
  started_ = true;
  call(steps_.setUpNotifications);
  call(steps_.setUpEventHandlers);
  // App-store purchases do not exist on this desktop: nothing to start for them.
  prefetchAiNumbersIfFullScope();
  call(steps_.refreshFirstResultStatus);
  call(steps_.loadContacts);
  engine::spawn(delayed(), alive_, "signed-in services");
}

void SignedInServices::prefetchAiNumbersIfFullScope() {
  const std::string scope = (steps_.scope ? steps_.scope() : std::nullopt).value_or("full");
  if (storedScopeManagesDevicesOnly(scope)) {
    devInfo("Skipping AI numbers prefetch (scope: " + scope + ")", kMain);
    return;
  }
  call(steps_.prefetchAiNumbers);
}

engine::Task<void> SignedInServices::delayed() {
  co_await engine::sleepFor(kContactSyncDelay);
  call(steps_.syncContactsWithServer);
  co_await engine::sleepFor(kEventStreamDelay - kContactSyncDelay);
  devInfo("Initial SSE connection", kMain);
  call(steps_.connectEvents);
}

}  // namespace velmora
