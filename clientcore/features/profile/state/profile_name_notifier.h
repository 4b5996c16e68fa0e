#pragma once

// ProfileNameNotifier (profileNameProvider): saves the account's display name for the edit-profile sheet,
// as work of the session rather than of the sheet. The save (POST "/me/profile" {"full_name": name}) runs on
// to its end when the sheet that asked is closed meanwhile; a success stores the name in the preference
// "user_display_name" and reloads the profile, so that the You tab shows it whether or not the sheet is still
// there. A failure is logged, rethrown to a sheet still waiting, and kept in the state (failures counts them)
// so that the profile screen can say so when the sheet is gone.
//
//   engine::Task<void> saving = container.read(profileNameProvider.notifier()).saveName("Ada Lovelace");
//   co_await std::move(saving);        // the sheet's wait; closing the sheet ends the wait, not the save
//
// Made anew at every sign-in (numbersAndFeeds slot, registerProfileNameResets): a save of the account that
// signed out does not reload the next account's profile.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {

struct ProfileNameState {
  // Saves under way.
  int saving = 0;
  // The latest failed save, and how many have failed, so that each failure is told once.
  std::exception_ptr failure;
  std::uint64_t failures = 0;
  bool operator==(const ProfileNameState&) const = default;
};

class ProfileNameNotifier : public engine::Notifier<ProfileNameState> {
 public:
  static constexpr std::string_view kLogName = "EditProfile";

  explicit ProfileNameNotifier(engine::Ref ref) : Notifier(std::move(ref), ProfileNameState{}) {}

  // Sends `name` as it is given (the sheet trims it). Fails with the request's failure.
  engine::Task<void> saveName(std::string name);

 private:
  engine::Task<void> send(std::string name);
};

extern const engine::NotifierProvider<ProfileNameNotifier> profileNameProvider;

// The notifier's share of the reset at sign-in, in the numbersAndFeeds slot.
void registerProfileNameResets(UserScopedResets& resets);

}  // namespace velmora
