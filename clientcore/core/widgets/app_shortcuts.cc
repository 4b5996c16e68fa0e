/*
 * Turns a shortcut into the label GTK gives it and appends that to a text, so "Search" with Ctrl+F
 * becomes "Search (Ctrl+F)".
 */
#include "clientcore/core/widgets/app_shortcuts.h"

#include <gtk/gtk.h>

#include <memory>

namespace velmora::widgets {

std::string shortcutLabel(AppShortcut shortcut) {
  // GTK allocates the label for the caller, hence the g_free deleter.
  std::unique_ptr<gchar, decltype(&g_free)> label(
      gtk_accelerator_get_label(shortcut.keyval, shortcut.modifiers), &g_free);
  return label ? std::string(label.get()) : std::string();
}

std::string withShortcutHint(std::string_view text, AppShortcut shortcut) {
  const std::string label = shortcutLabel(shortcut);
  if (label.empty()) return std::string(text);
  return std::string(text) + " (" + label + ")";
}

}  // namespace velmora::widgets
