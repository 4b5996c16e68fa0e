#pragma once

// DesktopAppearance: what the desktop says about the look it wants: a dark or a light preference, and
// whether clocks should always show 24 hours.
//
// The desktop portal (org.freedesktop.portal.Settings on the session bus: "color-scheme" of
// "org.freedesktop.appearance", "clock-format" of "org.gnome.desktop.interface") is asked first and followed
// through its SettingChanged signal. Where it has no answer (no portal, or "no preference"), GTK's settings
// decide: gtk-application-prefer-dark-theme, or a theme name ending in "-dark" (Adwaita-dark). The app never
// writes these settings, so what it reads is always the desktop's.
//
// The owner (AppTheme, the pickers' host) keeps the object for as long as it follows the desktop; a reply of
// the portal that arrives after it is gone is dropped.

#include <gio/gio.h>
#include <gtkmm/settings.h>

#include <memory>
#include <optional>

#include "engine/async/broadcast.h"

namespace velmora::theme {

struct PortalRead;

class DesktopAppearance {
 public:
  // `bus` is the session bus where the portal lives; null to ask GTK's settings alone.
  DesktopAppearance(Glib::RefPtr<Gtk::Settings> settings, GDBusConnection* bus);
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  // The session bus of the process, or null when there is none.
  static GDBusConnection* sessionBus();

  bool prefersDark() const;
  bool always24HourClock() const;
  // After either value may have changed.
  engine::Broadcast<void>& changes() { return changes_; }

  // The part of the object that a portal call in flight may still reach (see PortalRead).
  struct Shared;

 private:
  void readPortal();
  static void sendRead(PortalRead* read);
  static void readDone(GObject* source, GAsyncResult* result, gpointer data);
  void portalValue(const char* nameSpace, const char* key, GVariant* value);

  Glib::RefPtr<Gtk::Settings> settings_;
  GDBusConnection* bus_ = nullptr;
  guint signal_ = 0;
  // The portal's answers: nothing until it gave one (or when it says "no preference").
  std::optional<bool> portalDark_;
  std::optional<bool> portal24h_;
  std::shared_ptr<Shared> shared_;
  sigc::connection darkSetting_;
  sigc::connection themeName_;
  engine::Broadcast<void> changes_;
};

}  // namespace velmora::theme
