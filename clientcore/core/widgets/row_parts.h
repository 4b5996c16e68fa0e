#pragma once

// The parts of a list row that a recycled row is bound through (its labels, icons, the record its presses
// act on): kept on the row's widget under a key of the list's own and freed with the widget. A list that
// hands rows on (LazyRows::setRecycling, PageRows::setRecycling) finds them again when it binds the row to
// another record.
//
//   auto* parts = widgets::keepRowParts(*row, kPartsKey, new RowParts{.title = title});
//   if (RowParts* parts = widgets::rowPartsOf<RowParts>(row, kPartsKey)) parts->title->set_text(...);

#include <gtkmm/widget.h>

namespace velmora::widgets {

// Gives `parts` to `row`, which frees them when it goes; returns them.
template <typename Parts>
Parts* keepRowParts(Gtk::Widget& row, const char* key, Parts* parts) {
  row.set_data(key, parts, [](void* data) { delete static_cast<Parts*>(data); });
  return parts;
}

// The parts kept on `row` under `key`, or null for a row made without them.
template <typename Parts>
Parts* rowPartsOf(Gtk::Widget& row, const char* key) {
  return static_cast<Parts*>(row.get_data(key));
}

}  // namespace velmora::widgets
