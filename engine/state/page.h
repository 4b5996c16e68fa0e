#pragma once

// Page<Item, Cursor>: one page of a paged list as the service hands it out: its items and the cursor that
// asks for the next page, none on the last page. What a PagedList's loader returns.

#include <optional>
#include <vector>

namespace velmora::engine {

template <typename Item, typename Cursor>
struct Page {
  std::vector<Item> items;
  std::optional<Cursor> next;
};

}  // namespace velmora::engine
