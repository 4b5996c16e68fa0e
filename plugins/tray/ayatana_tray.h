#pragma once

// AyatanaTray: the Tray on libayatana-appindicator (a StatusNotifierItem on the session bus; where the
// desktop has no StatusNotifier host, the library falls back to an XEmbed tray icon). The indicator is
// created at the first setIcon() and owns nothing of ours; the tray owns the GtkMenu it builds and rebuilds
// it whole at every setContextMenu().
//
// The indicator interface has no tooltip of its own; the tooltip text becomes the indicator's title, which
// tray hosts show on hover.
//
// A tray host answers while the StatusNotifier watcher's name (org.kde.StatusNotifierWatcher) has an owner on
// the session bus: the tray follows the name from construction as it comes and goes. Until the bus has told
// whether it is owned, and without a session bus, no host counts as answering.

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/tray.h"

namespace velmora::plugins {

class AyatanaTray : public engine::platform::Tray {
 public:
  // `id` names the indicator to the desktop (the application id).
  explicit AyatanaTray(std::string id);
  ~AyatanaTray() override;
  AyatanaTray(const AyatanaTray&) = delete;
  AyatanaTray& operator=(const AyatanaTray&) = delete;

  void setIcon(const std::string& icon) override;
  void setToolTip(const std::string& text) override;
  void setContextMenu(std::vector<engine::platform::TrayMenuItem> items) override;
  void destroy() override;
  engine::Broadcast<std::string>& menuItemClicks() override { return clicks_; }
  bool hostAvailable() const override { return hostAvailable_; }
  engine::Broadcast<bool>& hostChanges() override { return hostChanges_; }

  // The bus name whose owner is the tray host's watcher.
  static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

  // The menu as built now (for tests; owned by the tray).
  GtkMenu* menu() const { return menu_; }
  // The indicator while the icon is shown, else nullptr.
  AppIndicator* indicator() const { return indicator_; }

 private:
  struct ItemHandler;
  static void onItemActivated(GtkMenuItem* item, gpointer data);
  static void onWatcherAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
  static void onWatcherVanished(GDBusConnection* bus, const gchar* name, gpointer self);
  void setHostAvailable(bool available);
  void buildMenu();

  std::string id_;
  std::string iconName_;
  std::string iconThemePath_;
  std::string title_;
  AppIndicator* indicator_ = nullptr;
  GtkMenu* menu_ = nullptr;
  std::vector<engine::platform::TrayMenuItem> items_;
  engine::Broadcast<std::string> clicks_;
  bool hostAvailable_ = false;
  guint watcherWatch_ = 0;
  engine::Broadcast<bool> hostChanges_;
  // Menu handlers check it: an item may outlive the tray inside a menu that GTK still holds.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace velmora::plugins
