/*
 * Hosts the views in a stack with one slot each, and moves a single switcher widget between their
 * headers. A tap on the switcher only asks `go` for a new location; the view changes when
 * setView() is called, which builds a missing view, shows its slot and re-seats the switcher.
 * Headers attach and detach on their own, so view_, headers_ and switcherHeight_ together decide
 * which header holds the switcher and which ones just reserve room for it.
 */
#include "clientcore/features/activity/activity_screen.h"

#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/tools_tray.h"

namespace velmora::activity {

using widgets::ActivityHeader;

ActivityScreen::ActivityScreen(const AppLocalizations& texts, ActivityViewBuilder buildView,
                               std::function<void(const std::string&)> go)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), buildView_(std::move(buildView)), go_(std::move(go)) {
  widgets::setAutomationId(*this, "activity");
  markHost(*this);
  std::vector<widgets::AppCapsuleTab> tabs;
  for (const ActivityViewTab& tab : activityViewTabs(texts)) tabs.push_back({tab.label, tab.id});
  ownedSwitcher_ = std::make_unique<widgets::AppCapsuleTabs>(std::move(tabs), 0, [this](int chosen) {
    if (std::optional<std::string> target = activitySwitchTarget(view_, chosen); target && go_) go_(*target);
  });
  switcher_ = ownedSwitcher_.get();
  switcher_->set_margin_start(16);
  switcher_->set_margin_end(16);
  widgets::setAutomationId(*switcher_, "activity.switcher");
  switcher_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // A height of 1 or less is not a real layout yet. An unchanged height returns too, so the
    // headers are told only when the room to reserve differs.
    if (allocation.get_height() <= 1 || allocation.get_height() == switcherHeight_) return;
    switcherHeight_ = allocation.get_height();
    for (ActivityHeader* header : headers_) {
      if (header && header->view() != view_) header->reserveSwitcherHeight(switcherHeight_);
    }
  });
  switcher_->show_all();
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  stack_.set_hhomogeneous(true);
  stack_.set_vhomogeneous(true);
  for (int i = 0; i < kActivityViewCount; ++i) {
    slots_[i] = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    slots_[i]->set_hexpand(true);
    slots_[i]->set_vexpand(true);
    // Kept alive but not shown until selected: a hidden view's actions stay out of the tools tray.
    widgets::chrome_scopes::setHidden(*slots_[i], true);
    stack_.add(*slots_[i], "view" + std::to_string(i));
  }
  pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

ActivityScreen::~ActivityScreen() {
  // The stack and its views are destroyed after this body, so headers still attached learn first
  // that their host is going.
  for (ActivityHeader* header : headers_) {
    if (header) header->hostGone();
  }
  unmarkHost(*this);
}

void ActivityScreen::setView(int view, std::optional<FirstResultHandoff> firstResultHandoff,
                             std::optional<std::string> source) {
  // An index out of range falls back to the feed, which keeps the array accesses below in bounds.
  if (view < 0 || view >= kActivityViewCount) view = 0;
  // Only the view on screen owns the tab's tools: the others withdraw theirs, the shown one publishes.
  if (view != view_) {
    for (int i = 0; i < kActivityViewCount; ++i) widgets::chrome_scopes::setHidden(*slots_[i], i != view);
  }
  // The hand-off and the source are used only when the view is built; a later call for the same
  // view just shows it.
  if (loaded_.select(view) && buildView_) {
    Gtk::Widget* root = buildView_(
        ActivityViewArguments{.view = view, .firstResultHandoff = firstResultHandoff, .source = source});
    if (root) {
      root->set_hexpand(true);
      root->set_vexpand(true);
      slots_[view]->pack_start(*root, Gtk::PACK_EXPAND_WIDGET);
      root->show();
      roots_[view] = root;
    }
  }
  // A header that attaches during the build above still meets the old view_ and only reserves
  // height. placeSwitcher() seats the switcher once view_ is new. The first call counts as a
  // change, since view_ starts at -1.
  const bool changed = view != view_;
  view_ = view;
  stack_.set_visible_child(*slots_[view]);
  switcher_->setSelectedIndex(view);
  if (changed) placeSwitcher();
}

Gtk::Widget* ActivityScreen::viewRoot(int view) const {
  return view >= 0 && view < kActivityViewCount ? roots_[view] : nullptr;
}

int ActivityScreen::viewOf(Gtk::Widget& widget) const {
  for (int i = 0; i < kActivityViewCount; ++i) {
    // A slot is not its own ancestor, so passing the slot itself gives -1.
    if (widget.is_ancestor(*slots_[i])) return i;
  }
  return -1;
}

void ActivityScreen::attachHeader(ActivityHeader& header) {
  const int view = header.view();
  if (view < 0 || view >= kActivityViewCount) return;
  headers_[view] = &header;
  if (view == view_) {
    placeSwitcher();
  } else {
    header.reserveSwitcherHeight(switcherHeight_);
  }
}

void ActivityScreen::detachHeader(ActivityHeader& header) {
  for (ActivityHeader*& held : headers_) {
    if (held == &header) {
      // The switcher is taken back before the header is forgotten, because it must outlive that
      // header and move on to another one.
      header.releaseSwitcher(*switcher_);
      held = nullptr;
    }
  }
}

void ActivityScreen::placeSwitcher() {
  // Releases come before the hold, because a GTK widget can have only one parent. Going from view
  // 0 to view 2, headers 0 and 1 let go and reserve the height, then header 2 takes the switcher;
  // a header not attached yet is skipped.
  for (ActivityHeader* header : headers_) {
    if (header && header->view() != view_) {
      header->releaseSwitcher(*switcher_);
      header->reserveSwitcherHeight(switcherHeight_);
    }
  }
  if (view_ >= 0 && headers_[view_]) headers_[view_]->holdSwitcher(*switcher_);
}

}  // namespace velmora::activity
