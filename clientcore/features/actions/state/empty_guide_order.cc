/*
 * Sorts three fixed workflows by a rank taken from the user's preferences.
 */
#include "clientcore/features/actions/state/empty_guide_order.h"

#include <algorithm>

namespace velmora::actions {

std::array<VelmoraCapability, 3> emptyGuideOrder(const std::vector<VelmoraCapability>& preferred) {
  const auto rank = [&preferred](VelmoraCapability capability) {
    const auto found = std::find(preferred.begin(), preferred.end(), capability);
    if (found != preferred.end()) return static_cast<std::size_t>(found - preferred.begin());
    // Adding the list's size puts each unlisted capability behind all listed ones. Preferred
    // capabilities outside the three only use up rank numbers, and of duplicates the first counts.
    return preferred.size() + static_cast<std::size_t>(static_cast<VelmoraCapability::Value>(capability));
  };
  std::array<VelmoraCapability, 3> order{VelmoraCapability::aiAssistant, VelmoraCapability::meetingRecorder,
                                         VelmoraCapability::aiReceptionist};
  std::stable_sort(order.begin(), order.end(),
                   [&rank](VelmoraCapability a, VelmoraCapability b) { return rank(a) < rank(b); });
  return order;
}

}  // namespace velmora::actions
