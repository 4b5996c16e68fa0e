/*
 * Holds the sidebar state in memory and stores only the collapsed flag. Each change goes through
 * copyWith, which carries over the members it is not given.
 */
#include "clientcore/core/providers/sidebar_state_notifier.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"

namespace velmora {

// The base takes ref by move before preferences_ is initialised, so the member must use
// this->ref(), not the emptied parameter.
SidebarStateNotifier::SidebarStateNotifier(engine::Ref ref)
    : Notifier(std::move(ref), SidebarState{}),
      preferences_(preferencesOrNone(this->ref(), "Sidebar state", "Providers")) {
  // The store answers from memory, so the stored state is there before the shell is first shown.
  if (preferences_) setState(state().copyWith(preferences_->getBool(kCollapsedKey).value_or(false)));
}

void SidebarStateNotifier::toggleCollapsed() {
  // A replaced notifier also stores nothing, so it cannot overwrite what its successor saved.
  if (!mounted()) return;
  const bool collapsed = !state().isCollapsed;
  setState(state().copyWith(collapsed));
  if (preferences_) preferences_->setBool(kCollapsedKey, collapsed);
}

void SidebarStateNotifier::setPhoneSubIndex(int index) {
  if (index < 0 || index > SidebarState::kMaxPhoneSubIndex) return;
  setState(state().copyWith(std::nullopt, index));
}

void SidebarStateNotifier::setProfileSubIndex(int index) {
  if (index < 0 || index > SidebarState::kMaxProfileSubIndex) return;
  setState(state().copyWith(std::nullopt, std::nullopt, index));
}

void SidebarStateNotifier::resetToDefaults() { setState(state().copyWith(std::nullopt, 0, 0)); }

}  // namespace velmora
