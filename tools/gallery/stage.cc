/*
 * Builds a router with one route, wraps it in a view and then a notification host, and puts the
 * host in the caller's window; teardown runs inside out.
 */
#include "tools/gallery/stage.h"

#include "engine/router/view/gtk_screen.h"

namespace velmora::gallery {

Stage::Stage(Gtk::Window& window, std::shared_ptr<const AppLocalizations> texts,
             std::function<Gtk::Widget*()> page)
    : window_(window), texts_(std::move(texts)) {
  engine::RouterConfig config;
  engine::GoRoute home;
  home.path = "/";
  // page_ stays null until the router runs this builder, and context() and page() dereference it.
  home.screen = engine::gtkScreen([this, page](engine::Router&, const engine::RouterState&) {
    page_ = page();
    page_->show_all();
    return page_;
  });
  config.routes.push_back(std::move(home));
  config.initialLocation = "/";
  router_ = std::make_unique<engine::Router>(std::move(config));
  view_ = std::make_unique<engine::RouterView>(*router_);
  host_ = std::make_unique<widgets::NotificationHost>(*view_, texts_);
  window_.add(*host_);
  host_->show_all();
}

Stage::~Stage() {
  router_->rootNavigator().closeAll();
  window_.remove();
  // Reverse of construction: the host was built on the view, the view on the router.
  host_.reset();
  view_.reset();
  router_.reset();
}

}  // namespace velmora::gallery
