/*
 * Keeps the process's one router in a function-local static that install, lookup and release
 * share, and measures the window for routes that depend on its width.
 */
#include "clientcore/app/app_router.h"

#include <giomm/application.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <stdexcept>

namespace velmora {
namespace {

std::unique_ptr<engine::Router>& processRouter() {
  static std::unique_ptr<engine::Router> router;
  return router;
}

}  // namespace

std::unique_ptr<engine::Router> makeAppRouter(const AppRouterSetup& setup) {
  return std::make_unique<engine::Router>(appRouterConfig(setup));
}

int currentWindowWidth() {
  Gtk::Window* window = nullptr;
  if (auto application = Glib::RefPtr<Gtk::Application>::cast_dynamic(Gio::Application::get_default())) {
    window = application->get_active_window();
  }
  if (!window) {
    for (Gtk::Window* candidate : Gtk::Window::list_toplevels()) {
      // GTK counts popups such as menus and tooltips among its toplevels, so the window type is
      // checked too.
      if (!candidate->get_visible() || candidate->get_window_type() != Gtk::WINDOW_TOPLEVEL) continue;
      // Of widths 500, 800 and 800, the first 800 wins.
      if (!window || candidate->get_allocated_width() > window->get_allocated_width()) window = candidate;
    }
  }
  // 0 is below the SMS route's 600 px minimum, so without a window a thread keeps its own page.
  return window ? window->get_allocated_width() : 0;
}

engine::Router& installAppRouter(const AppRouterSetup& setup) {
  std::unique_ptr<engine::Router>& router = processRouter();
  if (router) throw std::logic_error("The app's router is installed already");
  router = makeAppRouter(setup);
  return *router;
}

engine::Router& appRouter() {
  std::unique_ptr<engine::Router>& router = processRouter();
  if (!router) throw std::logic_error("The app's router is not installed yet");
  return *router;
}

engine::RootNavigator& navigatorKey() { return appRouter().rootNavigator(); }

// References handed out by appRouter() dangle after this, and installAppRouter may be called
// again.
void releaseAppRouter() { processRouter().reset(); }

}  // namespace velmora
