#pragma once

// The rules of the new API key screen, apart from its widgets: the name check, the reading of the create
// answer (whose secret only the reveal dialog holds afterwards), the quota refusal, and the conditional
// edit of a key's scopes, which sends the scopes the service holds as "expected" so that two clients
// editing one key never overwrite each other (one automatic retry after "api_key_changed").
//
//   if (auto problem = apiKeyNameProblem(name, texts)) showError(*problem);
//   RevealedKey shown = co_await createApiKey(container, days, name, scopes);
//   co_await saveApiKeyScopes(container, key, selection, texts);

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/developer_access.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

inline constexpr std::size_t kApiKeyNameMaxLength = 80;

// "Enter a name." for a name of blanks, "Use 80 characters or fewer." past 80 characters (after trimming).
std::optional<std::string> apiKeyNameProblem(const std::string& name, const AppLocalizations& texts);

// Creates a key named `name` (its blanks trimmed) for `expiresInDays` days (0: no expiry) with `scopes`,
// reloads the keys, and returns what the reveal dialog shows.
engine::Task<RevealedKey> createApiKey(engine::ProviderContainer& container, int expiresInDays,
                                       std::string name, std::vector<std::string> scopes);

// A 409 answer whose JSON body has "code" `code`.
bool isConflictWithCode(const std::exception_ptr& error, std::string_view code);
inline bool isApiKeyQuotaExceeded(const std::exception_ptr& error) {
  return isConflictWithCode(error, "api_key_quota_exceeded");
}

// The selection in the order it was made, `starting` being the key's scopes as the screen got them.
// Re-reads the keys (apiKeysProvider) and ends quietly when the key is gone, revoked or expired, or when
// nothing changes; sends the merge of the fresh scopes with the user's additions and removals. Fails with
// a UserFacingException of "Couldn’t save this setting" for a key that no longer allows edits, a 400, or a
// second "api_key_changed"; of "Choose at least one permission." when the merge is empty. `stillShown`
// false after the re-read ends quietly too.
engine::Task<void> saveApiKeyScopes(engine::ProviderContainer& container, APIKey key,
                                    std::vector<std::string> selection,
                                    std::shared_ptr<const AppLocalizations> texts,
                                    std::function<bool()> stillShown);

}  // namespace velmora::integrations
