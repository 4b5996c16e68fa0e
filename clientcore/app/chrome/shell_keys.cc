/*
 * Turns key presses on the window that holds root into shell commands. One table of shortcuts
 * serves both the matching and the labels shown in tooltips. ShellKeys connects the same handler
 * to the window twice, before and after GTK's own key handling; back acts in the second pass only,
 * the other commands in the first. The connections follow root when it moves to another window.
 */
#include "clientcore/app/chrome/shell_keys.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <memory>

#include "clientcore/core/widgets/app_shortcuts.h"

namespace velmora::widgets {
namespace {

constexpr GdkModifierType kNone = static_cast<GdkModifierType>(0);

// The pages whose screens offer no way back: signed-out entry points and the pages a session is held on (the
// consent gate leads on by its consents or out by signing out).
constexpr std::array<std::string_view, 6> kNoBackPages = {
    "/login", "/splash", "/device-management", "/account-deletion", "/call", "/legal/consent"};
constexpr std::array<std::string_view, 6> kTabRoots = {"/build",    "/dashboard", "/actions",
                                                       "/calendar", "/phone",     "/profile"};

// Drops Caps Lock, Num Lock and the like, which would otherwise break the exact comparison of
// modifiers.
GdkModifierType significant(GdkModifierType state) {
  return static_cast<GdkModifierType>(state & gtk_accelerator_get_default_mod_mask());
}

}  // namespace

// Letters must be listed in lower case, since pressed keys are lowered before matching. The order
// counts for labels: shortcutLabel takes a command's first entry, so back is shown as Escape, not
// Alt+Left.
const std::vector<ShellShortcut>& shellShortcuts() {
  static const std::vector<ShellShortcut> shortcuts = {
      {GDK_KEY_Escape, kNone, ShellCommand::back},
      {GDK_KEY_Left, GDK_MOD1_MASK, ShellCommand::back},
      {GDK_KEY_q, GDK_CONTROL_MASK, ShellCommand::quit},
      {GDK_KEY_comma, GDK_CONTROL_MASK, ShellCommand::openSettings},
      {widgets::kFindDestinationShortcut.keyval, widgets::kFindDestinationShortcut.modifiers,
       ShellCommand::findDestination},
  };
  return shortcuts;
}

std::optional<ShellCommand> shellCommandFor(guint keyval, GdkModifierType state, guint layoutKeyval) {
  const GdkModifierType modifiers = significant(state);
  const guint typed = gdk_keyval_to_lower(keyval);
  // This is the same physical key read in the first layout group, so Ctrl+Q can also match when
  // the active layout types another letter there. Zero means there is none and never matches.
  const guint placed = gdk_keyval_to_lower(layoutKeyval);
  for (const ShellShortcut& shortcut : shellShortcuts()) {
    if (shortcut.modifiers != modifiers) continue;
    if (typed == shortcut.keyval || (placed != 0 && placed == shortcut.keyval)) return shortcut.command;
  }
  return std::nullopt;
}

std::string shortcutLabel(ShellCommand command) {
  for (const ShellShortcut& shortcut : shellShortcuts()) {
    if (shortcut.command != command) continue;
    std::unique_ptr<gchar, decltype(&g_free)> label(
        gtk_accelerator_get_label(shortcut.keyval, shortcut.modifiers), &g_free);
    return label ? std::string(label.get()) : std::string();
  }
  return {};
}

std::string shortcutHint(std::string_view text, ShellCommand command) {
  const std::string label = shortcutLabel(command);
  if (label.empty()) return std::string(text);
  return std::string(text) + " (" + label + ")";
}

// Paths are compared whole: back is refused on "/phone" but applies on a path below it, and on an
// empty one.
bool keyboardBackApplies(std::string_view path) {
  const auto is = [path](std::string_view page) { return path == page; };
  return std::none_of(kTabRoots.begin(), kTabRoots.end(), is) &&
         std::none_of(kNoBackPages.begin(), kNoBackPages.end(), is);
}

ShellKeys::ShellKeys(Gtk::Widget& root, ShellKeyActions actions) : root_(root), actions_(std::move(actions)) {
  hierarchy_ = root_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { attach(); });
  attach();
}

// The handlers capture this, so they must be disconnected before the object goes away.
ShellKeys::~ShellKeys() {
  hierarchy_.disconnect();
  detach();
}

// get_toplevel returns the topmost ancestor even when that is no window, hence the extra test.
// Returning early for the same window keeps a single pair of handlers.
void ShellKeys::attach() {
  Gtk::Container* top = root_.get_toplevel();
  auto* window = top && top->get_is_toplevel() ? dynamic_cast<Gtk::Window*>(top) : nullptr;
  if (window == window_) return;
  detach();
  window_ = window;
  if (!window_) return;
  before_ = window_->signal_key_press_event().connect(
      [this](GdkEventKey* event) { return handle(*event, false); }, false);
  after_ = window_->signal_key_press_event().connect(
      [this](GdkEventKey* event) { return handle(*event, true); }, true);
}

void ShellKeys::detach() {
  before_.disconnect();
  after_.disconnect();
  window_ = nullptr;
}

bool ShellKeys::handle(const GdkEventKey& event, bool afterFocus) {
  const auto state = static_cast<GdkModifierType>(event.state);
  guint layoutKeyval = 0;
  if (event.window) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, state, 0, &layoutKeyval, nullptr,
                                        nullptr, nullptr);
  }
  const std::optional<ShellCommand> command = shellCommandFor(event.keyval, state, layoutKeyval);
  if (!command) return false;
  const bool dialogOpen = actions_.dialogOpen && actions_.dialogOpen();
  if (*command == ShellCommand::back) {
    // Waiting for the second pass lets the focused widget use Escape or Alt+Left first; once a
    // widget consumes the key, GTK does not run that pass.
    if (!afterFocus || dialogOpen || !actions_.back) return false;
    if (!keyboardBackApplies(actions_.path ? actions_.path() : std::string())) return false;
    actions_.back();
    return true;
  }
  if (afterFocus) return false;
  switch (*command) {
    // Quit is the one command that an open dialog does not hold back.
    case ShellCommand::quit:
      if (!actions_.quit) return false;
      actions_.quit();
      return true;
    case ShellCommand::openSettings:
      if (dialogOpen || !actions_.openSettings) return false;
      actions_.openSettings();
      return true;
    case ShellCommand::findDestination:
      if (dialogOpen || !actions_.findDestination) return false;
      actions_.findDestination();
      return true;
    case ShellCommand::back:
      break;
  }
  return false;
}

}  // namespace velmora::widgets
