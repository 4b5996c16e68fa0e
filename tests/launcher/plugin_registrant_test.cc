// The launcher's plugin registration against a real engine view, seen through a registry that records which
// registrar each plugin asked for and watches every registrar it handed out.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/engine_host.h"
#include "launcher/generated_plugin_registrant.h"
#include "tests/support/run_until_done.h"

namespace {

struct Handout {
  std::string name;
  GWeakRef registrar;
};

// Hands out the view's own registrars and remembers, in order, the name and a weak reference of each.
struct RecordingRegistryData {
  EngineView* view = nullptr;
  std::vector<std::unique_ptr<Handout>> handouts;  // held by pointer: a GWeakRef must not move
};

}  // namespace

#define RECORDING_TYPE_REGISTRY (recording_registry_get_type())
G_DECLARE_FINAL_TYPE(RecordingRegistry, recording_registry, RECORDING, REGISTRY, GObject)

struct _RecordingRegistry {
  GObject parent_instance;
  RecordingRegistryData* data;
};

static void recording_registry_iface_init(EnginePluginRegistryInterface* iface);

G_DEFINE_TYPE_WITH_CODE(RecordingRegistry, recording_registry, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ENGINE_TYPE_PLUGIN_REGISTRY, recording_registry_iface_init))

static EnginePluginRegistrar* recording_registry_get_registrar(EnginePluginRegistry* registry,
                                                               const gchar* name) {
  RecordingRegistryData* data = RECORDING_REGISTRY(registry)->data;
  EnginePluginRegistrar* registrar =
      engine_plugin_registry_get_registrar_for_plugin(ENGINE_PLUGIN_REGISTRY(data->view), name);
  auto& handout = data->handouts.emplace_back(std::make_unique<Handout>(Handout{name, {}}));
  g_weak_ref_init(&handout->registrar, registrar);
  return registrar;
}

static void recording_registry_iface_init(EnginePluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = recording_registry_get_registrar;
}

static void recording_registry_class_init(RecordingRegistryClass*) {}

static void recording_registry_init(RecordingRegistry* self) { self->data = nullptr; }

namespace {

TEST(PluginRegistrant, RegistersEveryPluginInItsPlaceAndReleasesEveryRegistrar) {
  GtkApplication* application = gtk_application_new("app.velmora.RegistrantTest", G_APPLICATION_NON_UNIQUE);
  g_application_set_default(G_APPLICATION(application));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_autoptr(EngineProject) project = engine_project_new();
  EngineView* view = engine_view_new(project);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  RecordingRegistryData data;
  data.view = view;
  auto* registry = RECORDING_REGISTRY(g_object_new(RECORDING_TYPE_REGISTRY, nullptr));
  registry->data = &data;
  register_plugins(ENGINE_PLUGIN_REGISTRY(registry));

  // Every plugin in its fixed place, the native error reporting included although it registers nothing.
  const std::vector<std::string> expected = {
      "FileSelectorPlugin",         "SecureStoragePlugin", "LocalTimezonePlugin", "WebRTCPlugin",
      "GtkIntegrationPlugin",       "EngineContextPlugin", "AudioRecorderPlugin", "ScreenQueryPlugin",
      "NativeErrorReportingPlugin", "SqliteLibsPlugin",    "ClipboardPlugin",     "TrayPlugin",
      "UrlLauncherPlugin",          "WindowManagerPlugin",
  };
  std::vector<std::string> asked;
  for (const auto& handout : data.handouts) {
    asked.push_back(handout->name);
    GObject* still = static_cast<GObject*>(g_weak_ref_get(&handout->registrar));
    EXPECT_EQ(still, nullptr) << handout->name << "'s registrar was not released";
    if (still) g_object_unref(still);
    g_weak_ref_clear(&handout->registrar);
  }
  EXPECT_EQ(asked, expected);

  g_object_unref(registry);
  gtk_widget_destroy(window);
  velmora::testing::drainMainLoop();
  g_application_set_default(nullptr);
  g_object_unref(application);
}

}  // namespace
