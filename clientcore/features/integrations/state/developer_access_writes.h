#pragma once

// DeveloperAccessWritesNotifier (developerAccessWritesProvider): the developer page's two removals, the
// revoke of an API key and the disconnect of an OAuth app. Each runs as the notifier's own work, so one
// started from a page that goes meanwhile still lands and reloads its list (apiKeysProvider,
// oauthGrantsProvider); the state names the key and the app being removed, for their rows' busy labels. A
// failure is logged here and handed back for the page to show.
//
//   engine::Task<std::exception_ptr> revoking =
//   ref.read(developerAccessWritesProvider.notifier()).revokeKey(id); if (const std::exception_ptr failure =
//   co_await std::move(revoking)) showApiErrorNotification(...);

#include <exception>
#include <optional>
#include <string>
#include <string_view>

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

  // Null once the service removed the key (the keys reload), else the failure.
  engine::Task<std::exception_ptr> revokeKey(std::string keyId);
  // Null once the service removed the app's grant (the grants reload), else the failure.
  engine::Task<std::exception_ptr> disconnectGrant(std::string clientId);

 private:
  engine::Task<std::exception_ptr> revoking(std::string keyId);
  engine::Task<std::exception_ptr> disconnecting(std::string clientId);
};

inline const engine::NotifierProvider<DeveloperAccessWritesNotifier> developerAccessWritesProvider{
    "developerAccessWritesProvider", engine::autoDispose};

}  // namespace velmora::integrations
