#pragma once

// AppCapsuleTabs: the segmented pill control (the monthly and yearly switch of the plan tab): the tabs share
// a pill card equally, the selected one on a hairline fill that fades in over the motion duration. When the
// desktop's text scale makes 14-px text larger than 18 px, or when equal shares of the width are too narrow
// for the longest label (a compact window), the tabs become a row that scrolls sideways, each at least
// 104 px wide and as wide as its label, so that long labels never squeeze or end in an ellipsis. A row that
// scrolls shows a chevron on a fade at each edge with more tabs beyond it, and the vertical wheel scrolls it.
//
// The selection is the owner's: a tap (also on the selected tab) reports the tab's index, and the owner
// answers with setSelectedIndex. Each tab is one button for assistive technology with its automation id, its
// label and its selected state.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/core/widgets/tap_target.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct AppCapsuleTab {
  std::string label;
  std::string identifier;  // the tab's automation id ("billing.cadence.monthly")
};

// The desktop's text scale (gtk-xft-dpi against 96 dpi); 1 when it is not set.
double textScaleOf(const Gtk::Widget& widget);
// Whether tabs at this text scale scroll: 14 px scaled is above 18 px.
constexpr bool capsuleTabsScroll(double textScale) { return 14 * textScale > 18; }

class AppCapsuleTabs : public Gtk::Box {
 public:
  static constexpr int kScrollingTabMinWidth = 104;

  AppCapsuleTabs(std::vector<AppCapsuleTab> tabs, int selectedIndex, std::function<void(int)> onSelected);
  ~AppCapsuleTabs() override;

  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  bool scrolls() const { return scrolls_; }
  std::size_t size() const { return tabs_.size(); }
  TapTarget& tab(std::size_t index) { return *tabs_.at(index)->target; }
  // How far the selected fill of a tab has faded in (0..1).
  double fillOf(std::size_t index) const { return tabs_.at(index)->fill; }
  // The marks at the start and the end edge of a scrolling row (null while the tabs share the width).
  Gtk::Widget* startMark() const { return startMark_; }
  Gtk::Widget* endMark() const { return endMark_; }
  Gtk::ScrolledWindow* scroller() const { return scroller_; }

 private:
  struct Tab {
    AppCapsuleTab definition;
    TapTarget* target = nullptr;
    Gtk::Label* label = nullptr;
    double fill = 0;
    std::unique_ptr<Motion> motion;
  };

  void layout();
  // Scrolls a scrolling row so that the selected tab stands wholly in view (after the row's next layout).
  void revealSelected();
  void scrollToSelected();
  // The width equal shares need to show every label whole.
  int wholeLabelsWidth() const;
  void paint(Tab& tab);
  void restyleLabel(Tab& tab, bool selected);
  Gtk::Widget* edgeMark(bool end);
  // Shows each edge's mark while tabs lie beyond that edge.
  void showEdgeMarks();
  bool wheel(GdkEventScroll* event);

  std::function<void(int)> onSelected_;
  int selected_;
  bool scrolls_ = false;
  // Equal shares of the last width given are too narrow for the labels.
  bool narrow_ = false;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Widget* scrollFrame_ = nullptr;  // the scroller with its edge marks over it
  Gtk::Widget* startMark_ = nullptr;
  Gtk::Widget* endMark_ = nullptr;
  AppCard* card_ = nullptr;
  sigc::connection dpi_;
  // After the widgets: each tab's motion ticks on its tab and goes first.
  std::vector<std::unique_ptr<Tab>> tabs_;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
