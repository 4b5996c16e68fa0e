#pragma once

// Stage: one window of the gallery, built as the app builds its own: the app's theme on the screen, a router
// whose only page is the given widget, the router's view (which presents the root navigator's dialogs) and
// the notification host around it. A specimen of a modal or a notification opens it on the stage's navigator,
// so what the gallery shows is what a screen gets.

#include <gtkmm/window.h>

#include <functional>
#include <memory>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/router/router.h"
#include "engine/router/view/router_view.h"

namespace velmora::gallery {

class Stage {
 public:
  // `page` builds the widget behind everything (a sample screen, or the specimen itself).
  Stage(Gtk::Window& window, std::shared_ptr<const AppLocalizations> texts,
        std::function<Gtk::Widget*()> page);
  ~Stage();

  widgets::ModalContext context() { return {router_->rootNavigator(), texts_, *page_}; }
  Gtk::Widget& page() { return *page_; }
  engine::Router& router() { return *router_; }
  widgets::NotificationHost& host() { return *host_; }

 private:
  Gtk::Window& window_;
  std::shared_ptr<const AppLocalizations> texts_;
  Gtk::Widget* page_ = nullptr;
  std::unique_ptr<engine::Router> router_;
  std::unique_ptr<engine::RouterView> view_;
  std::unique_ptr<widgets::NotificationHost> host_;
};

}  // namespace velmora::gallery
