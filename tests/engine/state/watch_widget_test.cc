// watchWidget with real GTK widgets: the widget follows the provider, and nothing reaches it once destroyed.

#include "engine/state/view/watch_widget.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

inline const StateProvider<std::string> titleProvider{"titleProvider", "Inbox", autoDispose};

struct Window {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* label = gtk_label_new("");
  Window() {
    gtk_container_add(GTK_CONTAINER(window), label);
    gtk_widget_show_all(window);
  }
  ~Window() { gtk_widget_destroy(window); }
  std::string text() const { return gtk_label_get_text(GTK_LABEL(label)); }
};

void bindTitle(Ref& ref, GtkWidget* label, int& calls) {
  watchWidget(ref, titleProvider, label, [label, &calls](const std::string& title) {
    ++calls;
    gtk_label_set_text(GTK_LABEL(label), title.c_str());
  });
}

TEST(WatchWidget, TheWidgetFollowsTheProviderUntilItIsDestroyed) {
  ProviderContainer container;
  Ref ref = container.ref();
  Window ui;
  int calls = 0;
  bindTitle(ref, ui.label, calls);
  EXPECT_EQ(ui.text(), "Inbox") << "the current value at once";

  container.read(titleProvider.notifier()).set("Archive");
  drainMainLoop();
  EXPECT_EQ(ui.text(), "Archive");
  EXPECT_EQ(calls, 2);

  gtk_widget_destroy(ui.label);
  ui.label = nullptr;
  container.read(titleProvider.notifier()).set("Drafts");
  drainMainLoop();
  EXPECT_EQ(calls, 2) << "no callback after the widget's destruction";
  EXPECT_FALSE(container.holds(titleProvider)) << "the widget was its last listener";
}

TEST(WatchWidget, AWidgetMayOutliveItsContainer) {
  Window ui;
  int calls = 0;
  {
    ProviderContainer container;
    Ref ref = container.ref();
    bindTitle(ref, ui.label, calls);
  }
  EXPECT_EQ(calls, 1);
  gtk_widget_destroy(ui.label);
  drainMainLoop();
}

}  // namespace
}  // namespace velmora::engine
