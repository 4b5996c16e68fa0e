/*
 * Builds the voice recognition page from the profile, the notifier's state and the local recorder
 * and player. Changes in these sources request a queued render, which rebuilds the whole body;
 * progress of playback and of the address load only refreshes the existing player cards. Button
 * presses spawn coroutines that ask for consent or confirmation first, then call the notifier and
 * show its failure as a notification. The switch and the stored sample's card follow the profile,
 * so a change shows there once the profile has been loaded again.
 */
#include "clientcore/features/settings/voice_recognition_settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/voice_clip_recording.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

constexpr std::string_view kLogger = "VoiceRecognitionSettings";

void logError(std::string_view message, const std::exception_ptr& error) {
  devError(message, {.name = std::string(kLogger), .error = engine::describeException(error)});
}

}  // namespace

// The base class is initialised before the members, so its arguments may still read texts before
// texts_ takes it over. The initialiser of playback_ calls notifier(), which reads through ref_,
// so ref_ has to be declared ahead of playback_.
VoiceRecognitionSettingsScreen::VoiceRecognitionSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                               RouteContext context,
                                                               engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
                   "settings.voice-recognition"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      capture_(container.read(audioRecorderFactoryProvider), "voice_recognition_sample.wav"),
      playback_(container.read(audioPlayerFactoryProvider), notifier().serviceBaseUrl()) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  settings::followVoiceClips(
      capture_, playback_, *this, *texts_, [this] { renderSoon(); }, [this] { updateCards(); });
  follow(ref_, settings::profileSettingsProvider, profile_, queuedRender_);
  engine::watchWidget(ref_, settings::voiceSampleProvider, GTK_WIDGET(gobj()),
                      [this](const settings::VoiceSampleState& state) {
                        // Both comparisons need the old copy, so they come before sample_ is
                        // overwritten. A change of busy alters which actions are offered and needs
                        // a rebuild, a change of loadingSample only touches the cards, and a new
                        // address alone redraws nothing because playSample() reads it on demand.
                        const bool loadingChanged = state.loadingSample != sample_.loadingSample;
                        const bool busyChanged = state.busy != sample_.busy;
                        sample_ = state;
                        if (busyChanged) renderSoon();
                        if (loadingChanged) updateCards();
                      });
  render();
  show_all();
  // Asked for at once, so that the first press of play usually finds the address ready.
  engine::spawn(notifier().loadSample(), alive_, "voice sample");
}

settings::VoiceSampleNotifier& VoiceRecognitionSettingsScreen::notifier() {
  return ref_.read(settings::voiceSampleProvider.notifier());
}

// The callbacks given to the recorder and the player capture this page, so they are detached
// before its members go.
VoiceRecognitionSettingsScreen::~VoiceRecognitionSettingsScreen() {
  settings::stopFollowingVoiceClips(capture_, playback_);
}

void VoiceRecognitionSettingsScreen::renderSoon() { queuedRender_.request(); }

// Refreshes the cards in place, without rebuilding them.
void VoiceRecognitionSettingsScreen::updateCards() {
  settings::updatePlayerCards(cards_, playback_, sample_.loadingSample);
}

void VoiceRecognitionSettingsScreen::render() {
  // This render covers whatever a queued one would have shown, so the queued one is dropped.
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  // cards_ holds plain pointers to widgets inside body_. It is emptied before the body is cleared,
  // so that no later updateCards() reaches a card that has been destroyed.
  cards_.clear();
  widgets::clear(body_);
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (!profile) {
    renderWithoutProfile();
    return;
  }

  // Two facts come from the profile and two from the local recorder. A pending clip is one
  // recorded here and not yet saved, independent of whether the service already holds a sample.
  const bool enabled = profile->voiceRecognitionEnabled;
  const bool hasSample = profile->customVoiceRecognition;
  const bool recording = capture_.recording();
  const bool pending = capture_.clip().has_value();
  body_.set_spacing(12);
  // The switch is drawn from the profile, not from the last tap. This is why toggle() requests a
  // render when the user declines: the rebuilt row shows the unchanged value again.
  auto* toggleRow = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = widgets::Glyph::waveform,
             .title = t.settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
             .subtitle =
                 enabled && hasSample ? t.voiceRecognitionPurposeWithSample() : t.voiceRecognitionPurpose(),
             .switchValue = enabled,
             .onSwitchChanged =
                 [this](bool value) { engine::spawn(toggle(value), alive_, "voice recognition switch"); },
             .enabled = !busy()});
  widgets::setAutomationId(toggleRow->target(), "settings.voice-recognition.enabled");
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toggleRow}),
                   Gtk::PACK_SHRINK);

  // With recognition on, a stored sample and a fresh clip, packSample() is skipped and
  // packRecorder() shows the clip's preview under the "record new" heading. Once the clip is
  // forgotten, the stored sample's card returns with the recorder below it. With recognition off,
  // neither part is built.
  if (enabled) {
    if (hasSample && !pending) packSample(recording);
    packRecorder(hasSample, recording, pending);
  }
  body_.show_all();
  // The cards were just created and know nothing of a playback or a load under way, so they are
  // brought up to date at once.
  updateCards();
}

// Until the profile is read: its failure with a retry, or the switch's placeholder.
void VoiceRecognitionSettingsScreen::renderWithoutProfile() {
  const AppLocalizations& t = *texts_;
  body_.pack_start(
      profile_.profile.hasError()
          ? *settings::profileLoadFailure(t, ref_, profile_.profile.error())
          : *settings::switchRowPlaceholder(t.settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
                                            "settings.voice-recognition.loading"),
      Gtk::PACK_SHRINK);
  body_.show_all();
}

// The voice sample given already, with its player and its removal.
void VoiceRecognitionSettingsScreen::packSample(bool recording) {
  const AppLocalizations& t = *texts_;
  body_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(
                       t.settingsVoicerecognitionsettingsscreenCurrentVoiceSample()),
                   Gtk::PACK_SHRINK);
  // Actions that are not allowed are passed as empty functions: play while recording, removal
  // while recording or while a change runs. They are fixed when the card is built, so a change of
  // either condition needs a new render to take effect.
  auto* card = Gtk::make_managed<widgets::VoicePlayerCard>(
      t,
      widgets::VoicePlayerCardOptions{
          .automationId = "settings.voice-recognition.sample",
          .play = recording ? std::function<void()>()
                            : [this] { engine::spawn(playSample(), alive_, "voice sample"); },
          .seek = [this](std::chrono::seconds at) { playback_.seek(at); },
          .remove = busy() || recording ? std::function<void()>()
                                        : [this] { engine::spawn(deleteSample(), alive_, "voice sample"); },
          .removeTooltip = t.voiceRecognitionDeleteSampleConfirm()});
  // Only cards entered here are reached by updateCards().
  cards_.push_back(card);
  body_.pack_start(*card, Gtk::PACK_SHRINK);
}

// A new sample: the recorder with what to say, or the recording's preview with its save.
void VoiceRecognitionSettingsScreen::packRecorder(bool hasSample, bool recording, bool pending) {
  const AppLocalizations& t = *texts_;
  body_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(hasSample ? t.voiceRecognitionRecordNew()
                                                                           : t.voiceRecognitionRecordFirst()),
                   Gtk::PACK_SHRINK);
  // The recorder and the preview exclude each other: while a clip waits to be saved there are no
  // record controls. The preview's card joins cards_ as the stored sample's does, so both follow
  // the same player.
  if (pending) {
    cards_.push_back(settings::packRecordingPreview(
        body_, t, capture_, playback_,
        {.automationId = "settings.voice-recognition",
         .saveLabel = t.settingsVoicerecognitionsettingsscreenSaveSample(),
         .busy = busy(),
         .play = [this] { engine::spawn(playRecorded(), alive_, "voice recording"); },
         .save = [this] { engine::spawn(save(), alive_, "voice sample upload"); }}));
  } else {
    auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // recording, busy and the microphone's refusal are read once, for this build of the controls;
    // startOrStop() requests a render when the helper reports true.
    controls->pack_start(*settings::recordControls(
                             t, {.recording = recording,
                                 .enabled = !busy(),
                                 .microphoneOff = microphoneRefused_,
                                 .automationId = "settings.voice-recognition",
                                 .press = [this] { engine::spawn(startOrStop(), alive_, "voice record"); }}),
                         Gtk::PACK_SHRINK);
    auto* prompt = Gtk::make_managed<Gtk::Label>(t.settingsVoiceRecognitionSayPrompt());
    prompt->set_line_wrap(true);
    prompt->set_justify(Gtk::JUSTIFY_CENTER);
    theme::applyTextRole(*prompt, theme::TextRole::bodyLarge);
    theme::setCssClass(*prompt, theme::css::kTextSecondary);
    controls->pack_start(*prompt, Gtk::PACK_SHRINK);
    body_.pack_start(*controls, Gtk::PACK_SHRINK);
  }
}

engine::Task<bool> VoiceRecognitionSettingsScreen::biometricConsent() {
  // Held already (not withdrawn): nothing to ask; otherwise the consent page decides.
  engine::Task<bool> asking = onboarding::ensureBiometricConsent(container_, routeContext().router());
  co_return co_await std::move(asking);
}

engine::Task<void> VoiceRecognitionSettingsScreen::playSample() {
  // The pointer refers into profile_ and is used only before the first await, since a profile
  // loaded during a suspension could replace what it points to.
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (!profile || !profile->customVoiceRecognition) {
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicerecognitionsettingsscreenNoVoiceSampleRecordedYet());
    co_return;
  }
  // A second press pauses: the same action starts and pauses the sample.
  if (playback_.playing()) {
    playback_.pause();
    co_return;
  }
  // The address is missing when the first load failed or named none, and after a new sample was
  // stored, which resets it. It is then loaded here before playing.
  if (!sample_.sampleUrl) {
    engine::Task<void> loading = notifier().loadSample();
    co_await std::move(loading);
  }
  // Taken from the notifier itself instead of sample_, so the result does not depend on the watch
  // callback having copied the new state yet. A load that brought no address ends the press
  // without a message.
  const std::optional<std::string> url = notifier().state().sampleUrl;
  if (!url) co_return;
  engine::Task<void> playing = playback_.playAddress(*url);
  const engine::JobOutcome<void> played = co_await engine::settle(std::move(playing));
  // A playback failure is logged and not shown; the cards are refreshed after either outcome, so
  // they don't keep showing a playback that has ended.
  if (played.failed()) logError("Error playing voice sample", played.error());
  updateCards();
}

engine::Task<void> VoiceRecognitionSettingsScreen::playRecorded() {
  engine::Task<bool> playing = widgets::playRecording(capture_, playback_, std::string(kLogger));
  if (co_await std::move(playing)) updateCards();
}

// A render is requested only when the helper returns true; otherwise the page stays as it was
// built.
engine::Task<void> VoiceRecognitionSettingsScreen::startOrStop() {
  engine::Task<bool> toggling =
      widgets::startOrStopRecording(capture_, playback_, *this, *texts_,
                                    {.logger = std::string(kLogger), .busy = busy()}, microphoneRefused_);
  if (co_await std::move(toggling)) renderSoon();
}

// Consent comes before the upload, and declining it keeps the clip, so the user can press save
// again.
engine::Task<void> VoiceRecognitionSettingsScreen::save() {
  if (!capture_.clip() || busy()) co_return;
  playback_.stop();
  engine::Task<bool> consenting = biometricConsent();
  if (!co_await std::move(consenting)) {
    renderSoon();
    co_return;
  }
  // Tested a second time because the consent step suspends and the clip may be gone when it
  // returns; dereferencing an empty one below would be undefined.
  if (!capture_.clip()) co_return;
  engine::Task<bool> storing = notifier().storeSample(*capture_.clip());
  const engine::JobOutcome<bool> stored = co_await engine::settle(std::move(storing));
  // Three outcomes: a failure is shown and the clip stays for another try, true forgets the clip
  // and reports success, and false means that another change was running, so nothing was sent and
  // the clip stays without a message.
  if (stored.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, stored.error());
  } else if (stored.value()) {
    // The sample is on the service now: the local clip goes.
    capture_.forget();
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicerecognitionsettingsscreenVoiceSampleSavedSuccessfully(), false, true);
  }
  renderSoon();
}

// Switching on asks for consent, while switching off asks for confirmation only if the profile
// says a sample is stored. Off without a sample therefore goes straight to setRecognition(false).
// Both questions, when declined, end without a request to the notifier.
engine::Task<void> VoiceRecognitionSettingsScreen::toggle(bool value) {
  if (busy()) co_return;
  const AppLocalizations& t = *texts_;
  if (value) {
    engine::Task<bool> consenting = biometricConsent();
    if (!co_await std::move(consenting)) {
      renderSoon();
      co_return;
    }
  }
  // Fetched after the consent step, which may have suspended for long enough that the profile was
  // loaded again. The pointer is not used after the next await.
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (!value && profile && profile->customVoiceRecognition) {
    const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
    engine::Task<bool> asking =
        widgets::showAppConfirmDialog(modal, {.title = t.voiceRecognitionDisableTitle(),
                                              .message = t.voiceRecognitionDisableBody(),
                                              .confirmLabel = t.voiceRecognitionDisableConfirm(),
                                              .destructive = true});
    if (!co_await std::move(asking)) {
      renderSoon();
      co_return;
    }
  }
  // Switching off deletes the stored sample, so its playback ends first. Switching on leaves the
  // player alone.
  if (!value) playback_.stop();
  engine::Task<bool> switching = notifier().setRecognition(value);
  const engine::JobOutcome<bool> switched = co_await engine::settle(std::move(switching));
  // Only a failure is reported. A false value, returned when another change was running, just
  // leads to the render that redraws the switch from the profile.
  if (switched.failed()) widgets::showApiErrorNotification(*this, *texts_, switched.error());
  renderSoon();
}

engine::Task<void> VoiceRecognitionSettingsScreen::deleteSample() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, {.title = t.settingsVoicerecognitionsettingsscreenDeleteVoiceSample(),
              .message = t.settingsVoicerecognitionsettingsscreenThisWillRemoveYourVoiceSampl(),
              .confirmLabel = t.voiceRecognitionDeleteSampleConfirm(),
              .destructive = true});
  // Declining needs no render, unlike in toggle(): a press on the remove button leaves nothing on
  // the page to set back.
  if (!co_await std::move(asking)) co_return;
  // Stopped only after the confirmation, so a declined dialog does not interrupt the playback, and
  // before the deletion, so the player is not left on a sample that is being removed.
  playback_.stop();
  engine::Task<bool> deleting = notifier().deleteSample();
  const engine::JobOutcome<bool> deleted = co_await engine::settle(std::move(deleting));
  // Success is announced only for true. False means that another change was running and nothing
  // was deleted, so no message appears.
  if (deleted.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, deleted.error());
  } else if (deleted.value()) {
    widgets::AppNotificationOverlay::show(*this, t.settingsVoicerecognitionsettingsscreenVoiceSampleDeleted(),
                                          false, true);
  }
}

}  // namespace velmora::settings
