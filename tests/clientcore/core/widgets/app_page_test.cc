// The kit's page frame in a real window: the header's title starts where the column's content starts,
// however wide the window and in both directions of writing, while the header's surface spans the page; the
// header's buttons (refresh first, then the page's own), F5 and the back handler; the bands above and below
// the scrolling column keep to the column's width, and a page that uses neither has none.
#include "clientcore/core/widgets/app_page.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;

// Sets the default direction of writing for a scope.
class ScopedDirection {
 public:
  // The old default is read in the initialiser list, before the body overwrites it, so the
  // destructor has the caller's value to put back.
  explicit ScopedDirection(Gtk::TextDirection direction) : before_(Gtk::Widget::get_default_direction()) {
    Gtk::Widget::set_default_direction(direction);
  }
  // Runs on every way out of the scope, also when an ASSERT returns early, so a right-to-left case
  // does not leak its direction into the tests after it.
  ~ScopedDirection() { Gtk::Widget::set_default_direction(before_); }

 private:
  Gtk::TextDirection before_;
};

// The start edge of `w` in `in`, in the direction of writing.
int startIn(Gtk::Widget& w, Gtk::Widget& in) {
  // Both widgets must be realised and share a toplevel for their coordinates to translate. Left to
  // right, the start is simply x. Right to left it is the distance from the right edge: a widget
  // 600 wide at x 660 in a page 1920 wide gives 1920 - (660 + 600) = 660, so mirrored layouts
  // compare equal.
  int x = 0, y = 0;
  w.translate_coordinates(in, 0, 0, x, y);
  return in.get_direction() == Gtk::TEXT_DIR_LTR ? x
                                                 : in.get_allocated_width() - (x + w.get_allocated_width());
}

TEST(AppPage, TheHeadersTitleStartsAtTheColumnsEdge) {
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
    // Stands before the window and so outlives it: the widgets are built, laid out and destroyed
    // while the case's direction is the default. A widget without a direction of its own follows
    // that default.
    ScopedDirection direction(c.direction);
    PageTestWindow window(c.width, 600);
    auto& page = window.show(
        Gtk::make_managed<AppPage>(window.texts(), RouteContext(window.router(), window.router().state()),
                                   AppPageOptions{.title = "Developer", .automationId = "test.page"}));
    auto* section = Gtk::make_managed<AppSectionHeader>("API keys");
    page.column().pack_start(*section, Gtk::PACK_SHRINK);
    // The section joins the page after the page was shown, so it needs a show of its own, and the
    // layout must settle before anything is measured: positions read earlier would not have the
    // section in them.
    section->show_all();
    window.settle();
    Gtk::Widget* title = testing::findByText(page, "Developer");
    ASSERT_NE(title, nullptr);
    const auto headers = testing::findAllOf<AppPageHeader>(page);
    ASSERT_EQ(headers.size(), 1u);
    // A compact window has the back button before the title; wider ones have none.
    const int leading = AppPageHeader::metadataStartInset(page) - 16;
    // The inset counts 16 px of padding besides the back button: 72 in a compact window leaves 56
    // for the button, and 16 in a wide one leaves 0.
    EXPECT_EQ(leading, c.width < 600 ? 56 : 0);
    // At 1920 both texts start at 676; at 360 the section's starts at 16 and the title, after the
    // back button, at 72. The comparison is with the section's text, not the column's box, so
    // padding added inside the section header would fail here too.
    EXPECT_EQ(startIn(*title, page), startIn(section->titleView(), page) + leading);
    // The column: at most 600 wide and centred, its content 16 px inside.
    const int width = page.get_allocated_width();
    // A page 1920 wide gives 660 + 16 = 676 and one 1024 wide gives 212 + 16 = 228; at 360 there
    // is no room to share out and the start is 16.
    EXPECT_EQ(startIn(page.column(), page), (width > 600 ? (width - 600) / 2 : 0) + 16);
    EXPECT_EQ(headers.front()->get_allocated_width(), page.get_allocated_width());
    testing::writeScreenshot(window.window(), "kit", "app-page-" + name);
  }
}

TEST(AppPage, TheHeaderHasRefreshThenThePagesButtonsAndTheBackHandlerRunsInsteadOfLeaving) {
  PageTestWindow window(360, 600);
  int refreshed = 0, added = 0, backs = 0;
  auto& page = window.show(
      Gtk::make_managed<AppPage>(window.texts(), RouteContext(window.router(), window.router().state()),
                                 AppPageOptions{.title = "Keys",
                                                .automationId = "test.page",
                                                .onRefresh = [&refreshed] { ++refreshed; },
                                                .actions = {{.label = "New key",
                                                             .icon = Glyph::plus,
                                                             .onPressed = [&added] { ++added; },
                                                             .automationId = "test.page.add"}},
                                                .onBack = [&backs] { ++backs; }}));
  // The page names this button after its own automationId with ".refresh" added, and the back
  // button likewise; the action's id is given whole in its options. A missing widget and one that
  // is no button both give null here, which the ASSERTs below stop on before the pointers are
  // used.
  auto* refresh = dynamic_cast<Gtk::Button*>(testing::findByName(page, "test.page.refresh"));
  auto* add = dynamic_cast<Gtk::Button*>(testing::findByName(page, "test.page.add"));
  auto* back = dynamic_cast<Gtk::Button*>(testing::findByName(page, "test.page.back"));
  ASSERT_NE(refresh, nullptr);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(add->get_tooltip_text(), "New key");
  EXPECT_LT(startIn(*refresh, page), startIn(*add, page)) << "refresh first, then the page's own";
  add->clicked();
  refresh->clicked();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(refreshed, 1);
  // Keys, unlike clicked(), depend on the focus, so the window is made active first. The focus
  // then goes to the page's own button, to show that F5 refreshes from there and not just from the
  // refresh button.
  window.activate();
  add->grab_focus();
  testing::pressKey(window.window(), GDK_KEY_F5);
  EXPECT_EQ(refreshed, 2) << "F5 refreshes";
  back->clicked();
  EXPECT_EQ(backs, 1);
  // Adding 10 tells the handlers apart: 1 + 10 = 11 means that the new one ran alone, while the
  // old one alone would give 2 and both together 12.
  page.setBackHandler([&backs] { backs += 10; });
  back->clicked();
  EXPECT_EQ(backs, 11);
  page.setTitle("API keys");
  EXPECT_NE(testing::findByText(page, "API keys"), nullptr);
  // By now the title comes from setTitle(), not from the options, so a header made anew from the
  // options alone would show "Keys" and fail the check for "API keys" below.
  page.setHeader({}, "3 keys");
  EXPECT_NE(testing::findByName(page, "test.page.subtitle"), nullptr);
  EXPECT_NE(testing::findByText(page, "API keys"), nullptr) << "the header again keeps the title";
  EXPECT_NE(testing::findByName(page, "test.page.add"), nullptr) << "and the page's buttons";
}

// The band above the scrolling column and the bar under it stand in the column's width, the bar's content
// where the page asks (across, centred, at the end); a page that uses neither ends with its scrolling
// column.
TEST(AppPage, TheBandsAboveAndBelowKeepToTheColumn) {
  struct Case {
    int width;
    Gtk::TextDirection direction;
    Gtk::Align align;
    const char* name;
  };
  for (const Case& c : {Case{1920, Gtk::TEXT_DIR_LTR, Gtk::ALIGN_FILL, "fill"},
                        Case{1920, Gtk::TEXT_DIR_RTL, Gtk::ALIGN_END, "end"},
                        Case{1920, Gtk::TEXT_DIR_LTR, Gtk::ALIGN_CENTER, "centre"},
                        Case{360, Gtk::TEXT_DIR_LTR, Gtk::ALIGN_END, "end"},
                        Case{360, Gtk::TEXT_DIR_RTL, Gtk::ALIGN_FILL, "fill"}}) {
    const bool ltr = c.direction == Gtk::TEXT_DIR_LTR;
    SCOPED_TRACE(std::to_string(c.width) + (ltr ? " ltr " : " rtl ") + c.name);
    ScopedDirection direction(c.direction);
    PageTestWindow window(c.width, 600);
    auto& page = window.show(Gtk::make_managed<AppPage>(
        window.texts(), RouteContext(window.router(), window.router().state()),
        AppPageOptions{.title = "Numbers", .automationId = "test.page", .footerAlign = c.align}));
    auto* chips = Gtk::make_managed<Gtk::Label>("All");
    chips->set_xalign(0);
    page.top().pack_start(*chips, Gtk::PACK_SHRINK);
    auto* save = Gtk::make_managed<Gtk::Button>("Save");
    // To fill the bar the button must also expand in it, or it would keep its natural width and
    // end short of the column. The other alignments need the natural width, which leaves free room
    // to place it in.
    page.footer().pack_start(*save, c.align == Gtk::ALIGN_FILL ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>("A number");
    text->set_xalign(0);
    page.column().pack_start(*text, Gtk::PACK_SHRINK);
    page.show_all();
    window.settle();
    const int start = startIn(page.column(), page);
    const int end = start + page.column().get_allocated_width();
    EXPECT_EQ(startIn(*chips, page), start);
    EXPECT_EQ(startIn(page.top(), page), start);
    int top = 0, x = 0;
    page.footer().translate_coordinates(page, 0, 0, x, top);
    // The bar ends 12 px above the page's lower edge: in a page 600 high it ends at 588.
    EXPECT_EQ(top + page.footer().get_allocated_height() + 12, page.get_allocated_height()) << "at the end";
    const int saveStart = startIn(*save, page);
    const int saveEnd = saveStart + save->get_allocated_width();
    switch (c.align) {
      case Gtk::ALIGN_FILL:
        EXPECT_EQ(saveStart, start);
        EXPECT_EQ(saveEnd, end);
        break;
      case Gtk::ALIGN_END:
        EXPECT_EQ(saveEnd, end);
        // A button stretched across the column would also end at its end; this check rules that
        // out.
        EXPECT_GT(saveStart, start);
        break;
      default:
        // An odd number of free pixels has no equal halves: 501 splits into 250 and 251, a
        // difference of 1.
        EXPECT_LE(std::abs((saveStart - start) - (end - saveEnd)), 1) << "centred on the column";
        break;
    }
    testing::writeScreenshot(
        window.window(), "kit",
        "app-page-bands-" + std::to_string(c.width) + (ltr ? "-ltr-" : "-rtl-") + c.name);
  }
  // This page never calls top() or footer(), so its scroller must end exactly at the page's edge,
  // without the 12 px that stand under a bar.
  PageTestWindow window(600, 500);
  auto& page = window.show(
      Gtk::make_managed<AppPage>(window.texts(), RouteContext(window.router(), window.router().state()),
                                 AppPageOptions{.title = "Plain", .automationId = "test.page"}));
  int x = 0, top = 0;
  page.scroller().translate_coordinates(page, 0, 0, x, top);
  EXPECT_EQ(top + page.scroller().get_allocated_height(), page.get_allocated_height())
      << "without a bar the scrolling column reaches the page's end";
}

}  // namespace
}  // namespace velmora::widgets
