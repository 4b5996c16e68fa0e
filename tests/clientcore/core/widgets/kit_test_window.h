#pragma once

// A real window for the kit's tests: the app's theme on the screen, a router with one page shown by its view,
// the notification host around it, at the width and height a test asks for. Modals open on the router's root
// navigator exactly as in the app.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

class KitTestWindow {
 public:
  // `pages`: further locations the router knows (a path pattern each), each shown as a label of its path.
  KitTestWindow(int width, int height, bool animations = false, std::vector<std::string> pages = {})
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        frame_(theme::ThemeMode::system, animations) {
    engine::RouterConfig config;
    engine::GoRoute home;
    home.path = "/";
    home.screen = engine::gtkScreen([this](engine::Router&, const engine::RouterState&) {
      page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      page_->pack_start(*Gtk::make_managed<Gtk::Label>("page"));
      page_->show_all();
      return page_;
    });
    config.routes.emplace_back(std::move(home));
    for (const std::string& path : pages) {
      engine::GoRoute other;
      other.path = path;
      other.screen = engine::gtkScreen([path](engine::Router&, const engine::RouterState&) {
        auto* label = Gtk::make_managed<Gtk::Label>(path);
        label->show();
        return label;
      });
      config.routes.emplace_back(std::move(other));
    }
    config.initialLocation = "/";
    router_ = std::make_unique<engine::Router>(std::move(config));
    frame_.show(*router_, width, height, texts_);
  }
  ~KitTestWindow() {
    frame_.takeDown();
    router_.reset();
  }

  void resize(int width, int height) { frame_.resize(width, height); }

  // Adds `widget` to the page, shown and laid out.
  template <typename W>
  W& place(W* widget) {
    page_->pack_start(*widget, Gtk::PACK_SHRINK);
    widget->show_all();
    settle();
    return *widget;
  }

  // Lays the window out now, as the next frame would.
  void settle() { frame_.settle(); }
  // Settles through the frames that follow a change (ThemedWindow::settleFrames).
  void settleFrames() { frame_.settleFrames(); }
  // Fails the test when the window, once settled, still lays out in every frame (ThemedWindow).
  void expectLaidOut() { frame_.expectLaidOut(); }
  // Draws the window into build/screenshots/<folder>/<name>.png.
  std::string screenshot(const std::string& folder, const std::string& name) {
    return frame_.screenshot(folder, name);
  }

  widgets::ModalContext context() { return {router_->rootNavigator(), texts_, *page_}; }
  Gtk::Window& window() { return frame_.window(); }
  Gtk::Widget& page() { return *page_; }
  engine::Router& router() { return *router_; }
  engine::RouterView& view() { return frame_.view(); }
  widgets::NotificationHost& host() { return frame_.host(); }
  theme::AppTheme& theme() { return frame_.theme(); }
  const AppLocalizations& texts() const { return *texts_; }
  // The content of the newest open modal, once it is on screen.
  Gtk::Widget* topModal() {
    const auto& open = router_->rootNavigator().dialogs();
    if (open.empty()) return nullptr;
    Gtk::Widget* layer = view().dialogLayer(open.back().id);
    if (!layer) return nullptr;
    auto* modal = dynamic_cast<widgets::ModalLayer*>(layer);
    runMainLoopUntil(
        [&] { return layer->get_mapped() && (!modal || modal->panel().get_allocated_height() > 1); });
    drainMainLoop();
    return layer;
  }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  ThemedWindow frame_;
  std::unique_ptr<engine::Router> router_;
  Gtk::Box* page_ = nullptr;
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
