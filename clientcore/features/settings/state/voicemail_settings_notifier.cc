/*
 * Carries the voicemail page's requests and publishes which of them runs. The public calls test a
 * flag and hand a private coroutine to runOwnWork; that coroutine raises the flag, settles its
 * request, lowers the flag and only then throws a failure on. The check and the recovery of the
 * default greeting share one flag, while the upload has its own and can overlap them. A successful
 * upload or recovery invalidates the profile so that it is read again.
 */
#include "clientcore/features/settings/state/voicemail_settings_notifier.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/settings/api/settings_requests.h"
#include "clientcore/features/settings/records/voice_clip_records.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::settings {

namespace {}  // namespace

VoicemailSettingsNotifier::VoicemailSettingsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), VoicemailSettingsState{}),
      api_(this->ref().read(apiClientProvider)),
      tokens_(this->ref().read(authTokensProvider)) {}

// The pointer to member picks the flag, so one helper serves both. The current state is copied
// first, which keeps the other fields as they are.
void VoicemailSettingsNotifier::setFlag(bool VoicemailSettingsState::*which, bool value) {
  VoicemailSettingsState next = state();
  next.*which = value;
  setState(std::move(next));
}

engine::Task<void> VoicemailSettingsNotifier::checkDefault() {
  if (state().checkingDefault) co_return;
  engine::Task<void> checking = runOwnWork(readDefault(), "default greeting");
  co_await std::move(checking);
}

engine::Task<void> VoicemailSettingsNotifier::readDefault() {
  setFlag(&VoicemailSettingsState::checkingDefault, true);
  engine::Task<nlohmann::json> asking =
      api_->getVoicemailGreetingRequest(std::string(kDefaultGreetingRequestId));
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(asking));
  VoicemailSettingsState next = state();
  next.checkingDefault = false;
  // Three outcomes: an answer stores the state read from it, a 404 counts as an answer and stores
  // "not_found", and another failure keeps the earlier defaultState. In each case checkingDefault
  // is already false in the state set below, before that other failure is thrown.
  if (!answer.failed()) {
    next.defaultState = greetingRequestState(answer.value());
  } else if (engine::http::hasHttpStatus(answer.error(), 404)) {
    next.defaultState = "not_found";
  }
  setState(std::move(next));
  if (answer.failed() && !engine::http::hasHttpStatus(answer.error(), 404))
    std::rethrow_exception(answer.error());
}

engine::Task<bool> VoicemailSettingsNotifier::recoverDefault() {
  // An empty defaultState also compares unequal to "output_saved", so a recovery before the first
  // check returns false. After a success the state is "recovered", so a second call returns false
  // as well until a new check says otherwise.
  if (state().checkingDefault || state().defaultState != "output_saved") co_return false;
  engine::Task<void> recovering = runOwnWork(recover(), "default greeting");
  co_await std::move(recovering);
  co_return true;
}

engine::Task<void> VoicemailSettingsNotifier::recover() {
  // Uses the check's flag, so a check and a recovery shut each other out.
  setFlag(&VoicemailSettingsState::checkingDefault, true);
  engine::Task<void> recovering = recoverDefaultVoicemailGreeting(api_);
  const engine::JobOutcome<void> done = co_await engine::settle(std::move(recovering));
  VoicemailSettingsState next = state();
  next.checkingDefault = false;
  if (!done.failed()) {
    next.defaultState = "recovered";
    ref().invalidate(profileProvider);
  }
  setState(std::move(next));
  if (done.failed()) std::rethrow_exception(done.error());
}

engine::Task<bool> VoicemailSettingsNotifier::uploadGreeting(std::string path) {
  if (state().uploading) co_return false;
  engine::Task<void> uploading = runOwnWork(upload(std::move(path)), "voicemail upload");
  co_await std::move(uploading);
  co_return true;
}

engine::Task<void> VoicemailSettingsNotifier::upload(std::string path) {
  setFlag(&VoicemailSettingsState::uploading, true);
  engine::Task<nlohmann::json> uploading = api_->uploadVoicemailGreeting(std::move(path));
  const engine::JobOutcome<nlohmann::json> uploaded = co_await engine::settle(std::move(uploading));
  // The profile is invalidated only when the upload went through; the flag is lowered either way,
  // since a flag left up would block later uploads.
  if (!uploaded.failed()) ref().invalidate(profileProvider);
  setFlag(&VoicemailSettingsState::uploading, false);
  if (uploaded.failed()) std::rethrow_exception(uploaded.error());
}

engine::Task<std::optional<std::string>> VoicemailSettingsNotifier::greetingAddress() {
  engine::Task<StoredVoiceClip> asking = getVoicemailGreeting(api_);
  const StoredVoiceClip greeting = co_await std::move(asking);
  co_return greeting.url;
}

// The callback holds its own shared pointer to the client instead of this notifier, so it can
// still be called after the notifier is gone.
GreetingSend VoicemailSettingsNotifier::greetingSend() const {
  return [api = api_](std::string id) { return api->generateVoicemailGreeting(std::move(id)); };
}

GreetingCheck VoicemailSettingsNotifier::greetingCheck() const {
  return [api = api_](std::string id) { return api->getVoicemailGreetingRequest(std::move(id)); };
}

// The user id is read when the submission asks for it, not when it is opened. The coroutine
// reaches tokens through the closure, so the function object must outlive a read that is running.
std::shared_ptr<GreetingSubmission> VoicemailSettingsNotifier::openGreetingSubmission() const {
  return std::make_shared<GreetingSubmission>(
      sharedGreetingRequestStore(api_->baseUrl()),
      [tokens = tokens_]() -> engine::Task<std::optional<std::string>> {
        engine::Task<std::optional<std::string>> reading = tokens->getUserId();
        co_return co_await std::move(reading);
      });
}

void VoicemailSettingsNotifier::greetingGenerated() { ref().invalidate(profileProvider); }

}  // namespace velmora::settings
