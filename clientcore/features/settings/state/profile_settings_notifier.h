#pragma once

// ProfileSettingsNotifier (profileSettingsProvider): the one prelude of the settings pages that show and
// change the account's profile. It follows the profile provider (the pages draw what it holds), loads the
// profile again on a page's Retry, and sends the profile updates the pages make: each as this notifier's own
// work, which runs to its end when the page that asked has gone, so that a refusal still takes the
// update's values back and a success still reloads the profile. It lives while a page watches it or an
// update is on its way.
//
//   engine::Task<bool> saving = ref.read(profileSettingsProvider.notifier()).update({.voicemailEnabled =
//   on}); if (!co_await std::move(saving)) co_return;  // the same member is on its way already

#include <memory>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

class ProfileSettingsNotifier : public engine::Notifier<ProfileSettingsState> {
 public:
  static constexpr std::string_view kLogName = "ProfileSettings";

  explicit ProfileSettingsNotifier(engine::Ref ref);

  // Loads the profile again. What was shown stays until the new profile lands, and stays beside the error
  // when the load fails.
  void reload();
  // Sends `update` (POST "/me/profile" with its members). From now until the service answered and the
  // profile reloaded after it, the update is in the state's `sending`; a refusal takes it out at once, so a
  // page shows the stored values again, and is thrown to the waiter. After a success the switches that the
  // call engine and the voice choice read without the profile (the auto-recording switches, the AI voice)
  // are copied into the preferences at once; an update of the AI model or voice loads the AI catalogues
  // again after a success, and after a refusal that may come from a changed catalogue. False, with nothing
  // sent, while an update of one of the same members is on its way.
  engine::Task<bool> update(ProfileUpdate update);

 private:
  engine::Task<void> send(ProfileUpdate update);
  void mirrorToPreferences(const ProfileUpdate& update);

  std::shared_ptr<ApiClient> api_;
  engine::Subscription profile_;
};

inline const engine::NotifierProvider<ProfileSettingsNotifier> profileSettingsProvider{
    "profileSettingsProvider", engine::autoDispose};

}  // namespace velmora::settings
