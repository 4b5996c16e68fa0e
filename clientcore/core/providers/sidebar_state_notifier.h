#pragma once

// SidebarStateNotifier (sidebarStateProvider): the sidebar state of the wide layout for the whole process,
// never reset. It starts with the collapsed state stored under "sidebar_collapsed" (false when absent or
// unreadable) and stores every toggle; the sub-indices live in memory only. The navigation rail and the
// adaptive scaffold toggle it, select sub-destinations on route changes and reset them on a tab switch; the
// phone tab's wide layout and the profile screen select too.
//
//   container.read(sidebarStateProvider.notifier()).setPhoneSubIndex(2);   // "tab=messages"

#include <memory>

#include "clientcore/core/providers/sidebar_state.h"
#include "engine/platform/preferences.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {

class SidebarStateNotifier : public engine::Notifier<SidebarState> {
 public:
  static constexpr const char* kCollapsedKey = "sidebar_collapsed";

  explicit SidebarStateNotifier(engine::Ref ref);

  // Flips the collapsed state at once, then stores it. A failed write is not reported; the state stays.
  void toggleCollapsed();
  // Index 0..2; any other index changes nothing.
  void setPhoneSubIndex(int index);
  // Index 0..1; any other index changes nothing.
  void setProfileSubIndex(int index);
  // Both sub-indices back to 0; the collapsed state stays.
  void resetToDefaults();

 private:
  std::shared_ptr<engine::platform::Preferences> preferences_;
};

inline const engine::NotifierProvider<SidebarStateNotifier> sidebarStateProvider{"sidebarStateProvider"};

}  // namespace velmora
