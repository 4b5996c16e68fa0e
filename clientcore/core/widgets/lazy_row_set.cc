/*
 * Keeps two books by row index: heights_, with -1 for an unmeasured row, and built_, the widgets
 * that exist now. A height change marks prefix_ stale, and the next offsetOf or rowAt rebuilds it.
 * Widgets enter through build, which tries the built row, then a spare, then the builder, and
 * leave through release, which offers them to the recycler before destroying them.
 */
#include "clientcore/core/widgets/lazy_row_set.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmora::widgets {
namespace {

constexpr double kDefaultRowHeight = 56;

}  // namespace

LazyRowSet::LazyRowSet(Gtk::Container& list, RowBuilder builder, Options options)
    : list_(list), builder_(std::move(builder)), options_(options), recycler_(list) {
  // A negative spacing could make offsets run backwards, and rowAt's binary search needs them
  // ascending.
  options_.spacing = std::max(0, options_.spacing);
}

void LazyRowSet::resize(std::size_t count, const Gtk::Widget* focused) {
  while (!built_.empty() && std::prev(built_.end())->first >= count)
    release(std::prev(built_.end())->first, focused);
  // Unmeasuring the rows first takes their heights out of the average: cutting heights 40, 60, 80
  // to two rows brings the sum from 180 to 100.
  for (std::size_t i = count; i < heights_.size(); ++i) setHeight(i, -1);
  heights_.resize(count, -1);
  heightsChanged();
}

double LazyRowSet::estimate() const {
  return measuredCount_ ? measuredSum_ / static_cast<double>(measuredCount_) : kDefaultRowHeight;
}

double LazyRowSet::heightOf(std::size_t index) const {
  if (index >= heights_.size()) return 0;
  return heights_[index] >= 0 ? heights_[index] : estimate();
}

// Keeps measuredSum_ and measuredCount_ in step with heights_, so the estimate needs no walk over
// the rows. The index must be below count().
void LazyRowSet::setHeight(std::size_t index, int height) {
  int& known = heights_[index];
  if (known == height) return;
  if (known >= 0) {
    measuredSum_ -= known;
    --measuredCount_;
  }
  known = height;
  if (known >= 0) {
    measuredSum_ += known;
    ++measuredCount_;
  }
  heightsChanged();
}

int LazyRowSet::measure(std::size_t index, Gtk::Widget& row, int width) {
  int minimum = 0;
  int natural = 0;
  row.get_preferred_height_for_width(width, minimum, natural);
  setHeight(index, std::max(minimum, natural));
  return heights_[index];
}

void LazyRowSet::forgetHeights() {
  std::fill(heights_.begin(), heights_.end(), -1);
  measuredSum_ = 0;
  measuredCount_ = 0;
  heightsChanged();
}

void LazyRowSet::setLead(double lead) {
  if (lead == lead_) return;
  lead_ = lead;
  heightsChanged();
}

// With lead 10, spacing 4 and heights 40, unmeasured, 60, the estimate is 50, so rows begin at 10,
// 54 and 108 and the end is 172.
double LazyRowSet::offsetOf(std::size_t index) const {
  if (!prefixValid_) {
    prefix_.resize(heights_.size() + 1);
    const double fallback = estimate();
    double offset = lead_;
    for (std::size_t i = 0; i < heights_.size(); ++i) {
      prefix_[i] = offset;
      offset += (heights_[i] >= 0 ? heights_[i] : fallback) + options_.spacing;
    }
    prefix_[heights_.size()] = offset;
    prefixValid_ = true;
  }
  return prefix_[std::min(index, heights_.size())];
}

std::size_t LazyRowSet::rowAt(double offset) const {
  // Called only to rebuild a stale prefix_ before the search reads it.
  offsetOf(0);
  const auto count = static_cast<std::ptrdiff_t>(heights_.size());
  // The end entry is left out of the search, so an offset past the end gives the last row. With
  // rows beginning at 10, 54 and 108, offset 60 gives row 1.
  const auto after = std::upper_bound(prefix_.begin(), prefix_.begin() + count, offset);
  return after == prefix_.begin() ? 0 : static_cast<std::size_t>(after - prefix_.begin()) - 1;
}

Gtk::Widget* LazyRowSet::widget(std::size_t index) const {
  const auto found = built_.find(index);
  return found == built_.end() ? nullptr : found->second;
}

std::optional<std::size_t> LazyRowSet::indexOf(const Gtk::Widget* child) const {
  for (const auto& [index, widget] : built_) {
    if (widget == child) return index;
  }
  return std::nullopt;
}

Gtk::Widget* LazyRowSet::build(std::size_t index) {
  if (Gtk::Widget* existing = widget(index)) return existing;
  // Null also when the spare could not be rebound; a new row is then made.
  if (Gtk::Widget* handed = recycler_.reuse(index)) {
    built_[index] = handed;
    if (options_.hiddenUntilPlaced) handed->set_child_visible(false);
    return handed;
  }
  Gtk::Widget* row = builder_ ? builder_(index) : nullptr;
  if (!row) return nullptr;
  ++made_;
  built_[index] = row;
  recycler_.built(*row, index);
  if (window_) row->set_parent_window(window_);
  row->set_parent(list_);
  // Hidden before show, which would otherwise map the row at once in a mapped list.
  if (options_.hiddenUntilPlaced) row->set_child_visible(false);
  row->show();
  return row;
}

void LazyRowSet::setRowWindow(Glib::RefPtr<Gdk::Window> window) {
  window_ = std::move(window);
  if (!window_) return;
  for (const auto& [index, row] : built_) row->set_parent_window(window_);
  // Spares need the window too, since a reused row skips the set_parent_window call in build.
  recycler_.forEachSpare([this](Gtk::Widget& row) { row.set_parent_window(window_); });
}

void LazyRowSet::destroy(std::size_t index) {
  const auto found = built_.find(index);
  if (found == built_.end()) return;
  Gtk::Widget* row = found->second;
  // The books let go of the row before unparent, after which the pointer may no longer be valid.
  built_.erase(found);
  recycler_.forget(*row);
  // The row was made for the list alone (a managed widget): dropping the list's reference destroys it.
  row->unparent();
}

void LazyRowSet::release(std::size_t index, const Gtk::Widget* focused) {
  // Either way the index leaves built_, which the loops in resize and releaseAll rely on to end.
  if (!recycler_.keep(built_, index, focused)) destroy(index);
}

void LazyRowSet::releaseAll(const Gtk::Widget* focused) {
  while (!built_.empty()) release(built_.begin()->first, focused);
}

void LazyRowSet::releaseOutside(double from, double to, const Gtk::Widget* focused) {
  for (auto it = built_.begin(); it != built_.end();) {
    const double top = offsetOf(it->first);
    const bool far = top + heightOf(it->first) < from || top > to;
    // Taken first because release erases the current entry.
    const auto next = std::next(it);
    if (far && it->second != focused) release(it->first, focused);
    it = next;
  }
}

void LazyRowSet::destroyAll() {
  while (!built_.empty()) destroy(built_.begin()->first);
  recycler_.dropAll();
}

// Moves the continuing widgets out of built_ but leaves heights_ alone, so old offsets can still
// be read until take.
RemappedRows LazyRowSet::remapped(const std::vector<std::optional<std::size_t>>& from,
                                  const std::function<void(std::size_t row, std::size_t old)>& continued) {
  return remapRows(from, heights_, built_, continued);
}

// The leftovers must go before built_ is replaced, or they would stay parented to the list with no
// index.
void LazyRowSet::take(RemappedRows rows, const Gtk::Widget* focused) {
  // What is left of the old rows goes.
  releaseAll(focused);
  built_ = std::move(rows.built);
  heights_ = std::move(rows.heights);
  measuredSum_ = rows.measuredSum;
  measuredCount_ = rows.measuredCount;
  heightsChanged();
}

// The row's height and place in the count stay; build can make its widget again.
bool LazyRowSet::remove(Gtk::Widget* child) {
  if (const std::optional<std::size_t> index = indexOf(child)) {
    destroy(*index);
    return true;
  }
  return recycler_.drop(child);
}

// `visit` must not add or remove rows, as the walk runs over the live map.
void LazyRowSet::forEach(bool internals, const std::function<void(Gtk::Widget&)>& visit) const {
  for (const auto& [index, row] : built_) visit(*row);
  if (internals) recycler_.forEachSpare(visit);
}

void LazyRowSet::setRecycling(RowRecycler::RowKind kind, RowRecycler::RowRebind rebind) {
  recycler_.set(std::move(kind), std::move(rebind));
}

}  // namespace velmora::widgets
