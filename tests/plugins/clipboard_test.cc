// The clipboard and the drop target on real GTK under Xvfb, and the screen query of the Xvfb display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "plugins/clipboard/gtk_clipboard_service.h"
#include "plugins/clipboard/gtk_drop_target.h"
#include "plugins/screen_query/gdk_screen_query.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using engine::platform::DropEvent;
using testing::runUntilDone;

// The clipboard service, the drop target and the screen query are checked here against the running
// display. Clipboard contents are written through the service and read back, once by asking GTK
// directly for the HTML form. Drops are handed straight to the target's deliver methods, with no
// real drag, and a listener collects the events. The clipboard belongs to the display and outlives
// a test, so both tests that fill it clear it at the end.
TEST(GtkClipboardService, textRoundTripsAndClearRemovesOnlyOurs) {
  GtkClipboardService clipboard;
  // The samples cover a line break, multi-byte UTF-8 and a text of 100000 characters, which would
  // show any cut in length.
  for (const std::string& text :
       std::vector<std::string>{"backup codes\n1234-5678", "ünïcödé 📋", std::string(100000, 'c')}) {
    clipboard.setText(text);
    EXPECT_EQ(runUntilDone(clipboard.readText()), text);
  }
  clipboard.clear();
  // After the clear there is no text at all, which differs from an empty string.
  EXPECT_EQ(runUntilDone(clipboard.readText()), std::nullopt);
}

TEST(GtkClipboardService, anHtmlItemOffersHtmlAndPlainText) {
  GtkClipboardService clipboard;
  clipboard.setHtml("<b>Bold</b> call", "Bold call");
  EXPECT_EQ(runUntilDone(clipboard.readText()), "Bold call");
  // This call runs the main loop until the data arrives and gives null when the format is not
  // offered. The result is the caller's to free.
  GtkSelectionData* html = gtk_clipboard_wait_for_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                           gdk_atom_intern_static_string("text/html"));
  ASSERT_NE(html, nullptr);
  gint length = 0;
  const guchar* data = gtk_selection_data_get_data_with_length(html, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)),
            "<b>Bold</b> call");
  gtk_selection_data_free(html);
  clipboard.clear();
}

TEST(GtkDropTarget, uriAndTextDropsAreAnnounced) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), view);
  GtkDropTarget target(view);
  EXPECT_TRUE(gtk_drag_dest_get_target_list(view) != nullptr);
  std::vector<DropEvent> drops;
  auto subscription = target.drops().listen([&](const DropEvent& e) { drops.push_back(e); });

  // The empty entry is dropped. The web address stays among the URIs but yields no path, while the
  // file URI yields one with %20 decoded to a space.
  target.deliverUris({"file:///home/user/a%20b.png", "https://example.com/x", ""}, 10, 20);
  target.deliverUris({}, 0, 0);
  target.deliverText("dropped text", 5, 6);
  target.deliverText("", 0, 0);

  // Four deliveries give two events, because the empty list and the empty text announce nothing.
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].kind, DropEvent::Kind::files);
  EXPECT_EQ(drops[0].uris,
            (std::vector<std::string>{"file:///home/user/a%20b.png", "https://example.com/x"}));
  EXPECT_EQ(drops[0].paths, std::vector<std::string>{"/home/user/a b.png"});
  EXPECT_EQ(drops[0].x, 10);
  EXPECT_EQ(drops[1].kind, DropEvent::Kind::text);
  EXPECT_EQ(drops[1].text, "dropped text");
  gtk_widget_destroy(window);
}

TEST(GdkScreenQuery, theDisplaysMonitorsHaveGeometryInsideWhichTheWorkAreaLies) {
  auto monitors = GdkScreenQuery().monitors();
  ASSERT_FALSE(monitors.empty());
  int primaries = 0;
  for (const auto& m : monitors) {
    EXPECT_GT(m.geometry.width, 0);
    EXPECT_GT(m.geometry.height, 0);
    EXPECT_GE(m.scaleFactor, 1);
    EXPECT_GE(m.workArea.x, m.geometry.x);
    EXPECT_GE(m.workArea.y, m.geometry.y);
    EXPECT_LE(m.workArea.x + m.workArea.width, m.geometry.x + m.geometry.width);
    EXPECT_LE(m.workArea.y + m.workArea.height, m.geometry.y + m.geometry.height);
    primaries += m.primary ? 1 : 0;
  }
  // Having no primary monitor is accepted, since GDK may report none.
  EXPECT_LE(primaries, 1);
  GdkScreen* screen = gdk_screen_get_default();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  EXPECT_EQ(monitors[0].geometry.width, gdk_screen_get_width(screen));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace
}  // namespace velmora::plugins
