// The master-detail layout in real windows: which panes show at each window and layout width, the close
// button above a detail in both modes, the list kept while the detail covers it, and the call for a detail
// when the side-by-side form has none.
#include "clientcore/core/adaptive/master_detail_layout.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::adaptive {
namespace {

using testing::drainMainLoop;
using testing::runMainLoopUntil;

struct Shown {
  MasterDetailLayout::Mode mode;
  bool master;
  bool pane;
};

class Fixture {
 public:
  Fixture(int windowWidth, int layoutWidth) {
    master_ = Gtk::make_managed<Gtk::Label>("the list");
    layout_ = Gtk::make_managed<MasterDetailLayout>(*master_, "Select an item to view details", "Close");
    // A sibling takes what the layout does not get of the window's width.
    if (layoutWidth < windowWidth) {
      auto* rest = Gtk::make_managed<Gtk::Box>();
      rest->set_size_request(windowWidth - layoutWidth, -1);
      layout_->set_size_request(layoutWidth, -1);
      box_.pack_start(*rest, Gtk::PACK_SHRINK);
    }
    box_.pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
    window_.set_default_size(windowWidth, 600);
    window_.add(box_);
    window_.show_all();
    runMainLoopUntil([&] { return window_.get_mapped() && window_.get_allocated_width() == windowWidth; });
    settle();
  }
  ~Fixture() { drainMainLoop(); }

  void settle() {
    drainMainLoop();
    layout_->queue_resize();
    window_.check_resize();
    drainMainLoop();
  }
  Shown shown() {
    settle();
    return {layout_->mode(), layout_->master().get_child_visible(), layout_->rightPane().get_child_visible()};
  }
  MasterDetailLayout& layout() { return *layout_; }
  int windowWidth() const { return window_.get_allocated_width(); }
  Gtk::Label& master() { return *master_; }

 private:
  Gtk::Window window_;
  Gtk::Box box_;
  Gtk::Label* master_ = nullptr;
  MasterDetailLayout* layout_ = nullptr;
};

using Mode = MasterDetailLayout::Mode;

TEST(MasterDetailLayout, PanesFollowTheWindowAndTheLayoutWidth) {
  struct Case {
    int window;
    int layout;
    bool detail;
    Shown expected;
  };
  for (const Case& c : {Case{839, 839, true, {Mode::masterOnly, true, false}},
                        Case{840, 640, true, {Mode::takingTurns, false, true}},
                        Case{840, 640, false, {Mode::takingTurns, true, false}},
                        Case{840, 641, true, {Mode::sideBySide, true, true}},
                        Case{1280, 1280, false, {Mode::sideBySide, true, true}}}) {
    SCOPED_TRACE(std::to_string(c.window) + " / " + std::to_string(c.layout) +
                 (c.detail ? " with detail" : ""));
    Fixture f(c.window, c.layout);
    if (c.detail) f.layout().setDetail(Gtk::make_managed<Gtk::Label>("the item"));
    const Shown shown = f.shown();
    EXPECT_EQ(f.windowWidth(), c.window);
    EXPECT_EQ(shown.mode, c.expected.mode);
    EXPECT_EQ(shown.master, c.expected.master);
    EXPECT_EQ(shown.pane, c.expected.pane);
  }
}

TEST(MasterDetailLayout, SideBySideSplitsTwoToThreeAndShowsThePlaceholderWithoutADetail) {
  Fixture f(1280, 1001);
  int asked = 0;
  f.layout().setOnDetailMissing([&] { ++asked; });
  ASSERT_EQ(f.shown().mode, Mode::sideBySide);
  EXPECT_EQ(f.layout().master().get_allocated_width(), 400);
  EXPECT_EQ(f.layout().rightPane().get_allocated_width(), 600);
  EXPECT_NE(testing::findByText(f.layout().rightPane(), "Select an item to view details"), nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return asked > 0; }));
  f.layout().setDetail(Gtk::make_managed<Gtk::Label>("the item"));
  const int before = asked;
  f.settle();
  EXPECT_EQ(asked, before);  // a detail is there: nobody is asked again
  EXPECT_EQ(testing::findByText(f.layout().rightPane(), "Select an item to view details"), nullptr);
}

TEST(MasterDetailLayout, TheCloseButtonShowsAboveADetailInBothModesAndTheListStays) {
  for (int layoutWidth : {640, 900}) {
    SCOPED_TRACE(layoutWidth);
    Fixture f(1100, layoutWidth);
    int closed = 0;
    f.layout().setOnClose([&] { ++closed; });
    EXPECT_FALSE(testing::reallyVisible(f.layout().closeButton()));
    auto* detail = Gtk::make_managed<Gtk::Label>("the item");
    f.layout().setDetail(detail);
    f.settle();
    EXPECT_TRUE(testing::reallyVisible(f.layout().closeButton()));
    EXPECT_EQ(f.layout().closeButton().get_tooltip_text(), "Close");
    EXPECT_EQ(MasterDetailLayout::panesTakeTurns(*detail), layoutWidth == 640);
    f.layout().closeButton().clicked();
    EXPECT_EQ(closed, 1);
    f.layout().setDetail(nullptr);
    const Shown back = f.shown();
    EXPECT_TRUE(back.master);
    EXPECT_EQ(&f.layout().master(), &f.master());  // the very list that was left
  }
  Gtk::Label outside("outside");
  EXPECT_FALSE(MasterDetailLayout::panesTakeTurns(outside));
}

// The keyboard goes into a detail that comes with the side-by-side form (whose pane shows only at the next
// layout, while the focus chain skips it), and into one already on screen; a detail replaced before it
// shows takes the request with it.
TEST(MasterDetailLayout, FocusDetailReachesADetailThatIsNotOnScreenYet) {
  Fixture f(1100, 1100);
  f.layout().setSinglePane(true);
  f.settle();
  const auto detailWithButton = [](const char* name) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* button = Gtk::make_managed<Gtk::Button>(name);
    button->set_name(name);
    box->pack_start(*button, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  auto* window = dynamic_cast<Gtk::Window*>(f.layout().get_toplevel());
  ASSERT_NE(window, nullptr);
  const auto focusName = [&] {
    return window->get_focus() ? std::string(window->get_focus()->get_name()) : std::string();
  };

  // As the screens do it: the request at once, the detail when their selection reaches the layout.
  f.layout().focusDetail();
  f.layout().setDetail(detailWithButton("first"));
  f.layout().setSinglePane(false);
  ASSERT_FALSE(f.layout().detail()->get_mapped());
  EXPECT_FALSE(f.layout().detail()->child_focus(Gtk::DIR_TAB_FORWARD)) << "the chain skips it until it shows";
  f.settle();
  EXPECT_EQ(focusName(), "first");

  // The same record again: the detail shown keeps its place and takes the keyboard.
  window->unset_focus();
  f.layout().focusDetail();
  f.settle();
  EXPECT_EQ(focusName(), "first");

  window->unset_focus();
  f.layout().setDetail(nullptr);
  f.layout().setSinglePane(true);
  f.settle();
  f.layout().focusDetail();
  f.layout().setDetail(detailWithButton("replaced"));
  f.layout().setSinglePane(false);
  f.layout().setDetail(detailWithButton("later"));
  f.settle();
  EXPECT_EQ(focusName(), "");
}

// A weak reference that is cleared once the widget is finalized (not only destroyed: a widget that something
// still references stays).
class Finalized {
 public:
  explicit Finalized(Gtk::Widget& widget) { g_weak_ref_init(&ref_, widget.gobj()); }
  ~Finalized() { g_weak_ref_clear(&ref_); }
  Finalized(const Finalized&) = delete;
  Finalized& operator=(const Finalized&) = delete;
  bool operator()() {
    GObject* object = static_cast<GObject*>(g_weak_ref_get(&ref_));
    if (object) g_object_unref(object);
    return object == nullptr;
  }

 private:
  GWeakRef ref_;
};

// Every detail and placeholder that leaves the layout is freed with all its widgets: replaced by another,
// cleared, or still held by the layout when the layout goes.
TEST(MasterDetailLayout, DetailsAndPlaceholdersThatLeaveAreFreed) {
  // As the screens' details are: a box of widgets.
  const auto boxOf = [](const char* text) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::make_managed<Gtk::Button>(text), Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  Gtk::Box* firstDetail = boxOf("first");
  Gtk::Box* secondDetail = boxOf("second");
  Gtk::Box* placeholder = boxOf("loading");
  Gtk::Box* laterPlaceholder = boxOf("nothing yet");
  Finalized first(*firstDetail), second(*secondDetail), gone(*placeholder), kept(*laterPlaceholder);
  {
    Fixture f(1100, 1100);
    f.layout().setPlaceholder(placeholder);
    f.layout().setDetail(firstDetail);
    f.settle();
    f.layout().setDetail(secondDetail);
    f.settle();
    EXPECT_TRUE(first()) << "a replaced detail";
    f.layout().setPlaceholder(laterPlaceholder);
    f.settle();
    EXPECT_TRUE(gone()) << "a placeholder replaced while a detail covered it";
    f.layout().setDetail(nullptr);
    f.settle();
    EXPECT_TRUE(second()) << "a cleared detail";
    EXPECT_FALSE(kept()) << "the placeholder shown";
    f.layout().setDetail(boxOf("third"));
    f.settle();
  }
  drainMainLoop();
  EXPECT_TRUE(kept()) << "the placeholder the layout held while a detail covered it, when the layout went";
}

}  // namespace
}  // namespace velmora::adaptive
