// Every dialog of the app has one cancel button, and it looks the same in all of them: a table over each
// dialog builder (the kit's own, the two-factor proof dialog, the integration sign-in's return dialog),
// opened on the root navigator of a real window in both palettes. The cancel button is the secondary text
// button in the secondary text colour, it stands before the dialog's main button, and it closes the dialog
// without an answer.
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/integrations/widgets/authorization_return_dialog.h"
#include "clientcore/features/security/widgets/mfa_dialogs.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora {
namespace {

using testing::findAllOf;
using testing::KitTestWindow;
using testing::runMainLoopUntil;

// One row of the table: the test calls open on a fresh window, waits for the dialog and compares
// its cancel button with cancelLabel.
struct DialogCase {
  const char* name;
  std::string cancelLabel;
  // Opens the dialog and sets `done` once its task ends.
  std::function<void(KitTestWindow&, engine::AliveToken&, std::shared_ptr<bool> done)> open;
};

// Starts the dialog's task without waiting for it, so the test can run the main loop and click
// while the dialog is up. The answer is discarded, whatever its type T; a task that ends by
// throwing leaves the flag false, and the test's wait for it then fails.
template <typename T>
void openAndWatch(engine::Task<T> task, engine::AliveToken& alive, std::shared_ptr<bool> done) {
  // The coroutine takes the task and the flag as parameters because those are moved into its own
  // frame. Captures would live in the lambda object, a temporary that is gone after this statement
  // while the coroutine may still be suspended.
  engine::spawn(
      [](engine::Task<T> shown, std::shared_ptr<bool> ended) -> engine::Task<void> {
        (void)co_await std::move(shown);
        *ended = true;
      }(std::move(task), std::move(done)),
      alive, "dialog under test");
}

std::vector<DialogCase> everyDialog() {
  return {
      {"confirm", "Cancel",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         openAndWatch(widgets::showAppConfirmDialog(w.context(), {.title = "Delete?",
                                                                  .message = "Gone for good.",
                                                                  .confirmLabel = "Delete",
                                                                  .destructive = true}),
                      alive, done);
       }},
      {"confirm with its own cancel text", "Keep editing",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         // The same builder as in the row above, but with cancelText set: the label must follow
         // the caller while the style stays the same.
         openAndWatch(widgets::showAppConfirmDialog(w.context(), {.title = "Discard?",
                                                                  .message = "Your changes are lost.",
                                                                  .confirmLabel = "Discard",
                                                                  .cancelText = "Keep editing"}),
                      alive, done);
       }},
      {"text input", "Cancel",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         openAndWatch(widgets::showAppTextInputDialog(
                          w.context(), {.title = "Rename", .label = "Name", .submitLabel = "Save"}),
                      alive, done);
       }},
      {"permission settings", "Not now",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         openAndWatch(
             widgets::showPermissionSettingsDialog(w.context(), "Notifications are off", "Turn them on."),
             alive, done);
       }},
      {"two-factor proof", "Cancel",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         openAndWatch(
             security::askForMFAChangeProof(w.context(), {.title = "Turn off two-factor authentication?",
                                                          .message = "Enter your password.",
                                                          .confirmLabel = "Turn off",
                                                          .destructive = true}),
             alive, done);
       }},
      {"integration return", "Not now",
       [](KitTestWindow& w, engine::AliveToken& alive, std::shared_ptr<bool> done) {
         // The builder lambda holds its own copies of texts and pending, so it does not depend on
         // locals that end once the dialog is started. The navigator is held by reference and is
         // reached through the window, which the test keeps until the dialog has closed.
         auto pending = std::make_shared<IntegrationReturnNotifier>();
         auto texts = w.context().texts;
         engine::RootNavigator& navigator = w.router().rootNavigator();
         openAndWatch(widgets::showAppDialog<std::string>(
                          w.context(),
                          [texts, pending, &navigator](engine::DialogHandle handle) -> Gtk::Widget* {
                            // A managed widget is deleted by the container it is put in, so the
                            // raw pointer returned here needs no delete.
                            return Gtk::make_managed<integrations::AuthorizationReturnDialog>(
                                texts, pending, navigator, handle);
                          }),
                      alive, done);
       }},
  };
}

// Compares channel by channel with a tolerance for rounding. One step of an 8-bit channel is
// 1/255, about 0.004, so a difference of two steps (0.0078) passes and one of three (0.0118) does
// not.
bool sameColor(const Gdk::RGBA& shown, theme::Argb expected) {
  auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
  return near(shown.get_red(), expected.r()) && near(shown.get_green(), expected.g()) &&
         near(shown.get_blue(), expected.b()) && near(shown.get_alpha(), expected.a());
}

TEST(DialogCancelButtons, EveryDialogHasOneCancelButtonOfTheSameStyle) {
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    const theme::AppColors& colors = theme::AppColors::of(
        mode == theme::ThemeMode::dark ? theme::Brightness::dark : theme::Brightness::light);
    for (const DialogCase& c : everyDialog()) {
      SCOPED_TRACE(std::string(c.name) + (mode == theme::ThemeMode::dark ? " (dark)" : " (light)"));
      // Each dialog and palette gets a new window, so a dialog left by an earlier case cannot be
      // counted in this one.
      KitTestWindow window(1024, 768);
      window.theme().setMode(mode);
      engine::AliveToken alive;
      // Shared with the spawned coroutine, which keeps the flag alive even if a failed assertion
      // leaves the test before the dialog ends.
      auto done = std::make_shared<bool>(false);
      c.open(window, alive, done);
      // The dialog may appear only after the main loop has run. The assertion also guards the
      // dereference of topModal() below.
      ASSERT_TRUE(runMainLoopUntil([&] { return window.topModal() != nullptr; }));
      window.settle();
      Gtk::Widget& layer = *window.topModal();
      std::vector<Gtk::Button*> cancels;
      for (Gtk::Button* button : findAllOf<Gtk::Button>(layer)) {
        // Matched by style class, since the labels differ between dialogs, and only within the
        // modal layer, so buttons of the screen beneath do not count.
        if (button->get_style_context()->has_class(std::string(theme::css::kDialogCancel)))
          cancels.push_back(button);
      }
      ASSERT_EQ(cancels.size(), 1u);
      Gtk::Button& cancel = *cancels.front();
      EXPECT_EQ(cancel.get_label(), c.cancelLabel);
      auto style = cancel.get_style_context();
      EXPECT_TRUE(style->has_class(std::string(theme::css::kTextButton)));
      EXPECT_TRUE(style->has_class(std::string(theme::css::kSecondary)));
      // Reads the colour the stylesheet resolves for the button's present state; the class checks
      // above would pass even if the palette gave those classes another colour.
      EXPECT_TRUE(sameColor(style->get_color(style->get_state()), colors.textSecondary));
      // Before the main button, in the same row.
      auto* row = dynamic_cast<Gtk::Box*>(cancel.get_parent());
      ASSERT_NE(row, nullptr);
      std::vector<Gtk::Widget*> inRow = row->get_children();
      // With two or more children and the cancel button at the front, something must follow it in
      // the row.
      ASSERT_GE(inRow.size(), 2u);
      EXPECT_EQ(inRow.front(), &cancel);
      // Emits the button's clicked signal without a pointer event. The flag turns true only when
      // the dialog's task returns, so the wait proves that cancelling ends the task, and the last
      // check that the navigator holds no dialog afterwards.
      cancel.clicked();
      ASSERT_TRUE(runMainLoopUntil([&] { return *done; }));
      EXPECT_TRUE(window.router().rootNavigator().dialogs().empty());
    }
  }
}

}  // namespace
}  // namespace velmora
