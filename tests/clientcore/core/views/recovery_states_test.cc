// Empty, pending and failure states as real widgets: which actions an empty state shows, the failure block's
// public text, title, live region and retry button (clicked and from the keyboard), the choice of content,
// block or both for a provider's value, and the pending line's room at larger text.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <stdexcept>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/pending_text_line.h"
#include "engine/async/errors.h"
#include "engine/state/providers.h"
#include "engine/state/view/watch_widget.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::drainMainLoop;
using testing::findAllOf;
using testing::findButton;
using testing::findByText;
using testing::PageTestWindow;
using testing::ScopedTextScale;

// Reads the role through the accessible that the widget itself owns, so there is nothing to
// release.
AtkRole roleOf(Gtk::Widget& widget) {
  return atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())));
}

TEST(EmptyState, ShowsOnlyTheActionsThatHaveBothALabelAndACallback) {
  struct Case {
    std::string name;
    // Label and callback are switched separately, so that each half can be missing on its own.
    bool primaryLabel, primaryCallback, secondaryLabel, secondaryCallback;
    bool primaryShown, secondaryShown;
  };
  // Half a pair gives no button at all, neither a dead one nor one without a text. The two actions
  // do not depend on each other: a secondary one may stand alone, and an incomplete secondary
  // leaves the primary in place.
  for (const Case& c : {Case{"none", false, false, false, false, false, false},
                        Case{"label without callback", true, false, false, false, false, false},
                        Case{"callback without label", false, true, false, false, false, false},
                        Case{"primary", true, true, false, false, true, false},
                        Case{"only secondary", false, false, true, true, false, true},
                        Case{"both", true, true, true, true, true, true},
                        Case{"secondary label without callback", true, true, true, false, true, false}}) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(600, 400);
    // The callbacks hold references to these counters, so they live in the same loop turn as the
    // window.
    int pressed = 0, secondary = 0;
    EmptyStateOptions options{.title = "No calls yet", .message = "Calls your AI answers show up here."};
    if (c.primaryLabel) options.actionLabel = "Set up receptionist";
    if (c.primaryCallback) options.onAction = [&] { ++pressed; };
    if (c.secondaryLabel) options.secondaryActionLabel = "Learn more";
    if (c.secondaryCallback) options.onSecondaryAction = [&] { ++secondary; };
    auto& state = window.show(Gtk::make_managed<EmptyState>(options));

    EXPECT_EQ(roleOf(state.title()), ATK_ROLE_HEADING);
    EXPECT_EQ(state.primaryAction() != nullptr, c.primaryShown);
    EXPECT_EQ(state.secondaryAction() != nullptr, c.secondaryShown);
    // Counts the buttons really in the tree, so a stray one that the accessors do not report fails
    // too. The two bools add up to 0, 1 or 2.
    EXPECT_EQ(findAllOf<Gtk::Button>(state).size(),
              static_cast<std::size_t>(c.primaryShown + c.secondaryShown));
    // The 16-px gap comes only with a button row.
    EXPECT_EQ(state.actions() != nullptr, c.primaryShown || c.secondaryShown);
    // Without buttons there is no row, and actions() is null.
    if (state.actions()) {
      EXPECT_EQ(state.actions()->get_margin_top(), 16);
    }
    if (c.primaryShown) {
      // The style classes keep the ranks apart: the primary is filled by default, the secondary is
      // a plain text button.
      EXPECT_TRUE(state.primaryAction()->get_style_context()->has_class("app-filled"));
      state.primaryAction()->clicked();
      EXPECT_EQ(pressed, 1);
    }
    if (c.secondaryShown) {
      EXPECT_TRUE(state.secondaryAction()->get_style_context()->has_class("app-text"));
      state.secondaryAction()->clicked();
      EXPECT_EQ(secondary, 1);
    }
  }
}

TEST(EmptyState, OutlinedPrimaryWithIconAndTheMessageBelowTheTitle) {
  PageTestWindow window(600, 400);
  auto& state =
      window.show(Gtk::make_managed<EmptyState>(EmptyStateOptions{.title = "No numbers",
                                                                  .message = "Add a number to take calls.",
                                                                  .actionLabel = "Add number",
                                                                  .onAction = [] {},
                                                                  .actionIcon = Glyph::arrowClockwise,
                                                                  .outlined = true,
                                                                  .padding = Insets::all(16)}));
  ASSERT_NE(state.primaryAction(), nullptr);
  EXPECT_TRUE(state.primaryAction()->get_style_context()->has_class("app-outlined"));
  // Exactly one image, so the icon given in the options is drawn and not doubled.
  EXPECT_EQ(findAllOf<Gtk::Image>(*state.primaryAction()).size(), 1u);
  EXPECT_NE(findButton(state, "Add number"), nullptr);
  // The icon must add nothing to what a screen reader says.
  EXPECT_EQ(testing::accessibleName(*state.primaryAction()), "Add number");
  ASSERT_NE(state.message(), nullptr);
  EXPECT_EQ(state.message()->get_margin_top(), 4);
  int x = 0, y = 0;
  // Translates the title's corner into the state's own coordinates. The padding is applied as a
  // margin, which lies outside the allocation, so the title starts at (0, 0) although 16 pixels
  // are kept free around the state.
  state.title().translate_coordinates(state, 0, 0, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
  EXPECT_EQ(state.get_margin_start(), 16);
}

// The status page: an empty list's state with its icon and a failure that stands in place of the content
// share one look, an icon in a round well above centred texts and actions, the block centred in the page and
// kept to a readable measure at any width; a failure above kept data stays the inline block.
TEST(StatusPage, EmptyAndFailedStatesStandCentredWithTheirIcon) {
  // The two failures differ in whether an earlier value is still there, which decides between the
  // centred page and the inline block.
  enum class Kind { empty, failed, failedAboveData };
  struct Case {
    std::string name;
    Kind kind;
    int width;
  };
  // The narrow and the wide widths test both ends: a block that must fit into 360 and one that
  // must not spread over 1920.
  for (const Case& c : {Case{"empty-360", Kind::empty, 360}, Case{"empty-1920", Kind::empty, 1920},
                        Case{"failed-1024", Kind::failed, 1024}, Case{"failed-360", Kind::failed, 360},
                        Case{"failed-above-data", Kind::failedAboveData, 1024}}) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(c.width, 600);
    Gtk::Widget* block = nullptr;
    Gtk::Widget* icon = nullptr;
    std::vector<Gtk::Label*> texts;
    if (c.kind == Kind::empty) {
      auto& state = window.show(Gtk::make_managed<EmptyState>(EmptyStateOptions{
          .icon = Glyph::bell,
          .title = "No upcoming reminders",
          .message = "Reminders you set on calendar events show up here, with the time they "
                     "ring and the event they belong to.",
          .actionLabel = "Add reminder",
          .onAction = [] {},
          .padding = Insets::all(16)}));
      block = &state;
      icon = state.icon();
      texts = {&state.title(), state.message()};
    } else {
      engine::AsyncValue<int> value =
          engine::AsyncValue<int>::error(std::make_exception_ptr(engine::TimeoutError()));
      // The value now carries the failure and the earlier 3 at once, which is what makes
      // recoverableWhen() keep the content below the block.
      if (c.kind == Kind::failedAboveData) value = value.withPrevious(engine::AsyncValue<int>::data(3));
      RecoverableBuilders<int> builders{
          .data =
              [](const int&) { return static_cast<Gtk::Widget*>(Gtk::make_managed<Gtk::Label>("3 rows")); },
          .loading = [] { return static_cast<Gtk::Widget*>(Gtk::make_managed<Gtk::Label>("loading")); },
          .retry = [] {}};
      Gtk::Widget& shown = window.show(recoverableWhen(value, builders, window.texts()));
      auto views = findAllOf<RecoveryErrorView>(shown);
      ASSERT_EQ(views.size(), 1u);
      block = views.front();
      texts = {&views.front()->message()};
      // The well is found by its style class, and an empty result becomes a null icon. For the
      // failure above kept data that null is the expected outcome.
      auto wells = testing::findAll(
          *block, [](Gtk::Widget& w) { return w.get_style_context()->has_class("app-avatar"); });
      icon = wells.empty() ? nullptr : wells.front();
    }
    ASSERT_NE(block, nullptr);
    // The inline block has no place in the middle of the page, so the size, centring and picture
    // checks below do not apply to it.
    if (c.kind == Kind::failedAboveData) {
      EXPECT_EQ(icon, nullptr) << "a failure above kept data stays inline";
      continue;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->get_allocated_width(), 64);
    EXPECT_EQ(icon->get_allocated_height(), 64);
    Gtk::Widget& page = window.page();
    // Left edge in page coordinates plus half the width. Dividing by 2.0 keeps half pixels: a
    // block 301 wide at x 20 has its centre at 170.5. The comparisons allow one pixel for rounding
    // in the layout.
    const auto centreX = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      w.translate_coordinates(page, 0, 0, x, y);
      return x + w.get_allocated_width() / 2.0;
    };
    EXPECT_NEAR(centreX(*block), page.get_allocated_width() / 2.0, 1) << "centred in the page";
    EXPECT_NEAR(centreX(*icon), centreX(*block), 1);
    int bx = 0, by = 0;
    block->translate_coordinates(page, 0, 0, bx, by);
    EXPECT_NEAR(by + block->get_allocated_height() / 2.0, page.get_allocated_height() / 2.0, 1)
        << "and in the middle of its height";
    for (Gtk::Label* label : texts) {
      ASSERT_NE(label, nullptr);
      // Both settings are needed: xalign places the text within the label, while justify centres
      // the lines of a wrapped text against each other.
      EXPECT_EQ(label->get_xalign(), 0.5f);
      EXPECT_EQ(label->get_justify(), Gtk::JUSTIFY_CENTER);
    }
    EXPECT_LE(block->get_allocated_width(), 560) << "a readable measure even at 1920";
    // Changes the palette on the same window instead of building a new one, and lets it settle so
    // the picture shows the new colours.
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      window.theme().setMode(mode);
      window.settle();
      testing::writeScreenshot(
          window.window(), "kit",
          "status-page-" + c.name + (mode == theme::ThemeMode::light ? "-light" : "-dark"));
    }
  }
}

TEST(RecoveryErrorView, ShowsThePublicTextAndRetriesFromTheButtonAndTheKeyboard) {
  struct Case {
    std::string name;
    std::exception_ptr error;
    std::optional<std::string> title;
    std::optional<std::string> fallback;
    std::string message;
  };
  // A time-out and a user-facing error bring their own public wording. For anything else the
  // caller's fallback is used if there is one, and otherwise the general sentence.
  const Case cases[] = {
      {"time-out", std::make_exception_ptr(engine::TimeoutError()), std::nullopt, std::nullopt,
       "Check your connection and try again."},
      {"user-facing under a title", std::make_exception_ptr(UserFacingException("That number is blocked.")),
       std::string("Couldn’t load contacts"), std::nullopt, "That number is blocked."},
      {"unknown with a fallback", std::make_exception_ptr(std::runtime_error("db: disk I/O error")),
       std::nullopt, std::string("Couldn’t load your plan."), "Couldn’t load your plan."},
      {"unknown", std::make_exception_ptr(std::runtime_error("db: disk I/O error")), std::nullopt,
       std::nullopt, "Couldn’t complete that. Try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(600, 400);
    int retries = 0;
    auto& view = window.show(Gtk::make_managed<RecoveryErrorView>(
        c.error, [&] { ++retries; }, window.texts(),
        RecoveryErrorOptions{
            .errorTitle = c.title, .fallbackMessage = c.fallback, .padding = Insets::all(16)}));
    EXPECT_EQ(view.message().get_text(), c.message);
    // The raw text of an unknown error must not appear anywhere in the view, not only not in the
    // message. For the first two cases this holds trivially.
    EXPECT_EQ(findByText(view, "db: disk I/O error"), nullptr);
    EXPECT_EQ(view.title() != nullptr, c.title.has_value());
    // Under a title the message steps back to the secondary colour; alone it is the main text and
    // takes the primary one.
    EXPECT_TRUE(view.message().get_style_context()->has_class(c.title ? "fg-secondary" : "fg-primary"));
    // The block itself has the notification role, not just one of its labels.
    EXPECT_EQ(roleOf(view), ATK_ROLE_NOTIFICATION);
    Gtk::Widget* retry = findButton(view, "Retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry, &view.retryButton());
    view.retryButton().clicked();
    EXPECT_EQ(retries, 1);
    // Space reaches the button through the window and its focus, and has to add one retry to the
    // click before it, giving 2.
    view.retryButton().grab_focus();
    testing::pressKey(window.window(), GDK_KEY_space);
    drainMainLoop();
    EXPECT_EQ(retries, 2);
  }
}

// Starts at 1. The test sets other values later, so seeing 1 again tells that the provider was
// loaded anew.
inline const engine::StateProvider<int> shownPageProvider{"shownPageProvider", 1, engine::autoDispose};

// A screen drawn from a provider whose drawing throws is left in the failure state with Retry in place of its
// content, never half drawn or on its skeleton; Retry loads the provider again and draws the screen anew,
// and the content comes back once a drawing succeeds.
TEST(RecoveryErrorView, AScreenWhoseDrawingThrowsShowsTheFailureWithRetry) {
  // Installs the recovery block as the view for failed drawings of all watched widgets in the
  // process; the last line of the test takes it out again.
  showWatchFailuresAsRecovery();
  engine::ProviderContainer container;
  engine::Ref ref = container.ref();
  PageTestWindow window(600, 400);
  auto& screen = window.show(Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL));
  auto* rows = Gtk::make_managed<Gtk::Label>("Rows");
  screen.pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
  screen.show_all();
  // The drawing function reads this through a reference, so the test can break and mend it between
  // drawings.
  bool broken = true;
  std::vector<int> drawn;
  // The page is recorded before the throw, so failed attempts count as well and the vector shows
  // every value a drawing was tried with.
  engine::watchWidget(ref, shownPageProvider, GTK_WIDGET(screen.gobj()), [&](const int& page) {
    drawn.push_back(page);
    if (broken) throw std::runtime_error("a record that does not read");
  });
  drainMainLoop();
  EXPECT_FALSE(rows->get_visible()) << "the content that failed to draw is not shown";
  Gtk::Widget* retry = findButton(screen, "Retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_NE(findByText(screen, "Couldn’t complete that. Try again."), nullptr);
  EXPECT_EQ(findByText(screen, "a record that does not read"), nullptr);

  // Retry while it still fails: the failure again.
  container.read(shownPageProvider.notifier()).set(2);
  drainMainLoop();
  ASSERT_NE(findButton(screen, "Retry"), nullptr);
  // The button is looked up again instead of using the earlier pointer, because another failed
  // drawing may have replaced the block it stood in.
  static_cast<Gtk::Button*>(findButton(screen, "Retry"))->clicked();
  drainMainLoop();
  ASSERT_GE(drawn.size(), 3u);
  // Up to here the tries were 1 and 2. Merely drawing again would try 2 once more; a last entry of
  // 1 shows that Retry threw the state away and started from the initial value.
  EXPECT_EQ(drawn.back(), 1) << "Retry loads the state again and draws it";
  EXPECT_FALSE(rows->get_visible());
  ASSERT_NE(findButton(screen, "Retry"), nullptr);

  // Mended before the press, so this Retry is the first one whose drawing succeeds.
  broken = false;
  static_cast<Gtk::Button*>(findButton(screen, "Retry"))->clicked();
  drainMainLoop();
  EXPECT_TRUE(rows->get_visible());
  EXPECT_EQ(findButton(screen, "Retry"), nullptr);

  // A later failure, then a new value that draws: the content comes back without a Retry.
  broken = true;
  // The value 3 fails after a good drawing, so the content must be hidden again. The value 4 then
  // draws without any press, and the block has to go by itself.
  container.read(shownPageProvider.notifier()).set(3);
  drainMainLoop();
  EXPECT_FALSE(rows->get_visible());
  broken = false;
  container.read(shownPageProvider.notifier()).set(4);
  drainMainLoop();
  EXPECT_TRUE(rows->get_visible());
  EXPECT_EQ(findButton(screen, "Retry"), nullptr);
  // The failure view is shared by the process, so it is removed to leave later tests with the
  // default.
  engine::setWatchFailureView(nullptr);
}

// The inline block stands in a page's column: the retry button's icon starts where the title and the message
// start, in both directions of writing.
TEST(RecoveryErrorView, TheRetryStartsAtTheTextsEdge) {
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    const bool ltr = direction == Gtk::TEXT_DIR_LTR;
    SCOPED_TRACE(ltr ? "ltr" : "rtl");
    // The default direction belongs to the whole process, so it is remembered here and put back at
    // the end of each turn.
    const Gtk::TextDirection before = Gtk::Widget::get_default_direction();
    Gtk::Widget::set_default_direction(direction);
    {
      // The inner block makes sure that the window and its widgets are gone before the default
      // direction changes back.
      PageTestWindow window(600, 400);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      column->set_margin_start(16);
      column->set_margin_end(16);
      auto* view = Gtk::make_managed<RecoveryErrorView>(
          std::make_exception_ptr(engine::TimeoutError()), [] {}, window.texts(),
          RecoveryErrorOptions{.errorTitle = std::string("Couldn’t load your keys")});
      column->pack_start(*view, Gtk::PACK_SHRINK);
      window.show(column);
      // Distance from the side where reading starts, so 0 means flush in both directions. Right to
      // left, a widget 100 wide at x 468 in a column 568 wide gives 568 - (468 + 100) = 0.
      auto edge = [&](Gtk::Widget& w) {
        int x = 0, y = 0;
        w.translate_coordinates(*column, 0, 0, x, y);
        return ltr ? x : column->get_allocated_width() - (x + w.get_allocated_width());
      };
      const auto icons = findAllOf<Gtk::Image>(view->retryButton());
      ASSERT_EQ(icons.size(), 1u);
      ASSERT_NE(view->title(), nullptr);
      EXPECT_EQ(edge(*view->title()), 0);
      EXPECT_EQ(edge(view->message()), 0);
      // The icon is measured, not the button, because padding inside the button would push the
      // icon inwards while the button itself still looked flush.
      EXPECT_EQ(edge(*icons.front()), 0);
      testing::writeScreenshot(window.window(), "kit",
                               std::string("recovery-inline-") + (ltr ? "ltr" : "rtl"));
    }
    Gtk::Widget::set_default_direction(before);
  }
}

TEST(RecoverableWhen, ChoosesLoadingDataOrTheBlockAndKeepsOldDataUnderAFailure) {
  enum class Shown { loading, data, block, blockAboveData };
  const auto failure = std::make_exception_ptr(engine::TimeoutError());
  using Value = engine::AsyncValue<std::string>;
  struct Case {
    std::string name;
    Value value;
    Shown shown;
  };
  // An earlier value wins over loading, so a refresh never falls back to the placeholder. A
  // failure without a value stays on the block even while loading again, and one with a value
  // shows both.
  const Case cases[] = {
      {"first load", Value::loading(), Shown::loading},
      {"data", Value::data("3 calls"), Shown::data},
      {"refresh keeps the data", Value::data("3 calls").reloading(), Shown::data},
      {"failed first load", Value::error(failure), Shown::block},
      {"failed and loading again", Value::error(failure).reloading(), Shown::block},
      {"failed after data", Value::error(failure).withPrevious(Value::data("3 calls")),
       Shown::blockAboveData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(600, 400);
    int retries = 0;
    // Each builder leaves its own text behind, so the checks can tell from the labels which of
    // them ran.
    RecoverableBuilders<std::string> builders{
        .data = [](const std::string& text) { return Gtk::make_managed<Gtk::Label>("data: " + text); },
        .loading = [] { return Gtk::make_managed<Gtk::Label>("loading"); },
        .retry = [&] { ++retries; }};
    Gtk::Widget& shown = window.show(recoverableWhen(c.value, builders, window.texts()));
    const auto blocks = findAllOf<RecoveryErrorView>(shown);
    const bool data = findByText(shown, "data: 3 calls") != nullptr;
    const bool loading = findByText(shown, "loading") != nullptr;
    // Each part is checked for presence and for absence, so a loading line left beside the block
    // would fail as well.
    EXPECT_EQ(loading, c.shown == Shown::loading);
    EXPECT_EQ(data, c.shown == Shown::data || c.shown == Shown::blockAboveData);
    ASSERT_EQ(blocks.size(), c.shown == Shown::block || c.shown == Shown::blockAboveData ? 1u : 0u);
    // Loading and plain data have no block, so there is nothing more to check for them.
    if (blocks.empty()) continue;
    EXPECT_EQ(blocks[0]->message().get_text(), "Check your connection and try again.");
    // No padding was asked for here, so this 16 is the default of recoverableWhen().
    EXPECT_EQ(blocks[0]->get_margin_top(), 16);
    blocks[0]->retryButton().clicked();
    EXPECT_EQ(retries, 1);
    if (c.shown == Shown::blockAboveData) {
      // Only the heights matter; x is there because the call needs somewhere to write it.
      int x = 0, blockY = 0, dataY = 0;
      blocks[0]->translate_coordinates(shown, 0, 0, x, blockY);
      findByText(shown, "data: 3 calls")->translate_coordinates(shown, 0, 0, x, dataY);
      EXPECT_LT(blockY, dataY);
      // The block fills the width except for 16 pixels on either side.
      EXPECT_EQ(blocks[0]->get_allocated_width(),
                shown.get_allocated_width() - 32);  // full width less padding
    }
  }
}

TEST(RecoverableContent, ReplacesTheChildOrKeepsItBelowTheBlock) {
  PageTestWindow window(600, 400);
  auto* list = Gtk::make_managed<Gtk::Label>("templates");
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // The content is wrapped around an existing child and starts without an error, so the child
  // shows and there is no error view.
  auto& content = window.show(Gtk::make_managed<RecoverableContent>(
      *list, [] {}, texts));
  EXPECT_EQ(content.errorView(), nullptr);
  EXPECT_TRUE(list->get_visible());

  // The child is hidden, not destroyed: the same label is expected to come back further down.
  content.setError(std::make_exception_ptr(engine::TimeoutError()));
  window.settle();
  ASSERT_NE(content.errorView(), nullptr);
  EXPECT_FALSE(list->get_visible());

  // Switched while the error is already showing, so the layout has to follow at once. It must
  // reuse or replace the block and not add a second one.
  content.setKeepContent(true);
  window.settle();
  ASSERT_NE(content.errorView(), nullptr);
  EXPECT_TRUE(list->get_visible());
  EXPECT_EQ(findAllOf<RecoveryErrorView>(content).size(), 1u);

  // A null exception pointer means no error. Keeping the content is still switched on, so this
  // also shows that the setting alone brings up no block.
  content.setError(nullptr);
  window.settle();
  EXPECT_EQ(content.errorView(), nullptr);
  EXPECT_TRUE(list->get_visible());
  EXPECT_TRUE(findAllOf<RecoveryErrorView>(content).empty());
}

TEST(PendingTextLine, ReservesTheTextsRoomAndABarOfTheMinimumWidthGrowingWithTheText) {
  struct Case {
    double scale;
    double minimum;
  };
  // The first case is the base; the second changes only the scale and the third only the minimum,
  // so each factor is tested on its own.
  for (const Case& c : {Case{1, 64}, Case{2, 64}, Case{1, 160}}) {
    SCOPED_TRACE(std::to_string(c.scale) + "x, at least " + std::to_string(c.minimum));
    // Enlarged before the window is built, so the text is measured at that scale. Being declared
    // first, it also outlives the window and restores the scale only after it.
    std::optional<ScopedTextScale> larger;
    if (c.scale != 1) larger.emplace(c.scale);
    PageTestWindow window(600, 400);
    auto* line = Gtk::make_managed<PendingTextLine>("…", theme::TextRole::bodyMedium, c.minimum);
    // Keeps the line at its natural height at the top; otherwise the page could stretch it, and
    // its height would say nothing about the text.
    line->set_valign(Gtk::ALIGN_START);
    auto& shown = window.show(line);
    // Only a lower bound, since the page may give the line more width than it asks for. The bar
    // below is the exact measure.
    EXPECT_GE(shown.get_allocated_width(), c.minimum * c.scale);
    // The minimum grows with the text: 64 at double scale gives a bar of 128.
    EXPECT_NEAR(shown.bar().width, c.minimum * c.scale, 0.01);
    // Comes to 10.5 at normal scale and 21 at double.
    EXPECT_NEAR(shown.bar().height, 0.75 * 14 * c.scale, 0.01);
    // The bar is only a drawing; a screen reader still gets the text itself.
    EXPECT_EQ(testing::accessibleName(shown), "…");
  }
  // A text longer than the minimum reserves its own width.
  PageTestWindow window(600, 400);
  auto* line =
      Gtk::make_managed<PendingTextLine>("Checking setup… and a good deal more", theme::TextRole::bodyMedium);
  line->set_valign(Gtk::ALIGN_START);
  auto& shown = window.show(line);
  // Made from the line's own widget so that it uses the same font and scale, which gives the size
  // the real text would take.
  auto layout = shown.line().create_pango_layout("Checking setup… and a good deal more");
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  EXPECT_GE(shown.get_allocated_width(), w);
  // Exactly the height of the text, so nothing should jump when the real line takes the place of
  // the pending one.
  EXPECT_EQ(shown.get_allocated_height(), h);
  // The longer text widens the reserved room but not the bar, which stays at the default minimum
  // of 64.
  EXPECT_EQ(shown.bar().width, 64);
}

}  // namespace
}  // namespace velmora::widgets
