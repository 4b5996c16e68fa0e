/*
 * Puts a settings portal on a message bus for tests, answering reads from an in-memory map of
 * values. One connection owns the portal's name and object, and a second is opened to the same bus
 * as a client. Values stored with set are seen by later reads, while change also broadcasts
 * SettingChanged. Calls are dispatched through the main context that was the thread default at
 * construction, so that context has to run for a read to be answered.
 */
#include "tests/clientcore/core/theme/fake_portal.h"

#include <stdexcept>

namespace velmora::testing {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// Opens a private connection that the caller must close and unref. The message bus flag makes
// GDBus register with the bus daemon, without which name requests would be refused.
GDBusConnection* connect(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot reach the test bus: " + why);
  }
  return connection;
}

}  // namespace

FakePortal::FakePortal() : service_(connect(bus_.address())), client_(connect(bus_.address())) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{&FakePortal::onCall, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so whoever sees the name appear can
  // already call it. GDBus keeps its own reference to the interface description, which lets the
  // node go right after.
  registration_ = g_dbus_connection_register_object(service_, "/org/freedesktop/portal/desktop",
                                                    node->interfaces[0], &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  GVariant* reply = g_dbus_connection_call_sync(service_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!reply) throw std::runtime_error("the fake portal could not take its name");
  g_variant_unref(reply);
}

FakePortal::~FakePortal() {
  for (auto& [key, value] : values_) g_variant_unref(value);
  // Unregistering stops new calls from being routed to this object before its connection closes.
  g_dbus_connection_unregister_object(service_, registration_);
  g_dbus_connection_close_sync(client_, nullptr, nullptr);
  g_dbus_connection_close_sync(service_, nullptr, nullptr);
  g_object_unref(client_);
  g_object_unref(service_);
}

void FakePortal::set(const std::string& nameSpace, const std::string& key, GVariant* value) {
  auto& slot = values_[{nameSpace, key}];
  if (slot) g_variant_unref(slot);
  // Sinking takes over a freshly built floating value, so callers can pass g_variant_new_* results
  // without unreferencing them.
  slot = g_variant_ref_sink(value);
}

void FakePortal::change(const std::string& nameSpace, const std::string& key, GVariant* value) {
  set(nameSpace, key, value);
  // A null destination broadcasts to every subscriber.
  g_dbus_connection_emit_signal(
      service_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "SettingChanged", g_variant_new("(ssv)", nameSpace.c_str(), key.c_str(), values_[{nameSpace, key}]),
      nullptr);
}

void FakePortal::onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakePortal*>(data);
  const bool one = g_strcmp0(method, "ReadOne") == 0;
  // Imitates a portal that has only Read: the client gets UnknownMethod even though the
  // introspection data lists ReadOne.
  if (one && self->onlyOldRead_) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No such method ReadOne");
    return;
  }
  const char* nameSpace = nullptr;
  const char* key = nullptr;
  // Both strings are borrowed from parameters and must not be freed.
  g_variant_get(parameters, "(&s&s)", &nameSpace, &key);
  const auto found = self->values_.find({nameSpace, key});
  if (found == self->values_.end()) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  // Read wraps the value in one more variant than ReadOne.
  GVariant* value = one ? found->second : g_variant_new_variant(found->second);
  // For a stored uint32 1, ReadOne replies (<uint32 1>) and Read replies (<<uint32 1>>). The tuple
  // takes its own reference, so the map's value survives the reply.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

}  // namespace velmora::testing
