// EnginePluginRegistrar: what one native plugin gets at registration, the view it serves and the services
// table it fills. Plugins may keep their registrar; it holds the view only weakly (the view owns the
// services, and the services own the plugins' objects, so a strong reference would keep all of them alive for
// ever) and shares ownership of the services table, which therefore outlives the view while a registrar is
// kept.

#include <new>

#include "engine/host/engine_plugin_registrar_private.h"

struct _EnginePluginRegistrar {
  GObject parent_instance;
  EngineView* view;  // weak pointer: GObject clears it when the view is finalized
  char* name;
  std::shared_ptr<velmora::engine::PlatformServices> services;
};

G_DEFINE_TYPE(EnginePluginRegistrar, engine_plugin_registrar, G_TYPE_OBJECT)

static void engine_plugin_registrar_finalize(GObject* object) {
  EnginePluginRegistrar* self = ENGINE_PLUGIN_REGISTRAR(object);
  if (self->view)
    g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
  g_free(self->name);
  self->services.~shared_ptr();
  G_OBJECT_CLASS(engine_plugin_registrar_parent_class)->finalize(object);
}

static void engine_plugin_registrar_class_init(EnginePluginRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = engine_plugin_registrar_finalize;
}

static void engine_plugin_registrar_init(EnginePluginRegistrar* self) {
  new (&self->services) std::shared_ptr<velmora::engine::PlatformServices>();
}

EngineView* engine_plugin_registrar_get_view(EnginePluginRegistrar* registrar) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->view;
}

const gchar* engine_plugin_registrar_get_name(EnginePluginRegistrar* registrar) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->name;
}

namespace velmora::engine {

PlatformServices& servicesOf(EnginePluginRegistrar* registrar) {
  // A registrar always has a table; a wrong pointer here is a programming error that must not go on silently.
  if (!ENGINE_IS_PLUGIN_REGISTRAR(registrar)) g_error("servicesOf: not a plugin registrar");
  return *registrar->services;
}

namespace detail {

EnginePluginRegistrar* newPluginRegistrar(EngineView* view, std::shared_ptr<PlatformServices> services,
                                          const char* name) {
  auto* registrar = ENGINE_PLUGIN_REGISTRAR(g_object_new(ENGINE_TYPE_PLUGIN_REGISTRAR, nullptr));
  registrar->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&registrar->view));
  registrar->name = g_strdup(name);
  registrar->services = std::move(services);
  return registrar;
}

}  // namespace detail
}  // namespace velmora::engine
