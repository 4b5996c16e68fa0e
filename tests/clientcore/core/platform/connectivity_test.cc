// Connectivity from GIO's network monitor: the desktop's own monitor answers, and a monitor of the test's own
// drives every state and shows that each change is announced once.
#include <gtest/gtest.h>

#include <vector>

#include "clientcore/core/platform/gio_connectivity.h"

namespace velmora {
namespace {

using engine::platform::ConnectivityState;

// A network monitor whose state the test sets, announcing changes as GIO's monitors do.
struct TestMonitor {
  // GObject needs the parent instance as the first member, because the same pointer serves as a
  // GObject* and as a TestMonitor*.
  GObject parent;
  gboolean available;
  GNetworkConnectivity connectivity;
};
struct TestMonitorClass {
  GObjectClass parent;
};
// The ids start at 1 because GObject reserves property id 0.
enum { kPropAvailable = 1, kPropMetered, kPropConnectivity };

// The interface's methods stay at their defaults: the test drives the monitor through its
// properties and signals alone.
void test_monitor_iface_init(GNetworkMonitorInterface*) {}
// GIO's monitors are initable, and the monitor interface requires it.
void test_monitor_initable_init(GInitableIface* iface) {
  iface->init = [](GInitable*, GCancellable*, GError**) -> gboolean { return TRUE; };
}
// The macro declares test_monitor_init and test_monitor_class_init and generates
// test_monitor_get_type, so the two functions can be defined further down under exactly these
// names.
G_DEFINE_TYPE_WITH_CODE(TestMonitor, test_monitor, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_INITABLE, test_monitor_initable_init)
                            G_IMPLEMENT_INTERFACE(G_TYPE_NETWORK_MONITOR, test_monitor_iface_init))

void test_monitor_get_property(GObject* object, guint id, GValue* value, GParamSpec* property) {
  auto* monitor = reinterpret_cast<TestMonitor*>(object);
  switch (id) {
    case kPropAvailable:
      g_value_set_boolean(value, monitor->available);
      break;
    case kPropMetered:
      g_value_set_boolean(value, FALSE);
      break;
    case kPropConnectivity:
      g_value_set_enum(value, monitor->connectivity);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
  }
}

// The network monitor interface declares these three properties, and a class that implements it
// has to override each one. The getter is set first because GObject refuses to install a readable
// property on a class that has none.
void test_monitor_class_init(TestMonitorClass* klass) {
  auto* object = G_OBJECT_CLASS(klass);
  object->get_property = test_monitor_get_property;
  g_object_class_override_property(object, kPropAvailable, "network-available");
  g_object_class_override_property(object, kPropMetered, "network-metered");
  g_object_class_override_property(object, kPropConnectivity, "connectivity");
}

// A new monitor starts online, which is the full state the test expects before its first step.
void test_monitor_init(TestMonitor* monitor) {
  monitor->available = TRUE;
  monitor->connectivity = G_NETWORK_CONNECTIVITY_FULL;
}

// Compares against the same default monitor, so the result does not depend on whether the machine
// running the test has a network.
TEST(GioConnectivity, theDesktopsMonitorAnswers) {
  GioConnectivity connectivity;
  EXPECT_EQ(connectivity.state(), GioConnectivity::stateOf(g_network_monitor_get_default()));
}

TEST(GioConnectivity, everyStateIsReadAndEachChangeAnnouncedOnce) {
  auto* monitor = static_cast<TestMonitor*>(g_object_new(test_monitor_get_type(), nullptr));
  GioConnectivity connectivity(G_NETWORK_MONITOR(monitor));
  EXPECT_EQ(connectivity.state(), ConnectivityState::full);
  std::vector<ConnectivityState> heard;
  // Declared after heard and therefore destroyed before it, so the callback's reference to the
  // vector stays valid as long as the subscription exists.
  engine::Subscription listening =
      connectivity.changes().listen([&](ConnectivityState s) { heard.push_back(s); });

  const struct {
    gboolean available;
    GNetworkConnectivity level;
    bool viaNetworkChanged;  // else the connectivity property's notification
    ConnectivityState expected;
  } steps[] = {
      {TRUE, G_NETWORK_CONNECTIVITY_LIMITED, false, ConnectivityState::limited},
      {TRUE, G_NETWORK_CONNECTIVITY_LIMITED, true, ConnectivityState::limited},  // nothing new
      {FALSE, G_NETWORK_CONNECTIVITY_LOCAL, true, ConnectivityState::none},
      {FALSE, G_NETWORK_CONNECTIVITY_FULL, false, ConnectivityState::none},  // no network, whatever the level
      {TRUE, G_NETWORK_CONNECTIVITY_PORTAL, true, ConnectivityState::portal},
      {TRUE, G_NETWORK_CONNECTIVITY_LOCAL, false, ConnectivityState::local},
      {TRUE, G_NETWORK_CONNECTIVITY_FULL, true, ConnectivityState::full},
  };
  for (const auto& step : steps) {
    // Both fields are set before anything is announced, because whoever reads the properties
    // during the signal gets the values from these fields.
    monitor->available = step.available;
    monitor->connectivity = step.level;
    if (step.viaNetworkChanged) {
      g_signal_emit_by_name(monitor, "network-changed", step.available);
    } else {
      g_object_notify(G_OBJECT(monitor), "connectivity");
    }
    EXPECT_EQ(connectivity.state(), step.expected);
  }
  // Seven steps give five entries: the second step repeats limited and the fourth stays at none,
  // so neither is announced.
  EXPECT_EQ(heard, (std::vector<ConnectivityState>{ConnectivityState::limited, ConnectivityState::none,
                                                   ConnectivityState::portal, ConnectivityState::local,
                                                   ConnectivityState::full}));
  g_object_unref(monitor);
}

}  // namespace
}  // namespace velmora
