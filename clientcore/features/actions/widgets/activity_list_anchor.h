#pragma once

// ActivityListAnchor: keeps the row the reader looks at in place while a scrolled activity list changes under
// it (live items at the head, a page, an item that moves). Before the list is rebuilt its owner calls hold();
// the anchor notes where the visible wrapped rows are and, once the next frame has laid the new rows out,
// scrolls by exactly the distance the first of those rows (by key) moved from where the list stood at the
// hold (and once more after the frame that follows, when rows built lazily have settled their heights,
// unless the list was scrolled meanwhile). It also adds up its own scrolling, so that a scroll listener can
// tell it from the user's.
//
//   anchor_.wrap(*row, "item-" + item.id);   // each row of the list, one key each
//   anchor_.hold();                          // before the rows are replaced

#include <gtkmm/scrolledwindow.h>

#include <map>
#include <string>
#include <vector>

#include "clientcore/features/actions/state/list_anchor.h"
#include "engine/async/alive_token.h"

namespace velmora::actions {

class ActivityListAnchor {
 public:
  explicit ActivityListAnchor(Gtk::ScrolledWindow& scroll, double topInset = 0);
  ~ActivityListAnchor();
  ActivityListAnchor(const ActivityListAnchor&) = delete;
  ActivityListAnchor& operator=(const ActivityListAnchor&) = delete;

  // Registers `row` under `key` (a later row with the same key takes it over) for as long as it exists.
  Gtk::Widget& wrap(Gtk::Widget& row, const std::string& key);
  // A row wrapped before that is shown again (moved into a new list): it holds its key again.
  void rewrap(Gtk::Widget& row, const std::string& key) { rows_[key] = &row; }
  void hold();
  void setTopInset(double topInset) { topInset_ = topInset; }
  // The sum of the anchor's own scrolling, in pixels.
  double correction() const { return correction_; }

 private:
  // A row's top and height in the list's coordinates; nothing while it is not laid out in the list.
  std::optional<AnchorRow> measure(const std::string& key, Gtk::Widget& row) const;
  void afterFrame();

  Gtk::ScrolledWindow& scroll_;
  double topInset_;
  std::map<std::string, Gtk::Widget*> rows_;
  std::vector<AnchorRow> held_;
  double heldScroll_ = 0;
  bool holding_ = false;
  // The frames the hold still anchors the list after, and where the first of them left it.
  int framesLeft_ = 0;
  double anchoredAt_ = 0;
  double correction_ = 0;
  gulong afterPaint_ = 0;
  GdkFrameClock* clock_ = nullptr;  // a reference of our own
  engine::AliveToken alive_;        // a row's "destroy" handler stops touching rows_ once the anchor is gone
};

}  // namespace velmora::actions
