/*
 * Checks the registrars that an engine view hands out to plugins: who owns them, which services
 * they reach and what is left of them once the view is gone. Services provided through one
 * registrar are read back through another, or after the view's end, because the table behind
 * servicesOf is shared and outlives the view while a registrar is held. No main loop is turned
 * here; the view is never put into a window.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "engine/host/engine_host.h"
#include "tests/engine/host/host_probe.h"

namespace {

using velmora::engine::servicesOf;
using velmora::engine::testing::HostProbe;

class NamedProbe : public HostProbe {
 public:
  explicit NamedProbe(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

 private:
  std::string name_;
};

EngineView* newView() {
  g_autoptr(EngineProject) project = engine_project_new();
  EngineView* view = engine_view_new(project);
  // A new widget starts with a floating reference. Sinking it makes the caller an owner, so each
  // test ends the view with both gtk_widget_destroy and g_object_unref.
  g_object_ref_sink(view);
  return view;
}

TEST(EnginePluginRegistrar, EachRequestIsANewRegistrarOfTheOneServicesTable) {
  EngineView* view = newView();
  auto* registry = ENGINE_PLUGIN_REGISTRY(view);
  EnginePluginRegistrar* first = engine_plugin_registry_get_registrar_for_plugin(registry, "TrayPlugin");
  EnginePluginRegistrar* second = engine_plugin_registry_get_registrar_for_plugin(registry, "TrayPlugin");
  EnginePluginRegistrar* other = engine_plugin_registry_get_registrar_for_plugin(registry, "ClipboardPlugin");

  EXPECT_NE(first, second);
  EXPECT_STREQ(engine_plugin_registrar_get_name(first), "TrayPlugin");
  EXPECT_STREQ(engine_plugin_registrar_get_name(other), "ClipboardPlugin");
  EXPECT_EQ(engine_plugin_registrar_get_view(first), view);
  // Compares addresses: both names lead to the same table, not to equal copies.
  EXPECT_EQ(&servicesOf(first), &servicesOf(other));

  servicesOf(first).provide<HostProbe>(std::make_shared<NamedProbe>("tray"), "TrayPlugin");
  ASSERT_TRUE(servicesOf(other).has<HostProbe>());
  EXPECT_EQ(servicesOf(other).get<HostProbe>()->name(), "tray");

  // The caller owns exactly one reference of each.
  for (EnginePluginRegistrar* registrar : {first, second, other}) {
    // A count of 1 means that neither the view nor its registry kept a reference, so the unref
    // below frees the registrar.
    EXPECT_EQ(G_OBJECT(registrar)->ref_count, 1u);
    g_object_unref(registrar);
  }
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

TEST(EnginePluginRegistrar, AKeptRegistrarOutlivesItsViewWithoutKeepingItAlive) {
  EngineView* view = newView();
  EnginePluginRegistrar* registrar =
      engine_plugin_registry_get_registrar_for_plugin(ENGINE_PLUGIN_REGISTRY(view), "WindowManagerPlugin");
  servicesOf(registrar).provide<HostProbe>(std::make_shared<NamedProbe>("window manager"));

  // A weak reference can be asked after the view is freed, which a plain pointer could not. It
  // does not keep the view alive, so it leaves the result of the test unchanged.
  GWeakRef viewRef;
  g_weak_ref_init(&viewRef, view);
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
  GObject* stillThere = G_OBJECT(g_weak_ref_get(&viewRef));
  EXPECT_EQ(stillThere, nullptr);
  // g_weak_ref_get returns a strong reference when the object still lives, so it has to be given
  // back if the expectation above failed.
  if (stillThere) g_object_unref(stillThere);
  g_weak_ref_clear(&viewRef);

  EXPECT_EQ(engine_plugin_registrar_get_view(registrar), nullptr);
  ASSERT_TRUE(servicesOf(registrar).has<HostProbe>());
  EXPECT_EQ(servicesOf(registrar).get<HostProbe>()->name(), "window manager");
  g_object_unref(registrar);
}

}  // namespace
