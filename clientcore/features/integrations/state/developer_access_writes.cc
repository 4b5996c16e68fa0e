/*
 * Creates, edits and removes developer credentials through the API client, each public call
 * handing a private coroutine to runOwnWork. The two removals mark their id in the shared state,
 * settle the request, clear the mark and then either rethrow or invalidate their list. Creating a
 * key lets a failure pass straight through. The scope edit works on a fresh read of the keys,
 * merges the user's changes into it and tries once more when the service answers that the key
 * changed.
 */
#include "clientcore/features/integrations/state/developer_access_writes.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/developer_access_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/state/new_api_key.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"

namespace velmora::integrations {
namespace {

// Rethrows the stored exception to get at its type, the only way to look inside an exception_ptr.
// Anything other than an HttpError gives nullopt, which compares unequal to every status, so
// callers can test against a number directly.
std::optional<int> statusOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    return http.statusCode();
  } catch (...) {
    return std::nullopt;
  }
}

// Order and repeats don't count: {a, b, a} equals {b, a}.
bool sameSet(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::set<std::string>(a.begin(), a.end()) == std::set<std::string>(b.begin(), b.end());
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

DeveloperAccessWritesNotifier::DeveloperAccessWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DeveloperAccessWritesState{}) {}

engine::Task<void> DeveloperAccessWritesNotifier::revokeKey(std::string keyId) {
  return runOwnWork(revoking(std::move(keyId)), "revoke key");
}

engine::Task<void> DeveloperAccessWritesNotifier::disconnectGrant(std::string clientId) {
  return runOwnWork(disconnecting(std::move(clientId)), "disconnect app");
}

engine::Task<void> DeveloperAccessWritesNotifier::revoking(std::string keyId) {
  // Starts from a copy of the current state, so a disconnect that is under way keeps its own mark.
  DeveloperAccessWritesState busy = state();
  busy.revokingKey = keyId;
  setState(std::move(busy));
  engine::Task<void> deleting = deleteApiKey(ref().read(apiClientProvider), keyId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(deleting));
  // The state is read again after the wait, since other calls may have changed it meanwhile;
  // writing back the copy made before the request would undo their marks.
  DeveloperAccessWritesState done = state();
  // A second revoke started meanwhile keeps its row busy.
  if (done.revokingKey == keyId) done.revokingKey.reset();
  setState(std::move(done));
  if (outcome.failed()) {
    devWarn("Failed to revoke API key", kLogName, nullptr, engine::describeException(outcome.error()));
    std::rethrow_exception(outcome.error());
  }
  ref().invalidate(apiKeysProvider);
}

engine::Task<void> DeveloperAccessWritesNotifier::disconnecting(std::string clientId) {
  DeveloperAccessWritesState busy = state();
  busy.disconnectingGrant = clientId;
  setState(std::move(busy));
  engine::Task<void> revoking = revokeOAuthGrant(ref().read(apiClientProvider), clientId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(revoking));
  DeveloperAccessWritesState done = state();
  // Clears only its own mark: if app A's request ends after a disconnect of B has begun, the field
  // holds B and stays.
  if (done.disconnectingGrant == clientId) done.disconnectingGrant.reset();
  setState(std::move(done));
  if (outcome.failed()) {
    devWarn("Failed to revoke OAuth grant", kLogName, nullptr, engine::describeException(outcome.error()));
    std::rethrow_exception(outcome.error());
  }
  ref().invalidate(oauthGrantsProvider);
}

engine::Task<RevealedKey> DeveloperAccessWritesNotifier::createKey(int expiresInDays, std::string name,
                                                                   std::vector<std::string> scopes) {
  return runOwnWork(creating(expiresInDays, std::move(name), std::move(scopes)), "create key");
}

engine::Task<void> DeveloperAccessWritesNotifier::saveKeyScopes(APIKey key,
                                                                std::vector<std::string> selection,
                                                                std::shared_ptr<const AppLocalizations> texts,
                                                                std::function<bool()> stillShown) {
  return runOwnWork(
      savingScopes(std::move(key), std::move(selection), std::move(texts), std::move(stillShown)),
      "save key scopes");
}

engine::Task<RevealedKey> DeveloperAccessWritesNotifier::creating(int expiresInDays, std::string name,
                                                                  std::vector<std::string> scopes) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  name = utils::trimmedCopy(name);
  const auto start = name.find_first_not_of(" \t\r\n");
  // A name with nothing but blanks has no start and becomes empty; substr would throw on npos.
  // Otherwise the length counts both ends: for " ab " the start is 1 and the last character 2,
  // which gives 2 - 1 + 1 = 2.
  name = start == std::string::npos ? std::string()
                                    : name.substr(start, name.find_last_not_of(" \t\r\n") - start + 1);
  engine::Task<RevealedKey> sending =
      integrations::createApiKey(api, expiresInDays, std::move(name), std::move(scopes));
  // A failure leaves here as an exception, so the key list is invalidated only once a key exists.
  RevealedKey shown = co_await std::move(sending);
  ref().invalidate(apiKeysProvider);
  co_return shown;
}

engine::Task<void> DeveloperAccessWritesNotifier::savingScopes(APIKey key, std::vector<std::string> selection,
                                                               std::shared_ptr<const AppLocalizations> texts,
                                                               std::function<bool()> stillShown) {
  // The edit is kept as a difference from what the page showed, not as a full list, so that
  // changes made elsewhere survive. With {A, B} shown and {B, C} selected, C is added and A
  // removed; if the fresh key holds {A, B, D}, the merge is {B, D, C}.
  std::vector<std::string> added;
  std::vector<std::string> removed;
  for (const std::string& scope : selection) {
    if (!contains(key.scopes, scope)) added.push_back(scope);
  }
  for (const std::string& scope : key.scopes) {
    if (!contains(selection, scope)) removed.push_back(scope);
  }
  const std::string refused = texts->integrationsScreenSettingsUpdateFailed();
  // The second round runs only after an "api_key_changed" conflict. Each round ends in a return, a
  // throw or that one repeat.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // Invalidated before the read, so that the merge doesn't start from a list cached earlier.
    ref().invalidate(apiKeysProvider);
    engine::Task<std::vector<APIKey>> reading = ref().readFuture(apiKeysProvider);
    const std::vector<APIKey> keys = co_await std::move(reading);
    if (stillShown && !stillShown()) co_return;
    // Read after the wait and in each round, so expiry is judged at the time the keys arrived.
    const utils::UtcInstant now = ref().read(wallClockProvider)();
    const auto fresh =
        std::find_if(keys.begin(), keys.end(), [&key](const APIKey& k) { return k.id == key.id; });
    if (fresh == keys.end() || !fresh->isActive(now)) co_return;
    if (!fresh->conditionalScopeEdit) throw UserFacingException(refused);
    std::vector<std::string> merged;
    for (const std::string& scope : fresh->scopes) {
      if (!contains(removed, scope)) merged.push_back(scope);
    }
    // An added scope the fresh key already has is skipped, which keeps the merge free of a second
    // copy.
    for (const std::string& scope : added) {
      if (!contains(merged, scope)) merged.push_back(scope);
    }
    if (merged.empty()) throw UserFacingException(texts->developerNewKeyAtLeastOneScope());
    if (sameSet(merged, fresh->scopes)) co_return;
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    // The fresh scopes go along with the merge made from them, so both must come from the same
    // read.
    engine::Task<void> updating = updateApiKeyScopes(api, key.id, fresh->scopes, merged);
    std::exception_ptr failure;
    try {
      co_await std::move(updating);
      // The page goes back to the keys: they show the scopes just sent.
      ref().invalidate(apiKeysProvider);
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (statusOf(failure) == 400) throw UserFacingException(refused);
    if (isConflictWithCode(failure, "api_key_changed")) {
      if (attempt == 2) throw UserFacingException(refused);
      continue;
    }
    // Failures with no text of their own here reach the page unchanged.
    std::rethrow_exception(failure);
  }
}

}  // namespace velmora::integrations
