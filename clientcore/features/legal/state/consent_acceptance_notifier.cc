/*
 * Runs the consent write behind a submitting flag. accept sets the flag, hands write to the
 * notifier's own work and waits for it, so what write throws reaches the caller. write finds a
 * profile, builds the update with mandatoryConsentUpdate and sends it through the API client.
 */
#include "clientcore/features/legal/state/consent_acceptance_notifier.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/legal/state/consent_rules.h"
#include "engine/async/settle.h"

namespace velmora::legal {

ConsentAcceptanceNotifier::ConsentAcceptanceNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ConsentAcceptanceState{}) {}

engine::Task<bool> ConsentAcceptanceNotifier::accept() {
  if (state().submitting) co_return false;
  // Set before the first suspension, so that a second accept stops at the check above.
  setState(ConsentAcceptanceState{.submitting = true});
  engine::Task<void> writing = runOwnWork(write(), "consent write");
  co_await std::move(writing);
  co_return true;
}

engine::Task<void> ConsentAcceptanceNotifier::write() {
  engine::Ref& ref = this->ref();
  std::exception_ptr failure;
  try {
    std::optional<BasicProfile> profile;
    engine::Task<BasicProfile> loading = ref.readFuture(profileProvider);
    engine::JobOutcome<BasicProfile> loaded = co_await engine::settle(std::move(loading));
    if (!loaded.failed()) {
      profile = loaded.value();
    } else if (const engine::AsyncValue<BasicProfile> held = ref.read(profileProvider); held.valueOrNull()) {
      profile = *held.valueOrNull();
    } else {
      // With no held value either, the failed load is dropped and tried once more; a second
      // failure lands in the catch below.
      ref.invalidate(profileProvider);
      engine::Task<BasicProfile> reloading = ref.readFuture(profileProvider);
      profile = co_await std::move(reloading);
    }
    engine::Task<void> sending = ref.read(apiClientProvider)->updateProfile(mandatoryConsentUpdate(*profile));
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The reset comes before the rethrow, so the gate is usable again once the caller sees the
    // error.
    setState(ConsentAcceptanceState{});
    std::rethrow_exception(failure);
  }
  ref.invalidate(profileProvider);
}

}  // namespace velmora::legal
