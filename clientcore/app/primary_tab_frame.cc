/*
 * Lays out the current page above the tab row and keeps the two in step with the router. Clicks go
 * out through branches_, branch changes come back to the row, and location changes replace the
 * first-result hand-off.
 */
#include "clientcore/app/primary_tab_frame.h"

#include "clientcore/core/widgets/app_capsule_tabs.h"

namespace velmora {

PrimaryTabFrame::PrimaryTabFrame(engine::Router& router, Gtk::Widget& child, engine::ShellBranches branches,
                                 const AppLocalizations& texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      branches_(branches),
      firstResult_(FirstResultHandoff::fromUri(router.location())) {
  // The order of the labels is the branch order: index 0 is Build and index 3 is You. Reordering
  // one side alone would open the wrong tab.
  tabs_ = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{{texts.navigationBuild(), "navigation.tab.build"},
                                          {texts.navigationActivity(), "navigation.tab.activity"},
                                          {texts.glassNavigationRailPhone(), "navigation.tab.phone"},
                                          {texts.navigationYou(), "navigation.tab.you"}},
      static_cast<int>(branches_.current()), [this](int index) {
        const auto tab = static_cast<std::size_t>(index);
        // With tab 2 on screen, a click on 2 passes initialLocation true, while a click on 1
        // passes false.
        branches_.go(tab, {.initialLocation = tab == branches_.current()});
      });
  // Subscribed after tabs_ is made, since the callback dereferences it.
  followingBranch_ =
      branches_.onChange([this](std::size_t index) { tabs_->setSelectedIndex(static_cast<int>(index)); });
  followingLocation_ = router.locationChanges().listen(
      [this](const std::string& location) { firstResult_ = FirstResultHandoff::fromUri(location); });
  tabs_->set_margin_start(16);
  tabs_->set_margin_end(16);
  tabs_->set_margin_top(8);
  tabs_->set_margin_bottom(8);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*tabs_, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora
