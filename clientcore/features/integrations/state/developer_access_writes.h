#pragma once

// DeveloperAccessWritesNotifier (developerAccessWritesProvider): the developer pages' writes, the new API
// key, the edit of a key's scopes, the revoke of a key and the disconnect of an OAuth app. Each runs as the
// notifier's own work, so one started from a page that goes meanwhile still lands and reloads its list
// (apiKeysProvider, oauthGrantsProvider); the state names the key and the app being removed, for their rows'
// busy labels. A failure is logged here and thrown for the page to show.
//
//   engine::Task<void> revoking = ref.read(developerAccessWritesProvider.notifier()).revokeKey(id);
//   const engine::JobOutcome<void> revoked = co_await engine::settle(std::move(revoking));
//   if (revoked.failed()) showApiErrorNotification(..., revoked.error());

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::integrations {

struct DeveloperAccessWritesState {
  // The key being revoked and the app being disconnected, by id.
  std::optional<std::string> revokingKey;
  std::optional<std::string> disconnectingGrant;

  bool operator==(const DeveloperAccessWritesState&) const = default;
};

class DeveloperAccessWritesNotifier : public engine::Notifier<DeveloperAccessWritesState> {
 public:
  static constexpr std::string_view kLogName = "DeveloperScreen";

  explicit DeveloperAccessWritesNotifier(engine::Ref ref);

  // Creates a key named `name` (its blanks trimmed) for `expiresInDays` days (0: no expiry) with `scopes`,
  // reloads the keys, and returns what the reveal dialog shows.
  engine::Task<RevealedKey> createKey(int expiresInDays, std::string name, std::vector<std::string> scopes);
  // The selection in the order it was made, `key` holding the scopes as the page got them. Re-reads the keys
  // (apiKeysProvider) and ends quietly when the key is gone, revoked or expired, or when nothing changes;
  // sends the merge of the fresh scopes with the user's additions and removals and reloads the keys. Fails
  // with a UserFacingException of "Couldn’t save this setting" for a key that no longer allows edits, a
  // 400, or a second "api_key_changed"; of "Choose at least one permission." when the merge is empty.
  // `stillShown` false after the re-read ends quietly too.
  engine::Task<void> saveKeyScopes(APIKey key, std::vector<std::string> selection,
                                   std::shared_ptr<const AppLocalizations> texts,
                                   std::function<bool()> stillShown);
  // Ends once the service removed the key (the keys reload).
  engine::Task<void> revokeKey(std::string keyId);
  // Ends once the service removed the app's grant (the grants reload).
  engine::Task<void> disconnectGrant(std::string clientId);

 private:
  engine::Task<RevealedKey> creating(int expiresInDays, std::string name, std::vector<std::string> scopes);
  engine::Task<void> savingScopes(APIKey key, std::vector<std::string> selection,
                                  std::shared_ptr<const AppLocalizations> texts,
                                  std::function<bool()> stillShown);
  engine::Task<void> revoking(std::string keyId);
  engine::Task<void> disconnecting(std::string clientId);
};

inline const engine::NotifierProvider<DeveloperAccessWritesNotifier> developerAccessWritesProvider{
    "developerAccessWritesProvider", engine::autoDispose};

}  // namespace velmora::integrations
