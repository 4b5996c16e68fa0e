#pragma once

// FirstRunSavesNotifier (firstRunSavesProvider): the first run's writes to the account's profile and what
// this desktop notes once the service took each (persistFirstRunCompletion, persistFirstRunOutcomeResponse:
// the gate that holds the first run emptied, the stored flags set). Each is the notifier's own work, so that
// the notes land also when the page that asked went before the answer; a failure of the write is thrown with
// nothing noted.
//
//   engine::Task<void> skipping = ref.read(firstRunSavesProvider.notifier()).skip(userId);
//   const engine::JobOutcome<void> skipped = co_await engine::settle(std::move(skipping));

#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::onboarding {

// Nothing of its own to show: what it notes is the preferences' and the gate's.
struct FirstRunSavesState {
  bool operator==(const FirstRunSavesState&) const = default;
};

class FirstRunSavesNotifier : public engine::Notifier<FirstRunSavesState> {
 public:
  explicit FirstRunSavesNotifier(engine::Ref ref);

  // The capabilities chosen and the one to start with (updateFirstRunPreferences, api/onboarding_requests.h);
  // the first-run question counts as answered.
  engine::Task<void> saveChoice(std::string userId, std::vector<VelmoraCapability> selection,
                                VelmoraCapability primary);
  // The first run completed with the version of its questions: a skip, or a start on one capability.
  engine::Task<void> skip(std::string userId);
  // The first run completed, from its last step (the notifications permission).
  engine::Task<void> complete(std::string userId);
};

inline const engine::NotifierProvider<FirstRunSavesNotifier> firstRunSavesProvider{"firstRunSavesProvider",
                                                                                   engine::autoDispose};

}  // namespace velmora::onboarding
