#include "engine/state/view/watch_widget.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"

namespace velmora::engine {
namespace {

struct WidgetSubscription {
  Subscription subscription;
};

void onDestroy(GtkWidget*, gpointer data) { static_cast<WidgetSubscription*>(data)->subscription.reset(); }

void freeHolder(gpointer data, GClosure*) { delete static_cast<WidgetSubscription*>(data); }

WatchFailureView& failureView() {
  static WatchFailureView view;
  return view;
}

// The failed state of a box: the watches whose last render threw, the view shown in place of the children,
// and the children it hid (shown again when the last failing watch renders).
struct FailedBox {
  std::set<const detail::WidgetWatch*> failing;
  GtkWidget* view = nullptr;
  std::vector<GtkWidget*> hidden;
};

constexpr const char* kFailedBoxKey = "velmora-watch-failure";

GtkWidget* boxOf(GtkWidget* widget) {
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) {
    if (GTK_IS_BOX(at)) return at;
  }
  return nullptr;
}

FailedBox* failedBoxOf(GtkWidget* box) {
  return box ? static_cast<FailedBox*>(g_object_get_data(G_OBJECT(box), kFailedBoxKey)) : nullptr;
}

void clearFailure(const detail::WidgetWatch& watch) {
  GtkWidget* box = boxOf(watch.widget);
  FailedBox* failed = failedBoxOf(box);
  if (!failed || failed->failing.erase(&watch) == 0 || !failed->failing.empty()) return;
  if (failed->view) gtk_widget_destroy(std::exchange(failed->view, nullptr));
  // The children hidden for the failure that are still the box's (a render may have replaced some).
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* child = children; child; child = child->next) {
    auto* widget = static_cast<GtkWidget*>(child->data);
    if (std::find(failed->hidden.begin(), failed->hidden.end(), widget) != failed->hidden.end())
      gtk_widget_show(widget);
  }
  g_list_free(children);
  failed->hidden.clear();
}

// Retry runs from an idle callback: the button that asks for it belongs to the view it takes away.
std::function<void()> deferredRetry(const std::shared_ptr<detail::WidgetWatch>& watch) {
  return [weak = std::weak_ptr<detail::WidgetWatch>(watch)] {
    auto* held = new std::weak_ptr<detail::WidgetWatch>(weak);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          if (auto watch = static_cast<std::weak_ptr<detail::WidgetWatch>*>(data)->lock()) {
            clearFailure(*watch);
            watch->ref.invalidate(*watch->provider);
            if (watch->renderCurrent) watch->renderCurrent();
          }
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::weak_ptr<detail::WidgetWatch>*>(data); });
  };
}

void showFailure(const std::shared_ptr<detail::WidgetWatch>& watch, const std::exception_ptr& error) {
  GtkWidget* box = boxOf(watch->widget);
  if (!box || !failureView()) return;
  FailedBox* failed = failedBoxOf(box);
  if (!failed) {
    failed = new FailedBox;
    g_object_set_data_full(G_OBJECT(box), kFailedBoxKey, failed,
                           [](gpointer data) { delete static_cast<FailedBox*>(data); });
  }
  failed->failing.insert(watch.get());
  if (failed->view) gtk_widget_destroy(std::exchange(failed->view, nullptr));
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* child = children; child; child = child->next) {
    auto* widget = static_cast<GtkWidget*>(child->data);
    if (!gtk_widget_get_visible(widget)) continue;
    gtk_widget_hide(widget);
    failed->hidden.push_back(widget);
  }
  g_list_free(children);
  GtkWidget* view = failureView()(watch->ref, error, deferredRetry(watch));
  if (!view) return;
  failed->view = view;
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_widget_show(view);
}

}  // namespace

void setWatchFailureView(WatchFailureView view) { failureView() = std::move(view); }

namespace detail {

void bindToWidget(GtkWidget* widget, Subscription subscription) {
  g_return_if_fail(GTK_IS_WIDGET(widget));
  auto* holder = new WidgetSubscription{std::move(subscription)};
  // The holder goes with the handler (at finalisation at the latest); the subscription ends at "destroy",
  // which GTK emits before the widget's parts are taken apart.
  g_signal_connect_data(widget, "destroy", G_CALLBACK(onDestroy), holder, freeHolder, GConnectFlags(0));
}

void runWatch(const std::shared_ptr<WidgetWatch>& watch, const std::function<void()>& render,
              const std::string& label) {
  try {
    render();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    reportFailure(label, describeException(error));
    showFailure(watch, error);
    return;
  }
  clearFailure(*watch);
}

}  // namespace detail
}  // namespace velmora::engine
