#pragma once

// The rules of the new API key screen, apart from its widgets: the name check and the quota refusal. Its
// writes are DeveloperAccessWritesNotifier's (createKey, and saveKeyScopes, which sends the scopes the
// service holds as "expected" so that two clients editing one key never overwrite each other, with one
// automatic retry after "api_key_changed").
//
//   if (auto problem = apiKeyNameProblem(name, texts)) showError(*problem);

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::integrations {

inline constexpr std::size_t kApiKeyNameMaxLength = 80;

// "Enter a name." for a name of blanks, "Use 80 characters or fewer." past 80 characters (after trimming).
std::optional<std::string> apiKeyNameProblem(const std::string& name, const AppLocalizations& texts);

// A 409 answer whose JSON body has "code" `code`.
bool isConflictWithCode(const std::exception_ptr& error, std::string_view code);
inline bool isApiKeyQuotaExceeded(const std::exception_ptr& error) {
  return isConflictWithCode(error, "api_key_quota_exceeded");
}

}  // namespace velmora::integrations
