#pragma once

// ItemSnapshot: where one item stood in the lists of an action notifier, and as what, before an optimistic
// change; restoring it puts exactly those records back at those places, so that a failed update or delete
// leaves the lists as they were for that item (the other items keep whatever happened to them meanwhile).

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"

namespace velmora {

struct ItemSnapshot {
  struct Place {
    int list = 0;  // the notifier's own numbering of its lists
    std::size_t index = 0;
    ActionResponse record;
  };
  std::string id;
  std::vector<Place> places;
};

namespace item_lists {

// Every place of `id` in `list` (numbered `number`), appended to `snapshot`.
inline void record(ItemSnapshot& snapshot, int number, const std::vector<ActionResponse>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == snapshot.id) snapshot.places.push_back({number, i, list[i]});
  }
}

// `list` without `id`, then with the snapshot's records of list `number` back at their places (an index past
// the end appends).
inline std::vector<ActionResponse> restored(std::vector<ActionResponse> list, int number,
                                            const ItemSnapshot& snapshot) {
  std::erase_if(list, [&](const ActionResponse& item) { return item.id == snapshot.id; });
  for (const ItemSnapshot::Place& place : snapshot.places) {
    if (place.list != number) continue;
    const std::size_t at = std::min(place.index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), place.record);
  }
  return list;
}

}  // namespace item_lists

}  // namespace velmora
