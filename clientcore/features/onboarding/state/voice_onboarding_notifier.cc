/*
 * Carries out the requests of the voice steps and publishes two flags, saving and skipping, while
 * the uploads and the skip run. The public methods wrap private coroutines in runOwnWork() and
 * await them. A successful upload or skip invalidates the profile itself, while the generated
 * greeting needs two calls: enableGeneratedGreeting() for the write and greetingFinished() for the
 * reload.
 */
#include "clientcore/features/onboarding/state/voice_onboarding_notifier.h"

#include <exception>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::onboarding {

// The parameter named ref hides the accessor and has been moved from by the time api_ and tokens_
// are set, hence this->ref().
VoiceOnboardingNotifier::VoiceOnboardingNotifier(engine::Ref ref)
    : Notifier(std::move(ref), VoiceOnboardingState{}),
      api_(this->ref().read(apiClientProvider)),
      tokens_(this->ref().read(authTokensProvider)) {}

// Copies the whole state and changes the one member pointed to, so the other flag keeps its value:
// setting saving while skipping is true leaves skipping true.
void VoiceOnboardingNotifier::setFlag(bool VoiceOnboardingState::*which, bool value) {
  VoiceOnboardingState next = state();
  next.*which = value;
  setState(std::move(next));
}

engine::Task<void> VoiceOnboardingNotifier::saveSample(std::string path) {
  engine::Task<void> saving = runOwnWork(upload(true, std::move(path)), "voice sample");
  co_await std::move(saving);
}

engine::Task<void> VoiceOnboardingNotifier::saveGreeting(std::string path) {
  engine::Task<void> saving = runOwnWork(upload(false, std::move(path)), "voicemail greeting");
  co_await std::move(saving);
}

// The sample turns recognition on, the greeting voicemail; each marks its own step done.
engine::Task<void> VoiceOnboardingNotifier::upload(bool sample, std::string path) {
  setFlag(&VoiceOnboardingState::saving, true);
  // The lambda captures nothing; its coroutine frame holds its own api, sample and path across
  // both awaits.
  const auto send = [](std::shared_ptr<ApiClient> api, bool sample, std::string path) -> engine::Task<void> {
    engine::Task<nlohmann::json> uploading = sample ? api->uploadVoiceRecognitionSample(std::move(path))
                                                    : api->uploadVoicemailGreeting(std::move(path));
    // A failed upload throws here, before the profile write, so the feature is not switched on
    // without its clip.
    co_await std::move(uploading);
    const ProfileUpdate update =
        sample ? ProfileUpdate{.voiceRecognitionEnabled = true, .voiceRecognitionOnboardingCompleted = true}
               : ProfileUpdate{.voicemailEnabled = true, .voicemailOnboardingCompleted = true};
    engine::Task<void> writing = api->updateProfile(update);
    co_await std::move(writing);
  };
  engine::Task<void> sending = send(api_, sample, std::move(path));
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(sending));
  // Cleared before the outcome is looked at, so that a failed save does not leave the step marked
  // as saving.
  setFlag(&VoiceOnboardingState::saving, false);
  if (saved.failed()) {
    devError(sample ? "Failed to save voice recognition sample" : "Failed to save voicemail greeting",
             {.name = std::string(sample ? kRecognitionLog : kVoicemailLog),
              .error = engine::describeException(saved.error())});
    std::rethrow_exception(saved.error());
  }
  ref().invalidate(profileProvider);
}

engine::Task<bool> VoiceOnboardingNotifier::skipRecognition() {
  // Both flags are tested before any await, so a second press during a skip returns false and
  // sends nothing.
  if (state().saving || state().skipping) co_return false;
  engine::Task<void> skipping = runOwnWork(skip(), "voice recognition skip");
  co_await std::move(skipping);
  // True says that the skip ran, not that the profile took it: skip() logs a failed write and ends
  // normally.
  co_return true;
}

engine::Task<void> VoiceOnboardingNotifier::skip() {
  setFlag(&VoiceOnboardingState::skipping, true);
  engine::Task<void> writing =
      api_->updateProfile(ProfileUpdate{.voiceRecognitionOnboardingCompleted = true});
  const engine::JobOutcome<void> written = co_await engine::settle(std::move(writing));
  if (written.failed()) {
    devError("Failed to skip voice recognition onboarding",
             {.name = std::string(kRecognitionLog), .error = engine::describeException(written.error())});
  } else {
    ref().invalidate(profileProvider);
  }
  setFlag(&VoiceOnboardingState::skipping, false);
}

engine::Task<void> VoiceOnboardingNotifier::enableGeneratedGreeting() {
  engine::Task<void> enabling = runOwnWork(enableVoicemail(), "voicemail on");
  co_await std::move(enabling);
}

// Touches neither flag nor the profile provider, and lets a failed write through unlogged.
engine::Task<void> VoiceOnboardingNotifier::enableVoicemail() {
  engine::Task<void> writing =
      api_->updateProfile(ProfileUpdate{.voicemailEnabled = true, .voicemailOnboardingCompleted = true});
  co_await std::move(writing);
}

GreetingSend VoiceOnboardingNotifier::greetingSend() const {
  // Captures the client's shared pointer and not this, so the function stays usable after the
  // notifier has gone. greetingCheck() does the same.
  return [api = api_](std::string id) { return api->generateVoicemailGreeting(std::move(id)); };
}

GreetingCheck VoiceOnboardingNotifier::greetingCheck() const {
  return [api = api_](std::string id) { return api->getVoicemailGreetingRequest(std::move(id)); };
}

// The journal's store is chosen by the API base URL, and the user id is read from the tokens each
// time the submission asks for it.
std::shared_ptr<GreetingSubmission> VoiceOnboardingNotifier::openGreetingSubmission() const {
  return std::make_shared<GreetingSubmission>(
      sharedGreetingRequestStore(api_->baseUrl()),
      [tokens = tokens_]() -> engine::Task<std::optional<std::string>> {
        engine::Task<std::optional<std::string>> reading = tokens->getUserId();
        co_return co_await std::move(reading);
      });
}

void VoiceOnboardingNotifier::greetingFinished() { ref().invalidate(profileProvider); }

}  // namespace velmora::onboarding
