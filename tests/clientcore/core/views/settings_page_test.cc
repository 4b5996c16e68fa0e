// The settings page's frame in a real window: the header's title starts where the column's content starts,
// however wide the window and in both directions of writing, while the header's surface spans the page.
#include "clientcore/core/views/settings_page.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora {
namespace {

using testing::PageTestWindow;

TEST(SettingsPage, TheHeadersTitleStartsAtTheColumnsEdge) {
  struct Case {
    int width;
    Gtk::TextDirection direction;
  };
  for (const Case& c :
       {Case{1920, Gtk::TEXT_DIR_LTR}, Case{1920, Gtk::TEXT_DIR_RTL}, Case{1024, Gtk::TEXT_DIR_LTR},
        Case{360, Gtk::TEXT_DIR_LTR}, Case{360, Gtk::TEXT_DIR_RTL}}) {
    const bool ltr = c.direction == Gtk::TEXT_DIR_LTR;
    const std::string name = std::to_string(c.width) + (ltr ? "-ltr" : "-rtl");
    SCOPED_TRACE(name);
    const Gtk::TextDirection before = Gtk::Widget::get_default_direction();
    Gtk::Widget::set_default_direction(c.direction);
    {
      PageTestWindow window(c.width, 600);
      auto& page = window.show(Gtk::make_managed<SettingsPage>(
          window.texts(), RouteContext(window.router(), window.router().state()), "Developer", "test.page"));
      auto* section = Gtk::make_managed<widgets::AppSectionHeader>("API keys");
      page.column().pack_start(*section, Gtk::PACK_SHRINK);
      section->show_all();
      window.settle();
      Gtk::Widget* title = testing::findByText(page, "Developer");
      ASSERT_NE(title, nullptr);
      const auto headers = testing::findAllOf<widgets::AppPageHeader>(page);
      ASSERT_EQ(headers.size(), 1u);
      // The start edge of a widget in the page.
      auto edge = [&](Gtk::Widget& w) {
        int x = 0, y = 0;
        w.translate_coordinates(page, 0, 0, x, y);
        return ltr ? x : page.get_allocated_width() - (x + w.get_allocated_width());
      };
      // A compact window has the back button before the title; wider ones have none.
      const int leading = widgets::AppPageHeader::metadataStartInset(page) - 16;
      EXPECT_EQ(leading, c.width < 600 ? 56 : 0);
      EXPECT_EQ(edge(*title), edge(section->titleView()) + leading);
      // The column: at most 600 wide and centred, its content 16 px inside.
      const int width = page.get_allocated_width();
      EXPECT_EQ(edge(page.column()), (width > 600 ? (width - 600) / 2 : 0) + 16);
      EXPECT_EQ(headers.front()->get_allocated_width(), page.get_allocated_width());
      testing::writeScreenshot(window.window(), "kit", "settings-page-" + name);
    }
    Gtk::Widget::set_default_direction(before);
  }
}

}  // namespace
}  // namespace velmora
