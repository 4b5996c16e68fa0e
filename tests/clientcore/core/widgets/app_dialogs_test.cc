// The kit's dialogs and sheets, opened on the router's root navigator in a real window and driven through
// their widgets: the result each way of closing gives, Escape and the barrier, the text-input rule, and the
// sheet's two forms on either side of the compact breakpoint.
#include "clientcore/core/widgets/app_dialogs.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <chrono>
#include <string>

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
  for (const Case& c : {Case{Close::confirm, true}, Case{Close::cancel, false}, Case{Close::escape, false},
                        Case{Close::barrier, false}}) {
    SCOPED_TRACE(static_cast<int>(c.how));
    KitTestWindow window(1024, 768);
    auto answer = await(showAppConfirmDialog(window.context(), deleteQuestion()));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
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
        clickAt(*layer, 4, 4);
        break;
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, c.expected);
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
  EXPECT_NEAR(panel.get_x() + panel.get_width() / 2.0, 512, 1);
  buttonIn(layer, "Cancel").clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
}

TEST(AppTextInputDialog, SubmitsOnlyAChangedNonBlankTextAndTrimsIt) {
  struct Case {
    std::string initial;
    std::string typed;
    bool canSubmit;
  };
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
    EXPECT_FALSE(save.get_sensitive());
    entry.set_text(c.typed);
    EXPECT_EQ(save.get_sensitive(), c.canSubmit);
    entry.activate();  // the keyboard's done action
    testing::drainMainLoop();
    EXPECT_EQ(answer->done, c.canSubmit);
    if (!c.canSubmit) {
      buttonIn(layer, "Cancel").clicked();
      ASSERT_TRUE(runMainLoopUntil([&] { return answer->done; }));
      ASSERT_TRUE(answer->value);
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
  for (const Case& c : {Case{599, true}, Case{600, false}}) {
    SCOPED_TRACE(c.width);
    KitTestWindow window(c.width, 800);
    auto picked = await(showAppBottomSheet<int>(window.context(), [](engine::DialogHandle handle) {
      auto* button = Gtk::make_managed<Gtk::Button>("Pick three");
      button->signal_clicked().connect([handle] { handle.close(3); });
      return button;
    }));
    auto* layer = dynamic_cast<ModalLayer*>(window.topModal());
    ASSERT_NE(layer, nullptr);
    auto sheets = findAllOf<AppBottomSheet>(*layer);
    auto cards = findAllOf<AppDialogSheet>(*layer);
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
      EXPECT_NEAR(panel.get_y() + panel.get_height() / 2.0, 400, 1);
    }
    buttonIn(layer, "Pick three").clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    ASSERT_TRUE(picked->value);
    EXPECT_EQ(*picked->value, 3);
  }
}

TEST(AppBottomSheet, TheCloseButtonEscapeAndTheBarrierDismissWithoutResult) {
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
  explicit PollingContent(int& polls) : Gtk::Label("Waiting") {
    engine::spawn(
        [](int& count) -> engine::Task<void> {
          for (;;) {
            co_await engine::sleepFor(std::chrono::milliseconds(10));
            ++count;
          }
        }(polls),
        alive_, "poll");
  }

 private:
  engine::AliveToken alive_;
};

void markFreed(gpointer freed, GObject*) { *static_cast<bool*>(freed) = true; }

// Whichever way a dialog or a sheet closes, its content is freed with it, and with it the work the content
// started: no poll follows the close.
TEST(AppLayers, AClosedDialogOrSheetFreesItsContentAndItsWorkEnds) {
  enum class Kind { dialog, sheet };
  enum class How { escape, barrier, closedFromOutside };
  for (const Kind kind : {Kind::dialog, Kind::sheet}) {
    for (const How how : {How::escape, How::barrier, How::closedFromOutside}) {
      SCOPED_TRACE(std::string(kind == Kind::dialog ? "dialog" : "sheet") + ", way " +
                   std::to_string(static_cast<int>(how)));
      KitTestWindow window(900, 700);
      int polls = 0;
      Gtk::Widget* content = nullptr;
      auto build = [&](engine::DialogHandle) -> Gtk::Widget* {
        content = Gtk::make_managed<PollingContent>(polls);
        return content;
      };
      auto closed = kind == Kind::dialog ? await(showAppDialog<int>(window.context(), build))
                                         : await(showAppBottomSheet<int>(window.context(), build));
      ASSERT_NE(content, nullptr);
      bool freed = false;
      g_object_weak_ref(G_OBJECT(content->gobj()), markFreed, &freed);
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
          window.router().rootNavigator().closeAll();
          break;
      }
      ASSERT_TRUE(runMainLoopUntil([&] { return closed->done && freed; })) << "the content lives on";
      const int atClose = polls;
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
         done->signal_clicked().connect([handle] { handle.close(1); });
         return done;
       }}));
  Gtk::Widget* layer = window.topModal();
  ASSERT_NE(layer, nullptr);
  auto cards = findAllOf<AppDialogSheet>(*layer);
  ASSERT_EQ(cards.size(), 1u);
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
  for (const Case& c : {Case{0.7, 560}, Case{0.42, 336}}) {
    SCOPED_TRACE(c.factor);
    KitTestWindow window(1000, 800);
    auto picked = await(showAppBottomSheet<int>(window.context(),
                                                [](engine::DialogHandle) {
                                                  auto* tall = Gtk::make_managed<Gtk::Label>("Tall");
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

TEST(PermissionSettingsDialog, OpenSettingsIsTheOnlyYes) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    KitTestWindow window(1024, 768);
    auto answer = await(showPermissionSettingsDialog(window.context(), "Notifications are off",
                                                     "Turn them on in the system settings."));
    Gtk::Widget* layer = window.topModal();
    ASSERT_NE(layer, nullptr);
    Gtk::Button& open = buttonIn(layer, "Open Settings");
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
    if (how == 1) gotIt.activate();
    if (how == 2) pressKey(window.window(), GDK_KEY_Escape);
    ASSERT_TRUE(runMainLoopUntil([&] { return closed->done; }));
    EXPECT_TRUE(window.router().rootNavigator().dialogs().empty());
  }
}

}  // namespace
}  // namespace velmora::widgets
