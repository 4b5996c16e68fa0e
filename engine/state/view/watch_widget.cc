#include "engine/state/view/watch_widget.h"

namespace velmora::engine::detail {
namespace {

struct WidgetSubscription {
  Subscription subscription;
};

void onDestroy(GtkWidget*, gpointer data) { static_cast<WidgetSubscription*>(data)->subscription.reset(); }

void freeHolder(gpointer data, GClosure*) { delete static_cast<WidgetSubscription*>(data); }

}  // namespace

void bindToWidget(GtkWidget* widget, Subscription subscription) {
  g_return_if_fail(GTK_IS_WIDGET(widget));
  auto* holder = new WidgetSubscription{std::move(subscription)};
  // The holder goes with the handler (at finalisation at the latest); the subscription ends at "destroy",
  // which GTK emits before the widget's parts are taken apart.
  g_signal_connect_data(widget, "destroy", G_CALLBACK(onDestroy), holder, freeHolder, GConnectFlags(0));
}

}  // namespace velmora::engine::detail
