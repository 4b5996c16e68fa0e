// The glass surfaces and controls in real windows: how a container paints in each state, the panel and the
// capsule's corners, the menu entries of glass menu items, the icon-font descriptions, the search field's
// close button, and that nothing chooses a native form on this desktop.
#include <gtest/gtest.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/separatormenuitem.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/glass/glass_controls.h"
#include "clientcore/core/widgets/glass/glass_menu_item.h"
#include "clientcore/core/widgets/glass/native_glass_availability.h"
#include "engine/async/wakeup.h"
#include "engine/state/provider_container.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using theme::AppColors;
using theme::Brightness;

// Checks the glass widgets by placing them in a test window, or by calling the plain functions
// behind them, and comparing what they report with fixed numbers. A GlassStyle, a palette and a
// brightness go through glassPaintOf to give a GlassPaint, the same kind of record that the
// container, capsule and panel return from paint(). Menu items take two steps: materialMenuEntries
// flattens them into entries, and makeGlassPopupMenu turns the entries into GTK rows that call
// back with an id. Sizes are read only after place(), since a widget has no useful allocation
// before it. The provider tests read, drain the main loop and read again, because the platform's
// answer arrives asynchronously.
TEST(AppGlassContainer, PaintsEachStateWithItsOpacityRadiiAndBorder) {
  // A role names a member of AppColors, not a fixed colour, so this one tint resolves to the light
  // violet in the light row and to the dark violet in the dark row.
  const ThemeColor violet = ThemeColor::role(&AppColors::brandViolet);
  // The tint is a column of its own, set on a copy of the style: GCC 12 at -O2 takes an optional ThemeColor
  // (a std::function inside) made inside a table of aggregates for uninitialised where the table is freed.
  struct Case {
    const char* name;
    GlassStyle style;
    bool tinted;
    Brightness brightness;
    CornerRadii radii;
    theme::Argb fill;
    // 18 in the rows that set blur, 0 in the others.
    double sigma;
  };
  const AppColors& light = AppColors::light();
  const AppColors& dark = AppColors::dark();
  // Four different values, so that two swapped corners would show up in the comparison.
  const CornerRadii perCorner{1, 2, 3, 4};
  // The first four rows cross blur with tint. Without blur the fill is the opaque surface, or the
  // tint at only 0.08; with blur both kinds of fill use 0.74, so the opacity depends on the pair
  // and not on either flag alone.
  const std::vector<Case> cases = {
      {"plain, no tint: opaque surface",
       {.radius = 20},
       false,
       Brightness::light,
       CornerRadii::all(20),
       light.surface.withOpacity(1),
       0},
      {"plain, tinted: tint at 8 %",
       {.radius = 16},
       true,
       Brightness::light,
       CornerRadii::all(16),
       light.brandViolet.withOpacity(0.08),
       0},
      {"frosted, no tint: surface at 74 %",
       {.radius = 28, .blur = true},
       false,
       Brightness::dark,
       CornerRadii::all(28),
       dark.surface.withOpacity(0.74),
       18},
      {"frosted, tinted: tint at 74 %",
       {.radius = 8, .blur = true},
       true,
       Brightness::dark,
       CornerRadii::all(8),
       dark.brandViolet.withOpacity(0.74),
       18},
      {"per-corner radii win over the radius",
       {.radius = 30, .borderRadius = perCorner},
       false,
       Brightness::light,
       perCorner,
       light.surface.withOpacity(1),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppColors& colors = AppColors::of(c.brightness);
    GlassStyle style = c.style;
    if (c.tinted) style.tint = violet;
    const GlassPaint paint = glassPaintOf(style, colors, c.brightness);
    EXPECT_EQ(paint.radii, c.radii);
    EXPECT_EQ(paint.fill, c.fill);
    // The border follows the palette alone: tint, blur and radii leave its colour and its width of
    // 1 unchanged in every row.
    EXPECT_EQ(paint.border, colors.divider);
    EXPECT_EQ(paint.borderWidth, 1);
    EXPECT_EQ(paint.blurSigma, c.sigma);
  }
}

// The insets count on both sides: symmetric(20, 4) takes 2 x 20 = 40 from the width and 2 x 4 = 8
// from the height, and the child's origin lands at (20, 4).
TEST(AppGlassContainer, HoldsItsChildInsideThePaddingAndKeepsAFixedSize) {
  KitTestWindow window(400, 300);
  auto* label = Gtk::make_managed<Gtk::Label>("inside");
  auto* padded =
      Gtk::make_managed<AppGlassContainer>(GlassStyle{.padding = Insets::symmetric(20, 4), .radius = 28});
  padded->add(*label);
  window.place(padded);
  EXPECT_EQ(label->get_allocated_width(), padded->get_allocated_width() - 40);
  EXPECT_EQ(label->get_allocated_height(), padded->get_allocated_height() - 8);
  int x = 0;
  int y = 0;
  // GTK 3 allocations are relative to the enclosing GdkWindow, not to the parent widget, so the
  // child's origin has to be translated into the container's coordinates.
  label->translate_coordinates(*padded, 0, 0, x, y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 4);

  auto* fixed = Gtk::make_managed<AppGlassContainer>(GlassStyle{.width = 120, .height = 44, .blur = true});
  // GTK's default alignment is fill, which lets a parent hand the widget more than it asks for;
  // start alignment keeps the width at the requested 120.
  fixed->set_halign(Gtk::ALIGN_START);
  window.place(fixed);
  EXPECT_EQ(fixed->get_allocated_width(), 120);
  EXPECT_EQ(fixed->get_allocated_height(), 44);
  EXPECT_EQ(fixed->paint().blurSigma, 18);
}

// The capsule is given no radius. It derives one from its allocated height, here 40 / 2 = 20, so
// the radii mean something only after the layout has run.
TEST(GlassCapsule, RoundsToHalfTheHeightItIsGiven) {
  KitTestWindow window(400, 300);
  auto* capsule = Gtk::make_managed<GlassCapsule>(*Gtk::make_managed<Gtk::Label>("capsule"));
  // Keeps the capsule from taking the window's spare height, which would change the radius under
  // test.
  capsule->set_vexpand(false);
  capsule->set_size_request(200, 40);
  window.place(capsule);
  // The expected 20 holds only for a height of 40, so the test stops here if the layout gave
  // another one.
  ASSERT_EQ(capsule->get_allocated_height(), 40);
  EXPECT_EQ(capsule->topRadius(), 20);
  EXPECT_EQ(capsule->bottomRadius(), 20);
  EXPECT_EQ(capsule->paint().radii, CornerRadii::all(20));
  EXPECT_TRUE(capsule->style().blur);
}

TEST(GlassPanel, IsFrostedDecorationWithItsTwoRadii) {
  KitTestWindow window(400, 300);
  auto* panel = Gtk::make_managed<GlassPanel>(24, 0);
  // A width of -1 leaves the width to GTK; the fixed 60 gives the childless panel a height.
  panel->set_size_request(-1, 60);
  window.place(panel);
  EXPECT_EQ(panel->paint().radii, CornerRadii::vertical(24, 0));
  EXPECT_TRUE(panel->style().blur);
  EXPECT_FALSE(panel->get_can_focus());
  EXPECT_FALSE(panel->get_has_window());  // no input window of its own: pointers reach what lies below
}

// Entries form one flat list. A divider is an entry of its own, placed between neighbours whose
// section differs and not before the first item: the lone item in section 3 gets none.
TEST(MaterialMenuEntries, GroupSectionsAndShowCheckStates) {
  using Kind = GlassMenuEntry::Kind;
  // Leaving out checked differs from passing false: nullopt gives a plain entry, while false gives
  // a check entry that is switched off.
  auto item = [](std::string id, int section, std::optional<bool> checked = std::nullopt) {
    return GlassMenuItem{.id = id, .title = "T " + id, .section = section, .checked = checked};
  };
  struct Case {
    const char* name;
    std::vector<GlassMenuItem> items;
    std::vector<Kind> kinds;
  };
  const std::vector<Case> cases = {
      {"sections 0, 0, 1",
       {item("a", 0), item("b", 0), item("c", 1)},
       {Kind::plain, Kind::plain, Kind::divider, Kind::plain}},
      {"one item", {item("refresh", 3)}, {Kind::plain}},
      {"no items", {}, {}},
      {"check states",
       {item("x", 0, false), item("y", 0, true), item("z", 0)},
       {Kind::check, Kind::check, Kind::plain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GlassMenuEntry> entries = materialMenuEntries(c.items);
    std::vector<Kind> kinds;
    for (const GlassMenuEntry& e : entries) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
  // Two items in different sections give three entries, so index 1 is the divider and the second
  // item sits at index 2.
  const std::vector<GlassMenuEntry> entries = materialMenuEntries({item("a", 0, false), item("b", 1, true)});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].value, "a");
  EXPECT_EQ(entries[0].title, "T a");
  EXPECT_FALSE(entries[0].checked);
  EXPECT_EQ(entries[0].height, 48);
  EXPECT_EQ(entries[1].height, 16);
  EXPECT_TRUE(entries[2].checked);

  // Declared before the menu, so it outlives the callback that holds a reference to it.
  std::string chosen;
  std::unique_ptr<Gtk::Menu> menu = makeGlassPopupMenu(entries, [&](const std::string& id) { chosen = id; });
  // The rows are borrowed from the menu and usable only while it exists. They stand in entry
  // order, so the indices match those above.
  std::vector<Gtk::Widget*> rows = menu->get_children();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(rows[1]), nullptr);
  auto* check = dynamic_cast<Gtk::CheckMenuItem*>(rows[2]);
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->get_active());
  // Activating the row emits its signal without popping the menu up. What reaches the callback is
  // the entry's value "a", not its title "T a".
  dynamic_cast<Gtk::MenuItem*>(rows[0])->activate();
  EXPECT_EQ(chosen, "a");
}

// The code point stays the same across the five styles; only the font differs. An icon from
// another family has no description at all.
TEST(NativeGlyph, DescribesTheAppsIconFontOnly) {
  const std::vector<IconFontStyle> styles = {IconFontStyle::regular, IconFontStyle::bold, IconFontStyle::fill,
                                             IconFontStyle::light, IconFontStyle::thin};
  std::vector<std::string> fonts;
  for (IconFontStyle style : styles) {
    const std::optional<nlohmann::json> glyph = nativeGlyph(fontIconOf(Glyph::caretLeft, style));
    ASSERT_TRUE(glyph.has_value());
    // Exactly the three keys read below: codePoint, package and font.
    EXPECT_EQ(glyph->size(), 3u);
    EXPECT_EQ((*glyph)["codePoint"], 0xE138);
    EXPECT_TRUE((*glyph)["package"].is_string());
    fonts.push_back((*glyph)["font"].get<std::string>());
  }
  // std::unique drops only adjacent duplicates, so the names must be sorted first. A result equal
  // to end() means that nothing was dropped.
  std::sort(fonts.begin(), fonts.end());
  EXPECT_EQ(std::unique(fonts.begin(), fonts.end()), fonts.end());  // one font file per style
  EXPECT_FALSE(nativeGlyph(FontIcon{.codePoint = 0xE5CD, .fontFamily = "MaterialIcons"}).has_value());
}

// Text travels both ways: an edit in the entry updates the controller and reports onChanged, and
// setText on the controller rewrites the entry.
TEST(GlassSearchField, CloseStaysAvailableWithEmptyTextAndTheControllerFollows) {
  KitTestWindow window(500, 200);
  // Shared with the field, so the test can still write through it once the field is built.
  auto controller = std::make_shared<TextController>();
  int closes = 0;
  std::vector<std::string> changes;
  std::string submitted;
  auto* field = Gtk::make_managed<GlassSearchField>(GlassSearchFieldOptions{
      .controller = controller,
      .hint = "Search months",
      .closeTooltip = window.texts().commonClose(),
      .onClose = [&] { ++closes; },
      .autofocus = true,
      .onChanged = [&](const std::string& text) { changes.push_back(text); },
      .onSubmitted = [&](const std::string& text) { submitted = text; },
  });
  window.place(field);
  Gtk::Widget* close = testing::findByName(*field, "search.close");
  ASSERT_NE(close, nullptr);
  // Nothing has been typed yet, so this covers the close button beside an empty entry.
  EXPECT_TRUE(testing::reallyVisible(*close));
  EXPECT_TRUE(close->is_sensitive());
  EXPECT_GE(close->get_allocated_width(), 48);
  EXPECT_GE(close->get_allocated_height(), 48);
  EXPECT_EQ(close->get_tooltip_text(), window.texts().commonClose());
  // is_focus asks whether the entry is the focus widget within its window, which does not require
  // the window itself to be active.
  EXPECT_TRUE(field->entry().is_focus());
  dynamic_cast<Gtk::Button*>(close)->clicked();
  EXPECT_EQ(closes, 1);

  field->entry().set_text("june");
  EXPECT_EQ(controller->text(), "june");
  // Comparing the whole list also catches an edit that is reported twice.
  EXPECT_EQ(changes, std::vector<std::string>{"june"});
  // Emits the signal that the Enter key would, which leads to onSubmitted.
  field->entry().activate();
  EXPECT_EQ(submitted, "june");
  controller->setText("");
  EXPECT_EQ(field->entry().get_text(), "");
  EXPECT_TRUE(testing::reallyVisible(*close));
}

TEST(GlassFab, IsACircularButtonWithItsTooltip) {
  KitTestWindow window(300, 200);
  int presses = 0;
  auto* fab = Gtk::make_managed<GlassFab>(Glyph::pencilSimple, "New message", [&] { ++presses; });
  window.place(fab);
  EXPECT_GE(fab->get_allocated_width(), 56);
  EXPECT_EQ(fab->get_tooltip_text(), "New message");
  // The button shows only a glyph, so a screen reader depends on the name taken from this text.
  EXPECT_EQ(testing::accessibleName(*fab), "New message");
  fab->clicked();
  EXPECT_EQ(presses, 1);
}

TEST(NativeGlassAvailability, AnswersFalseOnThisDesktop) {
  engine::ProviderContainer container;
  (void)container.read(liquidGlassAvailableProvider);
  (void)container.read(macLiquidGlassAvailableProvider);
  // The two discarded reads start the providers; running the loop lets their answers arrive before
  // they are read again.
  testing::drainMainLoop();
  const engine::AsyncValue<bool> views = container.read(liquidGlassAvailableProvider);
  const engine::AsyncValue<bool> surfaces = container.read(macLiquidGlassAvailableProvider);
  ASSERT_TRUE(views.hasValue());
  ASSERT_TRUE(surfaces.hasValue());
  EXPECT_FALSE(views.value());
  EXPECT_FALSE(surfaces.value());
  EXPECT_FALSE(container.read(useNativeGlassProvider));
  EXPECT_FALSE(container.read(useNativeGlassSurfaceProvider));
}

// A platform that did offer native glass: the choice stays drawn until the answer is in.
TEST(NativeGlassAvailability, StaysFalseWhileAnAnswerIsPending) {
  struct Case {
    const char* name;
    bool views;
    bool surfaces;
    bool useNative;
    bool useNativeSurface;
  };
  // Native views are enough for both choices, while native surfaces alone switch on only the
  // surface choice, as the second row shows.
  const std::vector<Case> cases = {
      {"native views", true, false, true, true},
      {"native surfaces only", false, true, false, true},
      {"neither", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh wakeups, so one that has already fired cannot release the next case
    // early.
    engine::Wakeup viewsAnswer;
    engine::Wakeup surfacesAnswer;
    // Builds a provider body that holds its answer back until the wakeup fires. The wakeup is
    // copied in, so firing the original has to reach the copy.
    auto pending = [](engine::Wakeup answer, bool value) {
      // A coroutine lambda's captures live in the lambda object, not in the coroutine frame, so
      // the override must exist until its task has ended.
      return [answer, value](engine::Ref&) -> engine::Task<bool> {
        co_await answer.wait();
        co_return value;
      };
    };
    engine::ProviderContainer container(
        {engine::override(liquidGlassAvailableProvider, pending(viewsAnswer, c.views)),
         engine::override(macLiquidGlassAvailableProvider, pending(surfacesAnswer, c.surfaces))});
    EXPECT_FALSE(container.read(useNativeGlassProvider));
    EXPECT_FALSE(container.read(useNativeGlassSurfaceProvider));
    // Lets the tasks run as far as their wait. Nothing has fired, so the choice must still be
    // false, even where the answer will be true.
    testing::drainMainLoop();
    EXPECT_FALSE(container.read(useNativeGlassSurfaceProvider));
    viewsAnswer.fire();
    surfacesAnswer.fire();
    // Firing only releases the waiting tasks; the loop must run for their values to reach the
    // providers that depend on them.
    testing::drainMainLoop();
    EXPECT_EQ(container.read(useNativeGlassProvider), c.useNative);
    EXPECT_EQ(container.read(useNativeGlassSurfaceProvider), c.useNativeSurface);
  }
}

}  // namespace
}  // namespace velmora::widgets
