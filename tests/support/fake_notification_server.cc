/*
 * Plays a desktop's notification daemon on the session bus. The constructor opens a private
 * connection, registers the object and then claims the well-known name; after that GDBus delivers
 * calls through onMethodCall to handle, which records them and replies. Signals leave through emit
 * on the same connection, so a client sees them coming from the owner of the name. The recorded
 * calls double as the server's memory: handle looks through notifies_ to decide whether a
 * notification replaces an earlier one. The destructor settles calls left unanswered before it
 * closes the connection.
 */
#include "tests/support/fake_notification_server.h"

#include <stdexcept>

namespace velmora::testing {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// GDBus checks incoming calls against this description before passing them on, which is why handle
// can unpack parameters with fixed format strings. A new method has to be declared here as well as
// handled there.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Opens a new connection rather than taking GLib's shared one, so the caller gets a unique name of
// its own and can close it without disturbing users of the shared one. The caller owns the result.
// A failure throws, with the error's text copied before the GError is freed.
GDBusConnection* ownConnection() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("no session bus: " + message);
  }
  // The message bus flag makes GDBus greet the bus daemon, which assigns the unique name; without
  // that step the connection could not request a name.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!connection) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot connect to the session bus: " + message);
  }
  return connection;
}

}  // namespace

FakeNotificationServer::FakeNotificationServer(std::vector<std::string> capabilities)
    : capabilities_(std::move(capabilities)), connection_(ownConnection()) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::onMethodCall, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a client that reacts to the name
  // appearing finds the object already there.
  registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable, this,
                                                    nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the node can go now.
  g_dbus_node_info_unref(node);
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", kName, 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // Stays 0 when the call itself fails, so a failed request and a refused one both end in the
  // throw below.
  guint32 result = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  if (result != 1 /* DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER */)
    throw std::runtime_error("the notification server's name is taken");
}

FakeNotificationServer::~FakeNotificationServer() {
  // Returning an error consumes the invocation and frees its caller from waiting for a reply until
  // a timeout.
  for (GDBusMethodInvocation* invocation : unanswered_) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "server gone");
  }
  g_dbus_connection_unregister_object(connection_, registration_);
  // The errors above are only queued; flushing sends them before the close, which also makes the
  // bus release the name.
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

void FakeNotificationServer::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* method, GVariant* parameters,
                                          GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<FakeNotificationServer*>(self)->handle(method, parameters, invocation);
}

void FakeNotificationServer::handle(const gchar* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation) {
  // A call that arrives while hung is kept but not recorded: it raises no counter and adds nothing
  // to notifies_ or closeCalls_. Switching hung_ off affects later calls only; those already kept
  // wait for the destructor.
  if (hung_) {
    unanswered_.push_back(invocation);
    return;
  }
  const std::string name = method;
  if (name == "GetCapabilities") {
    ++capabilityQueries_;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& capability : capabilities_) g_variant_builder_add(&list, "s", capability.c_str());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "fake-server", "velmora-tests", "1.0", "1.2"));
  } else if (name == "Notify") {
    RecordedNotify call;
    const gchar *appName = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    GVariantIter* actions = nullptr;
    GVariantIter* hints = nullptr;
    // The & formats borrow strings from parameters, so they are copied into the record below. The
    // two iterators are owned here and have to be freed.
    g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &appName, &call.replacesId, &icon, &summary, &body,
                  &actions, &hints, &call.expireTimeout);
    call.appName = appName;
    call.appIcon = icon;
    call.summary = summary;
    call.body = body;
    const gchar* action = nullptr;
    while (g_variant_iter_loop(actions, "&s", &action)) call.actions.emplace_back(action);
    g_variant_iter_free(actions);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The loop releases the previous value on each round and the last one when it runs out, so
    // leaving it early would require releasing value by hand.
    while (g_variant_iter_loop(hints, "{&sv}", &key, &value)) {
      gchar* printed = g_variant_print(value, TRUE);
      call.hints[key] = printed;
      g_free(printed);
    }
    g_variant_iter_free(hints);
    // A number is reused only if this server gave it out before. For example, a first call with
    // replacesId 0 gets 1, a second with replacesId 1 gets 1 again, and a third with the unknown
    // replacesId 7 gets 2.
    bool replacing = false;
    for (const auto& earlier : notifies_)
      replacing = replacing || (call.replacesId != 0 && earlier.assignedId == call.replacesId);
    call.assignedId = replacing ? call.replacesId : nextId_++;
    const std::uint32_t id = call.assignedId;
    notifies_.push_back(std::move(call));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // The number is not checked against notifies_, so closing an unknown notification is recorded
    // and signalled too.
    closeCalls_.push_back(id);
    // As servers do: the signal goes out before the reply.
    closeNotification(id, 3);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                               method);
  }
}

// Broadcasts to whoever subscribed, as the destination is null, and takes over the floating
// parameters. The flush means the signal has been sent by the time a test goes on.
void FakeNotificationServer::emit(const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, signal, parameters, nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

void FakeNotificationServer::invokeAction(std::uint32_t id, const std::string& key) {
  emit("ActionInvoked", g_variant_new("(us)", id, key.c_str()));
}

void FakeNotificationServer::closeNotification(std::uint32_t id, std::uint32_t reason) {
  emit("NotificationClosed", g_variant_new("(uu)", id, reason));
}

void FakeNotificationServer::emitActionFromElsewhere(std::uint32_t id, const std::string& key,
                                                     const char* destination) {
  // The new connection has a different unique name, so a client that compares the sender with the
  // owner of the notification name can tell this signal apart, though path, interface and member
  // are the same.
  GDBusConnection* other = ownConnection();
  g_dbus_connection_emit_signal(other, destination, kPath, kInterface, "ActionInvoked",
                                g_variant_new("(us)", id, key.c_str()), nullptr);
  // Flushed before closing, or the queued signal could be lost with the connection.
  g_dbus_connection_flush_sync(other, nullptr, nullptr);
  g_dbus_connection_close_sync(other, nullptr, nullptr);
  g_object_unref(other);
}

}  // namespace velmora::testing
