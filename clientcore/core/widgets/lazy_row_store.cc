#include "clientcore/core/widgets/lazy_row_store.h"

#include <glibmm/main.h>

#include <utility>

namespace velmora::widgets {

RemappedRows remapRows(const std::vector<std::optional<std::size_t>>& from, const std::vector<int>& heights,
                       std::map<std::size_t, Gtk::Widget*>& built,
                       const std::function<void(std::size_t row, std::size_t old)>& continued) {
  RemappedRows out;
  out.heights.assign(from.size(), -1);
  std::vector<bool> taken(heights.size(), false);
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!from[i] || *from[i] >= heights.size() || taken[*from[i]]) continue;
    const std::size_t old = *from[i];
    taken[old] = true;
    out.heights[i] = heights[old];
    if (const auto row = built.find(old); row != built.end()) {
      out.built.emplace(i, row->second);
      built.erase(row);
    }
    if (continued) continued(i, old);
  }
  for (const int height : out.heights) {
    if (height < 0) continue;
    out.measuredSum += height;
    ++out.measuredCount;
  }
  return out;
}

LayoutRequest::LayoutRequest(Gtk::Widget& list, std::function<bool()> ready, std::function<void()> layout)
    : list_(list), ready_(std::move(ready)), layout_(std::move(layout)) {}

LayoutRequest::~LayoutRequest() { fallback_.disconnect(); }

void LayoutRequest::request() {
  list_.queue_allocate();
  requestedAt_ = layouts_;
  if (fallback_.connected()) return;
  fallback_ = Glib::signal_idle().connect(
      [this] {
        // Laid out since the latest request: nothing was dropped.
        if (layouts_ == requestedAt_ && ready_()) layout_();
        return false;
      },
      G_PRIORITY_LOW);
}

namespace {

// About the rows a page of scrolling lets go, with room for a reload of every row built.
constexpr std::size_t kMostSpares = 48;

// A row that left under the pointer or while pressed shows neither on the item it is handed on to: the
// hover and press states of the row and of everything in it go.
void clearPointerStates(GtkWidget* widget) {
  gtk_widget_unset_state_flags(widget,
                               static_cast<GtkStateFlags>(GTK_STATE_FLAG_PRELIGHT | GTK_STATE_FLAG_ACTIVE));
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { clearPointerStates(child); }, nullptr);
}

}  // namespace

RowRecycler::RowRecycler(Gtk::Container& list) : list_(list) {
  // GTK destroys a container's children through the walk that leaves internals out: the spares go first.
  destroying_ = g_signal_connect(
      list_.gobj(), "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<RowRecycler*>(self)->dropAll(); }), this);
}

RowRecycler::~RowRecycler() {
  // The list's object is gone first when GTK finalises it before its wrapper; its dispose took the spares.
  if (GtkContainer* list = list_.gobj()) g_signal_handler_disconnect(list, destroying_);
  dropAll();
}

void RowRecycler::set(RowKind kind, RowRebind rebind) {
  kind_ = std::move(kind);
  rebind_ = std::move(rebind);
  if (!kind_ || !rebind_) dropAll();
}

void RowRecycler::built(Gtk::Widget& row, std::size_t index) {
  if (kind_ && rebind_) kinds_[&row] = kind_(index);
}

bool RowRecycler::keep(std::map<std::size_t, Gtk::Widget*>& built, std::size_t index,
                       const Gtk::Widget* focused) {
  const auto found = built.find(index);
  if (found == built.end() || found->second == focused) return false;
  Gtk::Widget& row = *found->second;
  const auto kind = kinds_.find(&row);
  if (kind == kinds_.end() || kind->second.empty() || !rebind_ || count_ >= kMostSpares) return false;
  // It stays a child, hidden and unmapped until a row of its kind takes it.
  row.set_child_visible(false);
  spare_[kind->second].push_back(&row);
  kinds_.erase(kind);
  built.erase(found);
  ++count_;
  return true;
}

Gtk::Widget* RowRecycler::reuse(std::size_t index) {
  if (count_ == 0 || !kind_ || !rebind_) return nullptr;
  std::string kind = kind_(index);
  auto found = kind.empty() ? spare_.end() : spare_.find(kind);
  if (found == spare_.end() || found->second.empty()) return nullptr;
  Gtk::Widget* row = found->second.back();
  found->second.pop_back();
  --count_;
  if (!rebind_(*row, index)) {
    row->unparent();
    return nullptr;
  }
  clearPointerStates(row->gobj());
  kinds_[row] = std::move(kind);
  ++rebound_;
  return row;
}

bool RowRecycler::drop(Gtk::Widget* child) {
  for (auto& [kind, rows] : spare_) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (*it != child) continue;
      rows.erase(it);
      --count_;
      child->unparent();
      return true;
    }
  }
  return false;
}

void RowRecycler::dropAll() {
  std::map<std::string, std::vector<Gtk::Widget*>> spare = std::move(spare_);
  spare_.clear();
  count_ = 0;
  for (auto& [kind, rows] : spare)
    for (Gtk::Widget* row : rows) row->unparent();
}

void RowRecycler::forEachSpare(const std::function<void(Gtk::Widget&)>& visit) const {
  for (const auto& [kind, rows] : spare_)
    for (Gtk::Widget* row : rows) visit(*row);
}

}  // namespace velmora::widgets
