// The tray on libayatana-appindicator with a real GtkMenu (no tray host runs in the test session, so the
// indicator is not shown anywhere; its menu is driven directly).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "plugins/tray/ayatana_tray.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::plugins {
namespace {

using engine::platform::TrayError;
using engine::platform::TrayMenuItem;

// Returns the menu's children in menu order, separators included. The widgets are borrowed: they
// stay valid only while the menu holds them, so fetch them again after the menu is replaced.
std::vector<GtkWidget*> menuItems(GtkMenu* menu) {
  std::vector<GtkWidget*> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* node = children; node; node = node->next) items.push_back(GTK_WIDGET(node->data));
  // GTK hands over the list but not the widgets in it, so only the list nodes are freed.
  g_list_free(children);
  return items;
}

// Without onClick the entry has no callback of its own, and a click on it shows up only in
// menuItemClicks().
TrayMenuItem item(std::string key, std::string label, std::function<void()> onClick = {}) {
  TrayMenuItem entry;
  entry.key = std::move(key);
  entry.label = std::move(label);
  entry.onClick = std::move(onClick);
  return entry;
}

TEST(AyatanaTray, theMenuHasTheItemsInOrderAndAClickReachesTheApplication) {
  AyatanaTray tray("app.velmora.TrayTest");
  tray.setIcon("dialog-information");
  tray.setToolTip("Velmora");
  std::vector<std::string> callbacks;
  std::vector<std::string> clicks;
  auto subscription = tray.menuItemClicks().listen([&](const std::string& key) { clicks.push_back(key); });
  tray.setContextMenu({item("open", "Open Velmora", [&] { callbacks.push_back("open"); }),
                       item("check_updates", "Check for updates"), TrayMenuItem::separator(),
                       item("quit", "Quit Velmora", [&] { callbacks.push_back("quit"); })});

  ASSERT_NE(tray.indicator(), nullptr);
  EXPECT_STREQ(app_indicator_get_title(tray.indicator()), "Velmora");
  // The indicator holds the very GtkMenu that menu() returns, so activating items on it exercises
  // the menu a host would be given.
  EXPECT_EQ(app_indicator_get_menu(tray.indicator()), tray.menu());
  auto items = menuItems(tray.menu());
  // Stops the test before the fixed indexes below could run past the end. The separator counts,
  // hence four.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Open Velmora");
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[1])), "Check for updates");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[2]));
  EXPECT_FALSE(gtk_widget_get_sensitive(items[2]));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[3])), "Quit Velmora");

  // Activation emits the signal synchronously, so the results can be checked without running the
  // main loop. Item 3 goes before item 1 to show that clicks arrive in activation order, not menu
  // order: "quit", then "check_updates". Only "quit" has a callback, so callbacks holds one entry.
  gtk_menu_item_activate(GTK_MENU_ITEM(items[3]));
  gtk_menu_item_activate(GTK_MENU_ITEM(items[1]));
  EXPECT_EQ(callbacks, std::vector<std::string>{"quit"});
  EXPECT_EQ(clicks, (std::vector<std::string>{"quit", "check_updates"}));
}

TEST(AyatanaTray, aNewMenuReplacesTheOldOneAndAClickMayReplaceTheMenu) {
  AyatanaTray tray("app.velmora.TrayTest");
  tray.setIcon("dialog-information");
  std::vector<std::string> clicks;
  auto subscription = tray.menuItemClicks().listen([&](const std::string& key) { clicks.push_back(key); });
  // The callback replaces the menu while its own item is still being activated. The tray must
  // therefore not depend on the old item, its callback or its key being alive in the old menu once
  // the callback has returned.
  tray.setContextMenu({item("first", "First", [&] { tray.setContextMenu({item("second", "Second")}); })});
  gtk_menu_item_activate(GTK_MENU_ITEM(menuItems(tray.menu())[0]));
  // The click is still announced, exactly once and under the old item's key, although that item's
  // menu has been replaced.
  EXPECT_EQ(clicks, std::vector<std::string>{"first"});
  auto items = menuItems(tray.menu());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Second");
  EXPECT_EQ(app_indicator_get_menu(tray.indicator()), tray.menu());
}

TEST(AyatanaTray, aMenuAndTooltipSetBeforeTheIconAreShownWithIt) {
  AyatanaTray tray("app.velmora.TrayTest");
  tray.setToolTip("Early");
  tray.setContextMenu({item("open", "Open")});
  // Tooltip and menu alone create no indicator; the tray has to remember both until setIcon makes
  // one.
  EXPECT_EQ(tray.indicator(), nullptr);
  const std::string folder = testing::makeTempDir("icons");
  const std::string icon = folder + "/tray_icon.png";
  // The length -1 means the text is null-terminated. The content is no image, so accepting it
  // shows that setIcon does not depend on decoding the file.
  g_file_set_contents(icon.c_str(), "not really a png", -1, nullptr);
  tray.setIcon(icon);
  ASSERT_NE(tray.indicator(), nullptr);
  // A file path is split for the indicator: folder + "/tray_icon.png" gives the icon name
  // "tray_icon", without its extension, and the folder as theme path.
  EXPECT_STREQ(app_indicator_get_icon(tray.indicator()), "tray_icon");
  EXPECT_STREQ(app_indicator_get_icon_theme_path(tray.indicator()), folder.c_str());
  EXPECT_STREQ(app_indicator_get_title(tray.indicator()), "Early");
  EXPECT_EQ(app_indicator_get_menu(tray.indicator()), tray.menu());
}

TEST(AyatanaTray, aMissingIconFileIsRefusedAndDestroyHidesTheIcon) {
  AyatanaTray tray("app.velmora.TrayTest");
  // A path must name an existing file, whereas a bare name such as "dialog-information" is
  // accepted without one. Both refusals leave no indicator behind.
  EXPECT_THROW(tray.setIcon("/nonexistent/tray_icon.png"), TrayError);
  EXPECT_THROW(tray.setIcon(""), TrayError);
  EXPECT_EQ(tray.indicator(), nullptr);
  tray.setIcon("dialog-information");
  tray.destroy();
  EXPECT_EQ(tray.indicator(), nullptr);
  // Destroying twice is allowed, and it is not final: the next setIcon makes an indicator again.
  tray.destroy();
  tray.setIcon("dialog-information");
  EXPECT_NE(tray.indicator(), nullptr);
}

}  // namespace
}  // namespace velmora::plugins
