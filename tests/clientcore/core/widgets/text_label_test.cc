// The kit's text labels in a real window under Xvfb: how each wrapping and line rule lays a long text out in
// a narrow column, that a text is never read as markup, that only a long text's start is shown when asked,
// and the role, colour and figure classes the theme styles them by.

#include "clientcore/core/widgets/text_label.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <string>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/long_text.h"
#include "tests/clientcore/core/widgets/page_test_window.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;

constexpr const char* kLongLine = "The caller asked about the opening hours and a delivery on Friday morning";

// The label laid out in a 160-px column.
struct Laid {
  int lines = 0;
  bool ellipsized = false;
};

Laid layOut(const TextLabelOptions& options) {
  PageTestWindow window(160, 300);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label* label = makeTextLabel(kLongLine, options);
  column->pack_start(*label, Gtk::PACK_SHRINK);
  window.show(column);
  Glib::RefPtr<Pango::Layout> layout = label->get_layout();
  return Laid{layout->get_line_count(), layout->is_ellipsized()};
}

TEST(TextLabel, EachRuleLaysALongTextOutInANarrowColumnAsItSays) {
  struct Case {
    const char* name;
    TextLabelOptions options;
    int lines;  // 0: more than one
    bool ellipsized;
  };
  const Case cases[] = {
      {"wraps by words and characters", {}, 0, false},
      {"wraps by words", {.wrap = LabelWrap::words}, 0, false},
      {"one line, cut at its end", {.wrap = LabelWrap::none, .ellipsize = true}, 1, true},
      {"two lines at most", {.maxLines = 2, .ellipsize = true}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Laid laid = layOut(c.options);
    if (c.lines == 0) {
      EXPECT_GT(laid.lines, 1);
    } else {
      EXPECT_EQ(laid.lines, c.lines);
    }
    EXPECT_EQ(laid.ellipsized, c.ellipsized);
  }
}

// The labels of a test, owned by a box that goes with the test.
class Held {
 public:
  Gtk::Label* operator()(Gtk::Label* label) {
    box_.pack_start(*label);
    return label;
  }

 private:
  Gtk::Box box_;
};

TEST(TextLabel, TheTextIsShownAsTextAndALongOneByItsStartWhenAsked) {
  Held held;
  const std::string markup = "<b>Calls</b> & texts";
  EXPECT_EQ(held(makeTextLabel(markup))->get_text(), markup);
  EXPECT_FALSE(held(makeTextLabel(markup))->get_use_markup());

  const std::string huge(3 * kShownTextBound, 'a');
  EXPECT_EQ(held(makeTextLabel(huge))->get_text(), huge)
      << "the whole text unless only its start is asked for";
  EXPECT_EQ(held(makeTextLabel(huge, {.startOnly = true}))->get_text(), shownTextStart(huge).text);
}

TEST(TextLabel, RoleColourAndFiguresAreTheClassesTheThemeStylesThemBy) {
  Held held;
  Gtk::Label* label = held(makeTextLabel(
      "12", {.role = theme::TextRole::titleSmall, .colour = theme::css::kTextSecondary, .tabular = true}));
  auto style = label->get_style_context();
  EXPECT_TRUE(style->has_class(std::string(theme::cssClass(theme::TextRole::titleSmall))));
  EXPECT_TRUE(style->has_class(std::string(theme::css::kTextSecondary)));
  EXPECT_TRUE(style->has_class(std::string(theme::kTabularClass)));
  EXPECT_EQ(label->get_xalign(), 0.0F) << "the text starts at the label's start";

  Gtk::Label* plain = held(makeTextLabel("12", {.xalign = std::nullopt}));
  EXPECT_EQ(plain->get_xalign(), 0.5F) << "the toolkit's own place when none is given";
  EXPECT_FALSE(plain->get_style_context()->has_class(std::string(theme::kTabularClass)));
  Gtk::Label* centred = held(makeTextLabel("12", {.centred = true}));
  EXPECT_EQ(centred->get_xalign(), 0.5F);
  EXPECT_EQ(centred->get_justify(), Gtk::JUSTIFY_CENTER);
}

}  // namespace
}  // namespace velmora::widgets
