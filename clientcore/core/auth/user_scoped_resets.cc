/*
 * Files copies of reset sets under their slot's index and later invalidates them in index order; a
 * set added after a run waits for the next.
 */
#include "clientcore/core/auth/user_scoped_resets.h"

namespace velmora {

void UserScopedResets::add(UserScopeSlot slot, const engine::ResetSet& set) {
  slots_[static_cast<std::size_t>(slot)].push_back(set);
}

void UserScopedResets::run(engine::ProviderContainer& container) const {
  for (const auto& sets : slots_) {
    for (const auto& set : sets) container.invalidate(set);
  }
}

void resetUserScopedProviders(engine::ProviderContainer& container, const UserScopedResets& resets) {
  resets.run(container);
}

}  // namespace velmora
