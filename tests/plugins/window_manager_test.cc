// The window manager on a real GtkWindow under Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "plugins/window_manager/gtk_window_manager.h"
#include "tests/support/run_until_done.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <gdk/gdkx.h>

namespace velmora::plugins {
namespace {

using engine::platform::WindowEvent;
using engine::platform::WindowManagerError;
using engine::platform::WindowPosition;
using engine::platform::WindowSize;
using testing::drainMainLoop;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Keeps the main loop waking up while a test waits for the X server's answer.
bool waitFor(const std::function<bool()>& done) {
  return testing::waitFor(done, {.poll = std::chrono::milliseconds(10), .guard = std::chrono::seconds(5)});
}

bool haveWindowManager() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  const char* name = gdk_x11_screen_get_window_manager_name(screen);
  return name && g_strcmp0(name, "unknown") != 0;
}

// Sends the window the event that its close button (or Alt+F4) makes.
void pressCloseButton(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

class GtkWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    view_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    manager_ = std::make_unique<GtkWindowManager>(view_);
  }
  void TearDown() override {
    manager_.reset();
    if (window_) gtk_widget_destroy(window_);
    drainMainLoop();
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::unique_ptr<GtkWindowManager> manager_;
};

TEST_F(GtkWindowManagerTest, showHideAndFocus) {
  runUntilDone(manager_->waitUntilReadyToShow());
  EXPECT_TRUE(gtk_widget_get_realized(window_));
  EXPECT_FALSE(manager_->isVisible());
  manager_->show();
  EXPECT_TRUE(manager_->isVisible());
  EXPECT_TRUE(waitFor([&] { return gtk_widget_get_mapped(window_); }));
  manager_->hide();
  EXPECT_FALSE(manager_->isVisible());
  manager_->focus();  // presents a hidden window
  EXPECT_TRUE(manager_->isVisible());
}

TEST_F(GtkWindowManagerTest, preventCloseKeepsTheWindowAndAnnouncesTheClose) {
  manager_->setPreventClose(true);
  manager_->show();
  ASSERT_TRUE(waitFor([&] { return gtk_widget_get_mapped(window_); }));
  int requests = 0;
  auto subscription = manager_->closeRequested().listen([&] { ++requests; });

  pressCloseButton(window_);
  EXPECT_EQ(requests, 1);
  ASSERT_NE(window_, nullptr) << "the window was destroyed although closing is prevented";
  EXPECT_TRUE(manager_->isVisible());

  manager_->close();
  EXPECT_TRUE(waitFor([&] { return requests == 2; }));
  ASSERT_NE(window_, nullptr);
}

TEST_F(GtkWindowManagerTest, withoutPreventCloseTheCloseButtonClosesTheWindow) {
  manager_->show();
  ASSERT_TRUE(waitFor([&] { return gtk_widget_get_mapped(window_); }));
  int requests = 0;
  auto subscription = manager_->closeRequested().listen([&] { ++requests; });
  pressCloseButton(window_);
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(requests, 0);
  EXPECT_THROW(manager_->show(), WindowManagerError);
  EXPECT_THROW((void)manager_->isVisible(), WindowManagerError);
}

TEST_F(GtkWindowManagerTest, destroyClosesEvenWhileCloseIsPrevented) {
  manager_->setPreventClose(true);
  manager_->show();
  manager_->destroy();
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(manager_->window(), nullptr);
}

TEST_F(GtkWindowManagerTest, theToolkitsTitleBarIsShownAndHiddenWhereThereIsOne) {
  // A window without a client-side title bar has none to show.
  manager_->setSystemTitleBarVisible(true);
  EXPECT_FALSE(manager_->isSystemTitleBarVisible());

  GtkWidget* decorated = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* titlebar = gtk_header_bar_new();
  gtk_window_set_titlebar(GTK_WINDOW(decorated), titlebar);
  GtkWidget* anchor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(decorated), anchor);
  {
    GtkWindowManager manager(anchor);
    EXPECT_FALSE(manager.isSystemTitleBarVisible());
    manager.setSystemTitleBarVisible(true);
    EXPECT_TRUE(gtk_widget_get_visible(titlebar));
    EXPECT_TRUE(manager.isSystemTitleBarVisible());
    manager.setSystemTitleBarVisible(false);
    EXPECT_FALSE(gtk_widget_get_visible(titlebar));
  }
  gtk_widget_destroy(decorated);
}

TEST_F(GtkWindowManagerTest, sizeAndPositionRoundTrip) {
  manager_->setSize({640, 480});
  manager_->setPosition({50, 60});
  manager_->show();
  EXPECT_TRUE(waitFor([&] {
    return manager_->size() == WindowSize{640, 480};
  })) << manager_->size().width
      << "x" << manager_->size().height;
  manager_->setSize({800, 500});
  EXPECT_TRUE(waitFor([&] { return manager_->size() == WindowSize{800, 500}; }));
  manager_->setPosition({120, 90});
  EXPECT_TRUE(waitFor([&] {
    return manager_->position() == WindowPosition{120, 90};
  })) << manager_->position().x
      << "," << manager_->position().y;
  EXPECT_THROW(manager_->setSize({0, 10}), WindowManagerError);
}

TEST_F(GtkWindowManagerTest, minimiseMaximiseAndRestore) {
  if (!haveWindowManager()) GTEST_SKIP() << "no window manager runs on this display";
  std::vector<WindowEvent> events;
  auto subscription = manager_->events().listen([&](const WindowEvent& e) { events.push_back(e); });
  manager_->show();
  ASSERT_TRUE(waitFor([&] { return gtk_widget_get_mapped(window_); }));
  manager_->maximize();
  EXPECT_TRUE(waitFor([&] { return manager_->isMaximized(); }));
  manager_->unmaximize();
  EXPECT_TRUE(waitFor([&] { return !manager_->isMaximized(); }));
  manager_->minimize();
  EXPECT_TRUE(waitFor([&] { return manager_->isMinimized(); }));
  manager_->restore();
  EXPECT_TRUE(waitFor([&] { return !manager_->isMinimized(); }));
  EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::maximize), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), WindowEvent::minimize), events.end());
}

TEST(GtkWindowManagerLifecycle, ensureInitializedWaitsForTheViewToEnterAWindow) {
  GtkWidget* view = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(view);
  GtkWindowManager manager(view);
  EXPECT_THROW(manager.show(), WindowManagerError);
  bool ready = false;
  engine::spawn(
      [](GtkWindowManager& m, bool& done) -> engine::Task<void> {
        co_await m.ensureInitialized();
        done = true;
      }(manager, ready),
      "ensureInitialized");
  drainMainLoop();
  EXPECT_FALSE(ready);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view);
  EXPECT_TRUE(runMainLoopUntil([&] { return ready; }));
  EXPECT_EQ(manager.window(), GTK_WINDOW(window));
  gtk_widget_destroy(window);
  g_object_unref(view);
}

TEST(GtkWindowManagerLifecycle, ensureInitializedFailsWhenTheViewIsDestroyedFirst) {
  GtkWidget* view = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(view);
  GtkWindowManager manager(view);
  bool failed = false;
  engine::spawn(
      [](GtkWindowManager& m, bool& failure) -> engine::Task<void> {
        try {
          co_await m.ensureInitialized();
        } catch (const WindowManagerError&) {
          failure = true;
        }
      }(manager, failed),
      "ensureInitialized");
  drainMainLoop();
  gtk_widget_destroy(view);
  g_object_unref(view);
  EXPECT_TRUE(runMainLoopUntil([&] { return failed; }));
  EXPECT_THROW(runUntilDone(manager.ensureInitialized()), WindowManagerError);
}

}  // namespace
}  // namespace velmora::plugins
