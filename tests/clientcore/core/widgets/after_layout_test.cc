// AfterLayout in a real window: a widget that is shown is mapped at once but has its place only after the
// next layout, and the action waits for that place; a target that never gets one runs the action unplaced
// after the given frames; no target, or a newer run, drops the action.
#include "clientcore/core/widgets/after_layout.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <optional>

#include "tests/clientcore/core/widgets/page_test_window.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;
using testing::runMainLoopUntil;

TEST(AfterLayout, WaitsForANewlyShownWidgetToBeLaidOut) {
  PageTestWindow window(600, 400);
  auto& column = window.show(Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL));
  auto* label = Gtk::make_managed<Gtk::Label>("Proof of address");
  column.pack_start(*label, Gtk::PACK_SHRINK);
  label->show();
  // The fault this guards against: mapped, yet still at GTK's placeholder allocation.
  ASSERT_TRUE(label->get_mapped());
  EXPECT_FALSE(AfterLayout::laidOut(*label));

  AfterLayout after(column);
  std::optional<bool> placed;
  std::optional<int> widthThen;
  after.run([label] { return label; },
            [&](bool p) {
              placed = p;
              widthThen = label->get_allocated_width();
            });
  EXPECT_FALSE(placed.has_value()) << "never inside run()";
  ASSERT_TRUE(runMainLoopUntil([&] { return placed.has_value(); }));
  EXPECT_TRUE(*placed);
  EXPECT_GT(*widthThen, 1);
  EXPECT_FALSE(after.pending());
}

TEST(AfterLayout, RunsUnplacedAfterItsFramesOrNotAtAll) {
  PageTestWindow window(600, 400);
  auto& column = window.show(Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL));
  Gtk::Label nowhere("Never shown");  // in no window: it never gets a place

  AfterLayout after(column);
  std::optional<bool> placed;
  after.run([&nowhere] { return &nowhere; }, [&](bool p) { placed = p; }, 3);
  ASSERT_TRUE(runMainLoopUntil([&] { return placed.has_value(); }));
  EXPECT_FALSE(*placed);

  // No target: the wait ends without the action.
  bool ran = false;
  after.run([]() -> Gtk::Widget* { return nullptr; }, [&](bool) { ran = true; });
  ASSERT_TRUE(runMainLoopUntil([&] { return !after.pending(); }));
  EXPECT_FALSE(ran);

  // A newer run replaces the pending one.
  bool first = false, second = false;
  after.run([&nowhere] { return &nowhere; }, [&](bool) { first = true; }, 1000);
  after.run([&nowhere] { return &nowhere; }, [&](bool) { second = true; }, 2);
  ASSERT_TRUE(runMainLoopUntil([&] { return second; }));
  EXPECT_FALSE(first);
  EXPECT_FALSE(after.pending());
}

// A view that owns its wait, as the screens do, destroyed by GTK (its window closed, its parent emptied)
// while the wait is pending: GTK has dropped the wait's tick with the widget, and the wrapper's members go
// after it.
class WaitingView : public Gtk::Box {
 public:
  WaitingView() {
    after_.run([this] { return &nowhere_; }, [](bool) {}, 1000);
  }
  AfterLayout& after() { return after_; }

 private:
  Gtk::Label nowhere_{"Never shown"};
  AfterLayout after_{*this};
};

TEST(AfterLayout, AViewThatGTKDestroysWhileItWaitsGoesQuietly) {
  PageTestWindow window(600, 400);
  auto& column = window.show(Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL));
  auto* view = Gtk::make_managed<WaitingView>();
  column.pack_start(*view, Gtk::PACK_SHRINK);
  view->show();
  ASSERT_TRUE(runMainLoopUntil([&] { return view->get_mapped(); }));
  ASSERT_TRUE(view->after().pending());
  // A GTK critical here fails the test (criticals are fatal in the test programs).
  gtk_widget_destroy(GTK_WIDGET(view->gobj()));
  testing::drainMainLoop();
}

}  // namespace
}  // namespace velmora::widgets
