/*
 * Follows the desktop's dark preference and clock format from two sources, the portal over D-Bus
 * and GTK's settings. Portal values arrive as replies to the first reads and later as signals;
 * both pass through portalValue, which stores them and emits a change only when the stored answer
 * differs. The reads are asynchronous and can outlive the object, so they reach it only through
 * the Shared block, whose pointer the destructor clears.
 */
#include "clientcore/core/theme/desktop_appearance.h"

#include <glib.h>

#include <cstring>
#include <string>

namespace velmora::theme {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterface = "org.gnome.desktop.interface";

// Unwraps the variants around a portal value (Read wraps it twice, ReadOne once).
GVariant* unwrap(GVariant* value) {
  // Takes a reference of its own, so the caller always has exactly one to release, whether or not
  // there was anything to unwrap.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  return inner;
}

bool endsWithDark(const std::string& name) {
  for (const char* suffix : {"-dark", ":dark"}) {
    const std::size_t n = std::strlen(suffix);
    // The size check keeps the pointer from landing before the start of a short name. In
    // "Adwaita-dark", 12 characters long, the comparison starts at index 7; letter case does not
    // matter.
    if (name.size() >= n && g_ascii_strcasecmp(name.c_str() + name.size() - n, suffix) == 0) return true;
  }
  return false;
}

}  // namespace

// What a pending portal call needs of its owner; `owner` is cleared when the owner goes.
struct DesktopAppearance::Shared {
  DesktopAppearance* owner = nullptr;
};

DesktopAppearance::DesktopAppearance(Glib::RefPtr<Gtk::Settings> settings, GDBusConnection* bus)
    : settings_(std::move(settings)),
      bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr),
      shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
  if (settings_) {
    // These fire even while the portal's answer outranks GTK's, so a listener can hear a change
    // that leaves prefersDark as it was.
    darkSetting_ = settings_->property_gtk_application_prefer_dark_theme().signal_changed().connect(
        [this] { changes_.emit(); });
    themeName_ = settings_->property_gtk_theme_name().signal_changed().connect([this] { changes_.emit(); });
  }
  if (bus_) {
    // Subscribed before the first reads go out, so that a change made in between is not missed.
    // The callback holds a plain `this`, which is why the destructor has to unsubscribe.
    signal_ = g_dbus_connection_signal_subscribe(
        bus_, kPortalName, kSettings, "SettingChanged", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
           gpointer data) {
          const char* nameSpace = nullptr;
          const char* key = nullptr;
          GVariant* value = nullptr;
          g_variant_get(parameters, "(&s&sv)", &nameSpace, &key, &value);
          static_cast<DesktopAppearance*>(data)->portalValue(nameSpace, key, value);
          // Only the value needs releasing: "&s" borrows the two strings from `parameters`, while
          // "v" hands over a new reference.
          g_variant_unref(value);
        },
        this, nullptr);
    readPortal();
  }
}

DesktopAppearance::~DesktopAppearance() {
  shared_->owner = nullptr;
  darkSetting_.disconnect();
  themeName_.disconnect();
  if (bus_) {
    if (signal_) g_dbus_connection_signal_unsubscribe(bus_, signal_);
    g_object_unref(bus_);
  }
}

GDBusConnection* DesktopAppearance::sessionBus() {
  // Tried once, on the first call, which blocks until the bus answers. A failure is remembered as
  // null for the rest of the process.
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// One read of a portal setting in flight. It holds the bus, and reaches the owner only through `shared`.
struct PortalRead {
  std::shared_ptr<DesktopAppearance::Shared> shared;
  GDBusConnection* bus;
  // Not owned: both strings must outlive the call, as the constants and literals given by
  // readPortal do.
  const char* nameSpace;
  const char* key;
  bool oldMethod = false;  // Read, which portals before ReadOne answer
};

void DesktopAppearance::readPortal() {
  for (auto [nameSpace, key] :
       {std::pair{kAppearance, "color-scheme"}, std::pair{kInterface, "clock-format"}}) {
    // The record belongs to the pending call and is freed in readDone. The two reads are
    // independent and may finish in either order.
    sendRead(new PortalRead{shared_, G_DBUS_CONNECTION(g_object_ref(bus_)), nameSpace, key});
  }
}

void DesktopAppearance::sendRead(PortalRead* read) {
  g_dbus_connection_call(read->bus, kPortalName, kPortalPath, kSettings, read->oldMethod ? "Read" : "ReadOne",
                         g_variant_new("(ss)", read->nameSpace, read->key), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &DesktopAppearance::readDone, read);
}

void DesktopAppearance::readDone(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PortalRead*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  DesktopAppearance* owner = read->shared->owner;
  if (!reply) {
    // Only an unknown method leads to a second try, and only once, because `oldMethod` is set by
    // then. Any other error, such as a timeout, leaves the portal's answer empty.
    const bool older = !read->oldMethod && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    g_clear_error(&error);
    if (owner && older) {
      read->oldMethod = true;
      sendRead(read);
      // The record and its bus reference now belong to the second call, so they must not be
      // released here.
      return;
    }
  } else {
    if (owner) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      owner->portalValue(read->nameSpace, read->key, value);
      g_variant_unref(value);
    }
    g_variant_unref(reply);
  }
  g_object_unref(read->bus);
  delete read;
}

void DesktopAppearance::portalValue(const char* nameSpace, const char* key, GVariant* value) {
  GVariant* inner = unwrap(value);
  bool changed = false;
  if (std::strcmp(nameSpace, kAppearance) == 0 && std::strcmp(key, "color-scheme") == 0 &&
      g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    // 0: no preference, 1: prefer dark, 2: prefer light.
    const guint32 scheme = g_variant_get_uint32(inner);
    // Stays empty for 0 and for numbers other than 1 and 2, which hands the decision back to GTK's
    // settings.
    std::optional<bool> dark;
    if (scheme == 1) dark = true;
    if (scheme == 2) dark = false;
    changed = dark != portalDark_;
    portalDark_ = dark;
  } else if (std::strcmp(nameSpace, kInterface) == 0 && std::strcmp(key, "clock-format") == 0 &&
             g_variant_is_of_type(inner, G_VARIANT_TYPE_STRING)) {
    const std::optional<bool> always24 = std::strcmp(g_variant_get_string(inner, nullptr), "24h") == 0;
    // The first answer counts as a change even when it is false, because an empty optional differs
    // from one that holds false.
    changed = always24 != portal24h_;
    portal24h_ = always24;
  }
  g_variant_unref(inner);
  // Emitted last, so that listeners that ask again already get the new values.
  if (changed) changes_.emit();
}

bool DesktopAppearance::prefersDark() const {
  // A portal answer of "light" also ends the question here, even if the GTK theme name ends in
  // "-dark".
  if (portalDark_) return *portalDark_;
  if (!settings_) return false;
  return settings_->property_gtk_application_prefer_dark_theme().get_value() ||
         endsWithDark(settings_->property_gtk_theme_name().get_value());
}

bool DesktopAppearance::always24HourClock() const { return portal24h_.value_or(false); }

}  // namespace velmora::theme
