// The application's entry point, loaded by the engine host. For now the application is one placeholder screen
// shown through the router, so that the window appears at the first frame with the app's real navigation
// host in place; the start-up sequence comes later.

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>

#include <memory>

#include "engine/host/client_context.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/router/view/router_view.h"

namespace velmora {
namespace {

Gtk::Widget* buildPlaceholderScreen(engine::Router&, const engine::RouterState&) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_markup("<span foreground=\"#ffffff\" size=\"xx-large\">Velmora</span>");
  label->set_hexpand(true);
  label->set_vexpand(true);
  label->show();
  return label;
}

// Lives as long as the process: the router must outlive the view that shows it, and the view lives as long as
// the window.
engine::Router& appRouter() {
  static engine::Router router([] {
    engine::RouterConfig config;
    engine::GoRoute home;
    home.path = "/";
    home.screen = engine::gtkScreen(buildPlaceholderScreen);
    config.routes.push_back(std::move(home));
    config.initialLocation = "/";
    return config;
  }());
  return router;
}

}  // namespace
}  // namespace velmora

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  Gtk::Main::init_gtkmm_internals();
  auto* view = Gtk::make_managed<velmora::engine::RouterView>(velmora::appRouter());
  view->show();
  context->setRoot(GTK_WIDGET(view->gobj()));
}
