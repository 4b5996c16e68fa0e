// velmora-atspi-probe: reads a running program's accessibility tree over AT-SPI, as a screen reader does,
// from outside the program (the program's own main loop answers, so the reader must be another process).
//
//   velmora-atspi-probe tree <pid>                        the tree of the program's windows as JSON on stdout
//   velmora-atspi-probe act <pid> <accessible id> <name>  runs the action <name> of the node with that id
//
// Each node of the tree: {"role", "name", "description", "id", "states": [...], "actions": [...], "text"
// (only for nodes with the text interface), "children": [...]}. The program is looked for among the
// applications of the desktop for up to 20 s (its bridge registers while it starts); exit status 0 on
// success, 1 with a line on stderr otherwise.
//
// It speaks the AT-SPI protocol itself on the accessibility bus (GDBus, blocking calls, nothing cached), as
// libatspi does underneath: libatspi's own blocking calls handle the program's change signals in between and
// deadlock in a reader without a main loop. libatspi gives the names of the states.
#include <atspi/atspi-constants.h>
#include <atspi/atspi.h>
#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

struct Node {
  std::string bus;
  std::string path;
};

GDBusConnection* a11y = nullptr;

// One blocking call on the accessibility bus; null (and a line on stderr) when it fails.
GVariant* call(const Node& node, const char* interface, const char* method, GVariant* parameters,
               const char* replyType) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(a11y, node.bus.c_str(), node.path.c_str(), interface, method,
                                                parameters, replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (!reply) {
    std::fprintf(stderr, "%s.%s on %s failed: %s\n", interface, method, node.path.c_str(),
                 error ? error->message : "?");
    g_clear_error(&error);
  }
  return reply;
}

std::string stringProperty(const Node& node, const char* interface, const char* name) {
  GVariant* reply =
      call(node, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
  if (!reply) return {};
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  std::string out =
      g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
  g_variant_unref(value);
  g_variant_unref(reply);
  return out;
}

std::string stringCall(const Node& node, const char* interface, const char* method, GVariant* parameters) {
  GVariant* reply = call(node, interface, method, parameters, "(s)");
  if (!reply) return {};
  const gchar* text = nullptr;
  g_variant_get(reply, "(&s)", &text);
  std::string out = text ? text : "";
  g_variant_unref(reply);
  return out;
}

std::vector<Node> children(const Node& node) {
  std::vector<Node> out;
  GVariant* reply = call(node, kAccessible, "GetChildren", nullptr, "(a(so))");
  if (!reply) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(so))", &iter);
  const gchar* bus = nullptr;
  const gchar* path = nullptr;
  while (g_variant_iter_loop(iter, "(&s&o)", &bus, &path)) out.push_back({bus, path});
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return out;
}

std::vector<std::string> interfaces(const Node& node) {
  std::vector<std::string> out;
  GVariant* reply = call(node, kAccessible, "GetInterfaces", nullptr, "(as)");
  if (!reply) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(as)", &iter);
  const gchar* name = nullptr;
  while (g_variant_iter_loop(iter, "&s", &name)) out.emplace_back(name);
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& entry) {
  for (const std::string& one : list) {
    if (one == entry) return true;
  }
  return false;
}

json states(const Node& node) {
  json out = json::array();
  GVariant* reply = call(node, kAccessible, "GetState", nullptr, "(au)");
  if (!reply) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(au)", &iter);
  guint32 word = 0;
  int base = 0;
  auto* type = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
  while (g_variant_iter_loop(iter, "u", &word)) {
    for (int bit = 0; bit < 32; ++bit) {
      if ((word & (1u << bit)) == 0) continue;
      GEnumValue* value = g_enum_get_value(type, base + bit);
      out.push_back(value ? value->value_nick : std::to_string(base + bit));
    }
    base += 32;
  }
  g_type_class_unref(type);
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return out;
}

std::vector<std::string> actionNames(const Node& node) {
  std::vector<std::string> out;
  GVariant* reply = call(node, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))");
  if (!reply) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(sss))", &iter);
  const int count = static_cast<int>(g_variant_iter_n_children(iter));
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  // GetActions gives the localised names; GetName the ones a script asks for ("click").
  for (int i = 0; i < count; ++i)
    out.push_back(stringCall(node, "org.a11y.atspi.Action", "GetName", g_variant_new("(i)", i)));
  return out;
}

json describe(const Node& node, int depth) {
  const std::vector<std::string> kinds = interfaces(node);
  json out{{"role", stringCall(node, kAccessible, "GetRoleName", nullptr)},
           {"name", stringProperty(node, kAccessible, "Name")},
           {"description", stringProperty(node, kAccessible, "Description")},
           {"id", stringProperty(node, kAccessible, "AccessibleId")},
           {"states", states(node)},
           {"actions", has(kinds, "org.a11y.atspi.Action") ? json(actionNames(node)) : json::array()}};
  if (has(kinds, "org.a11y.atspi.Text"))
    out["text"] = stringCall(node, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1));
  json list = json::array();
  if (depth < 200) {
    for (const Node& child : children(node)) list.push_back(describe(child, depth + 1));
  }
  out["children"] = std::move(list);
  return out;
}

std::optional<Node> findById(const Node& node, const std::string& id, int depth = 0) {
  if (stringProperty(node, kAccessible, "AccessibleId") == id) return node;
  if (depth >= 200) return std::nullopt;
  for (const Node& child : children(node)) {
    if (auto found = findById(child, id, depth + 1)) return found;
  }
  return std::nullopt;
}

int act(const Node& app, const std::string& id, const std::string& name) {
  const std::optional<Node> node = findById(app, id);
  if (!node) {
    std::fprintf(stderr, "no node with the accessible id %s\n", id.c_str());
    return 1;
  }
  const std::vector<std::string> names = actionNames(*node);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != name) continue;
    GVariant* reply =
        call(*node, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", static_cast<int>(i)), "(b)");
    gboolean done = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &done);
      g_variant_unref(reply);
    }
    if (done) return 0;
    std::fprintf(stderr, "the action %s of %s was refused\n", name.c_str(), id.c_str());
    return 1;
  }
  std::fprintf(stderr, "node %s has no action %s\n", id.c_str(), name.c_str());
  return 1;
}

// The address of this session's accessibility bus (asking for it starts the bus when needed).
std::string accessibilityBusAddress() {
  GError* error = nullptr;
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!session) {
    std::fprintf(stderr, "no session bus: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    return {};
  }
  GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
  std::string address;
  if (reply) {
    const gchar* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    address = text ? text : "";
    g_variant_unref(reply);
  } else {
    std::fprintf(stderr, "no accessibility bus: %s\n", error ? error->message : "?");
    g_clear_error(&error);
  }
  g_object_unref(session);
  return address;
}

std::optional<Node> findApplication(guint32 pid) {
  const Node desktop{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    for (const Node& app : children(desktop)) {
      GVariant* reply = g_dbus_connection_call_sync(
          a11y, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "GetConnectionUnixProcessID", g_variant_new("(s)", app.bus.c_str()), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
      if (!reply) continue;
      guint32 found = 0;
      g_variant_get(reply, "(u)", &found);
      g_variant_unref(reply);
      if (found == pid) return app;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "tree" && argc == 3) || (command == "act" && argc == 5))) {
    std::fprintf(stderr, "usage: %s tree <pid> | act <pid> <accessible id> <action>\n", argv[0]);
    return 1;
  }
  const std::string address = accessibilityBusAddress();
  if (address.empty()) return 1;
  GError* error = nullptr;
  a11y = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!a11y) {
    std::fprintf(stderr, "cannot connect to the accessibility bus: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    return 1;
  }
  const std::optional<Node> app = findApplication(static_cast<guint32>(std::strtoul(argv[2], nullptr, 10)));
  if (!app) {
    std::fprintf(stderr, "no application with the process id %s on the accessibility bus\n", argv[2]);
    return 1;
  }
  int status = 0;
  if (command == "tree") {
    std::printf("%s\n", describe(*app, 0).dump().c_str());
  } else {
    status = act(*app, argv[3], argv[4]);
  }
  g_object_unref(a11y);
  return status;
}
