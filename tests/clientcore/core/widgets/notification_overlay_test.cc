// The notification overlay in a real window: toasts stacked in the top-right corner of a wide window, their
// 4-s lifetime on the fake clock, the close button, the error look, snack bars queued one at a time in a
// compact window, and the incoming call banner, in Arabic too.
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/log_capture.h"

namespace velmora::widgets {
namespace {

using namespace std::chrono_literals;
using testing::drainMainLoop;
using testing::KitTestWindow;
using testing::runMainLoopUntil;

class NotificationOverlayTest : public ::testing::Test {
 protected:
  // Built before a test's body and destroyed after it, so the fake time outlives the windows,
  // which are locals of the test bodies. Lifetimes run on this clock: a notice ages only when a
  // test calls advance.
  velmora::testing::FakeTime clock_;
};

// The tops of the live toasts' cards in the window, oldest first, once laid out.
std::vector<int> cardTops(KitTestWindow& window) {
  // Allocations are only meaningful after a layout pass, so the window settles before any position
  // is read.
  window.settle();
  std::vector<int> tops;
  for (ToastView* toast : window.host().toasts()) {
    int x = 0, y = 0;
    // Converted to the window's coordinates, so the values can be compared with distances from the
    // window's edge whatever containers lie between.
    toast->card().translate_coordinates(window.window(), 0, 0, x, y);
    tops.push_back(y);
  }
  return tops;
}

TEST_F(NotificationOverlayTest, ToastsStackEightyApartAndMoveUpWhenTheOldestLeaves) {
  KitTestWindow window(1024, 768);
  for (const char* text : {"Saved", "Deleted", "Sent"}) AppNotificationOverlay::show(window.page(), text);
  // Being in the host's list is not enough to measure: a toast can be listed before it is on
  // screen. Waiting for the last one to be mapped covers this.
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return window.host().toasts().size() == 3 && window.host().toasts()[2]->get_mapped(); }));
  // The first card sits 16 px from the top and each later one 80 px lower: 16, 16 + 80 = 96, 16 +
  // 160 = 176.
  EXPECT_EQ(cardTops(window), (std::vector<int>{16, 96, 176}));
  for (ToastView* toast : window.host().toasts()) {
    int x = 0, y = 0;
    toast->card().translate_coordinates(window.window(), 0, 0, x, y);
    // The right edge is checked rather than x, since the cards hang from the right: 1008 in this
    // window, which puts a 380-px card at x = 628.
    EXPECT_EQ(x + toast->card().get_allocated_width(), 1024 - 16);
    EXPECT_EQ(toast->card().get_allocated_width(), 380);
    EXPECT_GE(toast->card().get_allocated_height(), 56);
  }

  // Showing the fourth toast halfway through the others' lifetime proves that each toast has its
  // own: at 4 s the first three go while "Copied" is 2 s old and stays, moving up to the top slot
  // at 16.
  clock_.advance(2s);
  AppNotificationOverlay::show(window.page(), "Copied");
  clock_.advance(2s);  // the first three are 4 s old now
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().size() == 1; }));
  EXPECT_EQ(window.host().toasts().front()->message(), "Copied");
  EXPECT_EQ(cardTops(window), (std::vector<int>{16}));
  // Brings "Copied" from 2 s to its own 4 s, 6 s after the test began.
  clock_.advance(2s);
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().empty(); }));
}

TEST_F(NotificationOverlayTest, TheCloseButtonDismissesOneToastAndTheOthersMoveUp) {
  KitTestWindow window(1024, 768);
  // The clock is not advanced in this test, so a toast that disappears was removed by its button
  // and not by its age.
  for (const char* text : {"One", "Two", "Three"}) AppNotificationOverlay::show(window.page(), text);
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().size() == 3; }));
  // Kept for both presses, which come before the main loop runs again. After that the toast may be
  // gone, so the pointer is not used further down.
  ToastView* first = window.host().toasts().front();
  EXPECT_EQ(first->closeButton().get_tooltip_text(), "Close");
  first->closeButton().clicked();
  first->closeButton().clicked();  // a second press while it leaves removes nothing more
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().size() == 2; }));
  std::vector<std::string> left;
  for (ToastView* toast : window.host().toasts()) left.push_back(toast->message());
  EXPECT_EQ(left, (std::vector<std::string>{"Two", "Three"}));
  EXPECT_EQ(cardTops(window), (std::vector<int>{16, 96}));
}

TEST_F(NotificationOverlayTest, WithAnimationsAToastSlidesInAndOutBeforeItGoes) {
  KitTestWindow window(1024, 768, /*animations=*/true);
  AppNotificationOverlay::show(window.page(), "Saved");
  ToastView* toast = window.host().toasts().front();
  // Read straight after the call, before the main loop has run, so the slide-in cannot have
  // finished yet.
  EXPECT_LT(toast->shown(), 1.0);  // enters from the right, transparent
  ASSERT_TRUE(runMainLoopUntil([&] { return toast->shown() == 1.0; }));
  // Whether a frame was drawn with the toast leaving and still there. Read on every frame rather than once
  // after the advance: on a busy machine the advance may draw the whole slide-out before it returns.
  bool slidOut = false;
  // The watch sits on the page and not on the toast, so it keeps running while the toast goes
  // away. It checks the size before front(), because a frame may come after the list has emptied,
  // and returns true to stay installed for the next frame.
  const guint watch = window.page().add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    const auto& toasts = window.host().toasts();
    if (toasts.size() == 1 && toasts.front()->leaving() && toasts.front()->shown() > 0) slidOut = true;
    return true;
  });
  clock_.advance(4s);
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().empty(); }));
  // The callback holds references to locals of this test, so it is taken off before they go out of
  // scope.
  window.page().remove_tick_callback(watch);
  EXPECT_TRUE(slidOut) << "the toast went without sliding out";
}

TEST_F(NotificationOverlayTest, TheKindDecidesTheGlyphAndTheBorder) {
  struct Case {
    bool isError;
    bool isSuccess;
    NotificationKind kind;
    bool errorBorder;
    bool glyph;
  };
  // The last case sets both flags: error wins over success, in the kind as well as in the border.
  // Success has a glyph but no error border, and a plain notice has neither.
  for (const Case& c : {Case{false, false, NotificationKind::plain, false, false},
                        Case{true, false, NotificationKind::error, true, true},
                        Case{false, true, NotificationKind::success, false, true},
                        Case{true, true, NotificationKind::error, true, true}}) {
    SCOPED_TRACE(std::to_string(c.isError) + std::to_string(c.isSuccess));
    KitTestWindow window(1024, 768);
    AppNotificationOverlay::show(window.page(), "Message", c.isError, c.isSuccess);
    // No main loop run is needed here: the toast is in the host's list as soon as show returns.
    ASSERT_EQ(window.host().toasts().size(), 1u);
    ToastView* toast = window.host().toasts().front();
    EXPECT_EQ(toast->kind(), c.kind);
    EXPECT_EQ(toast->card().get_style_context()->has_class("app-toast-error"), c.errorBorder);
    // The close button contributes one image to every card, so a plain toast has one and a toast
    // with a glyph has two.
    EXPECT_EQ(!testing::findAllOf<Gtk::Image>(toast->card()).empty() &&
                  testing::findAllOf<Gtk::Image>(toast->card()).size() == 2u,
              c.glyph);  // the kind's glyph besides the close button's
  }
}

TEST_F(NotificationOverlayTest, TheSameTextTwiceShowsTwoToasts) {
  KitTestWindow window(1024, 768);
  AppNotificationOverlay::showValidationError(window.page(), "Instructions are too long");
  AppNotificationOverlay::showValidationError(window.page(), "Instructions are too long");
  // Equal texts are not merged, even when the first is still showing. The validation call also
  // yields the error kind without being given a flag.
  ASSERT_EQ(window.host().toasts().size(), 2u);
  EXPECT_EQ(window.host().toasts()[1]->kind(), NotificationKind::error);
}

TEST_F(NotificationOverlayTest, ACompactWindowShowsOneSnackBarAtATimeAboveTheNavigation) {
  KitTestWindow window(599, 800);
  // All three are handed over before any time passes, so "Second" and "Third" have to wait. At
  // this width none of them becomes a toast.
  for (const char* text : {"First", "Second", "Third"}) AppNotificationOverlay::show(window.page(), text);
  EXPECT_TRUE(window.host().toasts().empty());
  for (const char* expected : {"First", "Second", "Third"}) {
    SCOPED_TRACE(expected);
    ASSERT_NE(window.host().snackBar(), nullptr);
    EXPECT_EQ(window.host().snackBar()->message(), expected);
    ASSERT_TRUE(runMainLoopUntil([&] { return window.host().snackBar()->get_mapped(); }));
    window.settle();
    // The view found through the host is not what is measured: the bar itself is the widget with
    // this style class inside it, and front() needs at least one match.
    auto* bar = testing::findAll(*window.host().snackBar(), [](Gtk::Widget& w) {
                  return w.get_style_context()->has_class("app-snack-bar");
                }).front();
    int x = 0, y = 0;
    bar->translate_coordinates(window.window(), 0, 0, x, y);
    EXPECT_EQ(x, 16);
    // 16 px stay free on each side, which leaves 567 px of the 599.
    EXPECT_EQ(bar->get_allocated_width(), 599 - 32);
    EXPECT_EQ(y + bar->get_allocated_height(), 800 - 84 - 8);  // 8 px above the navigation island
    // One millisecond short of the lifetime the bar must still be there, and the next millisecond
    // ends it. The 4 s count from when a bar takes its turn, not from when it was queued:
    // otherwise "Second" would run out together with "First" instead of lasting until 8 s.
    clock_.advance(3999ms);
    EXPECT_EQ(window.host().snackBar()->message(), expected);
    clock_.advance(1ms);
    // The host may have no bar for a moment between two messages, so the condition tests for null
    // before reading the message. "Third" has no successor, and its end is awaited after the loop.
    if (std::string(expected) != "Third") {
      ASSERT_TRUE(runMainLoopUntil(
          [&] { return window.host().snackBar() && window.host().snackBar()->message() != expected; }));
    }
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return window.host().snackBar() == nullptr; }));
  EXPECT_EQ(window.host().waitingSnackBars(), 0u);
}

TEST_F(NotificationOverlayTest, ACallBannerOffersAcceptFirstAndGoesOnlyWithItsOwnCall) {
  // One width is in the compact range, where notices are snack bars, and one is wide, where they
  // are toasts. The banner must behave the same in both.
  for (const int width : {360, 1024}) {
    SCOPED_TRACE(width);
    KitTestWindow window(width, 700);
    std::vector<std::string> pressed;
    window.host().showCallBanner(
        "CA-1", {"Incoming call", "From Ada", "Accept", "Reject"}, [&] { pressed.push_back("accept"); },
        [&] { pressed.push_back("reject"); });
    // An ordinary notice shown alongside must neither replace the banner nor push it down from y =
    // 16.
    AppNotificationOverlay::show(window.page(), "Saved");
    window.settle();
    IncomingCallBanner* banner = window.host().callBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->title(), "Incoming call");
    EXPECT_EQ(testing::accessibleName(*banner), "Incoming call. From Ada");
    EXPECT_EQ(testing::accessibleId(banner->acceptButton()), "incoming_call.accept");
    EXPECT_EQ(testing::accessibleId(banner->rejectButton()), "incoming_call.reject");
    int x = 0, y = 0;
    banner->translate_coordinates(window.window(), 0, 0, x, y);
    EXPECT_EQ(y, 16);
    // The tolerance of 1 px absorbs the rounding when an odd width is halved.
    EXPECT_NEAR(x + banner->get_allocated_width() / 2, width / 2, 1) << "centred at the top";

    // Keyboard alone: Enter answers, Shift+Tab reaches Reject.
    EXPECT_EQ(window.window().get_focus(), &banner->acceptButton());
    testing::pressKey(window.window(), GDK_KEY_Return);
    // GDK reports Shift+Tab as its own key, ISO_Left_Tab, so a plain Tab with the shift mask would
    // not be the same event.
    testing::pressKey(window.window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(window.window().get_focus(), &banner->rejectButton());
    testing::pressKey(window.window(), GDK_KEY_space);
    drainMainLoop();
    EXPECT_EQ(pressed, (std::vector<std::string>{"accept", "reject"}));

    window.host().removeCallBanner("CA-9");
    // This also shows that pressing Accept or Reject does not take the banner down: it stays until
    // removeCallBanner is called with the id it was shown under.
    EXPECT_EQ(window.host().callBanner(), banner) << "another call's end leaves it";
    testing::writeScreenshot(window.window(), "kit", "incoming-call-banner-" + std::to_string(width));
    window.host().removeCallBanner("CA-1");
    drainMainLoop();
    EXPECT_EQ(window.host().callBanner(), nullptr);
  }
}

// The label of a container that shows `text`, or nullptr.
Gtk::Label* labelShowing(Gtk::Widget& widget, const std::string& text) {
  // Searches depth first and returns the first label whose whole text is equal; a label that only
  // contains the text does not count.
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && label->get_text() == text) return label;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Label* found = labelShowing(*child, text)) return found;
    }
  }
  return nullptr;
}

// Whether the label draws the pieces in their written order from left to right.
bool drawnLeftToRight(Gtk::Label& label, const std::vector<std::string>& pieces) {
  const Glib::RefPtr<Pango::Layout> layout = label.get_layout();
  // Copied into a std::string so that find counts bytes, which is what index_to_pos expects.
  // Glib::ustring would count characters, and the Arabic letters before the number take two bytes
  // each, so the index would fall short.
  const std::string text = layout->get_text();
  // Starts below zero so that a first piece drawn at x = 0 still passes.
  int previous = -1;
  for (const std::string& piece : pieces) {
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return false;
    const int x = layout->index_to_pos(static_cast<int>(at)).get_x();
    // A piece drawn at or left of the one before it breaks the order. If "415" lies to the left of
    // "1 ", the result is false.
    if (x <= previous) return false;
    previous = x;
  }
  return true;
}

// The Arabic call banner: "من" and the caller's number, which keeps its "+", digits and dashes in their order
// only as a left-to-right isolate; a picture of it goes to build/screenshots/kit/.
TEST_F(NotificationOverlayTest, AnArabicCallBannerShowsTheCallersNumberInItsOrder) {
  // The default direction holds for the whole process, so it is set before the windows are built
  // and put back to left-to-right at the end for the tests that follow.
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_RTL);
  const std::shared_ptr<const AppLocalizations> arabic =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("ar"));
  const std::string number = "+1 415-555-0100";
  // The run without the isolate is the control: after Arabic letters the bidirectional algorithm
  // lays the digit groups out from right to left, so the check must fail there. That shows that
  // the isolate makes the difference and that drawnLeftToRight can tell.
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated ? "isolated" : "as it came");
    KitTestWindow window(1024, 700);
    const std::string body = arabic->notificationFromCaller(isolated ? i18n::isolateForText(number) : number);
    window.host().showCallBanner(
        "CA-1",
        {arabic->notificationIncomingCallTitle(), body, arabic->fcmNotificationAccept(),
         arabic->fcmNotificationReject()},
        [] {}, [] {});
    window.settle();
    IncomingCallBanner* banner = window.host().callBanner();
    ASSERT_NE(banner, nullptr);
    // The label is looked up by the complete body, which in the isolated run includes the
    // invisible isolate characters.
    Gtk::Label* label = labelShowing(*banner, body);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(drawnLeftToRight(*label, {"+", "1 ", "415", "555", "0100"}), isolated);
    if (isolated) testing::writeScreenshot(window.window(), "kit", "incoming-call-banner-ar");
    window.host().removeCallBanner("CA-1");
    drainMainLoop();
  }
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
}

// A notice from a widget that no host holds is logged without its text and lands in no other window's host.
TEST_F(NotificationOverlayTest, AWidgetOutsideAHostShowsNothing) {
  // This window has a working host, which gives a misdirected notice somewhere to land; the label
  // below is never put into it.
  KitTestWindow window(1024, 768);
  Gtk::Label stray("stray");
  testing::LogCapture log;
  AppNotificationOverlay::show(stray, "Nowhere to go");
  AppNotificationOverlay::show(stray, "Nowhere to go", false, true);
  AppNotificationOverlay::showValidationError(stray, "Nowhere to go");
  window.settle();
  // One log entry for each of the three calls: plain, success and validation error.
  EXPECT_EQ(log.count("A notification has no window to show in"), 3);
  EXPECT_EQ(log.count("Nowhere to go"), 0) << "the text of a notice is never logged";
  EXPECT_TRUE(window.host().toasts().empty());
  EXPECT_EQ(window.host().snackBar(), nullptr);
  EXPECT_EQ(window.host().callBanner(), nullptr);
  for (Gtk::Widget* shown : testing::findAll(window.window(), [](Gtk::Widget& w) {
         return dynamic_cast<ToastView*>(&w) || dynamic_cast<SnackBarView*>(&w);
       })) {
    // A view may exist in the window's tree without being shown, so the check is that it is
    // unmapped, not that it is absent.
    EXPECT_FALSE(shown->get_mapped()) << "no notice on screen";
  }
  EXPECT_EQ(testing::findByText(window.window(), "Nowhere to go"), nullptr);
}

}  // namespace
}  // namespace velmora::widgets
