// watchWidget with real GTK widgets: the widget follows the provider, and nothing reaches it once destroyed.

#include "engine/state/view/watch_widget.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// Binds a provider to real GTK widgets and checks what they show, how often the callback runs and
// what remains once the widget or the container is gone. The callback runs once while binding,
// with the current value, and changes reach it when the main loop is drained. Because
// titleProvider is auto-dispose, the container lets it go after the bound widget, its last
// listener, is destroyed.
inline const StateProvider<std::string> titleProvider{"titleProvider", "Inbox", autoDispose};

// Owns a toplevel window, which GTK keeps alive until it is destroyed explicitly. The label
// belongs to the window and goes with it.
struct Window {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* label = gtk_label_new("");
  Window() {
    gtk_container_add(GTK_CONTAINER(window), label);
    gtk_widget_show_all(window);
  }
  ~Window() {
    // A test that destroys the window itself must set this to null, or the destructor would
    // destroy it a second time.
    if (window) gtk_widget_destroy(window);
  }
  std::string text() const { return gtk_label_get_text(GTK_LABEL(label)); }
};

// The label is passed twice: as the widget whose life bounds the binding, and as the callback's
// target. calls is held by reference and must outlive the binding.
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
  // One call came from binding with "Inbox" and one from the change to "Archive".
  EXPECT_EQ(calls, 2);

  gtk_widget_destroy(ui.label);
  ui.label = nullptr;
  container.read(titleProvider.notifier()).set("Drafts");
  drainMainLoop();
  EXPECT_EQ(calls, 2) << "no callback after the widget's destruction";
  EXPECT_FALSE(container.holds(titleProvider)) << "the widget was its last listener";
}

TEST(WatchWidget, AWidgetMayOutliveItsContainer) {
  // Declared outside the block so that the container is destroyed first, the reverse of the usual
  // order.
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

// A callback that throws is reported, and its box shows the app's failure view instead of its children until
// Retry or a later value draws; Retry loads the provider again.
TEST(WatchWidget, ACallbackThatThrowsLeavesItsBoxOnTheFailureViewWithRetry) {
  std::vector<std::string> reported;
  setTaskFailureHandler([&](std::string_view label, std::string_view) { reported.emplace_back(label); });
  std::function<void()> retry;
  // Keeps the retry function so that the test can call it directly, and returns a plain label as
  // the failure view.
  setWatchFailureView([&](Ref&, const std::exception_ptr&, std::function<void()> given) {
    retry = std::move(given);
    return gtk_label_new("failed");
  });
  ProviderContainer container;
  Ref ref = container.ref();
  Window ui;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* content = gtk_label_new("rows");
  gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);
  // A GtkWindow holds a single child, so the label must leave before the box is added. The window
  // held its only reference, so removal destroys it.
  gtk_container_remove(GTK_CONTAINER(ui.window), ui.label);
  ui.label = nullptr;
  gtk_container_add(GTK_CONTAINER(ui.window), box);
  gtk_widget_show_all(ui.window);
  std::vector<std::string> drawn;
  watchWidget(ref, titleProvider, content, [&](const std::string& title) {
    drawn.push_back(title);
    // "Inbox" and "Archive" fail and "Drafts" draws. The title is recorded before the throw, so
    // drawn lists failed attempts too.
    if (title != "Drafts") throw std::runtime_error("unreadable");
  });
  // No drain is needed: the first call happens during binding, so its failure is already reported
  // and shown.
  EXPECT_EQ(reported, (std::vector<std::string>{"listener of 'titleProvider'"}));
  EXPECT_FALSE(gtk_widget_get_visible(content));
  ASSERT_TRUE(retry);

  container.read(titleProvider.notifier()).set("Drafts");
  drainMainLoop();
  EXPECT_TRUE(gtk_widget_get_visible(content)) << "a value that draws brings the children back";
  // The returned list belongs to the caller, but its widgets do not, so only the list is freed.
  // Hidden children would be counted too.
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  EXPECT_EQ(g_list_length(children), 1u) << "the failure view is gone";
  g_list_free(children);

  container.read(titleProvider.notifier()).set("Archive");
  drainMainLoop();
  EXPECT_FALSE(gtk_widget_get_visible(content));
  retry();
  drainMainLoop();
  EXPECT_EQ(drawn.back(), "Inbox") << "Retry loads the provider again and draws its value";
  // Retry resets the provider to its initial "Inbox", which this callback also rejects, so the
  // content stays hidden.
  EXPECT_FALSE(gtk_widget_get_visible(content));

  gtk_widget_destroy(ui.window);
  ui.window = nullptr;
  retry();
  drainMainLoop();  // nothing left to draw: no callback
  EXPECT_EQ(drawn.back(), "Inbox");
  // Both hooks capture locals of this test by reference, so they are cleared before those locals
  // go out of scope.
  setWatchFailureView(nullptr);
  setTaskFailureHandler(nullptr);
}

}  // namespace
}  // namespace velmora::engine
