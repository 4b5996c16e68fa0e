/*
 * Draws the voicemail page and runs its actions. The constructor stacks three boxes: the outer two
 * are emptied and refilled at each render, while the middle one holds the greeting action, made
 * once so that it keeps its own state between renders. The profile and greeting request states are
 * followed into profile_ and requests_, and a change in either queues a render. A press spawns a
 * coroutine that calls a notifier, the recorder or the player and shows a failure as a
 * notification. Recorder changes also queue a render, but player changes go only to the cards on
 * the page.
 */
#include "clientcore/features/settings/voicemail_settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/voice_clip_recording.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/settings/records/voice_clip_records.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

constexpr std::string_view kLogger = "VoicemailSettings";

Gtk::Label* paragraph(const std::string& text, std::string_view colour = {}) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::bodyMedium, .colour = colour});
}

}  // namespace

// The member order matters: playback_ takes its base address from notifier(), which reads through
// ref_, so ref_ has to be declared before playback_. The base class is built first and still reads
// texts, which is moved into texts_ only afterwards.
VoicemailSettingsScreen::VoicemailSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowVoicemail(), "settings.voicemail"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      capture_(container.read(audioRecorderFactoryProvider), "voicemail_recording.wav"),
      playback_(container.read(audioPlayerFactoryProvider), notifier().serviceBaseUrl()) {
  const AppLocalizations& t = *texts_;
  column().pack_start(top_, Gtk::PACK_SHRINK);
  column().pack_start(actionSlot_, Gtk::PACK_SHRINK);
  column().pack_start(bottom_, Gtk::PACK_SHRINK);
  actionSlot_.set_margin_top(12);

  // Followed from here on: the notifier stays while the page is there, and so do its greeting requests.
  follow(ref_, settings::voicemailSettingsProvider, requests_, queuedRender_);
  // Stays null when the journal cannot be opened: the failure is only logged and the page still
  // opens. The action also gets a callback, its last argument, that can open a submission later.
  std::shared_ptr<GreetingSubmission> submission;
  try {
    submission = notifier().openGreetingSubmission();
  } catch (const std::exception& error) {
    devWarn("The greeting journal cannot be opened", kLogger, nullptr, error.what());
  }
  action_ = Gtk::make_managed<widgets::GreetingGenerationAction>(
      texts_, submission,
      widgets::GreetingActionOptions{
          .label = t.voicemailSettingsScreenResetToDefaultTooltip(),
          .automationId = "settings.voicemail.generate",
          .send = notifier().greetingSend(),
          .check = notifier().greetingCheck(),
          .onGenerated = {},
          .onMessage =
              [this](const auto& answer) {
                notifier().greetingGenerated();
                // A superseded answer gets its own text and passes false as the last flag, any
                // other answer the reset text and true. The notifier has been told of the
                // generation in both cases.
                const bool superseded = settings::greetingSuperseded(answer);
                widgets::AppNotificationOverlay::show(
                    *this,
                    superseded ? texts_->prepaidGreetingSuperseded()
                               : texts_->settingsVoicemailsettingsscreenResetToSystemGreeting(),
                    false, !superseded);
              },
          .onBusyChanged =
              [this](bool running) {
                // busy() counts the running action as work, so the render queued here turns off
                // the switch, the start of a recording and the save, and turns them on again when
                // the action ends.
                generating_ = running;
                renderSoon();
              }},
      [this] { return notifier().openGreetingSubmission(); });
  actionSlot_.pack_start(*action_, Gtk::PACK_SHRINK);

  // A recorder change can swap the recorder for the preview and so needs a whole render. A player
  // change only alters what the cards show.
  settings::followVoiceClips(
      capture_, playback_, *this, *texts_, [this] { renderSoon(); }, [this] { updateCards(); });
  follow(ref_, settings::profileSettingsProvider, profile_, queuedRender_);
  // Drawn at once rather than queued, so the page has content when it is first shown. It has to
  // follow the making of action_, which render() uses without a null check.
  render();
  show_all();
}

// The callbacks set on capture_ and playback_ hold this page. cards_ and queuedRender_ are
// declared after those two and so are destroyed before them; a change reported during the teardown
// would otherwise reach members that are gone.
VoicemailSettingsScreen::~VoicemailSettingsScreen() {
  settings::stopFollowingVoiceClips(capture_, playback_);
}

settings::VoicemailSettingsNotifier& VoicemailSettingsScreen::notifier() {
  return ref_.read(settings::voicemailSettingsProvider.notifier());
}

// The profile is asked about this one field, so a write of another profile setting does not lock
// the page.
bool VoicemailSettingsScreen::busy() const {
  return profile_.sends(&ProfileUpdate::voicemailEnabled) || requests_.uploading || generating_;
}

void VoicemailSettingsScreen::renderSoon() { queuedRender_.request(); }

void VoicemailSettingsScreen::updateCards() { settings::updatePlayerCards(cards_, playback_, audioLoading_); }

void VoicemailSettingsScreen::render() {
  // This draw already shows the newest state, so a render still waiting would only repeat it.
  queuedRender_.cancel();
  // The cards belong to the boxes, and cards_ only points at them. The pointers go before the
  // boxes are emptied, so updateCards() cannot reach a card that has been removed.
  cards_.clear();
  for (Gtk::Box* box : {&top_, &bottom_}) {
    widgets::clear(*box);
  }
  const BasicProfile* profile = profile_.profile.valueOrNull();
  if (!profile) {
    renderWithoutProfile();
    return;
  }
  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const bool* pendingSwitch = profile_.pending(&ProfileUpdate::voicemailEnabled);
  // A value still being written wins over the loaded one. With voicemail off in the profile and
  // true pending, the row shows on at once instead of falling back to off until the write ends.
  const bool enabled = pendingSwitch ? *pendingSwitch : profile->voicemailEnabled;
  const bool working = busy();
  const bool recording = capture_.recording();
  // A clip counts only while voicemail is on. Switching off hides its preview but does not remove
  // the clip, so switching on again brings the preview back.
  const bool newRecording = capture_.clip().has_value() && enabled;

  top_.set_spacing(0);
  packSwitch(services, enabled, working);
  packCurrentGreeting(*profile, recording, newRecording);
  // working includes the action's own run through generating_, so the action is also disabled
  // while it runs itself.
  action_->setEnabled(!working && !recording);
  action_->setAvailable(services.isAvailable("greeting"));
  // Undoes the hide() of renderWithoutProfile() once a profile has arrived.
  actionSlot_.show();

  bottom_.set_spacing(12);
  if (enabled) packRecorder(working, recording, newRecording);
  top_.show_all();
  bottom_.show_all();
  // The cards just made know nothing of the player yet. Without this last step, a render in the
  // middle of playback would leave a new card without its playing state until the next player
  // change.
  updateCards();
}

// Until the profile is read: its failure with a retry, or the switch's placeholder.
void VoicemailSettingsScreen::renderWithoutProfile() {
  const AppLocalizations& t = *texts_;
  actionSlot_.hide();
  top_.pack_start(
      profile_.profile.hasError()
          ? *settings::profileLoadFailure(t, ref_, profile_.profile.error())
          : *settings::switchRowPlaceholder(t.settingsRowVoicemail(), "settings.voicemail.loading"),
      Gtk::PACK_SHRINK);
  top_.show_all();
}

// The service's notice when voicemail is unavailable, and the voicemail switch.
void VoicemailSettingsScreen::packSwitch(const ServiceAvailability& services, bool enabled, bool working) {
  const AppLocalizations& t = *texts_;
  if (!services.isAvailable("voicemail")) {
    Gtk::Label* notice = paragraph(t.prepaidServiceUnavailable(), theme::css::kTextSecondary);
    notice->set_margin_bottom(12);
    widgets::setAutomationId(*notice, "settings.voicemail.unavailable");
    top_.pack_start(*notice, Gtk::PACK_SHRINK);
  }
  // The row depends on working alone: the notice above informs, and the switch stays usable while
  // the service is unavailable.
  auto* toggleRow = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{
          .icon = widgets::Glyph::voicemail,
          .title = t.settingsRowVoicemail(),
          .switchValue = enabled,
          .onSwitchChanged = [this](bool value) { engine::spawn(toggle(value), alive_, "voicemail switch"); },
          .enabled = !working});
  widgets::setAutomationId(toggleRow->target(), "settings.voicemail.enabled");
  top_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toggleRow}),
                  Gtk::PACK_SHRINK);
}

// The current greeting: its player, or while there is none the default greeting's state.
void VoicemailSettingsScreen::packCurrentGreeting(const BasicProfile& profile, bool recording,
                                                  bool newRecording) {
  const AppLocalizations& t = *texts_;
  // Either sign is enough. A custom greeting without an address in the profile still gets a
  // player, because playCurrent() asks the notifier for the address when pressed. An address
  // without the custom flag is titled as the default greeting.
  const bool hasGreeting = profile.customVoicemail || !profile.voicemailGreetingUrl.empty();
  top_.pack_start(
      *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsVoicemailsettingsscreenCurrentGreeting()),
      Gtk::PACK_SHRINK);
  // While a new recording waits, its preview in bottom_ takes this card's place. Both would drive
  // the one playback_ and show the same state, so cards_ holds at most one card. The empty play
  // function keeps the greeting from being started during a recording.
  if (hasGreeting && !newRecording) {
    auto* card = Gtk::make_managed<widgets::VoicePlayerCard>(
        t, widgets::VoicePlayerCardOptions{
               .title = profile.customVoicemail ? t.voicemailGreetingCustom() : t.voicemailGreetingDefault(),
               .automationId = "settings.voicemail.greeting",
               .play = recording ? std::function<void()>()
                                 : [this] { engine::spawn(playCurrent(), alive_, "voicemail greeting"); },
               .seek = [this](std::chrono::seconds at) { playback_.seek(at); }});
    cards_.push_back(card);
    top_.pack_start(*card, Gtk::PACK_SHRINK);
  } else if (!hasGreeting) {
    top_.pack_start(*defaultGreetingCard(), Gtk::PACK_SHRINK);
  }
}

// Where the default greeting's making stands, with its check (and its retry once its output is saved).
Gtk::Widget* VoicemailSettingsScreen::defaultGreetingCard() {
  const AppLocalizations& t = *texts_;
  const std::optional<std::string>& defaultState = requests_.defaultState;
  const bool defaultChecking = requests_.checkingDefault;
  auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The pending text is also the fallback for a state not named below. No state at all gives the
  // general description, while "interrupted" and "rejected" share one text.
  std::string line = t.prepaidGreetingPending();
  if (!defaultState)
    line = t.voicemailDefaultGreetingBody();
  else if (*defaultState == "output_saved")
    line = t.prepaidGreetingSaved();
  else if (*defaultState == "recovered")
    line = t.voicemailDefaultGreetingApplied();
  else if (*defaultState == "not_found")
    line = t.voicemailDefaultGreetingNotFound();
  else if (*defaultState == "interrupted" || *defaultState == "rejected")
    line = t.prepaidProcessingInterrupted();
  Gtk::Label* text = paragraph(line, theme::css::kTextSecondary);
  widgets::markLiveRegion(*text);
  widgets::setAutomationId(*text, "settings.voicemail.default-status");
  status->pack_start(*text, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* checkButton =
      Gtk::make_managed<widgets::BusyButton>(t.prepaidGreetingCheck(), theme::css::kOutlinedButton);
  checkButton->setBusy(defaultChecking);
  checkButton->set_sensitive(!defaultChecking);
  widgets::setAutomationId(*checkButton, "settings.voicemail.default-check");
  checkButton->signal_clicked().connect(
      [this] { engine::spawn(checkDefault(), alive_, "default greeting"); });
  buttons->pack_start(*checkButton, Gtk::PACK_SHRINK);
  // Comparing the optional directly is enough here: an empty one equals no string, so without a
  // state there is no retry.
  if (defaultState == "output_saved") {
    auto* retry = Gtk::make_managed<widgets::BusyButton>(t.prepaidGreetingRetry(), theme::css::kFilledButton);
    retry->set_sensitive(!defaultChecking);
    widgets::setAutomationId(*retry, "settings.voicemail.default-retry");
    retry->signal_clicked().connect([this] { engine::spawn(recoverDefault(), alive_, "default greeting"); });
    buttons->pack_start(*retry, Gtk::PACK_SHRINK);
  }
  status->pack_start(*buttons, Gtk::PACK_SHRINK);
  return Gtk::make_managed<widgets::AppCard>(*status);
}

// A new greeting: the recorder, or the recording's preview with its save.
void VoicemailSettingsScreen::packRecorder(bool working, bool recording, bool newRecording) {
  const AppLocalizations& t = *texts_;
  bottom_.pack_start(
      *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsVoicemailsettingsscreenRecordNewGreeting()),
      Gtk::PACK_SHRINK);
  if (newRecording) {
    // The preview's card joins cards_ so that updateCards() reaches it like the greeting's player.
    // The pointer holds until the next render empties bottom_.
    cards_.push_back(settings::packRecordingPreview(
        bottom_, t, capture_, playback_,
        {.automationId = "settings.voicemail",
         .saveLabel = t.settingsVoicemailsettingsscreenSaveGreeting(),
         .busy = working,
         .play = [this] { engine::spawn(playRecorded(), alive_, "voicemail recording"); },
         .save = [this] { engine::spawn(save(), alive_, "voicemail upload"); }}));
  } else {
    bottom_.pack_start(
        *settings::recordControls(
            t, {.recording = recording,
                .enabled = !working,
                .microphoneOff = microphoneRefused_,
                .automationId = "settings.voicemail",
                .press = [this] { engine::spawn(startOrStop(), alive_, "voicemail record"); }}),
        Gtk::PACK_SHRINK);
  }
}

engine::Task<void> VoicemailSettingsScreen::toggle(bool value) {
  // A press can arrive before the queued render has disabled the row, so the state is checked
  // again here.
  if (busy()) co_return;
  engine::Task<bool> writing = ref_.read(settings::profileSettingsProvider.notifier())
                                   .update(ProfileUpdate{.voicemailEnabled = value});
  // settle() hands a failure back as an outcome instead of throwing it, so the lines after the
  // wait run in both cases.
  const engine::JobOutcome<bool> written = co_await engine::settle(std::move(writing));
  if (written.failed()) widgets::showApiErrorNotification(*this, *texts_, written.error());
  // Switching off takes the recording's preview off the page, and its sound would otherwise play
  // on without its card.
  if (!value) playback_.stop();
}

// Success shows no message of its own: the card is drawn from requests_, which follows the
// notifier's state.
engine::Task<void> VoicemailSettingsScreen::checkDefault() {
  engine::Task<void> asking = notifier().checkDefault();
  const engine::JobOutcome<void> answer = co_await engine::settle(std::move(asking));
  if (answer.failed()) widgets::showApiErrorNotification(*this, *texts_, answer.error());
}

engine::Task<void> VoicemailSettingsScreen::recoverDefault() {
  engine::Task<bool> recovering = notifier().recoverDefault();
  const engine::JobOutcome<bool> done = co_await engine::settle(std::move(recovering));
  if (done.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, done.error());
  } else if (done.value()) {
    // Shown only for a true answer; a false one is neither a failure nor a success and stays
    // silent.
    widgets::AppNotificationOverlay::show(*this, texts_->voicemailDefaultGreetingApplied(), false, true);
  }
}

// The shared helper does the starting and stopping. It is handed microphoneRefused_, which nothing
// else on this page sets and which packRecorder() reads for the microphone-off line, so a true
// answer is followed by a render.
engine::Task<void> VoicemailSettingsScreen::startOrStop() {
  engine::Task<bool> toggling = widgets::startOrStopRecording(
      capture_, playback_, *this, *texts_,
      {.logger = std::string(kLogger),
       .busy = busy(),
       .stopFailed = texts_->settingsVoicemailsettingsscreenFailedToStopRecording()},
      microphoneRefused_);
  if (co_await std::move(toggling)) renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::save() {
  // The clip is dereferenced below, so a save without one ends here, as does a second press during
  // an upload.
  if (!capture_.clip() || busy()) co_return;
  playback_.stop();
  engine::Task<bool> uploading = notifier().uploadGreeting(*capture_.clip());
  const engine::JobOutcome<bool> uploaded = co_await engine::settle(std::move(uploading));
  // After a failure or a false answer the clip is kept, so the preview stays and the save can be
  // pressed again.
  if (uploaded.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, uploaded.error());
  } else if (uploaded.value()) {
    // The greeting is on the service now: the local clip goes.
    capture_.forget();
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicemailsettingsscreenGreetingUpdatedSuccessfully(), false, true);
  }
  renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::playRecorded() {
  engine::Task<bool> playing = widgets::playRecording(capture_, playback_, std::string(kLogger));
  // Playing changes no other part of the page, so the cards are updated without a render.
  if (co_await std::move(playing)) updateCards();
}

engine::Task<void> VoicemailSettingsScreen::playCurrent() {
  // The same button stops a running playback, and no address is asked for then.
  if (playback_.playing()) {
    playback_.stop();
    co_return;
  }
  // Set before the address is asked for, since the player has nothing to report during that wait.
  audioLoading_ = true;
  updateCards();
  std::exception_ptr failure;
  try {
    engine::Task<std::optional<std::string>> asking = notifier().greetingAddress();
    const std::optional<std::string> url = co_await std::move(asking);
    // A missing address is thrown so that it takes the same path as a failed request or a failed
    // playback.
    if (!url) throw UserFacingException(texts_->settingsVoicemailsettingsscreenNoGreetingFound());
    engine::Task<void> playing = playback_.playAddress(*url);
    co_await std::move(playing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached on success and on failure alike, because the exception was stored rather than passed
  // on. Otherwise a failure would leave the card loading.
  audioLoading_ = false;
  if (failure) widgets::showApiErrorNotification(*this, *texts_, failure);
  updateCards();
}

}  // namespace velmora::settings
