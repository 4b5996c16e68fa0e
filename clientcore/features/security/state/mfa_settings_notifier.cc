/*
 * Keeps the two-factor status by loading it from the auth service, and by showing the result of a
 * change at once before a fresh load confirms it. Overlapping loads draw tickets from one source,
 * so an older reply can't overwrite a newer one. The change requests are awaited before the state
 * is touched, so a thrown failure leaves it as it was.
 */
#include "clientcore/features/security/state/mfa_settings_notifier.h"

#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::security {

MFASettingsNotifier::MFASettingsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), MFASettingsState{}), auth_(this->ref().watch(authServiceProvider)) {}

engine::Task<void> MFASettingsNotifier::load() {
  const engine::LatestWins::Ticket ticket = loads_.begin();
  // The null error is an engaged optional, so copyWith clears the old failure; leaving the member
  // out would keep it.
  setState(state().copyWith({.loading = true, .error = nullptr}));
  const engine::JobOutcome<MFAStatusResponse> outcome = co_await engine::settle(auth_->mfaStatus());
  // A newer load has begun. This one leaves even the loading flag alone, because the newer load
  // clears it when it lands.
  if (!ticket.current()) co_return;
  if (outcome.failed()) {
    devWarn("Failed to load MFA status", kLogName, nullptr, engine::describeException(outcome.error()));
    setState(state().copyWith({.loading = false, .loaded = false, .error = outcome.error()}));
    co_return;
  }
  setState(state().copyWith({.loading = false,
                             .loaded = true,
                             .enabled = outcome.value().totpEnabled,
                             .codesLeft = outcome.value().backupCodesRemaining}));
}

void MFASettingsNotifier::setupEnded(std::optional<int> issued) {
  // Tests for presence, not for the number: an issued count of 0 still marks two-factor
  // authentication as on.
  if (issued)
    setState(state().copyWith({.loaded = true, .error = nullptr, .enabled = true, .codesLeft = *issued}));
  engine::spawn(load(), alive(), "mfa status");
}

engine::Task<std::vector<std::string>> MFASettingsNotifier::regenerateBackupCodes(MFAChangeProof proof) {
  std::vector<std::string> codes = co_await auth_->mfaRegenerateBackupCodes(std::move(proof));
  setState(state().copyWith({.codesLeft = static_cast<std::int64_t>(codes.size())}));
  // Runs apart from this task, so the caller gets the codes without waiting for the reload.
  engine::spawn(load(), alive(), "mfa status");
  co_return codes;
}

engine::Task<void> MFASettingsNotifier::disable(MFAChangeProof proof) {
  co_await auth_->mfaDisable(std::move(proof));
  setState(state().copyWith({.enabled = false}));
  engine::spawn(load(), alive(), "mfa status");
}

}  // namespace velmora::security
