/*
 * Lists the account's passkeys and runs removal and registration, each of which starts a fresh
 * load once it succeeds. Loads are ticketed, so only the latest one changes the state. Failures
 * part ways: a load's goes into the state, while a removal's or a registration's is thrown to the
 * caller.
 */
#include "clientcore/features/security/state/passkeys_notifier.h"

#include <exception>
#include <utility>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/security/state/passkey_service_provider.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::security {

PasskeysNotifier::PasskeysNotifier(engine::Ref ref)
    : Notifier(std::move(ref), PasskeysState{}),
      auth_(this->ref().watch(authServiceProvider)),
      passkeys_(this->ref().watch(passkeyServiceProvider)) {}

engine::Task<void> PasskeysNotifier::load() {
  const engine::LatestWins::Ticket ticket = loads_.begin();
  // Loading is true only while there is no list yet, so a reload doesn't report loading over a
  // list already held.
  setState(state().copyWith({.error = nullptr, .loading = !state().list.has_value()}));
  engine::JobOutcome<std::vector<PasskeyInfo>> outcome = co_await engine::settle(auth_->getPasskeys());
  if (!ticket.current()) co_return;
  if (outcome.failed()) {
    devWarn("Failed to load passkeys", kLogName, nullptr, engine::describeException(outcome.error()));
    setState(state().copyWith({.error = outcome.error(), .loading = false}));
    co_return;
  }
  setState(state().copyWith({.list = outcome.take(), .loading = false}));
}

engine::Task<void> PasskeysNotifier::remove(std::string credentialId) {
  // A failure leaves here, before any reload is started.
  co_await auth_->deletePasskey(std::move(credentialId));
  engine::spawn(load(), alive(), "passkeys");
}

engine::Task<bool> PasskeysNotifier::registerNew() {
  // One registration at a time: the flag is set before the first wait, so an overlapping call
  // returns false.
  if (state().registering) co_return false;
  setState(state().copyWith({.registering = true}));
  const engine::JobOutcome<void> outcome = co_await engine::settle(passkeys_->registerPasskey());
  // Cleared before the rethrow below, or a failed attempt would block every later one.
  setState(state().copyWith({.registering = false}));
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  engine::spawn(load(), alive(), "passkeys");
  co_return true;
}

}  // namespace velmora::security
