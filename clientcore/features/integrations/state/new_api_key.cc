#include "clientcore/features/integrations/state/new_api_key.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/state/developer_access_providers.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::integrations {
namespace {

bool sameSet(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::set<std::string>(a.begin(), a.end()) == std::set<std::string>(b.begin(), b.end());
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::optional<std::string> apiKeyNameProblem(const std::string& name, const AppLocalizations& texts) {
  const std::string text = utils::trimmedCopy(name);
  if (text.empty()) return texts.developerNewKeyNameRequired();
  const std::size_t length = g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)
                                 ? static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1))
                                 : text.size();
  if (length > kApiKeyNameMaxLength) return texts.developerNewKeyNameTooLong();
  return std::nullopt;
}

engine::Task<RevealedKey> createApiKey(engine::ProviderContainer& container, int expiresInDays,
                                       std::string name, std::vector<std::string> scopes) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  name = utils::trimmedCopy(name);
  const auto start = name.find_first_not_of(" \t\r\n");
  name = start == std::string::npos ? std::string()
                                    : name.substr(start, name.find_last_not_of(" \t\r\n") - start + 1);
  engine::Task<RevealedKey> creating =
      integrations::createApiKey(api, expiresInDays, std::move(name), std::move(scopes));
  RevealedKey shown = co_await std::move(creating);
  container.invalidate(apiKeysProvider);
  co_return shown;
}

bool isConflictWithCode(const std::exception_ptr& error, std::string_view code) {
  return engine::http::hasHttpStatus(error, 409) && engine::http::httpErrorCodeOf(error) == code;
}

engine::Task<void> saveApiKeyScopes(engine::ProviderContainer& container, APIKey key,
                                    std::vector<std::string> selection,
                                    std::shared_ptr<const AppLocalizations> texts,
                                    std::function<bool()> stillShown) {
  std::vector<std::string> added;
  std::vector<std::string> removed;
  for (const std::string& scope : selection) {
    if (!contains(key.scopes, scope)) added.push_back(scope);
  }
  for (const std::string& scope : key.scopes) {
    if (!contains(selection, scope)) removed.push_back(scope);
  }
  const std::string refused = texts->integrationsScreenSettingsUpdateFailed();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    container.invalidate(apiKeysProvider);
    engine::Task<std::vector<APIKey>> reading = container.future(apiKeysProvider);
    const std::vector<APIKey> keys = co_await std::move(reading);
    if (stillShown && !stillShown()) co_return;
    const utils::UtcInstant now = container.read(wallClockProvider)();
    const auto fresh =
        std::find_if(keys.begin(), keys.end(), [&key](const APIKey& k) { return k.id == key.id; });
    if (fresh == keys.end() || !fresh->isActive(now)) co_return;
    if (!fresh->conditionalScopeEdit) throw UserFacingException(refused);
    std::vector<std::string> merged;
    for (const std::string& scope : fresh->scopes) {
      if (!contains(removed, scope)) merged.push_back(scope);
    }
    for (const std::string& scope : added) {
      if (!contains(merged, scope)) merged.push_back(scope);
    }
    if (merged.empty()) throw UserFacingException(texts->developerNewKeyAtLeastOneScope());
    if (sameSet(merged, fresh->scopes)) co_return;
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    engine::Task<void> updating = updateApiKeyScopes(api, key.id, fresh->scopes, merged);
    std::exception_ptr failure;
    try {
      co_await std::move(updating);
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (engine::http::httpStatusOf(failure) == 400) throw UserFacingException(refused);
    if (isConflictWithCode(failure, "api_key_changed")) {
      if (attempt == 2) throw UserFacingException(refused);
      continue;
    }
    std::rethrow_exception(failure);
  }
}

}  // namespace velmora::integrations
