/*
 * Checks the first run's answer and writes it to the profile. The single coroutine normalises the
 * chosen capabilities, maps the primary the same way, throws if the two disagree, and otherwise
 * awaits one updateProfile call.
 */
#include "clientcore/features/onboarding/api/onboarding_requests.h"

#include <algorithm>
#include <string>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/account/profile_update.h"

namespace velmora::onboarding {

engine::Task<void> updateFirstRunPreferences(std::shared_ptr<ApiClient> api,
                                             std::vector<VelmoraCapability> preferredCapabilities,
                                             VelmoraCapability primaryCapability) {
  const std::vector<VelmoraCapability> preferred = VelmoraCapability::normalize(preferredCapabilities);
  // The primary needs the same mapping as the list: with live call notes given in both places, the
  // list holds calling, and an unmapped primary would fail the test below.
  const VelmoraCapability primary = primaryCapability == VelmoraCapability::liveCallNotes
                                        ? VelmoraCapability(VelmoraCapability::calling)
                                        : primaryCapability;
  if (std::find(preferred.begin(), preferred.end(), primary) == preferred.end()) {
    // The error carries the caller's id, not the mapped one.
    throw ArgumentError("primaryCapability", "must be included in preferredCapabilities",
                        std::string(primaryCapability.id()));
  }
  std::vector<std::string> ids;
  for (const VelmoraCapability capability : preferred) ids.emplace_back(capability.id());
  // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
  ProfileUpdate update{.firstRunOutcomesVersion = 1,
                       .preferredCapabilities = std::move(ids),
                       .primaryCapability = std::string(primary.id())};
  engine::Task<void> sending = api->updateProfile(std::move(update));
  co_await std::move(sending);
}

}  // namespace velmora::onboarding
