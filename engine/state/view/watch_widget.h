#pragma once

// watchWidget(): binds a widget to a provider for as long as the widget exists. The callback runs at once
// with the current value and then with every change the container delivers; the subscription ends when the
// widget is destroyed ("destroy" signal), so the callback never touches a destroyed widget.
//
//   engine::watchWidget(ref, sidebarStateProvider, GTK_WIDGET(rail),
//                       [rail](const SidebarState& state) { railSetCollapsed(rail, state.isCollapsed); });
//
// The container must outlive nothing here: when it goes first, the subscription is simply gone.
//
// A callback that throws is reported (as any listener's) and leaves its widget in a failed state rather than
// half drawn: the nearest box at or above the widget hides its children and shows the view the app set with
// setWatchFailureView (the failure and a Retry), until Retry or a later value renders again. Retry
// invalidates the provider (the state holder loads again) and runs the callback with its current value; the
// children come back once every callback of the box that failed has rendered. Without a view set (or without
// a box) the failure is only reported.

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/async/subscription.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

// What a box shows in place of its children when a callback of watchWidget failed: a new widget, given the
// Ref of the watch, the failure and what Retry does. Set once by the app; null: failures are only reported.
using WatchFailureView =
    std::function<GtkWidget*(Ref& ref, const std::exception_ptr& failure, std::function<void()> retry)>;
void setWatchFailureView(WatchFailureView view);

namespace detail {
// Keeps `subscription` until `widget` is destroyed.
void bindToWidget(GtkWidget* widget, Subscription subscription);

// One watch of a widget: what it needs to render again on Retry. It lives as long as the listener (the
// subscription, or the container when that goes first), so a Retry after either is nothing.
struct WidgetWatch {
  WidgetWatch(Ref given, GtkWidget* on, const ProviderBase& of) : ref(given), widget(on), provider(&of) {}
  Ref ref;
  GtkWidget* widget;
  const ProviderBase* provider;
  // Reads the provider's current value and calls the callback with it.
  std::function<void()> renderCurrent;
};

// Runs `render` for `watch`: a throw is reported under `label` and puts the widget's box in its failed state;
// a render that returns clears this watch's failure.
void runWatch(const std::shared_ptr<WidgetWatch>& watch, const std::function<void()>& render,
              const std::string& label);
}  // namespace detail

template <typename V>
void watchWidget(Ref& ref, const ProviderOf<V>& provider, GtkWidget* widget,
                 std::type_identity_t<std::function<void(const V&)>> callback) {
  auto watch = std::make_shared<detail::WidgetWatch>(ref, widget, provider);
  const std::string label = "listener of '" + provider.name() + "'";
  watch->renderCurrent = [weak = std::weak_ptr<detail::WidgetWatch>(watch), &provider, callback, label] {
    if (auto held = weak.lock()) {
      const V now = held->ref.read(provider);
      detail::runWatch(
          held, [&] { callback(now); }, label);
    }
  };
  detail::bindToWidget(
      widget, ref.listen(
                  provider,
                  [watch, callback = std::move(callback), label](const std::optional<V>&, const V& next) {
                    detail::runWatch(
                        watch, [&] { callback(next); }, label);
                  },
                  true));
}

template <typename V, typename R>
void watchWidget(Ref& ref, const Selection<V, R>& selection, GtkWidget* widget,
                 std::type_identity_t<std::function<void(const R&)>> callback) {
  auto watch = std::make_shared<detail::WidgetWatch>(ref, widget, selection.source());
  const std::string label = "listener of '" + selection.source().name() + "'";
  watch->renderCurrent = [weak = std::weak_ptr<detail::WidgetWatch>(watch), selection, callback, label] {
    if (auto held = weak.lock()) {
      const R now = held->ref.read(selection);
      detail::runWatch(
          held, [&] { callback(now); }, label);
    }
  };
  detail::bindToWidget(
      widget, ref.listen(
                  selection,
                  [watch, callback = std::move(callback), label](const std::optional<R>&, const R& next) {
                    detail::runWatch(
                        watch, [&] { callback(next); }, label);
                  },
                  true));
}

}  // namespace velmora::engine
