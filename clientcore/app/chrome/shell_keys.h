#pragma once

// ShellKeys: the window's keyboard shortcuts, all of them in one table and one handler. The root screen makes
// one for the life of its window and gives it the actions; the chrome shows the shortcut of a visible control
// in its tooltip (shortcutHint).
//
//   Escape, Alt+Left   back, as the root screen does it (the page's own back button, else the title bar's
//                      back), only on a page that has a way back (keyboardBackApplies) and only when nothing
//                      before took the key: a dialog, or a control of the page that uses the key itself (a
//                      search field that stops its search)
//   Ctrl+Q             quit, as the tray's "Quit" does
//   Ctrl+,             open the settings
//   Ctrl+F             open the destination search
//
// The shortcuts with Ctrl act before the focused control sees the key (no field of the app uses them); back
// acts after it, from the window's own handler, so whatever the focus or an open dialog does with Escape
// wins. Keys of other keyboard layouts (Arabic, Cyrillic) match by the key's place on the first layout, as
// GTK's own accelerators do.

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::widgets {

enum class ShellCommand { back, quit, openSettings, findDestination };

struct ShellShortcut {
  guint keyval;
  GdkModifierType modifiers;
  ShellCommand command;
};

// Every shortcut, the first of each command being the one a tooltip names.
const std::vector<ShellShortcut>& shellShortcuts();

// The command of a key press: `keyval` and `state` as the event has them, `layoutKeyval` the same key read on
// the first keyboard layout (for other layouts; 0 when unknown). None: not a shortcut of the shell.
std::optional<ShellCommand> shellCommandFor(guint keyval, GdkModifierType state, guint layoutKeyval = 0);

// The shortcut of a command as GTK writes it for this desktop ("Ctrl+F").
std::string shortcutLabel(ShellCommand command);
// A tooltip that also names the shortcut: "Settings (Ctrl+,)".
std::string shortcutHint(std::string_view text, ShellCommand command);

// Whether the keyboard's back acts on a location's path: not on the tab roots ("/build", "/dashboard",
// "/actions", "/calendar", "/phone", "/profile"), and not on the pages that have no way back of their own
// (the sign-in screen, the start-up screen, the device limit screen, the deletion notice, the call).
bool keyboardBackApplies(std::string_view path);

struct ShellKeyActions {
  // The current location's path, and whether a dialog of the app is open.
  std::function<std::string()> path;
  std::function<bool()> dialogOpen;
  std::function<void()> back;
  std::function<void()> quit;
  std::function<void()> openSettings;
  std::function<void()> findDestination;
};

class ShellKeys {
 public:
  // Follows `root` into whatever window holds it; `root` outlives this.
  ShellKeys(Gtk::Widget& root, ShellKeyActions actions);
  ~ShellKeys();
  ShellKeys(const ShellKeys&) = delete;
  ShellKeys& operator=(const ShellKeys&) = delete;

  // Runs the command of a key press; true when it was the shell's. `afterFocus`: the focused control and the
  // dialogs have had the key.
  bool handle(const GdkEventKey& event, bool afterFocus);

 private:
  void attach();
  void detach();

  Gtk::Widget& root_;
  ShellKeyActions actions_;
  Gtk::Window* window_ = nullptr;
  sigc::connection before_;
  sigc::connection after_;
  sigc::connection hierarchy_;
};

}  // namespace velmora::widgets
