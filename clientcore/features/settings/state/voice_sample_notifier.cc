/*
 * Runs the changes to the stored voice sample one at a time and publishes their progress as state.
 * Each public change wraps a private coroutine in change(), which refuses while busy is set, sets
 * it, and runs the work through endingBusy() so that the flag falls again on success and failure
 * alike. Profile edits go through the profile settings notifier by way of sendProfile(). Loading
 * the sample's address stands outside this: it has its own flag and may overlap a change.
 */
#include "clientcore/features/settings/state/voice_sample_notifier.h"

#include <chrono>
#include <exception>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/settings/api/settings_requests.h"
#include "clientcore/features/settings/state/consent_list_rules.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::settings {

VoiceSampleNotifier::VoiceSampleNotifier(engine::Ref ref)
    : Notifier(std::move(ref), VoiceSampleState{}), api_(this->ref().read(apiClientProvider)) {}

void VoiceSampleNotifier::setBusy(bool busy) {
  VoiceSampleState next = state();
  next.busy = busy;
  setState(std::move(next));
}

// Settling the request turns a failure into an outcome, so loadingSample is cleared on both paths
// and a failure ends as an empty address instead of an exception.
engine::Task<void> VoiceSampleNotifier::loadSample() {
  VoiceSampleState loading = state();
  loading.loadingSample = true;
  setState(std::move(loading));
  engine::Task<StoredVoiceClip> asking = getVoiceRecognitionSample(api_);
  const engine::JobOutcome<StoredVoiceClip> sample = co_await engine::settle(std::move(asking));
  // The state is read afresh after the await. A change may have started or ended meanwhile, and
  // writing back the copy made before it would restore an old busy value.
  VoiceSampleState next = state();
  next.loadingSample = false;
  next.sampleUrl = sample.failed() ? std::nullopt : sample.value().url;
  setState(std::move(next));
}

// No suspension lies between the test of busy and setBusy(true), so two calls cannot both pass the
// test. True means the work ran to its end; a failure leaves through the await as an exception.
engine::Task<bool> VoiceSampleNotifier::change(engine::Task<void> work, std::string_view label) {
  if (state().busy) co_return false;
  setBusy(true);
  engine::Task<void> running = runOwnWork(endingBusy(std::move(work)), label);
  co_await std::move(running);
  co_return true;
}

// The flag is cleared before the failure is thrown on. Left set, it would make each later change
// return false.
engine::Task<void> VoiceSampleNotifier::endingBusy(engine::Task<void> work) {
  const engine::JobOutcome<void> done = co_await engine::settle(std::move(work));
  setBusy(false);
  if (done.failed()) std::rethrow_exception(done.error());
}

engine::Task<void> VoiceSampleNotifier::sendProfile(ProfileUpdate update) {
  engine::Task<bool> sending = ref().read(profileSettingsProvider.notifier()).update(std::move(update));
  co_await std::move(sending);
}

engine::Task<bool> VoiceSampleNotifier::storeSample(std::string path) {
  return change(store(std::move(path)), "voice sample upload");
}

// The order matters: recognition is switched on only once the upload has succeeded, and a failed
// upload throws before the state or the profile is touched.
engine::Task<void> VoiceSampleNotifier::store(std::string path) {
  engine::Task<nlohmann::json> uploading = api_->uploadVoiceRecognitionSample(std::move(path));
  co_await std::move(uploading);
  // The stored sample is another one now: its address is read again when it plays.
  VoiceSampleState next = state();
  next.sampleUrl.reset();
  setState(std::move(next));
  engine::Task<void> enabling = sendProfile(ProfileUpdate{.voiceRecognitionEnabled = true});
  co_await std::move(enabling);
}

engine::Task<bool> VoiceSampleNotifier::setRecognition(bool on) {
  return change(switchRecognition(on), "voice recognition switch");
}

// With on = false the deletion comes first, and if it throws the profile is not written. With on =
// true only the profile is written.
engine::Task<void> VoiceSampleNotifier::switchRecognition(bool on) {
  std::exception_ptr failure;
  try {
    if (!on) {
      engine::Task<void> deleting = deleteVoiceRecognitionSample(api_);
      co_await std::move(deleting);
    }
    engine::Task<void> writing = sendProfile(ProfileUpdate{.voiceRecognitionEnabled = on});
    co_await std::move(writing);
  } catch (const engine::CancelledError&) {
    // A cancellation passes straight through, without the profile invalidation that other failures
    // get below.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The sample may be gone even so: the page shows what the service holds.
    ref().invalidate(profileProvider);
    std::rethrow_exception(failure);
  }
}

engine::Task<bool> VoiceSampleNotifier::deleteSample() { return change(removeSample(), "voice sample"); }

engine::Task<void> VoiceSampleNotifier::removeSample() {
  engine::Task<void> deleting = deleteVoiceRecognitionSample(api_);
  const engine::JobOutcome<void> deleted = co_await engine::settle(std::move(deleting));
  // Invalidated before the outcome is looked at, so the profile is read again after a failed
  // deletion too. The address is dropped only after a successful one.
  ref().invalidate(profileProvider);
  if (deleted.failed()) std::rethrow_exception(deleted.error());
  VoiceSampleState next = state();
  next.sampleUrl.reset();
  setState(std::move(next));
}

engine::Task<bool> VoiceSampleNotifier::withdrawBiometricConsent(BasicProfile profile) {
  return change(withdraw(std::move(profile)), "withdraw consent");
}

engine::Task<void> VoiceSampleNotifier::withdraw(BasicProfile profile) {
  // The update is built before the deletion, so it carries the time at which the withdrawal began,
  // cut to microseconds, however long the deletion takes. If the deletion throws, the update is
  // never sent.
  const ProfileUpdate update = biometricWithdrawal(
      profile, std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
  engine::Task<void> deleting = deleteVoiceRecognitionSample(api_);
  co_await std::move(deleting);
  engine::Task<void> recording = sendProfile(update);
  co_await std::move(recording);
}

}  // namespace velmora::settings
