/*
 * Plays the tray watcher over D-Bus with two separate steps: the constructor connects and exports
 * the watcher object, while start() and stop() only claim and release the well-known name. Clients
 * that look the watcher up by name therefore see it come and go, although the object stays
 * registered until destruction. Registration calls append to the item list and announce each item
 * with a signal, and the property handler reads the same list back.
 */
#include "tests/plugins/fake_status_notifier_watcher.h"

#include <stdexcept>

namespace velmora::testing {
namespace {

constexpr const char* kName = "org.kde.StatusNotifierWatcher";
constexpr const char* kPath = "/StatusNotifierWatcher";
constexpr const char* kInterface = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// The bus's answer to a call on the bus itself, as an unsigned number.
guint32 callBus(GDBusConnection* connection, const char* method, GVariant* parameters) {
  GError* error = nullptr;
  // The expected type "(u)" makes GLib turn a reply of another shape into an error, so the
  // unpacking below can rely on a single unsigned number. The -1 selects the default timeout.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, parameters,
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string(method) + " failed: " + message);
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer;
}

}  // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const std::string& address) {
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection_) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("the fake watcher cannot connect: " + message);
  }
  node_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable{
      &FakeStatusNotifierWatcher::onMethodCall, &FakeStatusNotifierWatcher::onGetProperty, nullptr, {}};
  // The handlers get this object as their user data, so the registration must not outlive it; the
  // destructor removes it.
  registration_ = g_dbus_connection_register_object(connection_, kPath, node_->interfaces[0], &vtable, this,
                                                    nullptr, nullptr);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
  // The name is released first, while the connection that the ReleaseName call needs is still
  // open.
  stop();
  if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
  g_dbus_node_info_unref(node_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

bool FakeStatusNotifierWatcher::start() {
  // A repeated request must not reach the bus: it would answer 4 (already the owner) rather than
  // 1, and started_ would turn false while the name is still held.
  if (started_) return true;
  // DBUS_NAME_FLAG_DO_NOT_QUEUE; 1 is DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER.
  started_ = callBus(connection_, "RequestName", g_variant_new("(su)", kName, 4u)) == 1;
  return started_;
}

void FakeStatusNotifierWatcher::stop() {
  if (!started_) return;
  // Cleared before the call, so that a later stop() sends no second release even if this one
  // throws.
  started_ = false;
  callBus(connection_, "ReleaseName", g_variant_new("(s)", kName));
}

void FakeStatusNotifierWatcher::onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar*,
                                             const gchar*, const gchar* method, GVariant* parameters,
                                             GDBusMethodInvocation* invocation, gpointer self) {
  auto* watcher = static_cast<FakeStatusNotifierWatcher*>(self);
  const gchar* service = nullptr;
  // "&s" borrows the string from the parameters instead of copying it. Both methods take exactly
  // one string, so it can be unpacked before the method is known.
  g_variant_get(parameters, "(&s)", &service);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    // An item may name itself by its object path only; it is then the sender's.
    std::string item = service[0] == '/' ? std::string(sender) + service : std::string(service);
    // With sender ":1.7" and service "/StatusNotifierItem" the entry is ":1.7/StatusNotifierItem";
    // a service without a leading slash is kept as given. Repeated registrations are listed again,
    // and stop() leaves the list as it is.
    watcher->items_.push_back(item);
    // The null destination broadcasts the signal to whoever subscribed. kName serves as the
    // interface name here, since the two are the same string.
    g_dbus_connection_emit_signal(connection, nullptr, kPath, kName, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", item.c_str()), nullptr);
  }
  // A host registration comes straight here: it is acknowledged with an empty reply but neither
  // recorded nor announced.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* FakeStatusNotifierWatcher::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                   const gchar* property, GError** error, gpointer self) {
  auto* watcher = static_cast<FakeStatusNotifierWatcher*>(self);
  if (g_strcmp0(property, "RegisteredStatusNotifierItems") == 0) {
    GVariantBuilder items;
    // The explicit "as" type lets an empty list end as a valid empty array.
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& item : watcher->items_) g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
  }
  // Constant, so an item finds a host present even when no host has ever registered.
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

}  // namespace velmora::testing
