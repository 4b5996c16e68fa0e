/*
 * Builds the row of tabs once, in the constructor, and afterwards changes only which of them is
 * marked as selected. A position in items_ is also the position in tabs_, the number given to
 * onTap_ and the value compared with current_, so these must stay in step. A tap alone leaves the
 * mark where it is; it moves when setCurrentIndex is called, which goes through restyle.
 */
#include "clientcore/core/widgets/bottom_bar.h"

#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

BottomBar::BottomBar(std::vector<GlassTabItem> items, int currentIndex, std::function<void(int index)> onTap)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), items_(std::move(items)), onTap_(std::move(onTap)),
      current_(currentIndex) {
  theme::setCssClass(*this, theme::css::kBottomBar);
  setAutomationId(*this, "nav.bottom_bar");
  set_homogeneous(true);
  set_spacing(2);
  set_margin_start(12);
  set_margin_end(12);
  set_margin_bottom(12);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* target = Gtk::make_managed<TapTarget>();
    theme::setCssClass(*target, theme::css::kBottomBarTab);
    target->setRole(TapTarget::Role::button);
    target->set_size_request(-1, kTabHeight);
    // Takes the index by value, since the loop variable is gone by the time a tap arrives.
    target->setOnTap([this, i] {
      if (onTap_) onTap_(static_cast<int>(i));
    });
    setAccessibleName(*target, items_[i].label);
    setAutomationId(*target, items_[i].id);
    target->set_tooltip_text(items_[i].label);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    content->set_valign(Gtk::ALIGN_CENTER);
    content->pack_start(*makeGlyph(items_[i].icon, 22), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(items_[i].label);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_lines(1);
    content->pack_start(*label, Gtk::PACK_SHRINK);
    target->add(*content);
    pack_start(*target, Gtk::PACK_EXPAND_WIDGET);
    tabs_.push_back(target);
  }
  restyle();
  show_all();
}

void BottomBar::setCurrentIndex(int index) {
  if (index == current_) return;
  current_ = index;
  restyle();
}

// Visits every tab, so the old mark goes in the same pass that sets the new one. An index that
// matches no tab, such as -1, leaves none selected.
void BottomBar::restyle() {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const bool selected = static_cast<int>(i) == current_;
    tabs_[i]->setSelectedState(selected);
    theme::setCssClass(*tabs_[i], "selected", selected);
  }
}

}  // namespace velmora::widgets
