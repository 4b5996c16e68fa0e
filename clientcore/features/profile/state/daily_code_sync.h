#pragma once

// DailyCodeSyncNotifier (dailyCodeSyncProvider): the day's security code after bringing the secret in line
// with the service (`status` null when the status could not be read): the service's own code when it sends
// one; else its secret, stored here; else the local secret (created the first time) sent to the service,
// after which the status is read again. When the service cannot be reached the code comes from the local
// secret alone; only a keyring that cannot be used fails. It runs as the notifier's own work: a secret sent
// while the security section was shown reloads the status even when the section went meanwhile.
//
//   engine::Task<std::string> code = ref.read(dailyCodeSyncProvider.notifier()).codeFor(status);

#include <optional>
#include <string>

#include "clientcore/core/models/account/security_code_status.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::profile {

class DailyCodeService;

struct DailyCodeSyncState {
  // A code is being worked out (and perhaps its secret sent).
  bool syncing = false;

  bool operator==(const DailyCodeSyncState&) const = default;
};

class DailyCodeSyncNotifier : public engine::Notifier<DailyCodeSyncState> {
 public:
  explicit DailyCodeSyncNotifier(engine::Ref ref);

  engine::Task<std::string> codeFor(std::optional<SecurityCodeStatus> status);

 private:
  engine::Task<std::string> computing(std::optional<SecurityCodeStatus> status);
  engine::Task<std::string> synced(DailyCodeService& codes, std::optional<SecurityCodeStatus> status);
};

inline const engine::NotifierProvider<DailyCodeSyncNotifier> dailyCodeSyncProvider{"dailyCodeSyncProvider",
                                                                                   engine::autoDispose};

}  // namespace velmora::profile
