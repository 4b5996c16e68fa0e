// The root's caller-id dialogs in the whole window, signed in as the demo account on the fake service: the
// softphone's no-caller-id flag opens the refused-caller-id dialog (when an id was refused) or the
// no-caller-id dialog in its two forms; each closes lowering the flag and forgetting the refused id, and
// opens the phone tab or the number selection when confirmed. A flag raised while the window is away is
// lowered without a dialog. Keyboard alone; pictures light and dark, wide and compact, in English, Arabic
// and Japanese into build/screenshots/calls/.

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/app/velmora_app.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

using testing::runMainLoopUntil;

// The whole window signed in as the demo account, with the numbers as the phone tab has them loaded.
class SignedInWindow {
 public:
  SignedInWindow(const std::string& locale, theme::ThemeMode mode, bool blockedNumber, int width = 1024)
      : whole_({.locale = locale,
                .mode = mode,
                .width = width,
                .serve = [blockedNumber](testing::FakeService& service) {
                  if (!blockedNumber) return;
                  // Verified, but the service does not let it be a prepaid call's caller id yet.
                  service.onGet(
                      "/api/v1/me/numbers", [](const testing::RecordedRequest&, testing::FakeReply& reply) {
                        reply.json({{"user_id", "U-1"},
                                    {"registered_numbers",
                                     nlohmann::json::array({{{"label", "Mobile"},
                                                             {"number", "+14155550123"},
                                                             {"outbound_status", "verified"},
                                                             {"prepaid_caller_eligible", false}}})}});
                      });
                }}) {
    whole_.signIn();
    container().read(registeredNumbersProvider);
    runMainLoopUntil([&] { return container().read(registeredNumbersProvider).hasValue(); });
  }

  void settle() { whole_.settle(); }

  // A telephone call that found no caller id (the one refused, if any), as the call engine ends it.
  void failCallStart(std::optional<std::string> refused) {
    container().read(refusedCallerIdChoiceProvider.notifier()).set(refused);
    auto& voip = container().read(voipStateProvider.notifier());
    voip.set(voip.state().copyWith({.status = VoIPCallStatus::connecting}).idleAfterFailedStart(true));
  }

  Gtk::Widget* waitFor(const std::string& text) {
    Gtk::Widget* found = nullptr;
    runMainLoopUntil([&] { return (found = testing::findByText(whole_.root(), text)) != nullptr; });
    return found;
  }

  bool flagRaised() { return container().read(voipStateProvider).showNoCallerIdError; }
  bool dialogOpen() { return whole_.router().rootNavigator().canPop(); }
  // The dialog is gone and what its closing does has run.
  bool closed() { return !dialogOpen() && !flagRaised(); }
  engine::ProviderContainer& container() { return whole_.container(); }
  std::string location() const { return whole_.location(); }
  const AppLocalizations& texts() const { return whole_.texts(); }
  Gtk::Window& window() { return whole_.window(); }
  testing::ThemedWindow& frame() { return whole_.frame(); }

 private:
  testing::WholeWindow whole_;
};

TEST(CallerIdDialogs, theRefusedIdIsNamedAndChoosingOpensThePhoneTab) {
  SignedInWindow window("en", theme::ThemeMode::light, false);
  window.failCallStart("+14155550123");
  ASSERT_TRUE(window.waitFor("Caller ID not available"));
  EXPECT_TRUE(
      window.waitFor("\u2066+1 415-555-0123\u2069 can\u2019t be used as your caller ID for calls right now, "
                     "so no call was placed. Choose another caller ID, then call again."))
      << "the number, formatted and kept left to right, inside the text";
  auto* choose = dynamic_cast<Gtk::Button*>(testing::findButton(window.window(), "Choose caller ID"));
  ASSERT_TRUE(choose);
  choose->clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return window.location() == routes::phone.str(); }));
  EXPECT_FALSE(window.flagRaised());
  EXPECT_EQ(window.container().read(refusedCallerIdChoiceProvider), std::nullopt);
}

TEST(CallerIdDialogs, withoutARefusedIdTheDialogSaysWhyNoNumberWorks) {
  struct Case {
    const char* name;
    bool blockedNumber;
    const char* title;
    const char* body;
    bool confirm;
  };
  const Case cases[] = {
      {"a number blocked for prepaid calls", true,
       "Your verified numbers can\u2019t be used as caller ID yet",
       "They can\u2019t be used until they\u2019re set up for paid calls on your account. Add and verify "
       "another "
       "number to place calls.",
       false},
      {"no verified number", false, "No verified phone number",
       "To make calls, verify your own number or get a Velmora number.", true},
  };
  for (const Case& c : cases) {
    SignedInWindow window("en", theme::ThemeMode::light, c.blockedNumber);
    const std::string before = window.location();
    window.failCallStart(std::nullopt);
    ASSERT_TRUE(window.waitFor(c.title)) << c.name;
    EXPECT_TRUE(window.waitFor(c.body)) << c.name;
    auto* button =
        dynamic_cast<Gtk::Button*>(testing::findButton(window.window(), c.confirm ? "Add number" : "Cancel"));
    ASSERT_TRUE(button) << c.name;
    button->clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return window.closed(); })) << c.name;
    EXPECT_FALSE(window.flagRaised()) << c.name;
    if (c.confirm) {
      ASSERT_TRUE(runMainLoopUntil([&] { return window.location() == routes::profileSelectNumber.str(); }))
          << c.name << " at " << window.location();
    } else {
      window.settle();
      EXPECT_EQ(window.location(), before) << c.name;
    }
  }
}

TEST(CallerIdDialogs, aFlagRaisedWhileTheWindowIsAwayIsLoweredWithoutADialog) {
  SignedInWindow window("en", theme::ThemeMode::light, false);
  window.container().read(appLifecycleProvider)->set(AppLifecycleState::hidden);
  window.failCallStart("+14155550123");
  window.settle();
  EXPECT_FALSE(window.flagRaised());
  EXPECT_FALSE(window.dialogOpen());
  EXPECT_EQ(testing::findByText(window.window(), "Caller ID not available"), nullptr);
  window.container().read(appLifecycleProvider)->set(AppLifecycleState::resumed);
}

TEST(CallerIdDialogs, theKeyboardAloneAnswersTheDialog) {
  SignedInWindow window("en", theme::ThemeMode::light, false);
  // Escape closes it without going anywhere.
  window.failCallStart("+14155550123");
  ASSERT_TRUE(window.waitFor("Caller ID not available"));
  const std::string before = window.location();
  testing::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(runMainLoopUntil([&] { return window.closed(); }));
  EXPECT_EQ(window.container().read(refusedCallerIdChoiceProvider), std::nullopt);
  EXPECT_EQ(window.location(), before);

  // Tab reaches the confirm button within the dialog; Enter presses it.
  window.failCallStart("+14155550123");
  ASSERT_TRUE(window.waitFor("Caller ID not available"));
  Gtk::Widget* choose = testing::findButton(window.window(), "Choose caller ID");
  ASSERT_TRUE(choose);
  // The dialog's panel: its scrolling texts and, below them, its buttons.
  widgets::ModalLayer* layer = widgets::ModalLayer::of(*choose);
  ASSERT_TRUE(layer);
  Gtk::Widget* panel = &layer->panel();
  const auto focusInDialog = [&] {
    Gtk::Widget* focus = window.window().get_focus();
    return focus && focus->is_ancestor(*panel);
  };
  // The dialog takes the keyboard when it opens.
  ASSERT_TRUE(runMainLoopUntil(focusInDialog)) << "the dialog did not take the keyboard";
  for (int i = 0; i < 8 && window.window().get_focus() != choose; ++i) {
    Gtk::Widget* before = window.window().get_focus();
    testing::pressKey(window.window(), GDK_KEY_Tab);
    runMainLoopUntil([&] { return window.window().get_focus() != before; });
    ASSERT_TRUE(focusInDialog()) << "Tab left the dialog";
  }
  ASSERT_EQ(window.window().get_focus(), choose) << "Tab never reached the confirm button";
  testing::pressKey(window.window(), GDK_KEY_Return);
  ASSERT_TRUE(runMainLoopUntil([&] { return window.location() == routes::phone.str(); }));
}

TEST(CallerIdDialogs, Pictures) {
  struct Shot {
    const char* locale;
    int width;
    const char* size;
  };
  const Shot shots[] = {
      {"en", 1024, "wide"}, {"en", 420, "compact"}, {"ar", 1024, "wide"}, {"ja", 420, "compact"}};
  for (const Shot& shot : shots) {
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      const std::string suffix = std::string(shot.locale) + "-" + shot.size + "-" +
                                 (mode == theme::ThemeMode::light ? "light" : "dark");
      SCOPED_TRACE(suffix);
      for (const bool refused : {true, false}) {
        SignedInWindow window(shot.locale, mode, true, shot.width);
        window.failCallStart(refused ? std::optional<std::string>("+14155550123") : std::nullopt);
        ASSERT_TRUE(window.waitFor(refused ? window.texts().prepaidCallerIdRefusedTitle()
                                           : window.texts().prepaidCallerIdNoneEligible()));
        window.settle();
        window.frame().screenshot("calls", (refused ? "refused-caller-id-" : "no-caller-id-") + suffix);
        // The whole dialog shows at once in a window this tall: its text wraps into the height it is given.
        Gtk::Widget* confirm =
            testing::findButton(window.window(), refused ? window.texts().prepaidCallerIdChoose()
                                                         : window.texts().profileAddNumberAction());
        ASSERT_TRUE(confirm);
        widgets::ModalLayer* layer = widgets::ModalLayer::of(*confirm);
        ASSERT_TRUE(layer);
        const std::vector<Gtk::ScrolledWindow*> scrollers =
            testing::findAllOf<Gtk::ScrolledWindow>(layer->panel());
        ASSERT_EQ(scrollers.size(), 1u);
        const Glib::RefPtr<Gtk::Adjustment> scroll = scrollers.front()->get_vadjustment();
        EXPECT_LE(scroll->get_upper(), scroll->get_page_size() + 0.5) << "the dialog is cut off";
      }
    }
  }
}

}  // namespace
}  // namespace velmora
