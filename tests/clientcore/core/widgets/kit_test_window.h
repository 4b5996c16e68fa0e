#pragma once

// A real window for the kit's tests: the app's theme on the screen, a router with one page shown by its view,
// the notification host around it, at the width and height a test asks for. Modals open on the router's root
// navigator exactly as in the app.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/router/view/router_view.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

class KitTestWindow {
 public:
  // `pages`: further locations the router knows (a path pattern each), each shown as a label of its path.
  KitTestWindow(int width, int height, bool animations = false, std::vector<std::string> pages = {})
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))) {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = animations;
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
    theme_ = std::make_unique<theme::AppTheme>(
        Gdk::Screen::get_default(),
        std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(), nullptr));
    engine::RouterConfig config;
    engine::GoRoute home;
    home.path = "/";
    home.screen = engine::gtkScreen([this](engine::Router&, const engine::RouterState&) {
      page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      page_->pack_start(*Gtk::make_managed<Gtk::Label>("page"));
      page_->show_all();
      return page_;
    });
    config.routes.push_back(std::move(home));
    for (const std::string& path : pages) {
      engine::GoRoute other;
      other.path = path;
      other.screen = engine::gtkScreen([path](engine::Router&, const engine::RouterState&) {
        auto* label = Gtk::make_managed<Gtk::Label>(path);
        label->show();
        return label;
      });
      config.routes.push_back(std::move(other));
    }
    config.initialLocation = "/";
    router_ = std::make_unique<engine::Router>(std::move(config));
    view_ = std::make_unique<engine::RouterView>(*router_);
    host_ = std::make_unique<widgets::NotificationHost>(*view_, texts_);
    window_.set_default_size(width, height);
    window_.add(*host_);
    window_.show_all();
    runMainLoopUntil([&] { return window_.get_mapped() && window_.get_allocated_width() == width; });
    drainMainLoop();
  }
  ~KitTestWindow() {
    router_->rootNavigator().closeAll();
    window_.remove();
    host_.reset();
    view_.reset();
    router_.reset();
    theme_.reset();
    drainMainLoop();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }

  void resize(int width, int height) {
    window_.resize(width, height);
    runMainLoopUntil(
        [&] { return window_.get_allocated_width() == width && window_.get_allocated_height() == height; });
    drainMainLoop();
  }

  // Adds `widget` to the page, shown and laid out.
  template <typename W>
  W& place(W* widget) {
    page_->pack_start(*widget, Gtk::PACK_SHRINK);
    widget->show_all();
    settle();
    return *widget;
  }

  // Lays the window out now, as the next frame would.
  void settle() {
    drainMainLoop();
    window_.check_resize();
    drainMainLoop();
  }

  widgets::ModalContext context() { return {router_->rootNavigator(), texts_, *page_}; }
  Gtk::Window& window() { return window_; }
  Gtk::Widget& page() { return *page_; }
  engine::Router& router() { return *router_; }
  engine::RouterView& view() { return *view_; }
  widgets::NotificationHost& host() { return *host_; }
  theme::AppTheme& theme() { return *theme_; }
  const AppLocalizations& texts() const { return *texts_; }
  // The content of the newest open modal, once it is on screen.
  Gtk::Widget* topModal() {
    const auto& open = router_->rootNavigator().dialogs();
    if (open.empty()) return nullptr;
    Gtk::Widget* layer = view_->dialogLayer(open.back().id);
    if (!layer) return nullptr;
    auto* modal = dynamic_cast<widgets::ModalLayer*>(layer);
    runMainLoopUntil(
        [&] { return layer->get_mapped() && (!modal || modal->panel().get_allocated_height() > 1); });
    drainMainLoop();
    return layer;
  }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  std::unique_ptr<theme::AppTheme> theme_;
  std::unique_ptr<engine::Router> router_;
  std::unique_ptr<engine::RouterView> view_;
  std::unique_ptr<widgets::NotificationHost> host_;
  Gtk::Box* page_ = nullptr;
  Gtk::Window window_;
};

// Runs a task to its end in the background and keeps its result for the test.
template <typename T>
struct Awaited {
  bool done = false;
  std::optional<T> value;
};

template <typename T>
std::shared_ptr<Awaited<T>> await(engine::Task<T> task) {
  auto out = std::make_shared<Awaited<T>>();
  engine::spawn(
      [](engine::Task<T> inner, std::shared_ptr<Awaited<T>> result) -> engine::Task<void> {
        result->value.emplace(co_await std::move(inner));
        result->done = true;
      }(std::move(task), out),
      "kit test");
  return out;
}

}  // namespace velmora::testing
