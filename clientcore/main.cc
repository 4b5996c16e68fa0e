// The application's entry point, loaded by the engine host. For now the application is one placeholder screen
// shown through the router, inside the app's theme and notification layer, so that the window appears at the
// first frame with the app's real navigation host and look in place; the start-up sequence comes later.

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/host/client_context.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/router/view/router_view.h"

namespace velmora {
namespace {

Gtk::Widget* buildPlaceholderScreen(engine::Router&, const engine::RouterState&) {
  auto* label = Gtk::make_managed<Gtk::Label>("Velmora");
  theme::applyTextRole(*label, theme::TextRole::displayMedium);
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

// The theme follows the desktop's preference for the life of the process.
theme::AppTheme& appTheme() {
  static theme::AppTheme theme(Gdk::Screen::get_default(),
                               std::make_shared<theme::DesktopAppearance>(
                                   Gtk::Settings::get_default(), theme::DesktopAppearance::sessionBus()));
  return theme;
}

}  // namespace
}  // namespace velmora

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  using namespace velmora;
  Gtk::Main::init_gtkmm_internals();
  appTheme();
  auto* view = Gtk::make_managed<engine::RouterView>(appRouter());
  auto* notifications = Gtk::make_managed<widgets::NotificationHost>(
      *view, std::shared_ptr<const AppLocalizations>(i18n::currentAppLocalizations()));
  // The page background of the palette, over the engine view's own.
  auto* root = Gtk::make_managed<Gtk::Box>();
  theme::setCssClass(*root, "background");
  root->pack_start(*notifications, Gtk::PACK_EXPAND_WIDGET);
  root->show_all();
  context->setRoot(GTK_WIDGET(root->gobj()));
}
