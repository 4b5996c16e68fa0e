#pragma once

// ScreenDriver: what the screen tests do to a ThemedWindow that shows the app's routes against the fake
// service: let the main loop settle, wait for a state, find widgets by name or text, press them, type keys,
// read the toasts and the requests the service received, give the window the keyboard focus, resize it,
// switch its palette, and check that a screen lays out right to left or fits the window's width. The screen
// tests of the features stand on SignedInScreens (signed_in_screens.h), which builds the window for it;
// another fixture derives from it beside ::testing::Test and hands over its own window and service.

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_service/fake_service.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"
#include "tests/support/widget_widths.h"

namespace velmora::testing {

class ScreenDriver {
 public:
  virtual ~ScreenDriver() = default;

  void settle() { drivenWindow().settle(); }

  // Waits until `ready` holds, letting requests and the main loop run and the window lay out between looks.
  // Fails the test at the caller's line (saying `what`) when `ready` does not come true in time.
  void waitFor(const std::function<bool()>& ready, std::string_view what = {},
               std::source_location where = std::source_location::current()) {
    if (!testing::waitFor(ready, {.before = [this] { settle(); }}))
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "timed out waiting " << what;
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
  // Every message the user was told since the window was shown, on screen still or gone.
  const std::vector<std::string>& told() { return drivenWindow().told(); }
  bool noticed(const std::string& text) {
    for (const std::string& one : told()) {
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

  // The widget named `name` is on screen and lays out right to left (as a right-to-left catalog has it).
  void expectRightToLeft(const std::string& name,
                         std::source_location where = std::source_location::current()) {
    Gtk::Widget* found = byName(name);
    if (!found) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no " << name;
    } else if (found->get_direction() != Gtk::TEXT_DIR_RTL) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << name << " lays out left to right";
    }
  }
  // What the window shows fits its width: GTK asks no more than the window's width for it.
  void expectFitsTheWidth(std::source_location where = std::source_location::current()) {
    settle();
    Gtk::Window& window = drivenWindow().window();
    const int width = window.get_width();
    if (minimumWidth(window) > width)
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "wider than the window's " << width << " px:\n"
          << describeHolders(holdersOfWidth(window, width));
  }

  void resize(int width, int height) { drivenWindow().resize(width, height); }
  void setPalette(theme::ThemeMode mode) { drivenWindow().setPalette(mode); }

 protected:
  virtual ThemedWindow& drivenWindow() = 0;
  virtual const FakeService& drivenService() const = 0;
};

}  // namespace velmora::testing
