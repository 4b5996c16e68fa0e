/*
 * Reads and stores one consent entry of the account profile, with both jobs run as the notifier's
 * own work. A profile that fails to load counts as no consent, while a failed save reaches the
 * caller as its error. A successful save invalidates the cached profile, so the next read loads it
 * again.
 */
#include "clientcore/features/phone/in_call/state/recording_consent_notifier.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/phone/in_call/state/recording_guards.h"
#include "engine/async/settle.h"

namespace velmora::phone {

RecordingConsentNotifier::RecordingConsentNotifier(engine::Ref ref)
    : Notifier(std::move(ref), RecordingConsentState{}) {}

engine::Task<bool> RecordingConsentNotifier::held() {
  return runOwnWork(reading(), "recording consent read");
}

engine::Task<void> RecordingConsentNotifier::accept() { return runOwnWork(storing(), "recording consent"); }

engine::Task<bool> RecordingConsentNotifier::reading() {
  engine::Task<BasicProfile> loading = ref().readFuture(profileProvider);
  const engine::JobOutcome<BasicProfile> profile = co_await engine::settle(std::move(loading));
  if (profile.failed()) co_return false;
  co_return holdsRecordingResponsibility(profile.value());
}

engine::Task<void> RecordingConsentNotifier::storing() {
  setState({.saving = true});
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> saving = api->updateProfile(
      ProfileUpdate{.acceptedConsents = std::map<std::string, std::string>{
                        {kRecordingResponsibilityConsent, kRecordingResponsibilityVersion}}});
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
  // Lowered before the rethrow below, so a failed request does not leave saving stuck at true.
  setState({.saving = false});
  if (saved.failed()) std::rethrow_exception(saved.error());
  // Reached only after a successful save: the profile cached earlier may lack the entry, and
  // held() would keep answering from it.
  ref().invalidate(profileProvider);
}

}  // namespace velmora::phone
