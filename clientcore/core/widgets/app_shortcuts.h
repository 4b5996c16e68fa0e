#pragma once

// The keyboard shortcuts that a kit component names in its tooltip as well as the shell acting on them, so
// that the tooltip and the key always agree.
//
//   target.set_tooltip_text(withShortcutHint(texts.navigationSearchHint(), kFindDestinationShortcut));
//   // "Search screens and workflows (Ctrl+F)"

#include <gdk/gdk.h>

#include <string>
#include <string_view>

namespace velmora::widgets {

struct AppShortcut {
  guint keyval;
  GdkModifierType modifiers;
};

// Opens the destination search.
inline constexpr AppShortcut kFindDestinationShortcut{GDK_KEY_f, GDK_CONTROL_MASK};

// The desktop's label of the shortcut ("Ctrl+F"); empty when it has none.
std::string shortcutLabel(AppShortcut shortcut);
// "<text> (<label>)", or the text alone when the shortcut has no label.
std::string withShortcutHint(std::string_view text, AppShortcut shortcut);

}  // namespace velmora::widgets
