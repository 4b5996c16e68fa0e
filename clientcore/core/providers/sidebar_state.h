#pragma once

// SidebarState: the sidebar of the wide layout: collapsed to icons or not, and which sub-destination of the
// phone and profile tabs it has selected. The sub-indices follow the order of the sidebar's sub-items:
// phone 0 recents, 1 contacts, 2 messages; profile 0 overview, 1 plan.

#include <optional>

namespace velmora {

struct SidebarState {
  static constexpr int kMaxPhoneSubIndex = 2;
  static constexpr int kMaxProfileSubIndex = 1;

  bool isCollapsed = false;
  int phoneSubIndex = 0;
  int profileSubIndex = 0;

  // This state with the given members replaced.
  SidebarState copyWith(std::optional<bool> collapsed = std::nullopt, std::optional<int> phone = std::nullopt,
                        std::optional<int> profile = std::nullopt) const {
    return SidebarState{.isCollapsed = collapsed.value_or(isCollapsed),
                        .phoneSubIndex = phone.value_or(phoneSubIndex),
                        .profileSubIndex = profile.value_or(profileSubIndex)};
  }

  bool operator==(const SidebarState&) const = default;
};

}  // namespace velmora
