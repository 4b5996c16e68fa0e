#pragma once

// ScreenDriver: what the screen tests do to a ThemedWindow that shows the app's routes against the fake
// service: let the main loop settle, wait for a state, find widgets by name or text, press them, type keys,
// read the toasts and the requests the service received, give the window the keyboard focus, resize it and
// switch its palette. A fixture derives from it beside ::testing::Test and hands over its window and
// service; it keeps building its own container, router and window, in its own order.

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_service/fake_service.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

class ScreenDriver {
 public:
  virtual ~ScreenDriver() = default;

  void settle() { drivenWindow().settle(); }

  // Waits until `ready` holds, letting requests and the main loop run.
  // Fails the test when `ready` does not come true in time.
  void waitFor(const std::function<bool()>& ready) {
    EXPECT_TRUE(runMainLoopUntil([&] {
      settle();
      return ready();
    })) << "timed out waiting";
  }

  Gtk::Widget& screen() { return drivenWindow().window(); }
  Gtk::Widget* byName(const std::string& name) { return findByName(drivenWindow().window(), name); }
  Gtk::Widget* byText(const std::string& text) { return findByText(drivenWindow().window(), text); }
  bool showsText(const std::string& text) {
    Gtk::Widget* found = findByText(drivenWindow().window(), text);
    return found && reallyVisible(*found);
  }

  // A button is pressed; another widget gets a click near its top start corner.
  void click(Gtk::Widget& widget) {
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
      button->clicked();
    } else {
      clickAt(widget, 10, 10);
    }
    settle();
  }
  void clickName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    click(*found);
  }
  void key(guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    drivenWindow().key(keyval, modifiers);
  }

  // The texts of every toast shown so far that is still on screen.
  std::vector<std::string> notices() { return drivenWindow().toasts(); }
  bool noticed(const std::string& text) {
    for (const std::string& one : notices()) {
      if (one == text) return true;
    }
    return false;
  }

  // The requests the service received for one method and path.
  std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : drivenService().requests()) {
      if (request.method == method && request.path == path) found.push_back(request);
    }
    return found;
  }

  // Gives the window the keyboard focus as the window manager would (Xvfb has none).
  void activate() {
    sendFocusIn(drivenWindow().window());
    settle();
  }

  // The name of the focused widget, or of its nearest ancestor with a dotted name.
  std::string focusName() {
    for (Gtk::Widget* at = drivenWindow().window().get_focus(); at; at = at->get_parent()) {
      const std::string name = at->get_name();
      if (name.find('.') != std::string::npos) return name;
    }
    return {};
  }

  void resize(int width, int height) { drivenWindow().resize(width, height); }
  void setPalette(theme::ThemeMode mode) { drivenWindow().setPalette(mode); }

 protected:
  virtual ThemedWindow& drivenWindow() = 0;
  virtual const FakeService& drivenService() const = 0;
};

}  // namespace velmora::testing
