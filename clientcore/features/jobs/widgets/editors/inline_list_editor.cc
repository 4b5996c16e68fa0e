/*
 * Shows one row of widgets per item and handles adding, removing and moving rows by button or
 * keyboard, while a derived class holds the items behind virtual hooks. rows_, keys_, the children
 * of rowsBox_ and the derived class's items are parallel sequences, and each operation must change
 * all of them before it calls emit(). Handlers remember a row's key and turn it into a position
 * when they run, since positions shift as the list changes.
 */
#include "clientcore/features/jobs/widgets/editors/inline_list_editor.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"

namespace velmora::jobs {
namespace {

// An image-only button has no text of its own, so the tooltip is also set as its accessible name.
Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*widgets::makeGlyph(glyph, 20));
  button->get_style_context()->add_class(std::string(theme::css::kIconButton));
  button->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  button->set_tooltip_text(tooltip);
  widgets::setAccessibleName(*button, tooltip);
  return button;
}

}  // namespace

// Builds no rows: syncRows() needs the pure virtual hooks, which do not exist yet while the base
// class is being constructed. The derived constructor calls it instead. `texts` is kept by
// reference and must outlive the editor.
InlineListFrame::InlineListFrame(const AppLocalizations& texts, InlineListTexts options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(texts), options_(std::move(options)) {
  if (options_.showLabel) pack_start(*Gtk::make_managed<JobFormLabel>(options_.label), Gtk::PACK_SHRINK);
  empty_.set_text(options_.emptyText);
  empty_.set_xalign(0);
  empty_.set_line_wrap(true);
  empty_.set_margin_bottom(8);
  empty_.get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  // Keeps a show_all() on the form from revealing this text beside existing rows;
  // updateRowControls() alone decides whether it or rowsBox_ is visible.
  empty_.set_no_show_all(true);
  pack_start(empty_, Gtk::PACK_SHRINK);
  rowsBox_.set_no_show_all(true);
  pack_start(rowsBox_, Gtk::PACK_SHRINK);
  auto* addContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  addContent->pack_start(*widgets::makeGlyph(widgets::Glyph::plus, 20), Gtk::PACK_SHRINK);
  addContent->pack_start(*Gtk::make_managed<Gtk::Label>(options_.addLabel), Gtk::PACK_SHRINK);
  add_.add(*addContent);
  add_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAccessibleName(add_, options_.addLabel);
  add_.signal_clicked().connect([this] { add(); });
  pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(add_), Gtk::PACK_SHRINK);
}

// Returns keys_.size() for a key that is not in the list, so callers must check the range. With
// keys 4, 7, 9, key 7 gives 1 and key 5 gives 3.
std::size_t InlineListFrame::indexOfKey(int key) const {
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  return static_cast<std::size_t>(found - keys_.begin());
}

// Only builds the row; syncRows() adds it to the box and to both vectors. Keys count up and are
// not reused, so a handler can never take a later row for its own.
InlineListFrame::Row InlineListFrame::makeRow(std::size_t index) {
  Row row;
  row.key = nextKey_++;
  row.holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row.content = buildRow(index, row.key);
  row.content->set_hexpand(true);
  row.holder->pack_start(*row.content, Gtk::PACK_EXPAND_WIDGET);
  auto* side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  row.remove = iconButton(widgets::Glyph::minus, options_.removeTooltip);
  row.up = iconButton(widgets::Glyph::caretUp, texts_.jobsListMoveUp());
  row.down = iconButton(widgets::Glyph::caretDown, texts_.jobsListMoveDown());
  // The row's show_all() must not reveal these two; updateRowControls() shows them according to
  // position.
  row.up->set_no_show_all(true);
  row.down->set_no_show_all(true);
  const int key = row.key;
  row.remove->signal_clicked().connect([this, key] { remove(indexOfKey(key)); });
  row.up->signal_clicked().connect([this, key] {
    const std::size_t at = indexOfKey(key);
    if (at > 0 && at < keys_.size()) reorder(at, at - 1);
  });
  row.down->signal_clicked().connect([this, key] {
    const std::size_t at = indexOfKey(key);
    // The target counts positions before the removal, so one step down is at + 2: moving row 0
    // below row 1 asks for 2, which reorder() turns into 1.
    if (at + 1 < keys_.size()) reorder(at, at + 2);
  });
  side->pack_start(*row.remove, Gtk::PACK_SHRINK);
  side->pack_start(*row.up, Gtk::PACK_SHRINK);
  side->pack_start(*row.down, Gtk::PACK_SHRINK);
  row.holder->pack_start(*side, Gtk::PACK_SHRINK);
  // A key press climbs from the focused widget through its parents until one handles it, so the
  // holder sees presses made in the row's fields.
  row.holder->signal_key_press_event().connect(
      [this, key](GdkEventKey* event) { return onRowKey(key, event); }, false);
  widgets::setAccessibleName(*row.holder, texts_.jobsListReorder());
  return row;
}

// Returns true only when the row moved. At the end of the list, or without Alt, the event goes on
// to other handlers.
bool InlineListFrame::onRowKey(int key, GdkEventKey* event) {
  if ((event->state & GDK_MOD1_MASK) == 0) return false;
  const std::size_t at = indexOfKey(key);
  if (at >= keys_.size()) return false;
  if (event->keyval == GDK_KEY_Up && at > 0) {
    reorder(at, at - 1);
    return true;
  }
  if (event->keyval == GDK_KEY_Down && at + 1 < keys_.size()) {
    reorder(at, at + 2);
    return true;
  }
  return false;
}

// Matches rows to items by length alone, working at the end: with three rows and two items, the
// last row is destroyed and the first two are kept. Call it after the items have changed, since
// itemCount() is the target.
void InlineListFrame::syncRows() {
  while (rows_.size() < itemCount()) {
    Row row = makeRow(rows_.size());
    rowsBox_.pack_start(*row.holder, Gtk::PACK_SHRINK);
    // rowsBox_ is excluded from show_all(), which therefore never reaches its children; each new
    // row has to be shown directly.
    row.holder->show_all();
    keys_.push_back(row.key);
    rows_.push_back(row);
  }
  while (rows_.size() > itemCount()) {
    gtk_widget_destroy(GTK_WIDGET(rows_.back().holder->gobj()));
    rows_.pop_back();
    keys_.pop_back();
  }
  // Kept rows may now stand for different items, so every row is given its item again, not just
  // the new ones.
  for (std::size_t i = 0; i < rows_.size(); ++i) showItem(i, *rows_[i].content);
  updateRowControls();
}

// The first row has no up button and the last no down button, so a single row has neither.
void InlineListFrame::updateRowControls() {
  empty_.set_visible(rows_.empty());
  rowsBox_.set_visible(!rows_.empty());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].up->set_visible(i > 0);
    rows_[i].down->set_visible(i + 1 < rows_.size());
  }
}

void InlineListFrame::add() {
  appendNewItem();
  syncRows();
  emit();
}

// An index past the end is ignored, which also covers the result of indexOfKey() for an unknown
// key.
void InlineListFrame::remove(std::size_t index) {
  if (index >= rows_.size()) return;
  // The row goes with its own state; the rows after it keep theirs.
  Gtk::Widget* focused = nullptr;
  // The focus has to be read before the row is destroyed, as the window forgets it along with the
  // widget.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) focused = window->get_focus();
  const bool hadFocus = focused && focused->is_ancestor(*rows_[index].holder);
  gtk_widget_destroy(GTK_WIDGET(rows_[index].holder->gobj()));
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
  // The item must go before the loop below, or rows after the gap would be shown the item of their
  // predecessor.
  eraseItem(index);
  for (std::size_t i = 0; i < rows_.size(); ++i) showItem(i, *rows_[i].content);
  updateRowControls();
  if (hadFocus) {
    if (!rows_.empty()) {
      // The focus goes to the row that moved into the gap, or to the new last row: removing index
      // 2 of three rows leaves two, and min(2, 1) picks row 1.
      rows_[std::min(index, rows_.size() - 1)].remove->grab_focus();
    } else {
      add_.grab_focus();
    }
  }
  emit();
}

void InlineListFrame::reorder(std::size_t from, std::size_t to) {
  if (from >= rows_.size() || to > rows_.size()) return;
  // Taking the row out shifts everything after it up by one. In a list of three, a move from 0 to
  // 3 inserts at 2, the end. A move from 1 to 2 becomes 1 to 1 and stops below without a report.
  if (from < to) --to;
  if (from == to) return;
  Row moved = rows_[from];
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), moved);
  const int key = keys_[from];
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(from));
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(to), key);
  // Only the order in the box changes; the widgets are not rebuilt, so the row keeps its fields'
  // state.
  rowsBox_.reorder_child(*moved.holder, static_cast<int>(to));
  moveItem(from, to);
  Gtk::Widget* focused = nullptr;
  // Read before updateRowControls(), since hiding a focused button makes it lose the focus.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) focused = window->get_focus();
  updateRowControls();
  // A move button that disappeared at the list's end hands the focus to its sibling.
  if (focused == moved.up && !moved.up->get_visible()) moved.down->grab_focus();
  if (focused == moved.down && !moved.down->get_visible()) moved.up->grab_focus();
  emit();
}

}  // namespace velmora::jobs
