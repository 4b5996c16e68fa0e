// The call screens in a real window, as the root screen lays them out (the call layer over the routed
// content, inside the notification host), driven through the real softphone against the development
// account: real media on loopback (GStreamer's test elements on the app's side, the service's webrtcbin
// peer on the other), the real event stream and dispatch. Pictures go to build/screenshots/calls/.

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>

#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/top_up_over_call.h"
#include "clientcore/core/views/ask_ai_chat_panel.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/phone/in_call/active_call_view.h"
#include "clientcore/features/phone/in_call/ai_conversation_view.h"
#include "clientcore/features/phone/in_call/call_overlay.h"
#include "clientcore/features/phone/in_call/widgets/call_side_pane.h"
#include "clientcore/features/phone/in_call/widgets/call_waiting_banner.h"
#include "clientcore/features/phone/in_call/widgets/in_call_frame.h"
#include "clientcore/features/phone/in_call/widgets/live_transcript_view.h"
#include "clientcore/features/phone/in_call/widgets/recording_consent_sheet.h"
#include "clientcore/features/phone/in_call/widgets/recording_unavailable_banner.h"
#include "clientcore/features/phone/in_call/widgets/voice_orb.h"
#include "engine/async/fake_clock.h"
#include "engine/async/subscription.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/dev_calls.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora::phone {
namespace {

using namespace std::chrono_literals;
using testing::runMainLoopUntil;
using testing::runUntilDone;

plugins::GstWebRTCStack::Options testElements() {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine volume=0.3 freq=440";
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

class CallScreensTest : public testing::ApiClientTest {
 protected:
  explicit CallScreensTest(theme::ThemeMode mode = theme::ThemeMode::light)
      : ApiClientTest(overrides()), frame(mode) {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "demo password"));
    dispatch.setupCallbacks();
    sse = wired.container.read(sseServiceProvider);
    sse->connect();
    EXPECT_TRUE(runMainLoopUntil([this] { return sse->state() == SSEConnectionState::connected; }));
    voip = softphoneOf(wired.container);
    // The routed content stands for whatever page the call was started from.
    page.set_text("The page under the call");
    layer = std::make_unique<calls::CallOverlay>(page, wired.container, texts, [this] { return voip; });
    host = std::make_unique<widgets::NotificationHost>(*layer, texts);
    // The window's own chrome above it, as the app shows it: the title bar from 600 px on.
    titleBar = std::make_unique<widgets::DesktopTitleBar>(texts, nullptr, widgets::TitleBarActions{});
    chrome.pack_start(*titleBar, Gtk::PACK_SHRINK);
    // The call's page has no tabs whose rail the sidebar toggle would fold.
    titleBar->sidebarToggle().set_no_show_all(true);
    titleBar->sidebarToggle().hide();
    chrome.pack_start(*host, Gtk::PACK_EXPAND_WIDGET);
    titleBarShown =
        std::make_unique<adaptive::SizeClassWatcher>(chrome, [this](adaptive::WindowSizeClass size) {
          titleBar->set_visible(size != adaptive::WindowSizeClass::compact);
        });
    frame.window().add(chrome);
    frame.window().set_default_size(1024, 720);
    frame.window().show_all();
    runMainLoopUntil([&] { return frame.window().get_mapped(); });
    frame.settle();
  }
  ~CallScreensTest() override {
    if (voip) runUntilDone(voip->hangup());
    frame.settle();
    frame.window().remove();
    titleBarShown.reset();
    chrome.remove(*host);
    chrome.remove(*titleBar);
    titleBar.reset();
    host.reset();
    layer.reset();
    sse->disconnect();
    widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  }

  std::vector<engine::Override> overrides() {
    return {engine::override(webrtcStackProvider,
                             [](engine::Ref&) -> std::shared_ptr<engine::platform::WebRTCStack> {
                               return std::make_shared<plugins::GstWebRTCStack>(testElements());
                             }),
            engine::override(sseServiceSettingsProvider,
                             [this](engine::Ref&) {
                               return std::make_shared<const SSEServiceSettings>(
                                   SSEServiceSettings{service.baseUrl() + "/api/v1"});
                             }),
            engine::override(i18n::screenLocalizationsProvider, [this](engine::Ref&) { return texts; })};
  }

  VoIPState state() { return wired.container.read(voipStateProvider); }
  // The window in front, as a window manager would make it (Xvfb has none, and other programs' windows on the
  // same display may take the focus at any time): told so by a focus event of its own.
  void activate() {
    testing::sendFocusIn(frame.window());
    frame.settle();
  }
  // A key typed into the window in front; a window of another program that took the focus meanwhile gives it
  // back first.
  void press(guint keyval, GdkModifierType modifiers = static_cast<GdkModifierType>(0)) {
    if (!frame.window().has_toplevel_focus()) activate();
    frame.key(keyval, modifiers);
  }
  calls::ActiveCallView* view() { return layer->callView(); }
  void waitFor(const std::function<bool()>& ready, const char* what) {
    EXPECT_TRUE(testing::waitFor(ready, {.before = [this] { frame.settle(); }, .clock = &clock}))
        << "timed out waiting for " << what;
  }
  // A call to `number`; one of a contact shows the contact's name above the number.
  void connectPhoneCall(const std::string& number = "+14155550100") {
    engine::spawn(voip->makeCall(number), "test call");
    waitFor([&] { return view() != nullptr; }, "the in-call screen");
    waitFor([&] { return state().status == VoIPCallStatus::connected; }, "the call to connect");
    callId();
    frame.settle();
  }
  // The call's id comes with the service's answer to the start request, which on a busy machine can come
  // after the screen and even after the media connected: it is waited for, never read before it is there.
  std::string callId() {
    waitFor([&] { return state().activeCallId.has_value(); }, "the call's id");
    return state().activeCallId.value_or("");
  }
  void chunk(nlohmann::json body) {
    body["call_id"] = callId();
    live::transcriptEvents.publish(wired.container, live::TranscriptChunk{body});
    frame.settle();
  }
  void screenshots(const std::string& name) {
    for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      frame.setPalette(mode);
      const std::string palette = mode == theme::ThemeMode::dark ? "dark" : "light";
      for (const auto& [width, size] : {std::pair{1024, "wide"}, std::pair{420, "compact"}}) {
        frame.resize(width, 760);
        frame.screenshot("calls", name + "-" + size + "-" + palette);
      }
    }
    frame.setPalette(theme::ThemeMode::light);
    frame.resize(1024, 720);
  }

  std::shared_ptr<const AppLocalizations> texts{i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))};
  velmora::testing::FakeTime clock;
  testing::DevAccount account{service, {.password = "demo password"}};
  LiveEventDispatch dispatch{wired.container, nullptr};
  std::shared_ptr<SSEService> sse;
  std::shared_ptr<VoIPService> voip;
  testing::ThemedWindow frame;
  Gtk::Label page;
  Gtk::Box chrome{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<calls::CallOverlay> layer;
  std::unique_ptr<widgets::NotificationHost> host;
  std::unique_ptr<widgets::DesktopTitleBar> titleBar;
  std::unique_ptr<adaptive::SizeClassWatcher> titleBarShown;
};

TEST_F(CallScreensTest, APlacedCallShowsItsScreenThroughConnectingAndConnectedUntilItIsHungUp) {
  ASSERT_TRUE(voip);
  EXPECT_EQ(view(), nullptr);
  engine::spawn(voip->makeCall("+14155550100"), "test call");
  waitFor([&] { return view() != nullptr; }, "the in-call screen");
  EXPECT_FALSE(page.is_sensitive()) << "the page under a call stays out of the keyboard's reach";
  frame.settle();
  EXPECT_FALSE(page.get_mapped()) << "nor is it shown to the pointer or to assistive technology";
  EXPECT_TRUE(view()->statusText() == texts->phoneActiveCallStatusCalling() ||
              view()->statusText() == texts->phoneActiveCallStatusRinging())
      << view()->statusText();
  waitFor([&] { return state().status == VoIPCallStatus::connected; }, "the call to connect");
  EXPECT_TRUE(view()->recordControl()->get_mapped());
  EXPECT_TRUE(view()->endControl()->get_mapped());
  EXPECT_FALSE(view()->acceptControl()->get_mapped());

  // Mute, and the control follows the microphone.
  view()->muteControl()->button().clicked();
  frame.settle();
  EXPECT_TRUE(state().isMuted);
  EXPECT_TRUE(view()->muteControl()->look().isActive);
  view()->muteControl()->button().clicked();
  frame.settle();
  EXPECT_FALSE(state().isMuted);

  // Touch tones from the keypad reach the service and the display.
  view()->keypadControl()->button().clicked();
  frame.settle();
  EXPECT_TRUE(view()->keypadShown());
  view()->keypadKey('4')->clicked();
  view()->keypadKey('2')->clicked();
  view()->keypadKey('#')->clicked();
  EXPECT_EQ(view()->typedTones(), "42#");
  waitFor([&] { return account.calls().digits() == "42#"; }, "the tones at the service");
  screenshots("in-call-keypad");
  view()->hideKeypadButton().clicked();
  EXPECT_FALSE(view()->keypadShown());

  // Transcript chunks out of order and twice land once, in turn order; another call's chunk is not shown.
  chunk({{"is_final", true}, {"turn_order", 2}, {"speaker", "2"}, {"text", "Second turn"}});
  chunk({{"is_final", true}, {"turn_order", 1}, {"speaker", "user"}, {"text", "First turn"}});
  chunk({{"is_final", true}, {"turn_order", 2}, {"speaker", "2"}, {"text", "Second turn"}});
  chunk({{"is_final", false}, {"text", "Still speak"}});
  live::transcriptEvents.publish(
      wired.container,
      live::TranscriptChunk{{{"call_id", "another-call"}, {"is_final", true}, {"text", "Not here"}}});
  frame.settle();
  const std::vector<std::string> lines = view()->transcript()->lines();
  const auto at = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  EXPECT_LT(at("First turn"), at("Second turn"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Second turn"), 1);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Not here"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Still speak"), lines.end());
  screenshots("in-call");

  // Hang up from the keyboard: the screen goes, the page comes back.
  frame.key(GDK_KEY_e, GDK_CONTROL_MASK);
  waitFor([&] { return view() == nullptr; }, "the screen to go");
  EXPECT_EQ(state().status, VoIPCallStatus::disconnected);
  EXPECT_TRUE(page.is_sensitive());
  frame.settle();
  EXPECT_TRUE(page.get_mapped());
}

TEST_F(CallScreensTest, RecordingByHandAsksForTheAcknowledgmentOnceAndStoresIt) {
  ASSERT_TRUE(voip);
  connectPhoneCall();
  waitFor([&] { return !state().isRecordingTogglePending; }, "the automatic recording to settle");
  if (state().isRecording) {
    // The demo service records every call; stop it so that a recording by hand can start.
    runUntilDone(voip->stopRecording());
    waitFor([&] { return !state().isRecording; }, "the recording to stop");
  }
  view()->recordControl()->button().clicked();
  waitFor([&] { return view()->consentSheet() != nullptr; }, "the consent sheet");
  calls::RecordingConsentSheet& sheet = *view()->consentSheet();
  EXPECT_FALSE(sheet.acceptButton().is_sensitive()) << "accept waits for the checkbox";
  // A second request while the sheet is up joins it.
  view()->transcript()->setOptions({.callId = callId(), .recordingOff = true});
  screenshots("recording-consent");
  sheet.checkbox().set_active(true);
  EXPECT_TRUE(sheet.acceptButton().is_sensitive());
  sheet.acceptButton().clicked();
  waitFor([&] { return view()->consentSheet() == nullptr; }, "the sheet to go");
  waitFor([&] { return state().isRecording; }, "the recording to start");
  const auto posts =
      std::count_if(service.requests().begin(), service.requests().end(), [](const auto& request) {
        return request.method == "POST" && request.path == "/api/v1/me/profile" &&
               request.body.find("recording_responsibility") != std::string::npos;
      });
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(view()->recordControl()->look().icon, widgets::Glyph::stop);
  EXPECT_FALSE(view()->notice().has_value());
}

TEST_F(CallScreensTest, TheDeclinedAcknowledgmentStartsNothingAndEscapeDeclines) {
  ASSERT_TRUE(voip);
  connectPhoneCall();
  waitFor([&] { return !state().isRecordingTogglePending; }, "the automatic recording to settle");
  if (state().isRecording) {
    runUntilDone(voip->stopRecording());
    waitFor([&] { return !state().isRecording; }, "the recording to stop");
  }
  view()->tapRecord();
  waitFor([&] { return view()->consentSheet() != nullptr; }, "the consent sheet");
  view()->consentSheet()->grab_focus();
  frame.key(GDK_KEY_Escape);
  waitFor([&] { return view()->consentSheet() == nullptr; }, "the sheet to go");
  frame.settle();
  EXPECT_FALSE(state().isRecording);
  EXPECT_FALSE(view()->notice().has_value());
}

TEST_F(CallScreensTest, TheRecordingBannerShowsForThisCallOnly) {
  ASSERT_TRUE(voip);
  // A caller the contacts know, with a long name: the identity shows the name and the number below it.
  // The softphone names a caller from the contacts, as the signed-in app wires it.
  VoIPServiceHooks hooks;
  hooks.lookupContact = [this](const std::string& number) -> std::optional<CallContact> {
    const ContactLookupResult found =
        wired.container.read(contactsCacheProvider.notifier()).lookupByPhone(number);
    if (found.unknown || !found.contactId) return std::nullopt;
    return CallContact{*found.contactId, found.displayName};
  };
  voip->setHooks(std::move(hooks));
  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(ServerContact::fromJson(
          {{"contact_id", "ct-long"},
           {"display_name", "Dr. Alexandra Montgomery-Castellanos"},
           {"phone_numbers", nlohmann::json::array({{{"number", "+14155550134"}, {"label", "mobile"}}})},
           {"source", "manual"}}));
  connectPhoneCall("+14155550134");
  ASSERT_EQ(view()->nameText(), "Dr. Alexandra Montgomery-Castellanos");
  ASSERT_NE(view()->numberText(), "");
  auto& notices = wired.container.read(recordingUnavailableProvider.notifier());
  notices.set(RecordingUnavailableNotice{"someone-else", "subscription_required", std::nullopt});
  frame.settle();
  EXPECT_FALSE(view()->recordingBanner()->shown());
  notices.set(RecordingUnavailableNotice{callId(), "insufficient_credits", std::nullopt});
  frame.settle();
  EXPECT_FALSE(view()->recordingBanner()->shown());
  notices.set(RecordingUnavailableNotice{callId(), "subscription_required", std::nullopt});
  frame.settle();
  EXPECT_TRUE(view()->recordingBanner()->shown());
  EXPECT_EQ(view()->recordingBanner()->message(), texts->prepaidRecordingOffBannerSubscription());
  // Whatever the call state still says (the demo service records every call), the record control shows no
  // running recording beside a notice that says the call is not recorded, and cannot start one.
  calls::InCallControlButton& record = *view()->recordControl();
  EXPECT_EQ(record.look().icon, widgets::Glyph::record);
  EXPECT_EQ(record.look().label, texts->phoneActiveCallRecord());
  EXPECT_FALSE(record.button().is_sensitive());

  // With the notice shown, every control of the grid stays within the scrolling area above the pinned End
  // call button, labels and all, in a window of 1280 by 800; a compact one scrolls, and at its end the last
  // row stands wholly above the button.
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{420, 760}}) {
    SCOPED_TRACE(width);
    frame.resize(width, height);
    // Where each control stands in its scrolling area, looked up afresh each time; empty when it stands
    // wholly in view.
    const auto outOfView = [&]() -> std::string {
      std::string out;
      for (const char* name : {"call.record", "call.mute", "call.keypad", "call.audio"}) {
        Gtk::Widget* control = testing::findByName(frame.window(), name);
        auto* scroller =
            control ? dynamic_cast<Gtk::ScrolledWindow*>(control->get_ancestor(GTK_TYPE_SCROLLED_WINDOW))
                    : nullptr;
        if (!scroller) {
          out += std::string(name) + " missing; ";
          continue;
        }
        const bool compact = width < 600;
        if (compact) {
          Glib::RefPtr<Gtk::Adjustment> v = scroller->get_vadjustment();
          v->set_value(v->get_upper() - v->get_page_size());
        }
        int x = 0;
        int y = 0;
        control->translate_coordinates(*scroller, 0, 0, x, y);
        if ((y < 0 && !compact) || y + control->get_allocated_height() > scroller->get_allocated_height())
          out += std::string(name) + " at " + std::to_string(y) + "+" +
                 std::to_string(control->get_allocated_height()) + " of " +
                 std::to_string(scroller->get_allocated_height()) + "; ";
      }
      return out;
    };
    std::string seen;
    waitFor(
        [&] {
          const std::string now = outOfView();
          if (seen.empty()) seen = now;
          return now.empty();
        },
        "every control to stand wholly in view");
    EXPECT_EQ(outOfView(), "") << "first seen: " << seen;
    frame.screenshot("calls", "in-call-not-recording-" + std::to_string(width));
  }
  frame.setPalette(theme::ThemeMode::dark);
  frame.screenshot("calls", "in-call-not-recording-420-dark");
  frame.setPalette(theme::ThemeMode::light);
  frame.resize(1024, 720);
}

TEST_F(CallScreensTest, ToppingUpOverACallShowsTheReturnBarWithItsTimeAndBringsTheCallBack) {
  ASSERT_TRUE(voip);
  connectPhoneCall();
  waitFor([&] { return state().callStartTime.has_value(); }, "the call's start time");
  wired.container.read(topUpOverCallProvider.notifier()).set(true);
  frame.settle();
  EXPECT_FALSE(layer->callShown());
  EXPECT_TRUE(layer->returnBar().get_mapped());
  EXPECT_TRUE(page.is_sensitive());
  EXPECT_TRUE(layer->returnBar().ticking());
  EXPECT_FALSE(layer->returnBar().timeText().empty());
  screenshots("return-to-call");
  layer->returnBar().clicked();
  frame.settle();
  EXPECT_FALSE(wired.container.read(topUpOverCallProvider));
  EXPECT_TRUE(layer->callShown());
  EXPECT_TRUE(view()->endControl()->button().is_focus()) << "back on the call's main action";
  EXPECT_FALSE(layer->returnBar().get_mapped());

  // The call ends while topping up: the flag goes down, so the next call shows at once.
  wired.container.read(topUpOverCallProvider.notifier()).set(true);
  frame.settle();
  runUntilDone(voip->hangup());
  waitFor([&] { return !wired.container.read(topUpOverCallProvider); }, "the flag to go down");
  EXPECT_FALSE(layer->returnBar().get_mapped());
}

TEST_F(CallScreensTest, TheSameCallDrivenByTheKeyboardAlone) {
  ASSERT_TRUE(voip);
  connectPhoneCall();
  activate();
  // The end-call button has the focus, also once the ask-AI pane comes beside the call; the digits go out
  // as touch tones, Ctrl+M mutes.
  EXPECT_TRUE(view()->endControl()->button().is_focus());
  voip->setActiveConversationId("conv-1");
  frame.settle();
  ASSERT_TRUE(view()->sidePane().shown());
  EXPECT_TRUE(view()->endControl()->button().is_focus());
  press(GDK_KEY_7);
  press(GDK_KEY_asterisk);
  EXPECT_EQ(view()->typedTones(), "7*");
  press(GDK_KEY_m, GDK_CONTROL_MASK);
  EXPECT_TRUE(state().isMuted);
  // Tab walks the controls and the window's title bar, never the page under the call.
  std::vector<std::string> visited;
  for (int i = 0; i < 14; ++i) {
    press(GDK_KEY_Tab);
    Gtk::Widget* focus = frame.window().get_focus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->is_ancestor(*view()) || focus->is_ancestor(*titleBar)) << focus->get_name();
    visited.push_back(focus->get_name());
  }
  std::string walk;
  for (const std::string& name : visited) walk += name + " ";
  EXPECT_NE(std::find(visited.begin(), visited.end(), "call.mute"), visited.end()) << walk;
  EXPECT_NE(std::find(visited.begin(), visited.end(), "call.audio"), visited.end());
  // The focus stays where the keyboard put it while the call changes.
  view()->muteControl()->button().grab_focus();
  voip->toggleMute();
  frame.settle();
  EXPECT_FALSE(state().isMuted);
  EXPECT_TRUE(view()->muteControl()->button().is_focus());
  // The audio control opens the picker; Escape closes it.
  view()->audioControl()->button().grab_focus();
  press(GDK_KEY_space);
  EXPECT_TRUE(view()->pickerOpen());
  press(GDK_KEY_Escape);
  EXPECT_FALSE(view()->pickerOpen());
  press(GDK_KEY_e, GDK_CONTROL_MASK);
  waitFor([&] { return view() == nullptr; }, "the screen to go");
}

TEST_F(CallScreensTest, AWaitingRingShowsItsBannerThatSilencesAndDeclinesIt) {
  ASSERT_TRUE(voip);
  connectPhoneCall();
  // A second caller rings while the call goes on (the offer as the event stream delivers it).
  const std::string ring = "waiting-1";
  live::callEvents.publish(wired.container, live::WebRTCOffer{ring,
                                                              {{"call_id", ring},
                                                               {"sdp", "v=0"},
                                                               {"caller_number", "+13125550199"},
                                                               {"caller_name", "Sam Lee"}}});
  // With animations on, the banner slides in from the end side to the top end corner.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  waitFor([&] { return layer->waitingBanner() != nullptr; }, "the waiting call's banner");
  ASSERT_NE(layer->waitingBanner(), nullptr);
  calls::CallWaitingBanner& banner = *layer->waitingBanner();
  waitFor([&] { return banner.shown() == 1; }, "the banner to slide in");
  frame.settle();
  EXPECT_EQ(banner.get_opacity(), 1);
  int x = 0;
  int y = 0;
  ASSERT_TRUE(banner.translate_coordinates(*layer, 0, 0, x, y));
  EXPECT_EQ(x + banner.get_allocated_width() + 16, layer->get_allocated_width()) << "at the end corner";
  EXPECT_EQ(y, 16);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  EXPECT_EQ(banner.callId(), ring);
  EXPECT_EQ(banner.nameText(), "Sam Lee");
  EXPECT_EQ(banner.statusText(), texts->phoneSecondaryCallIncoming());
  EXPECT_TRUE(banner.get_child_visible());
  screenshots("call-waiting");
  banner.quietButton().clicked();
  frame.settle();
  EXPECT_EQ(banner.statusText(), texts->phoneSecondaryCallIncomingQuieted());
  EXPECT_FALSE(banner.quietButton().is_sensitive());
  EXPECT_TRUE(banner.declineButton().is_sensitive());
  banner.declineButton().clicked();
  waitFor([&] { return layer->waitingBanner() == nullptr; }, "the banner to go");
  // The call itself goes on.
  EXPECT_EQ(state().status, VoIPCallStatus::connected);
  EXPECT_NE(view(), nullptr);
}

// A call with the AI assistant: the in-call screen until it connects, then the AI conversation screen with
// the orb following who speaks from the real levels on loopback, its time, the live transcript with the AI's
// label, and its row of controls, driven by the keyboard as well.
TEST_F(CallScreensTest, TheAIConversationScreenShowsTheOrbTheTranscriptAndItsControls) {
  ASSERT_TRUE(voip);
  engine::spawn(voip->makeCall("ai"), "AI call");
  waitFor([&] { return view() != nullptr; }, "the in-call screen");
  EXPECT_EQ(view()->aiConversation(), nullptr) << "shown by the in-call screen until it connects";
  waitFor([&] { return view()->aiConversation() != nullptr; }, "the AI conversation screen");
  calls::AiConversationView& ai = *view()->aiConversation();
  EXPECT_TRUE(ai.get_mapped());
  EXPECT_EQ(ai.nameText(), "AI assistant");
  EXPECT_FALSE(ai.timeText().empty());
  EXPECT_EQ(ai.pillText(), "") << "no pill outside the meeting recorder";
  EXPECT_EQ(ai.controls().size(), 3u);
  EXPECT_EQ(ai.endControl().look().label, texts->phoneActiveCallEndCall());
  // The microphone's tone on loopback is speech to the detector: the orb listens.
  waitFor([&] { return state().isUserSpeaking; }, "the user's speech");
  frame.settle();
  EXPECT_NE(ai.orb().motion().state(), VoiceOrbState::idle);

  // Animations on: the orb draws frame after frame while shown, and rests once they are turned off.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  frame.settle();
  EXPECT_TRUE(ai.orb().animating());
  const std::uint64_t before = ai.orb().frames();
  EXPECT_TRUE(runMainLoopUntil([&] { return ai.orb().frames() > before + 2; }));
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  frame.settle();
  EXPECT_FALSE(ai.orb().animating());
  EXPECT_EQ(ai.orb().motion().shownLevel(), 0);

  // The transcript labels the far end "AI"; another call's chunk is not shown.
  chunk({{"is_final", true}, {"turn_order", 2}, {"speaker", "2"}, {"text", "How can I help?"}});
  chunk({{"is_final", true}, {"turn_order", 1}, {"speaker", "user"}, {"text", "Hello there"}});
  live::transcriptEvents.publish(
      wired.container,
      live::TranscriptChunk{{{"call_id", "another-call"}, {"is_final", true}, {"text", "Not here"}}});
  frame.settle();
  const std::vector<std::string> lines = ai.transcript().lines();
  const auto at = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  EXPECT_LT(at("Hello there"), at("How can I help?"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), texts->callShareSpeakerAi()), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Not here"), lines.end());
  screenshots("ai-conversation");

  // The audio control opens the picker, Escape closes it; Ctrl+M mutes; Tab stays on this screen.
  activate();
  ai.audioControl().button().clicked();
  frame.settle();
  EXPECT_TRUE(ai.pickerOpen());
  EXPECT_TRUE(ai.audioControl().look().isActive);
  frame.key(GDK_KEY_Escape);
  EXPECT_FALSE(ai.pickerOpen());
  frame.key(GDK_KEY_m, GDK_CONTROL_MASK);
  EXPECT_TRUE(state().isMuted);
  EXPECT_TRUE(ai.muteControl().look().isActive);
  frame.key(GDK_KEY_5);
  EXPECT_EQ(view()->typedTones(), "") << "no touch tones to the assistant";
  ai.endControl().button().grab_focus();
  for (int i = 0; i < 6; ++i) {
    frame.key(GDK_KEY_Tab);
    Gtk::Widget* focus = frame.window().get_focus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->is_ancestor(ai) || focus->is_ancestor(*titleBar)) << focus->get_name();
  }
  frame.key(GDK_KEY_e, GDK_CONTROL_MASK);
  waitFor([&] { return view() == nullptr; }, "the screen to go");
}

// The meeting recorder: the recording pill instead of the time, a pause control and "Stop" for the end.
TEST_F(CallScreensTest, TheMeetingRecorderShowsItsPillAndPausesTheRecording) {
  ASSERT_TRUE(voip);
  engine::spawn(voip->makeCall("recording"), "meeting recording");
  waitFor([&] { return view() != nullptr && view()->aiConversation() != nullptr; }, "the recorder's screen");
  calls::AiConversationView& ai = *view()->aiConversation();
  EXPECT_EQ(ai.nameText(), "Meeting recorder");
  EXPECT_EQ(ai.timeText(), "");
  EXPECT_EQ(ai.controls().size(), 4u);
  EXPECT_EQ(ai.endControl().look().label, texts->phoneAiconversationviewStop());
  EXPECT_EQ(ai.endControl().look().semanticLabel, texts->phoneActiveCallStopRecording());
  // The service records the recorder's call from its connect: the recording runs before the service's word
  // ("recording_started", which the demo service sends a moment after the answer) and the pause control is
  // usable at once.
  int confirmations = 0;
  const engine::Subscription confirmed = live::callEvents.on<live::RecordingStarted>(
      wired.container, [&](const live::RecordingStarted&) { ++confirmations; });
  // The media may connect before the service's answer to the start has given the call its id (on a busy
  // machine they come in either order); the recording runs from when both are in.
  waitFor([&] { return state().status == VoIPCallStatus::connected && state().activeCallId.has_value(); },
          "the connect");
  frame.settle();
  EXPECT_TRUE(state().isRecording);
  EXPECT_TRUE(state().recordingStartTime.has_value());
  EXPECT_FALSE(state().isRecordingTogglePending);
  ASSERT_EQ(view() ? view()->aiConversation() : nullptr, &ai);
  EXPECT_TRUE(ai.pauseControl().enabled());
  EXPECT_EQ(ai.pauseControl().look().label, texts->commonPause());
  // The word, when it comes, only confirms what is shown; the pause then holds.
  waitFor([&] { return confirmations > 0; }, "the service's word");
  EXPECT_TRUE(state().isRecording);
  EXPECT_FALSE(state().isPaused);
  ai.pauseControl().button().clicked();
  waitFor([&] { return state().isPaused; }, "the pause");
  ASSERT_EQ(view() ? view()->aiConversation() : nullptr, &ai);
  EXPECT_EQ(ai.pauseControl().look().label, texts->phoneAiConversationResume());
  EXPECT_TRUE(ai.pauseControl().look().isActive);
  EXPECT_EQ(ai.pillText().rfind("Paused · ", 0), 0u) << ai.pillText();
  // In an expanded window below the wide class the recorder's ask-AI pane starts as the rail.
  EXPECT_TRUE(ai.sidePane().shown());
  EXPECT_TRUE(ai.sidePane().collapsed());
  EXPECT_NE(ai.sidePane().rail(), nullptr);
  screenshots("meeting-recorder");
}

TEST_F(CallScreensTest, TheAskAIPaneStandsBesideAConnectedCallInWideWindowsAndKeepsThePersonsChoice) {
  ASSERT_TRUE(voip);
  frame.resize(1200, 760);
  connectPhoneCall();
  calls::CallSidePane& pane = view()->sidePane();
  EXPECT_EQ(pane.shown(), state().activeConversationId.has_value())
      << "a pane only with the call's conversation";
  // The service files the call as a conversation a moment after the answer; its event binds the call.
  waitFor([&] { return pane.shown(); }, "the pane");
  EXPECT_EQ(state().activeConversationId, "cv-live-" + state().activeCallId.value_or(""));
  // A wide window opens the chat, which takes two fifths of the width.
  ASSERT_FALSE(pane.collapsed());
  ASSERT_NE(pane.panel(), nullptr);
  EXPECT_EQ(pane.panel()->controller().isLive(), true);
  EXPECT_NEAR(pane.panel()->get_allocated_width() + 24, 1200 * 2 / 5, 4);
  screenshots("in-call-ask-ai");
  EXPECT_TRUE(pane.shown()) << "back in a wide window";

  // Its hide button leaves the rail; the rail brings the chat back.
  Gtk::Widget* hide = testing::findByName(*pane.panel(), "askAi.hide");
  ASSERT_NE(hide, nullptr);
  dynamic_cast<Gtk::Button*>(hide)->clicked();
  waitFor([&] { return pane.rail() != nullptr; }, "the rail");
  EXPECT_EQ(pane.panel(), nullptr);
  EXPECT_EQ(pane.rail()->get_allocated_width(), 48);
  screenshots("in-call-ask-ai-collapsed");

  // The person's choice holds across sizes: in a compact window no pane, and the rail again after.
  frame.resize(420, 760);
  waitFor([&] { return !pane.shown(); }, "no pane in a compact window");
  frame.resize(1200, 760);
  waitFor([&] { return pane.shown(); }, "the pane again");
  EXPECT_TRUE(pane.collapsed());
  pane.rail()->clicked();
  waitFor([&] { return pane.panel() != nullptr; }, "the chat");
}

class CallScreensInLanguagesTest : public CallScreensTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(CallScreensInLanguagesTest, TheInCallScreenReadsInItsLanguage) {
  texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag(GetParam()));
  widgets::applyTextDirection(i18n::parseLocaleTag(GetParam()));
  layer->setTexts(texts);
  ASSERT_TRUE(voip);
  // A wide window, where the call's ask-AI chat stands open beside it.
  frame.resize(1200, 760);
  connectPhoneCall();
  voip->setActiveConversationId("conv-1");
  waitFor([&] { return view()->sidePane().panel() != nullptr; }, "the ask-AI chat");
  chunk({{"is_final", true}, {"turn_order", 1}, {"speaker", "user"}, {"text", "Hello"}});
  frame.screenshot("calls", std::string("in-call-wide-light-") + GetParam());
  frame.resize(420, 760);
  frame.screenshot("calls", std::string("in-call-compact-light-") + GetParam());
}

TEST_P(CallScreensInLanguagesTest, TheAIConversationScreenReadsInItsLanguage) {
  texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag(GetParam()));
  widgets::applyTextDirection(i18n::parseLocaleTag(GetParam()));
  layer->setTexts(texts);
  ASSERT_TRUE(voip);
  engine::spawn(voip->makeCall("ai"), "AI call");
  waitFor([&] { return view() != nullptr && view()->aiConversation() != nullptr; }, "the AI screen");
  chunk({{"is_final", true}, {"turn_order", 1}, {"speaker", "2"}, {"text", "Hello"}});
  EXPECT_EQ(view()->aiConversation()->nameText(), texts->profileSpeakWithAi());
  frame.screenshot("calls", std::string("ai-conversation-wide-light-") + GetParam());
  frame.resize(420, 760);
  frame.screenshot("calls", std::string("ai-conversation-compact-light-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, CallScreensInLanguagesTest, ::testing::Values("ar", "ja"));

// The End button of both in-call screens, wide and compact: the screen goes with the call at once, and the
// service still hears of the hang-up exactly once (the service's own work, not the screen's).
struct EndCase {
  const char* destination;
  int width;
};

class CallEndTest : public CallScreensTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  std::size_t hangupsOf(const std::string& callId) {
    return std::count_if(service.requests().begin(), service.requests().end(), [&](const auto& request) {
      return request.method == "POST" && request.path == "/api/v1/me/webrtc/calls/" + callId + "/hangup";
    });
  }
};

TEST_P(CallEndTest, TheEndButtonTellsTheServiceOnce) {
  ASSERT_TRUE(voip);
  const bool ai = std::string(GetParam().destination) == "ai";
  frame.resize(GetParam().width, 760);
  engine::spawn(voip->makeCall(GetParam().destination), "test call");
  waitFor([&] { return view() != nullptr && state().status == VoIPCallStatus::connected; }, "the call");
  if (ai) waitFor([&] { return view()->aiConversation() != nullptr; }, "the AI conversation screen");
  const std::string callId = this->callId();
  ASSERT_FALSE(callId.empty());
  calls::InCallControlButton& end = ai ? view()->aiConversation()->endControl() : *view()->endControl();
  end.button().clicked();
  waitFor([&] { return view() == nullptr; }, "the screen to go");
  waitFor([&] { return hangupsOf(callId) > 0; }, "the hang-up at the service");
  frame.settle();
  EXPECT_EQ(hangupsOf(callId), 1u);
  EXPECT_EQ(state().status, VoIPCallStatus::disconnected);
}

INSTANTIATE_TEST_SUITE_P(Screens, CallEndTest,
                         ::testing::Values(EndCase{"+14155550100", 1024}, EndCase{"+14155550100", 420},
                                           EndCase{"ai", 1024}, EndCase{"ai", 420}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.destination[0] == 'a' ? "ai" : "phone") +
                                  (info.param.width > 600 ? "Wide" : "Compact");
                         });

// The notice holder of both in-call screens: one card at a time, a new notice in place of the old one, the
// close handed to the screen, and the holder hidden with no notice.
TEST(InCallNotices, OneCardAtATimeAndTheHolderOnlyWithOne) {
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  Gtk::Box holder;
  calls::InCallNoticeCard* card = nullptr;
  int dismissed = 0;
  const auto place = [&](std::optional<calls::InCallNotice> notice) {
    calls::placeInCallNotice(holder, card, notice, *texts, [&] { ++dismissed; });
  };
  place(calls::InCallNotice{.title = "Audio output lost", .tone = calls::InCallNoticeTone::warning});
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->title(), "Audio output lost");
  EXPECT_TRUE(holder.get_visible());
  place(calls::InCallNotice{.title = "Mute failed", .tone = calls::InCallNoticeTone::error});
  ASSERT_EQ(holder.get_children().size(), 1u) << "the old card stayed beside the new one";
  EXPECT_EQ(card->title(), "Mute failed");
  card->closeButton().clicked();
  EXPECT_EQ(dismissed, 1);
  place(std::nullopt);
  EXPECT_EQ(card, nullptr);
  EXPECT_TRUE(holder.get_children().empty());
  EXPECT_FALSE(holder.get_visible());
}

}  // namespace
}  // namespace velmora::phone
