#pragma once

// watchWidget(): binds a widget to a provider for as long as the widget exists. The callback runs at once
// with the current value and then with every change the container delivers; the subscription ends when the
// widget is destroyed ("destroy" signal), so the callback never touches a destroyed widget.
//
//   engine::watchWidget(ref, sidebarStateProvider, GTK_WIDGET(rail),
//                       [rail](const SidebarState& state) { railSetCollapsed(rail, state.isCollapsed); });
//
// The container must outlive nothing here: when it goes first, the subscription is simply gone.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <utility>

#include "engine/async/subscription.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

namespace detail {
// Keeps `subscription` until `widget` is destroyed.
void bindToWidget(GtkWidget* widget, Subscription subscription);
}  // namespace detail

template <typename V>
void watchWidget(Ref& ref, const ProviderOf<V>& provider, GtkWidget* widget,
                 std::type_identity_t<std::function<void(const V&)>> callback) {
  detail::bindToWidget(widget, ref.listen(
                                   provider,
                                   [callback = std::move(callback)](const std::optional<V>&, const V& next) {
                                     callback(next);
                                   },
                                   true));
}

template <typename V, typename R>
void watchWidget(Ref& ref, const Selection<V, R>& selection, GtkWidget* widget,
                 std::type_identity_t<std::function<void(const R&)>> callback) {
  detail::bindToWidget(widget, ref.listen(
                                   selection,
                                   [callback = std::move(callback)](const std::optional<R>&, const R& next) {
                                     callback(next);
                                   },
                                   true));
}

}  // namespace velmora::engine
