#pragma once

// ProfileEditsNotifier (profileEditsProvider): the account edits that the You tab's sheets ask for, as work
// of the session rather than of the sheet: the display name (POST "/me/profile" {"full_name": name}) and the
// custom security password (POST "/me/daily-code/password") and its removal, the profile picture (its
// upload or removal) and the desktop's time zone, which the You tab adopts by itself. Each runs on to its end
// when the sheet that asked is closed meanwhile, so that the You tab shows the outcome either way: a saved
// name is stored in the preference "user_display_name" and the profile reloaded; a set password reloads the
// security code status. A picture that changed reloads the profile, a removed password the security code
// status, an adopted time zone the profile. A failure is logged and rethrown to whoever still waits; the
// name's and the password's are also kept in the state (failures counts them) so that the profile screen can
// say so when the sheet is gone (the picture's failure is the screen's own to show, the time zone's only
// logged).
//
//   engine::Task<void> saving = container.read(profileEditsProvider.notifier()).saveName("Ada Lovelace");
//   co_await std::move(saving);        // the sheet's wait; closing the sheet ends the wait, not the save
//
// Made anew at every sign-in (numbersAndFeeds slot, registerProfileEditsResets): an edit of the account that
// signed out does not reload the next account's data.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::profile {

struct ProfileEditsState {
  // Edits under way.
  int saving = 0;
  // The latest failed edit, and how many have failed, so that each failure is told once.
  std::exception_ptr failure;
  std::uint64_t failures = 0;
  // Picture changes under way.
  int avatarSaving = 0;
  bool operator==(const ProfileEditsState&) const = default;
};

class ProfileEditsNotifier : public engine::Notifier<ProfileEditsState> {
 public:
  static constexpr std::string_view kLogName = "EditProfile";

  explicit ProfileEditsNotifier(engine::Ref ref) : Notifier(std::move(ref), ProfileEditsState{}) {}

  // Sends `name` as it is given (the sheet trims it). Fails with the request's failure.
  engine::Task<void> saveName(std::string name);
  // Sets the custom security password for `expirationDays` days. Fails with the request's failure.
  engine::Task<void> setCustomPassword(std::int64_t expirationDays, std::string password);
  // Removes the custom security password. Fails with the request's failure.
  engine::Task<void> deleteCustomPassword();
  // Uploads the picture at `path`, or removes the picture without one. Fails with the request's failure.
  engine::Task<void> changeAvatar(std::optional<std::string> path);
  // Sets the profile's time zone to the desktop's IANA name. Fails with the request's failure.
  engine::Task<void> adoptTimeZone(std::string ianaName);

 private:
  engine::Task<void> sendName(std::string name);
  engine::Task<void> sendCustomPassword(std::int64_t expirationDays, std::string password);
  engine::Task<void> sendPasswordRemoval();
  engine::Task<void> sendAvatar(std::optional<std::string> path);
  engine::Task<void> sendTimeZone(std::string ianaName);
  // Count an edit in and out; end() logs a failure, and keeps it in the state when `told`.
  void begin(int ProfileEditsState::*also = nullptr);
  void end(const std::exception_ptr& failure, std::string_view what, bool told = true,
           int ProfileEditsState::*also = nullptr);
};

extern const engine::NotifierProvider<ProfileEditsNotifier> profileEditsProvider;

// The notifier's share of the reset at sign-in, in the numbersAndFeeds slot.
void registerProfileEditsResets(UserScopedResets& resets);

}  // namespace velmora::profile
