// The kit's dialogs and sheets, opened on the router's root navigator in a real window and driven through
// their widgets: the result each way of closing gives, Escape and the barrier, the text-input rule, and the
// sheet's two forms on either side of the compact breakpoint.
#include "clientcore/core/widgets/app_dialogs.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_sheet_panels.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "engine/async/alive_token.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::await;
using testing::clickAt;
using testing::findAllOf;
using testing::findButton;
using testing::KitTestWindow;
using testing::pressKey;
using testing::runMainLoopUntil;

// Opens modals in test windows of chosen sizes and closes them by button, key or a click outside
// the panel. await() starts the coroutine and returns a state with `done` and `value`; the tests
// run the main loop until `done` before they read the result. Where a result can be missing,
// `value` is an optional inside an optional: the outer one says that the coroutine finished, the
// inner one whether a result was given. buttonIn() throws instead of returning null, so a missing
// button ends the test with its label.
Gtk::Button& buttonIn(Gtk::Widget* root, const std::string& label) {
  Gtk::Widget* found = root ? findButton(*root, label) : nullptr;
  if (!found) throw std::runtime_error("no button " + label);
  return dynamic_cast<Gtk::Button&>(*found);
}

ConfirmDialog deleteQuestion() {
  return {.title = "Delete template?",
          .message = "This can’t be undone.",
          .confirmLabel = "Delete",
          .destructive = true};
}

enum class Close { confirm, cancel, escape, barrier };

TEST(AppConfirmDialog, OnlyTheConfirmButtonAnswersYes) {
  struct Case {
    Close how;
    bool expected;
  };
  // A new window for each way of closing, so no focus or open layer carries over from the case
  // before.
  for (const Case& c : {Case{Close::confirm, true}, Case{Close::cancel, false}, Case{Close::escape, false},
                        Case{Close::barrier, false}}) {
    SCOPED_TRACE(static_cast<int>(c.how));
    KitTestWindow window(1024, 768);
    auto answer = await(showAppConfirmDialog(window.context(), deleteQuestion()));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
    // The focus has to move into the layer on opening; otherwise keys would still go to the page
    // behind it.
    ASSERT_NE(window.window().get_focus(), nullptr);
    EXPECT_TRUE(window.window().get_focus()->is_ancestor(*layer));
    switch (c.how) {
      case Close::confirm:
        buttonIn(layer, "Delete").clicked();
        break;
      case Close::cancel:
        buttonIn(layer, "Cancel").clicked();
        break;
      case Close::escape:
        pressKey(window.window(), GDK_KEY_Escape);
        break;
      case Close::barrier:
        // The corner of the layer, 4 px in from the left and the top, lies outside the centred
        // panel, so the click lands on the barrier.
        clickAt(*layer, 4, 4);
        break;
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, c.expected);
    // The answer alone is not enough: the navigator must have dropped its entry for the dialog
    // too.
    EXPECT_TRUE(window.router().rootNavigator().dialogs().empty());
  }
}

TEST(AppConfirmDialog, ShowsTheTextsAndTheDestructiveFill) {
  KitTestWindow window(1024, 768);
  auto answer = await(showAppConfirmDialog(window.context(), deleteQuestion()));
  Gtk::Widget* layer = window.topModal();
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(testing::findByText(*layer, "Delete template?"), nullptr);
  EXPECT_NE(testing::findByText(*layer, "This can’t be undone."), nullptr);
  EXPECT_TRUE(buttonIn(layer, "Delete").get_style_context()->has_class("app-destructive"));
  EXPECT_TRUE(buttonIn(layer, "Cancel").get_style_context()->has_class("app-secondary"));
  // The panel is a centred card at most 520 wide.
  auto* modal = dynamic_cast<ModalLayer*>(layer);
  ASSERT_NE(modal, nullptr);
  Gtk::Allocation panel = modal->panel().get_allocation();
  EXPECT_LE(panel.get_width(), 520);
  // The middle of the 1024 px window is 512. One pixel of tolerance covers a panel or a margin of
  // odd width.
  EXPECT_NEAR(panel.get_x() + panel.get_width() / 2.0, 512, 1);
  // Closed before the test ends, so that the waiting coroutine finishes while its window still
  // exists.
  buttonIn(layer, "Cancel").clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
}

TEST(AppTextInputDialog, SubmitsOnlyAChangedNonBlankTextAndTrimsIt) {
  struct Case {
    std::string initial;
    std::string typed;
    bool canSubmit;
  };
  // The trimmed text is what counts: 'Work ' trims to 'Work', which equals the initial value, and
  // three spaces trim to nothing, so neither can be sent. '  Home  ' trims to 'Home', which
  // differs from 'Work', and is accepted.
  for (const Case& c : {Case{"Work", "Work", false}, Case{"Work", "Work ", false}, Case{"Work", "   ", false},
                        Case{"", "", false}, Case{"Work", "  Home  ", true}, Case{"", "Family", true}}) {
    SCOPED_TRACE("initial '" + c.initial + "', typed '" + c.typed + "'");
    KitTestWindow window(1024, 768);
    auto answer = await(showAppTextInputDialog(window.context(), {.title = "Rename calendar",
                                                                  .label = "Calendar name",
                                                                  .submitLabel = "Save",
                                                                  .initialValue = c.initial}));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
    auto entries = findAllOf<Gtk::Entry>(*layer);
    ASSERT_EQ(entries.size(), 1u);
    Gtk::Entry& entry = *entries.front();
    EXPECT_EQ(window.window().get_focus(), &entry);
    EXPECT_EQ(entry.get_text(), c.initial);
    Gtk::Button& save = buttonIn(layer, "Save");
    // On opening the text equals the initial value, so there is nothing to save yet.
    EXPECT_FALSE(save.get_sensitive());
    entry.set_text(c.typed);
    EXPECT_EQ(save.get_sensitive(), c.canSubmit);
    // Enter in the field must obey the same rule as the button. If it skipped the check, a blank
    // or unchanged name could be submitted from the keyboard although Save is greyed out.
    entry.activate();  // the keyboard's done action
    testing::drainMainLoop();
    // After the loop has been drained, an accepted text has closed the dialog and a refused one
    // has left it open.
    EXPECT_EQ(answer->done, c.canSubmit);
    if (!c.canSubmit) {
      buttonIn(layer, "Cancel").clicked();
      ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
      ASSERT_TRUE(answer->value);
      // The outer optional is set because the coroutine ended; the inner one is empty because the
      // dialog was cancelled. An empty string here would mean a submitted text.
      EXPECT_EQ(*answer->value, std::nullopt);
    } else {
      ASSERT_TRUE(answer->value);
      EXPECT_EQ(*answer->value, trimmedText(c.typed));
    }
  }
}

TEST(AppBottomSheet, IsABottomPanelInACompactWindowAndACentredCardFromSixHundred) {
  struct Case {
    int width;
    bool bottom;
  };
  // The two widths lie on either side of the breakpoint: 599 still counts as compact, 600 no
  // longer does.
  for (const Case& c : {Case{599, true}, Case{600, false}}) {
    SCOPED_TRACE(c.width);
    KitTestWindow window(c.width, 800);
    auto picked = await(showAppBottomSheet<int>(window.context(), [](engine::DialogHandle handle) {
      auto* button = Gtk::make_managed<Gtk::Button>("Pick three");
      // The handle is captured by value, since the click comes long after the builder has returned
      // and its parameter has gone.
      button->signal_clicked().connect([handle] { handle.close(3); });
      return button;
    }));
    auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
    ASSERT_NE(layer, nullptr);
    auto sheets = findAllOf<AppBottomSheet>(*layer);
    auto cards = findAllOf<AppDialogSheet>(*layer);
    // Both types are counted, so a sheet that built the two forms at once would fail as well.
    ASSERT_EQ(sheets.size(), c.bottom ? 1u : 0u);
    ASSERT_EQ(cards.size(), c.bottom ? 0u : 1u);
    Gtk::Allocation panel = layer->panel().get_allocation();
    if (c.bottom) {
      EXPECT_TRUE(testing::reallyVisible(sheets.front()->handleBar()));
      EXPECT_EQ(findButton(*layer, ""), nullptr);
      EXPECT_EQ(panel.get_y() + panel.get_height(), 800);  // along the bottom edge
    } else {
      ASSERT_NE(cards.front()->closeButton(), nullptr);  // even without a title
      EXPECT_EQ(cards.front()->closeButton()->get_tooltip_text(), "Close");
      // Half of the 800 px height is 400, so the card is centred vertically, give or take a pixel
      // of rounding.
      EXPECT_NEAR(panel.get_y() + panel.get_height() / 2.0, 400, 1);
    }
    buttonIn(layer, "Pick three").clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    ASSERT_TRUE(picked->value);
    EXPECT_EQ(*picked->value, 3);
  }
}

TEST(AppBottomSheet, TheCloseButtonEscapeAndTheBarrierDismissWithoutResult) {
  // 0 presses the close button, 1 sends Escape and 2 clicks the barrier.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    KitTestWindow window(900, 700);
    auto picked = await(showAppBottomSheet<int>(
        window.context(), [](engine::DialogHandle) { return Gtk::make_managed<Gtk::Label>("Options"); },
        {.title = "Sort by"}));
    auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
    ASSERT_NE(layer, nullptr);
    if (how == 0) {
      auto cards = findAllOf<AppDialogSheet>(*layer);
      ASSERT_EQ(cards.size(), 1u);
      dynamic_cast<Gtk::Button*>(cards.front()->closeButton())->clicked();
    } else if (how == 1) {
      pressKey(window.window(), GDK_KEY_Escape);
    } else {
      // At 900 px wide the sheet is a centred card, so a point 10 px from the left and 10 px above
      // the bottom of the 700 px window lies outside it.
      clickAt(*layer, 10, 690);
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    ASSERT_TRUE(picked->value);
    EXPECT_EQ(*picked->value, std::nullopt);
  }
}

// Content that keeps work of its own going while it is shown: a poll on its AliveToken, as a sheet's follow
// of an attempt or a dialog's countdown has.
class PollingContent : public Gtk::Label {
 public:
  // `polls` belongs to the test and has to outlive this widget, because the loop writes to it
  // through the reference.
  explicit PollingContent(int& polls) : Gtk::Label("Waiting") {
    // The counter is passed as an argument and not captured. The lambda object is a temporary that
    // dies at the end of this statement, and a coroutine reading captures after its first
    // suspension would reach into a dead object; parameters live in the coroutine's own frame.
    engine::spawn(
        [](int& count) -> engine::Task<void> {
          // The loop has no exit of its own. It ends when the token it was spawned with goes.
          for (;;) {
            co_await engine::sleepFor(std::chrono::milliseconds(10));
            ++count;
          }
        }(polls),
        alive_, "poll");
  }

 private:
  // Members are built before the constructor body runs, so the token is ready when the poll is
  // spawned there. It is destroyed with the widget, which is what ends the poll.
  engine::AliveToken alive_;
};

// GObject calls a weak notify with the user data first and the object second. The object is
// already being disposed of at that point, so the callback leaves it alone and just sets the flag.
void markFreed(gpointer freed, GObject*) { *static_cast<bool*>(freed) = true; }

// Whichever way a dialog or a sheet closes, its content is freed with it, and with it the work the content
// started: no poll follows the close.
TEST(AppLayers, AClosedDialogOrSheetFreesItsContentAndItsWorkEnds) {
  enum class Kind { dialog, sheet };
  enum class How { escape, barrier, closedFromOutside };
  for (const Kind kind : {Kind::dialog, Kind::sheet}) {
    // Two kinds and three ways make six runs, each in a window of its own.
    for (const How how : {How::escape, How::barrier, How::closedFromOutside}) {
      SCOPED_TRACE(std::string(kind == Kind::dialog ? "dialog" : "sheet") + ", way " +
                   std::to_string(static_cast<int>(how)));
      KitTestWindow window(900, 700);
      int polls = 0;
      Gtk::Widget* content = nullptr;
      auto build = [&](engine::DialogHandle) -> Gtk::Widget* {
        // A managed widget belongs to the container it is put in, so closing the layer is what
        // frees it. The test keeps a plain pointer and does not hold the content alive.
        content = Gtk::make_managed<PollingContent>(polls);
        return content;
      };
      auto closed = kind == Kind::dialog ? await(showAppDialog<int>(window.context(), build))
                                         : await(showAppBottomSheet<int>(window.context(), build));
      ASSERT_NE(content, nullptr);
      bool freed = false;
      // A weak reference reports the end of the content without delaying it; a strong one would
      // keep the content alive and defeat the test.
      g_object_weak_ref(G_OBJECT(content->gobj()), markFreed, &freed);
      // At least two polls show that the loop was really running. Without this, a poll that had
      // not started would pass the check after the close.
      ASSERT_TRUE(runMainLoopUntil([&] { return polls >= 2; }))
          << "the content's work runs while it is shown";
      Gtk::Widget* layer = window.topModal();
      ASSERT_NE(layer, nullptr);
      switch (how) {
        case How::escape:
          pressKey(window.window(), GDK_KEY_Escape);
          break;
        case How::barrier:
          clickAt(*layer, 4, 4);
          break;
        case How::closedFromOutside:
          // Closes the layer without touching its widgets, as when code elsewhere clears the
          // navigator.
          window.router().rootNavigator().closeAll();
          break;
      }
      // Both are awaited, because the result and the freeing of the content need not come in the
      // same turn of the loop.
      ASSERT_TRUE(runMainLoopUntil([&] { return closed->done && freed; })) << "the content lives on";
      const int atClose = polls;
      // The condition is never met, so this just lets the loop run for 100 ms. With a poll due
      // every 10 ms, a surviving loop would raise the count several times in that span.
      runMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
      EXPECT_EQ(polls, atClose) << "polls after the close";
    }
  }
}

TEST(AppBottomSheet, ATrailingViewTakesThePlaceOfTheCloseButton) {
  KitTestWindow window(900, 700);
  auto picked = await(showAppBottomSheet<int>(
      window.context(), [](engine::DialogHandle) { return Gtk::make_managed<Gtk::Label>("Body"); },
      {.title = "Filters", .trailing = [](engine::DialogHandle handle) {
         auto* done = Gtk::make_managed<Gtk::Button>("Done");
         // The trailing builder gets a handle to the same sheet, so its button can close it with a
         // result; here 1 arrives as the picked value.
         done->signal_clicked().connect([handle] { handle.close(1); });
         return done;
       }}));
  Gtk::Widget* layer = window.topModal();
  ASSERT_NE(layer, nullptr);
  auto cards = findAllOf<AppDialogSheet>(*layer);
  ASSERT_EQ(cards.size(), 1u);
  // With a trailing view in the header the card has no close button, and closeButton() returns
  // null.
  EXPECT_EQ(cards.front()->closeButton(), nullptr);
  buttonIn(layer, "Done").clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
  ASSERT_TRUE(picked->value);
  EXPECT_EQ(*picked->value, 1);
}

TEST(AppBottomSheet, KeepsToItsShareOfTheWindowHeight) {
  struct Case {
    double factor;
    int limit;
  };
  // The limit is the factor times the window's 800 px: 0.7 gives 560 and 0.42 gives 336.
  for (const Case& c : {Case{0.7, 560}, Case{0.42, 336}}) {
    SCOPED_TRACE(c.factor);
    KitTestWindow window(1000, 800);
    auto picked = await(showAppBottomSheet<int>(window.context(),
                                                [](engine::DialogHandle) {
                                                  auto* tall = Gtk::make_managed<Gtk::Label>("Tall");
                                                  // A minimum height of 2000 px is far above either
                                                  // limit, so the measured panel height is the limit
                                                  // and not the content's own size.
                                                  tall->set_size_request(-1, 2000);
                                                  return tall;
                                                },
                                                {.maxHeightFactor = c.factor, .title = "Tall"}));
    auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->panel().get_allocated_height(), c.limit);
    pressKey(window.window(), GDK_KEY_Escape);
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
  }
}

// A form of `fields` rows of wrapped text and a filled Save at its end, as the app's sheets are built (they
// keep 24 px from a sheet's sides themselves; the dialog frame gives its content that inset).
Gtk::Widget* formWithSave(int fields, bool inset, engine::DialogHandle handle) {
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  // Sheet content brings its own 24 px side margins. For a dialog `inset` is false, because the
  // frame already adds them and they would otherwise count twice.
  if (inset) {
    form->set_margin_start(24);
    form->set_margin_end(24);
  }
  for (int i = 0; i < fields; ++i) {
    auto* field = Gtk::make_managed<Gtk::Label>("Field " + std::to_string(i + 1) +
                                                ": a line of help that wraps in a narrow window and fills "
                                                "the panel's width in a wide one");
    field->set_line_wrap(true);
    field->set_xalign(0);
    field->set_size_request(-1, 48);
    form->pack_start(*field, Gtk::PACK_SHRINK);
  }
  auto* save = Gtk::make_managed<Gtk::Button>("Save");
  save->get_style_context()->add_class("app-filled");
  save->signal_clicked().connect([handle] { handle.close(1); });
  // Save is packed into the same box as the fields. The test below finds it outside the scrolling
  // pane, so the modal has to separate the actions from the rest of the form.
  form->pack_start(*save, Gtk::PACK_SHRINK);
  return form;
}

TEST(AppModals, AFormTallerThanTheWindowScrollsAndKeepsItsActionsInView) {
  enum class Kind { sheet, dialog };
  struct Case {
    Kind kind;
    int width;
    int height;
    int fields;
    bool overflows;
  };
  // Fields are at least 48 px high with gaps of 16, so fourteen need at least 14 * 48 + 13 * 16 =
  // 880 px and outgrow both the 720 and the 640 px window. Two start from 2 * 48 + 16 = 112 px and
  // are expected to fit without scrolling.
  const Case cases[] = {
      {Kind::sheet, 1024, 720, 14, true},  {Kind::sheet, 360, 640, 14, true},
      {Kind::dialog, 1024, 720, 14, true}, {Kind::dialog, 360, 640, 14, true},
      {Kind::sheet, 1024, 720, 2, false},  {Kind::dialog, 360, 640, 2, false},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.kind == Kind::sheet ? "sheet" : "dialog") + "-form-" +
                             std::to_string(c.width) + "x" + std::to_string(c.height) + "-" +
                             std::to_string(c.fields);
    SCOPED_TRACE(name);
    KitTestWindow window(c.width, c.height);
    auto build = [&c](engine::DialogHandle handle) {
      return formWithSave(c.fields, c.kind == Kind::sheet, handle);
    };
    auto saved =
        c.kind == Kind::sheet
            ? await(showAppBottomSheet<int>(window.context(), build, {.title = "Edit profile"}))
            : await(showAppDialog<int>(window.context(), build, {.accessibleTitle = "Edit profile"}));
    auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
    ASSERT_NE(layer, nullptr);
    // Sizes and positions are right after a layout has run, so the window settles before anything
    // is measured.
    window.settle();
    Gtk::Allocation panel = layer->panel().get_allocation();
    EXPECT_GE(panel.get_y(), 0);
    EXPECT_LE(panel.get_y() + panel.get_height(), c.height) << "the panel stays inside the window";
    Gtk::Button& save = buttonIn(layer, "Save");
    ASSERT_TRUE(testing::reallyVisible(save));
    int x = 0, y = 0;
    // Gives the button's top left corner in the panel's coordinates, so the limits below hold
    // wherever the panel sits in the window.
    ASSERT_TRUE(save.translate_coordinates(layer->panel(), 0, 0, x, y));
    EXPECT_GE(y, 0);
    // Eight pixels must stay free under the button, so it does not touch the panel's lower edge.
    EXPECT_LE(y + save.get_allocated_height(), panel.get_height() - 8)
        << "Save lies inside the panel, above its bottom edge";
    EXPECT_GE(x, 16) << "Save keeps the content's inset";
    // The same 16 px minimum as on the left, measured from the button's right end to the panel's
    // right side.
    EXPECT_GE(panel.get_width() - (x + save.get_allocated_width()), 16);
    auto scrollers = findAllOf<Gtk::ScrolledWindow>(layer->panel());
    ASSERT_EQ(scrollers.size(), 1u);
    EXPECT_FALSE(save.is_ancestor(*scrollers.front())) << "the actions do not scroll away";
    auto adjustment = scrollers.front()->get_vadjustment();
    // `upper` is the height of the whole content and the page size the part in view. The extra
    // pixel keeps a rounding difference from counting as overflow.
    EXPECT_EQ(adjustment->get_upper() > adjustment->get_page_size() + 1, c.overflows);
    // The form opens at its start.
    auto firsts = testing::findAll(*layer, [](Gtk::Widget& w) {
      auto* label = dynamic_cast<Gtk::Label*>(&w);
      // The colon is part of the search: without it 'Field 1' would also match 'Field 10' to
      // 'Field 14', and the count of one would fail.
      return label && label->get_text().rfind("Field 1:", 0) == 0;
    });
    ASSERT_EQ(firsts.size(), 1u);
    int fx = 0, fy = 0;
    ASSERT_TRUE(firsts.front()->translate_coordinates(*scrollers.front(), 0, 0, fx, fy));
    // Measured against the pane, a negative y would mean that the form had been scrolled down on
    // opening, for instance to follow the focus.
    EXPECT_GE(fy, 0) << "the form opens at its start";
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      // The theme changes while the form is open, so one modal gives both pictures, and Save must
      // still answer afterwards.
      window.theme().setMode(mode);
      window.settle();
      testing::writeScreenshot(window.window(), "kit",
                               name + (mode == theme::ThemeMode::light ? "-light" : "-dark"));
    }
    save.clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return saved->done; }));
    ASSERT_TRUE(saved->value);
    EXPECT_EQ(*saved->value, 1);
  }
}

// The kit's own dialogs keep their buttons below their text, which scrolls in a short window.
TEST(AppModals, TheConfirmDialogsButtonsStayBelowALongMessage) {
  KitTestWindow window(360, 400);
  ConfirmDialog question = deleteQuestion();
  // Six further sentences make the message long enough to need scrolling in a window 400 px high.
  for (int i = 0; i < 6; ++i) question.message += " This can’t be undone, and every template using it stops.";
  auto answer = await(showAppConfirmDialog(window.context(), question));
  auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
  ASSERT_NE(layer, nullptr);
  window.settle();
  auto scrollers = findAllOf<Gtk::ScrolledWindow>(layer->panel());
  ASSERT_EQ(scrollers.size(), 1u);
  for (const std::string label : {"Cancel", "Delete"}) {
    Gtk::Button& button = buttonIn(layer, label);
    // If a button lay inside the pane, a long message could push it out of sight.
    EXPECT_FALSE(button.is_ancestor(*scrollers.front())) << label;
    int x = 0, y = 0;
    ASSERT_TRUE(button.translate_coordinates(layer->panel(), 0, 0, x, y));
    EXPECT_LE(y + button.get_allocated_height(), layer->panel().get_allocated_height()) << label;
  }
  testing::writeScreenshot(window.window(), "kit", "confirm-long-360x400");
  buttonIn(layer, "Cancel").clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
}

TEST(PermissionSettingsDialog, OpenSettingsIsTheOnlyYes) {
  // 0 presses the button that opens the settings, 1 declines and 2 sends Escape.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    KitTestWindow window(1024, 768);
    auto answer = await(showPermissionSettingsDialog(window.context(), "Notifications are off",
                                                     "Turn them on in the system settings."));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
    Gtk::Button& open = buttonIn(layer, "Open Settings");
    // Here the affirmative button starts with the focus, unlike the delete question, which starts
    // on Cancel.
    EXPECT_EQ(window.window().get_focus(), &open);
    if (how == 0) open.clicked();
    if (how == 1) buttonIn(layer, "Not now").clicked();
    if (how == 2) pressKey(window.window(), GDK_KEY_Escape);
    ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, how == 0);
  }
}

// The one button, Enter and Escape all close the notice.
TEST(AppNoticeDialog, ItsOneButtonEnterAndEscapeCloseIt) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    KitTestWindow window(1024, 768);
    // The notice gives no result of its own. This wrapper returns true once it has closed, so
    // await() has a value to hold.
    auto shown = [](const ModalContext& context) -> engine::Task<bool> {
      co_await showAppNoticeDialog(context, "Velmora is still running", "It stays in the tray.", "Got it");
      co_return true;
    };
    auto closed = await(shown(window.context()));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(testing::findByText(*layer, "Velmora is still running"), nullptr);
    Gtk::Button& gotIt = buttonIn(layer, "Got it");
    EXPECT_EQ(window.window().get_focus(), &gotIt);
    if (how == 0) gotIt.clicked();
    // activate() is the keyboard's way of pressing a button. GTK shows the button pressed for a
    // moment before it emits the click, so the result arrives while the loop runs.
    if (how == 1) gotIt.activate();
    if (how == 2) pressKey(window.window(), GDK_KEY_Escape);
    ASSERT_TRUE(runMainLoopUntil([&] { return closed->done; }));
    EXPECT_TRUE(window.router().rootNavigator().dialogs().empty());
  }
}

// A dialog starts on its safe button or its first field, never on the pane its texts scroll in (its buttons
// sit below that pane, which then had nothing to focus inside and took the focus itself): Enter presses the
// button it starts on, and Escape gives the focus back to the control that opened it.
TEST(AppDialogs, StartOnTheirSafeButtonOrFieldAndGiveTheFocusBackToTheirOpener) {
  // The context is taken by value: a coroutine keeps its parameters for its whole run.
  using Open = std::function<engine::Task<bool>(ModalContext)>;
  struct Case {
    const char* what;
    Open open;
    // The button it starts on; none: its field.
    std::string start;
    // What Enter must answer from the starting position. The delete question starts on Cancel, so
    // Enter there gives false.
    bool enterGives;
  };
  const std::vector<Case> cases = {
      {"confirm", [](ModalContext c) { return showAppConfirmDialog(c, deleteQuestion()); }, "Cancel", false},
      {"notice",
       [](ModalContext c) -> engine::Task<bool> {
         co_await showAppNoticeDialog(c, "Velmora is still running", "It stays in the tray.", "Got it");
         co_return true;
       },
       "Got it", true},
      {"text input",
       [](ModalContext c) -> engine::Task<bool> {
         // Named before the co_await: GCC 12 mishandles braced temporaries inside one.
         TextInputDialog rename{.title = "Rename", .label = "Name", .submitLabel = "Save"};
         engine::Task<std::optional<std::string>> asking = showAppTextInputDialog(c, std::move(rename));
         std::optional<std::string> typed = co_await std::move(asking);
         // A submitted text counts as true, while a dismissed dialog gives an empty optional and
         // so false.
         co_return typed.has_value();
       },
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const guint key : {GDK_KEY_Return, GDK_KEY_Escape}) {
      SCOPED_TRACE(key == GDK_KEY_Return ? "Enter" : "Escape");
      KitTestWindow window(1024, 768);
      auto& opener = window.place(Gtk::make_managed<Gtk::Button>("Open"));
      // The opener takes the focus before the dialog opens; that is the place the dialog has to
      // return it to.
      opener.grab_focus();
      auto answer = await(c.open(window.context()));
      Gtk::Widget* layer = window.topModal();
      ASSERT_NE(layer, nullptr);
      Gtk::Widget* focus = window.window().get_focus();
      ASSERT_NE(focus, nullptr);
      ASSERT_TRUE(focus->is_ancestor(*layer));
      if (c.start.empty()) {
        auto* field = dynamic_cast<Gtk::Entry*>(focus);
        ASSERT_NE(field, nullptr) << G_OBJECT_TYPE_NAME(focus->gobj());
        // The field starts empty and a blank text cannot be submitted, so without new text Enter
        // would leave the dialog open and the wait below would fail.
        field->set_text("New name");
      } else {
        EXPECT_EQ(focus, &buttonIn(layer, c.start)) << G_OBJECT_TYPE_NAME(focus->gobj());
      }
      // The key goes to the window and not to a certain widget, so it reaches whatever holds the
      // focus, as a real key press would.
      pressKey(window.window(), key);
      ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
      if (key == GDK_KEY_Return) {
        // The answer is compared for Enter alone; for Escape the test asks that the dialog closes
        // and hands back the focus.
        EXPECT_EQ(answer->value, c.enterGives);
      }
      EXPECT_EQ(window.window().get_focus(), &opener) << "the focus went back to the opener";
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
