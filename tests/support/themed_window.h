#pragma once

// The window every screen test stands on: animations off, the app's theme on the screen in the palette a
// test asks for, and a router's view shown in a real window, with the notification host around it when the
// test gives the texts of its toasts. The test keeps its own router (and whatever the router builds its
// screens from); the window takes its view down before the router goes (takeDown, or the destructor).
//
//   ThemedWindow frame(theme::ThemeMode::dark);
//   frame.show(*router, 1024, 720, texts);
//   frame.settle();

#include <gtk/gtk.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/notification_views.h"
#include "engine/router/router.h"
#include "engine/router/view/router_view.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

class ThemedWindow {
 public:
  // `mode` system follows the desktop, whose dark preference is turned off for the test.
  explicit ThemedWindow(theme::ThemeMode mode = theme::ThemeMode::light, bool animations = false) {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = animations;
    if (mode == theme::ThemeMode::system) {
      Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
    }
    widgets::registerGlyphIcons();
    theme_ = std::make_unique<theme::AppTheme>(
        Gdk::Screen::get_default(),
        std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(), nullptr), mode);
  }
  ~ThemedWindow() {
    takeDown();
    theme_.reset();
    drainMainLoop();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }
  ThemedWindow(const ThemedWindow&) = delete;
  ThemedWindow& operator=(const ThemedWindow&) = delete;

  // Shows `router`'s view at `width` x `height` (inside a notification host when `texts` is given) and
  // waits until the window is on screen at that width.
  void show(engine::Router& router, int width, int height,
            std::shared_ptr<const AppLocalizations> texts = {}) {
    router_ = &router;
    view_ = std::make_unique<engine::RouterView>(router);
    if (texts) {
      host_ = std::make_unique<widgets::NotificationHost>(*view_, std::move(texts));
      host_->signalShown().connect(
          [this](const std::string& message, widgets::NotificationKind) { told_.push_back(message); });
      window_.add(*host_);
    } else {
      window_.add(*view_);
    }
    window_.set_default_size(width, height);
    window_.show_all();
    runMainLoopUntil([&] { return window_.get_mapped() && window_.get_allocated_width() == width; });
    drainMainLoop();
  }

  // Closes the router's modals and takes the host and the view down, while the router still stands. What
  // stood must have stopped laying out (expectLaidOut).
  void takeDown() {
    if (!router_) return;
    expectLaidOut();
    router_->rootNavigator().closeAll();
    drainMainLoop();
    window_.remove();
    host_.reset();
    view_.reset();
    router_ = nullptr;
    drainMainLoop();
  }

  // Lays the window out now, as the next frames would.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      drainMainLoop();
      window_.check_resize();
    }
    drainMainLoop();
  }

  // Fails the test when the window, once settled, still lays out frame after frame: a widget that changes
  // its own margins or size on each allocation (two owners of one margin), which in the program keeps a
  // core busy for as long as the page shows.
  void expectLaidOut() {
    // A page that settled lays out in no frame; one that reacts to the last change or ends an animation, in
    // a few; one whose size or margin has two owners lays out in every frame for as long as it shows.
    constexpr int kBusyFramesAllowed = 60;
    EXPECT_LE(framesUntilLaidOut(kBusyFramesAllowed + 1), kBusyFramesAllowed)
        << "the window still lays out in every frame after it settled: two owners of one size or margin?";
  }

  // Settles, then runs frames until one lays nothing out: what the frames after a change do (a new widget's
  // style comes at the next frame's style pass and can change its size, and a list keeps its anchor then),
  // however the frame clock's timer fell among the turns of a busy machine's loop.
  void settleFrames() { framesUntilLaidOut(60); }

  // Fails the test when the window cannot be `width` wide: its page asks for more (a row that does not wrap,
  // a fixed width), which a user's window of that width would cut. Such a window stays at the width its page
  // asks for, which is waited for instead, rather than the guard's whole time.
  void resize(int width, int height) {
    settle();
    int minimum = 0;
    int natural = 0;
    window_.get_preferred_width(minimum, natural);
    EXPECT_LE(minimum, width) << "the window cannot be " << width << " px wide: its page asks for " << minimum
                              << " px";
    const int reachable = std::max(width, minimum);
    window_.resize(width, height);
    runMainLoopUntil([&] { return window_.get_width() == reachable && window_.get_height() == height; });
    settle();
  }

  // The new palette's colours reach the glyphs (symbolic icons, drawn from a cache that only a frame's
  // style pass renews) by the next frame: the window is drawn after it.
  void setPalette(theme::ThemeMode mode) {
    theme_->setMode(mode);
    settle();
    nextFrame();
  }

  // Lays out first: focus moves by the widgets' places, and a widget shown since the last frame has none yet.
  void key(guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) {
    settle();
    pressKey(window_, keyval, state);
    settle();
  }

  // Draws the window as it is now into build/screenshots/<folder>/<name>.png.
  std::string screenshot(const std::string& folder, const std::string& name) {
    settle();
    return writeScreenshot(window_, folder, name);
  }

  // The texts of the toasts shown so far that are still on screen, oldest first (none without a host).
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    if (host_) {
      for (widgets::ToastView* toast : host_->toasts()) out.push_back(toast->message());
    }
    return out;
  }

  // Every message the host was handed since the window was shown, oldest first, whether or not it is still
  // on screen: a toast lives 4 s, and a test starved that long while it settles would miss one that came and
  // went.
  const std::vector<std::string>& told() const { return told_; }

  Gtk::Window& window() { return window_; }
  engine::RouterView& view() { return *view_; }
  widgets::NotificationHost& host() { return *host_; }
  theme::AppTheme& theme() { return *theme_; }

 private:
  // Settles, then runs frames until one allocates nothing or `limit` frames went; returns the frames that
  // allocated.
  int framesUntilLaidOut(int limit) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
    Gtk::Widget* child = window_.get_child();
    if (!clock || !child || !window_.get_mapped()) return 0;
    settle();
    int allocations = 0;
    sigc::connection counting =
        child->signal_size_allocate().connect([&allocations](Gtk::Allocation&) { ++allocations; });
    int busyFrames = 0;
    for (; busyFrames < limit; ++busyFrames) {
      allocations = 0;
      const gint64 start = gdk_frame_clock_get_frame_counter(clock);
      gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
      runMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) > start; });
      drainMainLoop();
      if (allocations == 0) break;
    }
    counting.disconnect();
    return busyFrames;
  }

  // Waits until the window's frame clock has run a whole frame (its style and layout pass) from now.
  void nextFrame() {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
    if (!clock) return;
    const gint64 start = gdk_frame_clock_get_frame_counter(clock);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
    runMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) > start; });
    settle();
  }

  std::unique_ptr<theme::AppTheme> theme_;
  engine::Router* router_ = nullptr;
  std::unique_ptr<engine::RouterView> view_;
  std::unique_ptr<widgets::NotificationHost> host_;
  std::vector<std::string> told_;
  Gtk::Window window_;
};

}  // namespace velmora::testing
