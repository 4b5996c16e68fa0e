#pragma once

// BottomBar: the navigation of compact windows, a floating island of the four primary tabs at the bottom of
// the window: each tab an icon above its label, the selected one filled with the tint wash. A tab is a
// TapTarget (focusable, Enter and Space, one accessibility node named by its label, the tab's id as its
// automation id); a tap hands its index to the owner, who selects.

#include <gtkmm/box.h>

#include <functional>
#include <vector>

#include "clientcore/core/widgets/primary_tab_items.h"
#include "clientcore/core/widgets/tap_target.h"

namespace velmora::widgets {

class BottomBar : public Gtk::Box {
 public:
  static constexpr int kTabHeight = 52;

  BottomBar(std::vector<GlassTabItem> items, int currentIndex, std::function<void(int index)> onTap);

  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }
  TapTarget& tab(int index) { return *tabs_.at(static_cast<std::size_t>(index)); }
  int count() const { return static_cast<int>(tabs_.size()); }

 private:
  void restyle();

  std::vector<GlassTabItem> items_;
  std::function<void(int)> onTap_;
  int current_;
  std::vector<TapTarget*> tabs_;
};

}  // namespace velmora::widgets
