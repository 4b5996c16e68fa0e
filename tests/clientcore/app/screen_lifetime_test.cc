// Screens left behind give their widgets back: the whole window (the root screen on the app's route table
// with every feature's screens, signed in as the demo account on the fake service) visits every tab of the
// shell and the pages pushed from each, goes back from each page, opens a few conversations beside the feed
// one after the other, and comes back to the Build tab. Every screen that is on no stack of the router any
// more, and every conversation the pane no longer shows, must have been destroyed by then, the screen and
// every widget below it finalized (a weak reference on each, taken while it was shown, is cleared), while the
// tabs' own pages stay as the user left them. A screen that something still holds (a slot, a watcher, a
// timer, a cache) fails here with the widgets it kept.

#include <glib-object.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/navigation/routes.h"
#include "engine/router/view/router_view.h"
#include "tests/clientcore/app/every_tab_tour.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::WholeWindow;

// Weak references on a widget and every widget below it (internal children included), taken now.
class WidgetTreeWatch {
 public:
  explicit WidgetTreeWatch(GtkWidget* root) { watch(root); }
  ~WidgetTreeWatch() {
    for (Entry& entry : entries_) g_weak_ref_clear(&entry->ref);
  }
  WidgetTreeWatch(const WidgetTreeWatch&) = delete;
  WidgetTreeWatch& operator=(const WidgetTreeWatch&) = delete;

  // Whether the watched root is alive and one of `widgets`.
  bool rootIn(const std::set<GtkWidget*>& widgets) const {
    GObject* object = static_cast<GObject*>(g_weak_ref_get(&entries_.front()->ref));
    if (!object) return false;
    const bool in = widgets.contains(GTK_WIDGET(object));
    g_object_unref(object);
    return in;
  }

  // The widgets still alive, by type and name, with their reference counts.
  std::vector<std::string> survivors() const {
    std::vector<std::string> out;
    for (const Entry& entry : entries_) {
      GObject* object = static_cast<GObject*>(g_weak_ref_get(&entry->ref));
      if (!object) continue;
      const char* name = gtk_widget_get_name(GTK_WIDGET(object));
      out.push_back(std::string(G_OBJECT_TYPE_NAME(object)) + " \"" + (name ? name : "") + "\" refs " +
                    std::to_string(object->ref_count - 1) +
                    (gtk_widget_in_destruction(GTK_WIDGET(object)) ? " (in destruction)" : ""));
      g_object_unref(object);
    }
    return out;
  }

 private:
  struct Held {
    GWeakRef ref;
  };
  using Entry = std::unique_ptr<Held>;

  void watch(GtkWidget* widget) {
    auto held = std::make_unique<Held>();
    g_weak_ref_init(&held->ref, widget);
    entries_.push_back(std::move(held));
    if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer self) { static_cast<WidgetTreeWatch*>(self)->watch(child); }, this);
    }
  }

  std::vector<Entry> entries_;
};

struct Watched {
  std::string location;
  std::unique_ptr<WidgetTreeWatch> widgets;
};

std::string listed(const std::vector<std::string>& survivors) {
  std::string list;
  for (std::size_t i = 0; i < std::min<std::size_t>(survivors.size(), 12); ++i) list += "\n  " + survivors[i];
  return list;
}

// The screens the view holds now (those of every page of the router's stacks), and the items shown beside
// the lists of the tabs' pages.
std::set<GtkWidget*> heldScreens(WholeWindow& window) {
  engine::RouterView& view = testing::routerViewOf(window);
  std::set<GtkWidget*> held;
  for (const engine::StackEntry* page : window.router().pages()) {
    if (Gtk::Widget* screen = view.screenFor(page->pageKey())) held.insert(screen->gobj());
  }
  for (adaptive::MasterDetailLayout* layout :
       testing::findAllOf<adaptive::MasterDetailLayout>(window.root())) {
    if (layout->detail()) held.insert(layout->detail()->gobj());
  }
  return held;
}

// The tour in a window of `width`; `details` is how many items at least open beside their lists.
void expectTourLeavesNothingBehind(int width, std::size_t details) {
  WholeWindow window({.width = width});
  window.signIn();
  std::vector<Watched> seen;
  std::size_t pushed = 0;
  std::size_t opened = 0;
  const auto watch = [&](const std::string& location, Gtk::Widget& screen) {
    seen.push_back({location, std::make_unique<WidgetTreeWatch>(screen.gobj())});
  };
  testing::tourEveryTab(window, {.tab = watch,
                                 .page =
                                     [&](const std::string& location, Gtk::Widget& screen) {
                                       ++pushed;
                                       watch(location, screen);
                                     },
                                 .detail =
                                     [&](const std::string& row, Gtk::Widget& detail) {
                                       ++opened;
                                       watch(row, detail);
                                     }});
  testing::drainMainLoop();
  ASSERT_GT(pushed, 20u);
  ASSERT_GE(opened, details);
  const std::set<GtkWidget*> held = heldScreens(window);
  std::size_t kept = 0;
  for (const Watched& page : seen) {
    if (page.widgets->rootIn(held)) {
      ++kept;
      continue;
    }
    const std::vector<std::string> survivors = page.widgets->survivors();
    EXPECT_TRUE(survivors.empty()) << page.location << " left " << survivors.size()
                                   << " widgets alive:" << listed(survivors);
  }
  // The four tabs' pages stay, each as the user left it.
  EXPECT_GE(kept, 4u);
}

// Wide: the rail, and the conversations open beside the feed one after the other.
TEST(ScreenLifetime, screensOffEveryStackAreFinalizedAndTheTabsStay) {
  expectTourLeavesNothingBehind(1280, 3);
}

// Compact: the bottom bar, and a tapped conversation is a page pushed over the feed.
TEST(ScreenLifetime, screensOffEveryStackAreFinalizedInACompactWindow) {
  expectTourLeavesNothingBehind(420, 0);
}

}  // namespace
}  // namespace velmora
