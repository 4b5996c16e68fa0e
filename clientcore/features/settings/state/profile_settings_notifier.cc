/*
 * Keeps the loaded profile and the updates on their way together in one state, which pages draw
 * from. update() turns away empty and overlapping requests, and send() carries one request through
 * the service call, the preference copies and the profile reload. The state's `sending` list ties
 * these together: update() checks it, send() adds to it and takes its own entry out at the end.
 */
#include "clientcore/features/settings/state/profile_settings_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::settings {

ProfileSettingsNotifier::ProfileSettingsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ProfileSettingsState{}), api_(this->ref().read(apiClientProvider)) {
  profile_ = this->ref().listen(
      profileProvider,
      [this](const auto&, const engine::AsyncValue<BasicProfile>& now) {
        // Copying the current state first keeps `sending` intact when a profile load lands in the
        // middle of an update.
        ProfileSettingsState next = state();
        next.profile = now;
        setState(std::move(next));
      },
      true);
}

void ProfileSettingsNotifier::reload() { ref().invalidate(profileProvider); }

engine::Task<bool> ProfileSettingsNotifier::update(ProfileUpdate update) {
  if (update.empty()) co_return false;
  for (const ProfileUpdate& sending : state().sending) {
    if (sending.overlaps(update)) co_return false;
  }
  engine::Task<void> sending = runOwnWork(send(std::move(update)), "profile update");
  // A refusal rethrown by send() leaves through this wait, so true is reached only after the
  // service accepted the update.
  co_await std::move(sending);
  co_return true;
}

engine::Task<void> ProfileSettingsNotifier::send(ProfileUpdate update) {
  ProfileSettingsState next = state();
  next.sending.push_back(update);
  setState(std::move(next));
  // The state is read afresh and the entry found by value, since other updates may have been added
  // or removed during the waits and a remembered state or index would be stale. The captured
  // `update` lives in this coroutine's frame, so the reference holds across the waits.
  const auto ended = [this, &update] {
    ProfileSettingsState after = state();
    const auto found = std::find(after.sending.begin(), after.sending.end(), update);
    if (found != after.sending.end()) after.sending.erase(found);
    setState(std::move(after));
  };
  engine::Task<void> sending = api_->updateProfile(update);
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  const bool choosesAI = update.aiModel || update.aiVoice;
  if (sent.failed()) {
    devWarn("A profile update was refused", kLogName, nullptr, engine::describeException(sent.error()));
    // A refused model or voice may mean the catalogues changed: they load again.
    if (choosesAI) invalidateAIModelOptionsOnRefusal(ref().container(), sent.error());
    // Must come before the rethrow, or the refused value would stay pending and go on covering the
    // profile's.
    ended();
    std::rethrow_exception(sent.error());
  }
  mirrorToPreferences(update);
  // Invalidated before readFuture, so that the wait below is for the new load and not for the old
  // profile. The outcome of that load is dropped: the update itself has succeeded, and a failed
  // reload reaches the pages through the listener.
  ref().invalidate(profileProvider);
  if (choosesAI) ref().invalidate(aiModelOptionsProvider);
  engine::Task<BasicProfile> reloading = ref().readFuture(profileProvider);
  (void)co_await engine::settle(std::move(reloading));
  // Removing the entry before the reload ended would show the old value again for a moment: with
  // false in the profile and true just sent, a switch would go true, false, true.
  ended();
}

void ProfileSettingsNotifier::mirrorToPreferences(const ProfileUpdate& update) {
  const std::shared_ptr<engine::platform::Preferences> preferences = ref().read(preferencesProvider);
  const auto logged = [](std::string_view key, const LogPayload& value, bool cached) {
    if (cached) {
      devLog("Cached setting in SharedPreferences", kLogName,
             {.payload = {{"key", std::string(key)}, {"value", value}}});
    } else {
      // The profile's reload copies the value again; until then the old one stays where it is read.
      devWarn("Could not cache the setting", kLogName, {{"key", std::string(key)}});
    }
  };
  for (const auto& [key, value] :
       {std::pair{kAutoRecordingInboundEnabledKey, update.autoRecordingInboundEnabled},
        std::pair{kAutoRecordingOutboundEnabledKey, update.autoRecordingOutboundEnabled}}) {
    // The test is whether the update carries the member, so a false is written too. Without
    // preferences the && gives false, and the setting is logged as not cached.
    if (value) logged(key, *value, preferences && preferences->setBool(key, *value));
  }
  if (update.aiVoice)
    logged(kAiVoiceKey, *update.aiVoice, preferences && preferences->setString(kAiVoiceKey, *update.aiVoice));
}

}  // namespace velmora::settings
