// PageRows: rows handed on between rows of one kind instead of being destroyed and built anew.
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/page_rows.h"

namespace velmora::widgets {
namespace {

// The most rows that wait to be handed on: about the rows a page of scrolling lets go, with room for a reload
// of every row built.
constexpr std::size_t kMostSpares = 48;

}  // namespace

void PageRows::setRecycling(RowKind kind, RowRebind rebind) {
  rowKind_ = std::move(kind);
  rebind_ = std::move(rebind);
  if (!rowKind_ || !rebind_) dropSpares();
}

void PageRows::releaseRow(std::size_t index) {
  auto found = built_.find(index);
  if (found == built_.end()) return;
  Gtk::Widget* row = found->second;
  auto kind = kinds_.find(row);
  const std::string rowKind = kind == kinds_.end() ? std::string() : kind->second;
  // The row that holds the focus goes (the focus with it) rather than showing another row's item.
  if (rowKind.empty() || !rebind_ || row == get_focus_child() || spareCount_ >= kMostSpares) {
    destroyRow(index);
    return;
  }
  built_.erase(found);
  kinds_.erase(kind);
  // It stays a child (styled, measured once), hidden until a row of its kind takes it.
  row->set_child_visible(false);
  spare_[rowKind].push_back(row);
  ++spareCount_;
}

Gtk::Widget* PageRows::reuse(std::size_t index) {
  if (spareCount_ == 0 || !rowKind_ || !rebind_) return nullptr;
  std::string kind = rowKind_(index);
  auto found = kind.empty() ? spare_.end() : spare_.find(kind);
  if (found == spare_.end() || found->second.empty()) return nullptr;
  Gtk::Widget* row = found->second.back();
  found->second.pop_back();
  --spareCount_;
  if (!rebind_(*row, index)) {
    row->unparent();
    return nullptr;
  }
  kinds_[row] = std::move(kind);
  ++rebound_;
  return row;
}

void PageRows::dropSpares() {
  std::map<std::string, std::vector<Gtk::Widget*>> spare = std::move(spare_);
  spare_.clear();
  spareCount_ = 0;
  for (auto& [kind, rows] : spare)
    for (Gtk::Widget* row : rows) row->unparent();
}

bool PageRows::dropSpare(Gtk::Widget* child) {
  for (auto& [kind, rows] : spare_) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (*it != child) continue;
      rows.erase(it);
      --spareCount_;
      child->unparent();
      return true;
    }
  }
  return false;
}

}  // namespace velmora::widgets
