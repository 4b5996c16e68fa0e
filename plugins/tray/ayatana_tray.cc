/*
 * Shows the application in the desktop's tray and turns clicks on its menu into callbacks and
 * broadcast keys. The menu exists from construction, while the indicator is made by the first
 * setIcon(), which applies the title and menu set up to then. A session bus watch separately
 * reports whether a tray host is there. GTK and GLib call back with raw pointers, so the
 * destructor ends the watch and expires the handlers' token before it takes the menu down.
 */
#include "plugins/tray/ayatana_tray.h"

namespace velmora::plugins {

using engine::platform::TrayError;
using engine::platform::TrayMenuItem;

// One per clickable item, allocated in buildMenu() and freed by GLib together with the signal
// connection it belongs to.
struct AyatanaTray::ItemHandler {
  // Expires once the tray drops alive_; a click that starts after that returns before it uses
  // `tray`.
  std::weak_ptr<char> alive;
  AyatanaTray* tray;
  std::string key;
  std::function<void()> onClick;
};

// items_ is still empty here, so this builds an empty menu; the first setIcon() therefore has a
// menu to give the indicator.
AyatanaTray::AyatanaTray(std::string id) : id_(std::move(id)) {
  buildMenu();
  watcherWatch_ =
      g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                       &AyatanaTray::onWatcherAppeared, &AyatanaTray::onWatcherVanished, this, nullptr);
}

AyatanaTray::~AyatanaTray() {
  // No callback of the watch runs after this.
  if (watcherWatch_) g_bus_unwatch_name(watcherWatch_);
  // Expired before the menu goes, so an item that GTK keeps longer finds no tray to call.
  alive_.reset();
  destroy();
  if (menu_) {
    gtk_widget_destroy(GTK_WIDGET(menu_));
    g_object_unref(menu_);
  }
}

void AyatanaTray::setIcon(const std::string& icon) {
  if (icon.empty()) throw TrayError("No tray icon was given");
  if (g_path_is_absolute(icon.c_str())) {
    if (!g_file_test(icon.c_str(), G_FILE_TEST_IS_REGULAR))
      throw TrayError("The tray icon file does not exist");
    // Tray hosts find an icon by name in a theme path, so a file is given as its folder and its name.
    gchar* folder = g_path_get_dirname(icon.c_str());
    gchar* base = g_path_get_basename(icon.c_str());
    iconThemePath_ = folder;
    iconName_ = base;
    g_free(folder);
    g_free(base);
    // "/opt/app/tray.png" gives the folder "/opt/app" and the name "tray"; "a.b.png" gives "a.b".
    // A leading dot is kept, since cutting there would leave an empty name.
    if (auto dot = iconName_.rfind('.'); dot != std::string::npos && dot > 0) iconName_.erase(dot);
  } else {
    iconThemePath_.clear();
    iconName_ = icon;
  }
  // True for the first icon and again after destroy(), so a later setIcon() brings the tray back.
  if (!indicator_) {
    indicator_ = app_indicator_new(id_.c_str(), iconName_.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!indicator_) throw TrayError("The tray indicator could not be created");
    app_indicator_set_menu(indicator_, menu_);
    if (!title_.empty()) app_indicator_set_title(indicator_, title_.c_str());
  }
  if (!iconThemePath_.empty()) app_indicator_set_icon_theme_path(indicator_, iconThemePath_.c_str());
  app_indicator_set_icon_full(indicator_, iconName_.c_str(), title_.c_str());
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

void AyatanaTray::setToolTip(const std::string& text) {
  title_ = text;
  if (indicator_) app_indicator_set_title(indicator_, title_.c_str());
}

void AyatanaTray::setContextMenu(std::vector<TrayMenuItem> items) {
  items_ = std::move(items);
  GtkMenu* previous = menu_;
  buildMenu();
  // The indicator gets the new menu before the old one is destroyed, so it is not left pointing at
  // a dead widget.
  if (indicator_) app_indicator_set_menu(indicator_, menu_);
  if (previous) {
    gtk_widget_destroy(GTK_WIDGET(previous));
    g_object_unref(previous);
  }
}

// Menu, items and title stay for a later setIcon(); without an indicator this does nothing.
void AyatanaTray::destroy() {
  if (!indicator_) return;
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(indicator_);
  indicator_ = nullptr;
}

// Overwrites menu_ without freeing it, so a caller that replaces a menu must keep the old pointer
// and release it.
void AyatanaTray::buildMenu() {
  menu_ = GTK_MENU(gtk_menu_new());
  // Takes over the floating reference, which the destructor or setContextMenu() gives back.
  g_object_ref_sink(menu_);
  for (const auto& item : items_) {
    GtkWidget* widget = nullptr;
    if (item.type == TrayMenuItem::Type::separator) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = gtk_menu_item_new_with_label(item.label.c_str());
      auto* handler = new ItemHandler{alive_, this, item.key, item.onClick};
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(&AyatanaTray::onItemActivated), handler,
          [](gpointer data, GClosure*) { delete static_cast<ItemHandler*>(data); }, G_CONNECT_DEFAULT);
    }
    gtk_widget_set_sensitive(widget, item.enabled);
    gtk_widget_show(widget);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
  }
}

void AyatanaTray::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  static_cast<AyatanaTray*>(self)->setHostAvailable(true);
}

void AyatanaTray::onWatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<AyatanaTray*>(self)->setHostAvailable(false);
}

void AyatanaTray::setHostAvailable(bool available) {
  // GLib also reports a name that has no owner at the start; that matches the initial false and is
  // not broadcast.
  if (available == hostAvailable_) return;
  hostAvailable_ = available;
  g_debug("Tray host %s", available ? "answers" : "gone: no StatusNotifier watcher on the session bus");
  hostChanges_.emit(available);
}

void AyatanaTray::onItemActivated(GtkMenuItem*, gpointer data) {
  // Copied first: the callback may replace the menu, which frees this handler.
  const ItemHandler handler = *static_cast<ItemHandler*>(data);
  auto alive = handler.alive.lock();
  if (!alive) return;
  // The item's own callback runs before the broadcast; an item without one still reports its key.
  if (handler.onClick) handler.onClick();
  if (handler.alive.expired()) return;
  handler.tray->clicks_.emit(handler.key);
}

}  // namespace velmora::plugins
