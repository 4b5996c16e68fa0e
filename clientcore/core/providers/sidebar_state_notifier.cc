#include "clientcore/core/providers/sidebar_state_notifier.h"

#include <exception>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/platform_service_providers.h"

namespace velmora {

namespace {

// The store when the start-up has one; a desktop without preferences keeps the state in memory only.
std::shared_ptr<engine::platform::Preferences> storeOf(engine::Ref& ref) {
  try {
    return ref.read(preferencesProvider);
  } catch (const std::exception& error) {
    devWarn("Sidebar state without a preferences store", "Providers", nullptr, std::string(error.what()));
    return nullptr;
  }
}

}  // namespace

SidebarStateNotifier::SidebarStateNotifier(engine::Ref ref)
    : Notifier(std::move(ref), SidebarState{}), preferences_(storeOf(this->ref())) {
  // The store answers from memory, so the stored state is there before the shell is first shown.
  if (preferences_) setState(state().copyWith(preferences_->getBool(kCollapsedKey).value_or(false)));
}

void SidebarStateNotifier::toggleCollapsed() {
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
