#pragma once

// GroupedCardRow: one row of a grouped card (AppGroupedCard) standing on its own, for lists that build their
// rows one by one (LazyRows): the card's surface and outline around the row, the rounded corners above the
// first row and below the last, and the indented 1-px divider above every row but the first. Rows placed
// one under the other with no gap read as one card.

#include <gtkmm/box.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/app_card.h"

namespace velmora::widgets {

enum class GroupedPlace { only, first, middle, last };

// The place of row `index` among `count` rows of one card.
GroupedPlace groupedPlace(std::size_t index, std::size_t count);

// Each item with its place in one card, as rowChanges (row_changes.h) compares the rows of a grouped card:
// a row whose place changes is built anew.
template <typename Item>
std::vector<std::pair<Item, GroupedPlace>> withGroupedPlaces(const std::vector<Item>& items) {
  std::vector<std::pair<Item, GroupedPlace>> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out.emplace_back(items[i], groupedPlace(i, items.size()));
  return out;
}

class GroupedCardRow : public Gtk::Box {
 public:
  GroupedCardRow(Gtk::Widget& row, GroupedPlace place, int dividerIndent = kDividerIndentWithIcons);

  GroupedPlace place() const { return place_; }
  bool hasDivider() const { return place_ == GroupedPlace::middle || place_ == GroupedPlace::last; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  GroupedPlace place_;
};

}  // namespace velmora::widgets
