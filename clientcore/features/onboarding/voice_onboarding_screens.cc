/*
 * Builds the two voice pages, each a header with a close button above a column holding an intro, a
 * clip recorder and another way on: a skip, or a generated greeting. The recorder's callbacks save
 * through VoiceOnboardingNotifier and report its progress into plain members. update() combines
 * those members with provider state to decide which controls may be used. A successful save, a
 * skip, a finished generation and the close button lead to finish(), which leaves the page from an
 * idle callback.
 */
#include "clientcore/features/onboarding/voice_onboarding_screens.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::onboarding {
namespace {

// Waits for a step's save: a failure is shown on the screen and passed on, a success is told in a notice.
engine::Task<void> announceSave(Gtk::Widget& screen, const AppLocalizations& texts, engine::Task<void> saving,
                                std::string saved) {
  // screen and texts are references held across the await, so the caller must keep both alive
  // until this ends; the screens pass themselves and their own texts.
  std::exception_ptr failure;
  try {
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  // The rethrow makes the caller's await throw as well, so saveSample() and saveGreeting() do not
  // reach finish() and the page stays open for another try.
  if (failure) {
    widgets::showApiErrorNotification(screen, texts, failure);
    std::rethrow_exception(failure);
  }
  widgets::AppNotificationOverlay::show(screen, saved, false, true);
}

// Both finish() methods hand this location to popOrGo() together with the page's context.
constexpr const char* kFallback = "/actions";

// The button is managed: the container it is packed into owns it, so the screens keep a raw
// pointer and must not delete it.
Gtk::Button* closeButton(const AppLocalizations& t, const std::string& automationId) {
  auto* close = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*close, theme::css::kIconButton);
  widgets::setGlyphOnly(*close, widgets::Glyph::close, 24, t.commonClose());
  widgets::setAutomationId(*close, automationId);
  close->show_all();
  return close;
}

Gtk::Label* text(const std::string& value, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(value, {.role = role, .colour = colour});
}

}  // namespace

VoiceRecognitionOnboardingScreen::VoiceRecognitionOnboardingScreen(
    std::shared_ptr<const AppLocalizations> texts, RouteContext context, engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "onboarding.voice_recognition");
  theme::setCssClass(*this, theme::css::kPageBackground);
  close_ = closeButton(t, "onboarding.voice_recognition.close");
  // No check for a running save is needed in the handler, because update() makes the button
  // insensitive during a save or a skip.
  close_->signal_clicked().connect([this] { finish(); });
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 t, widgets::AppPageHeaderOptions{.leading = close_, .localBack = true}),
             Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Box& column = body_.column();
  column.pack_start(*widgets::onboardingIntro({.title = t.onboardingVoiceRecognitionTitle(),
                                               .body = t.onboardingVoiceRecognitionSubtitle(),
                                               .icon = widgets::Glyph::waveform}),
                    Gtk::PACK_SHRINK);
  auto* script = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  script->pack_start(*text(t.onboardingVoiceRecognitionReadAloud(), theme::TextRole::labelMedium,
                           theme::css::kTextSecondary),
                     Gtk::PACK_SHRINK);
  script->pack_start(*text(t.onboardingVoiceRecognitionScript(), theme::TextRole::titleLarge),
                     Gtk::PACK_SHRINK);
  column.pack_start(*script, Gtk::PACK_SHRINK);

  // The limit and start-failure texts are the voicemail step's, shared by both recorders, so a
  // change of wording shows on both pages.
  recorder_ = Gtk::make_managed<VoiceClipRecorder>(
      texts_, container_.read(audioRecorderFactoryProvider), container_.read(audioPlayerFactoryProvider),
      VoiceClipRecorderOptions{.fileName = "voice_recognition_sample.wav",
                               .logName = "VoiceRecognitionOnboarding",
                               .recordedLabel = t.onboardingVoiceRecognitionCaptured(),
                               .saveLabel = t.onboardingVoiceRecognitionSave(),
                               .limitNotice = t.onboardingVoicemailMaxDuration(),
                               .startFailedText = t.onboardingVoicemailRecordingFailed(),
                               .automationId = "onboarding.voice_recognition.recorder",
                               .onSave = [this](std::string path) { return saveSample(std::move(path)); },
                               .beforeRecord =
                                   [this]() {
                                     // The consent gate comes before recording. It gets a weak
                                     // token and not this, so it can still ask whether the page is
                                     // there after the page has closed. The voicemail recorder
                                     // passes an empty beforeRecord.
                                     return ensureBiometricConsent(
                                         container_, context_.router(),
                                         [weak = alive_.weak()] { return weak.alive(); });
                                   },
                               .onStateChanged =
                                   [this](bool, bool saving) {
                                     // The first argument, whether a recording runs, is dropped:
                                     // on this page close and skip stay usable while recording.
                                     saving_ = saving;
                                     update();
                                   }});
  column.pack_start(*recorder_, Gtk::PACK_SHRINK);

  skip_ = Gtk::make_managed<Gtk::Button>(t.commonSkipForNow());
  theme::setCssClass(*skip_, theme::css::kTextButton);
  widgets::setAutomationId(*skip_, "onboarding.voice_recognition.skip");
  // A click handler cannot await, so the coroutine is spawned, with alive_ standing for the page's
  // lifetime.
  skip_->signal_clicked().connect([this] { engine::spawn(skip(), alive_, "voice recognition skip"); });
  column.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*skip_), Gtk::PACK_SHRINK);
  show_all();
  // Registered after close_, skip_ and recorder_ exist, since update() dereferences all three. The
  // watch brings changes of the notifier's skipping flag; the direct call afterwards sets the
  // controls for the first time.
  engine::watchWidget(ref_, voiceOnboardingProvider, GTK_WIDGET(gobj()),
                      [this](const VoiceOnboardingState&) { update(); });
  update();
}

// Saving is known from the recorder, skipping from the notifier. During a save, close and skip are
// off while the recorder, which runs the save, is left enabled; during a skip all three are off.
void VoiceRecognitionOnboardingScreen::update() {
  const bool skipping = steps().state().skipping;
  close_->set_sensitive(!saving_ && !skipping);
  skip_->set_sensitive(!saving_ && !skipping);
  recorder_->setEnabled(!skipping);
}

// Called by the recorder through onSave. The task handed to announceSave() is the notifier's, so
// the upload and the profile write are its work and this page only waits for them.
engine::Task<void> VoiceRecognitionOnboardingScreen::saveSample(std::string path) {
  engine::Task<void> saving = announceSave(*this, *texts_, steps().saveSample(std::move(path)),
                                           texts_->onboardingVoiceRecognitionSavedSuccess());
  co_await std::move(saving);
  finish();
}

engine::Task<void> VoiceRecognitionOnboardingScreen::skip() {
  // Tests the recorder's flag, while skipRecognition() tests the notifier's own two; either can
  // stop the skip.
  if (saving_) co_return;
  engine::Task<bool> skipping = steps().skipRecognition();
  // False means that a save or skip was already running, and the page stays. After a skip that
  // ran, the page closes even if the write failed.
  if (co_await std::move(skipping)) finish();
}

// Looks the notifier up at each use. The provider is autoDispose, so a stored reference could
// outlive the instance.
VoiceOnboardingNotifier& VoiceRecognitionOnboardingScreen::steps() {
  return container_.read(voiceOnboardingProvider.notifier());
}

void VoiceRecognitionOnboardingScreen::finish() {
  // From the main loop: the save that asks for it still runs inside the recorder that the page takes with it.
  Glib::signal_idle().connect_once([this, weak = alive_.weak()] {
    // The page may be destroyed between the request and the idle turn, so the token is tested
    // before context_, a member of the page, is used.
    if (weak.alive()) BackNavigation::popOrGo(context_, std::string(kFallback));
  });
}

VoicemailOnboardingScreen::VoicemailOnboardingScreen(std::shared_ptr<const AppLocalizations> texts,
                                                     RouteContext context,
                                                     engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "onboarding.voicemail");
  theme::setCssClass(*this, theme::css::kPageBackground);
  // Notes once, while the page is being built, whether the availability answer was still out.
  // update() does not change it, so the notice keeps one position for as long as the page stands.
  availabilityLate_ = !container_.read(walletServiceAvailabilityProvider).hasValue();
  close_ = closeButton(t, "onboarding.voicemail.close");
  close_->signal_clicked().connect([this] { finish(); });
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 t, widgets::AppPageHeaderOptions{.leading = close_, .localBack = true}),
             Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Box& column = body_.column();
  // Makes the same label twice, for a place above the intro and one below it; update() shows at
  // most one of them.
  auto notice = [&] {
    Gtk::Label* label =
        text(t.onboardingVoicemailUnavailable(), theme::TextRole::bodyMedium, theme::css::kDangerText);
    widgets::setAutomationId(*label, "onboarding.voicemail.unavailable");
    widgets::markLiveRegion(*label);
    // Keeps the show_all() below from revealing both notices; after this only set_visible() in
    // update() brings one up.
    label->set_no_show_all(true);
    return label;
  };
  noticeAbove_ = notice();
  column.pack_start(*noticeAbove_, Gtk::PACK_SHRINK);
  column.pack_start(*widgets::onboardingIntro({.title = t.onboardingVoicemailTitle(),
                                               .body = t.onboardingVoicemailSubtitle(),
                                               .icon = widgets::Glyph::voicemail}),
                    Gtk::PACK_SHRINK);
  noticeBelow_ = notice();
  column.pack_start(*noticeBelow_, Gtk::PACK_SHRINK);

  recorder_ = Gtk::make_managed<VoiceClipRecorder>(
      texts_, container_.read(audioRecorderFactoryProvider), container_.read(audioPlayerFactoryProvider),
      VoiceClipRecorderOptions{.fileName = "voicemail_onboarding.wav",
                               .logName = "VoicemailOnboarding",
                               .recordedLabel = t.onboardingVoicemailRecordingCaptured(),
                               .saveLabel = t.onboardingVoicemailSave(),
                               .limitNotice = t.onboardingVoicemailMaxDuration(),
                               .startFailedText = t.onboardingVoicemailRecordingFailed(),
                               .automationId = "onboarding.voicemail.recorder",
                               .onSave = [this](std::string path) { return saveGreeting(std::move(path)); },
                               .beforeRecord = {},
                               .onStateChanged =
                                   [this](bool recording, bool saving) {
                                     // Kept here, unlike on the recognition page, because a
                                     // running recording must switch the generated greeting off.
                                     recording_ = recording;
                                     saving_ = saving;
                                     update();
                                   }});
  column.pack_start(*recorder_, Gtk::PACK_SHRINK);
  column.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

  // Has to come before the update() that ends the constructor, which uses action_.
  buildGreetingAction(column);
  show_all();
  // Availability can change while the page is open, and the notices and the greeting action follow
  // it through update().
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { update(); });
  // The callback is empty because nothing on this page is drawn from that state; the watch still
  // keeps a listener on the provider, which is declared autoDispose.
  engine::watchWidget(ref_, voiceOnboardingProvider, GTK_WIDGET(gobj()), [](const VoiceOnboardingState&) {});
  update();
}

void VoicemailOnboardingScreen::buildGreetingAction(Gtk::Box& column) {
  std::shared_ptr<GreetingSubmission> submission;
  // Opening the journal may throw. The page is then built all the same with a null submission, and
  // the function given as the action's last argument offers another attempt at opening it.
  try {
    submission = steps().openGreetingSubmission();
  } catch (const std::exception& error) {
    devWarn("The greeting journal cannot be opened", "VoicemailOnboarding", nullptr, error.what());
  }
  // The work is split in two: onGenerated switches voicemail on in the profile, and onMessage
  // reloads the profile and leaves the page. The send and check functions hold the API client
  // themselves and do not need this page.
  action_ = Gtk::make_managed<widgets::GreetingGenerationAction>(
      texts_, submission,
      widgets::GreetingActionOptions{
          .label = texts_->onboardingVoicemailSkipDefault(),
          .automationId = "onboarding.voicemail.skip_default",
          .send = steps().greetingSend(),
          .check = steps().greetingCheck(),
          .onGenerated = [this](auto) { return steps().enableGeneratedGreeting(); },
          .onMessage =
              [this](const auto&) {
                // The reload is asked for here because enableGeneratedGreeting() writes the
                // profile without invalidating it. finish() only queues the departure, so the
                // callback returns before the page goes.
                steps().greetingFinished();
                finish();
              },
          .onBusyChanged =
              [this](bool running) {
                // While a generation runs, update() turns off close, the recorder and the action
                // itself.
                generating_ = running;
                update();
              }},
      [this] { return steps().openGreetingSubmission(); });
  column.pack_start(*action_, Gtk::PACK_SHRINK);
}

VoiceOnboardingNotifier& VoicemailOnboardingScreen::steps() {
  return container_.read(voiceOnboardingProvider.notifier());
}

// Draws everything from three flags and the current availability, so it can be called at any time
// once the widgets exist. A recording turns off the action alone, a save turns off close and the
// action, and a generation turns off all three controls.
void VoicemailOnboardingScreen::update() {
  const ServiceAvailability services = container_.read(serviceAvailabilityProvider);
  const bool voicemailDown = !services.isAvailable("voicemail");
  // The two conditions exclude each other. With voicemail down and the answer known at
  // construction the upper notice shows; with a late answer the lower one does, and the title
  // above it does not move.
  noticeAbove_->set_visible(voicemailDown && !availabilityLate_);
  noticeBelow_->set_visible(voicemailDown && availabilityLate_);
  close_->set_sensitive(!saving_ && !generating_);
  // saving_ is left out on purpose of this condition: the save runs inside the recorder.
  recorder_->setEnabled(!generating_);
  action_->setEnabled(!saving_ && !generating_ && !recording_);
  // Asks for another service than the notices do, so the action can be unavailable while no notice
  // shows, and the other way round.
  action_->setAvailable(services.isAvailable("greeting"));
}

// The greeting's counterpart of the recognition page's saveSample(): the notice comes first, then
// the departure, and a failed save ends at the await with the page still open.
engine::Task<void> VoicemailOnboardingScreen::saveGreeting(std::string path) {
  engine::Task<void> saving = announceSave(*this, *texts_, steps().saveGreeting(std::move(path)),
                                           texts_->onboardingVoicemailSavedSuccess());
  co_await std::move(saving);
  finish();
}

void VoicemailOnboardingScreen::finish() {
  // From the main loop: the save that asks for it still runs inside the recorder that the page takes with it.
  Glib::signal_idle().connect_once([this, weak = alive_.weak()] {
    // As on the recognition page, this stays behind the token: when the page has already gone, the
    // callback does nothing.
    if (weak.alive()) BackNavigation::popOrGo(context_, std::string(kFallback));
  });
}

}  // namespace velmora::onboarding
