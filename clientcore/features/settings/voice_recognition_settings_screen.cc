#include "clientcore/features/settings/voice_recognition_settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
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

VoiceRecognitionSettingsScreen::VoiceRecognitionSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                               RouteContext context,
                                                               engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
                   "settings.voice-recognition"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      profile_(engine::AsyncValue<BasicProfile>::loading()),
      capture_(container.read(audioRecorderFactoryProvider), "voice_recognition_sample.wav"),
      playback_(container.read(audioPlayerFactoryProvider), container.read(apiClientProvider)->baseUrl()) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  settings::followVoiceClips(
      capture_, playback_, *this, *texts_, [this] { renderSoon(); }, [this] { updateCards(); });
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& value) {
                        profile_ = value;
                        renderSoon();
                      });
  render();
  show_all();
  engine::spawn(loadSample(), alive_, "voice sample");
}

VoiceRecognitionSettingsScreen::~VoiceRecognitionSettingsScreen() {
  settings::stopFollowingVoiceClips(capture_, playback_);
}

void VoiceRecognitionSettingsScreen::renderSoon() { queuedRender_.request(); }

void VoiceRecognitionSettingsScreen::updateCards() {
  settings::updatePlayerCards(cards_, playback_, loadingSample_);
}

void VoiceRecognitionSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  cards_.clear();
  widgets::clear(body_);
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile) {
    if (profile_.hasError()) {
      body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                           profile_.error(), [this] { container_.invalidate(profileProvider); }, t,
                           widgets::RecoveryErrorOptions{.errorTitle = t.settingsProfileLoadFailed()}),
                       Gtk::PACK_SHRINK);
    } else {
      auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
          std::vector<Gtk::Widget*>{Gtk::make_managed<widgets::TextRowPlaceholder>(
              t.settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(), std::nullopt,
              Gtk::make_managed<widgets::PlaceholderSwitchSlot>())});
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
      widgets::setAutomationId(*placeholder, "settings.voice-recognition.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }

  const bool enabled = profile->voiceRecognitionEnabled;
  const bool hasSample = profile->customVoiceRecognition;
  const bool recording = capture_.recording();
  const bool pending = capture_.clip().has_value();
  body_.set_spacing(12);
  auto* toggleRow = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = widgets::Glyph::waveform,
             .title = t.settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
             .subtitle =
                 enabled && hasSample ? t.voiceRecognitionPurposeWithSample() : t.voiceRecognitionPurpose(),
             .switchValue = enabled,
             .onSwitchChanged =
                 [this](bool value) { engine::spawn(toggle(value), alive_, "voice recognition switch"); },
             .enabled = !busy_});
  widgets::setAutomationId(toggleRow->target(), "settings.voice-recognition.enabled");
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toggleRow}),
                   Gtk::PACK_SHRINK);

  if (enabled) {
    if (hasSample && !pending) {
      body_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(
                           t.settingsVoicerecognitionsettingsscreenCurrentVoiceSample()),
                       Gtk::PACK_SHRINK);
      auto* card = Gtk::make_managed<settings::VoicePlayerCard>(
          t, settings::VoicePlayerCardOptions{
                 .automationId = "settings.voice-recognition.sample",
                 .play = recording ? std::function<void()>()
                                   : [this] { engine::spawn(playSample(), alive_, "voice sample"); },
                 .seek = [this](std::chrono::seconds at) { playback_.seek(at); },
                 .remove = busy_ || recording
                               ? std::function<void()>()
                               : [this] { engine::spawn(deleteSample(), alive_, "voice sample"); },
                 .removeTooltip = t.voiceRecognitionDeleteSampleConfirm()});
      cards_.push_back(card);
      body_.pack_start(*card, Gtk::PACK_SHRINK);
    }
    body_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(
                         hasSample ? t.voiceRecognitionRecordNew() : t.voiceRecognitionRecordFirst()),
                     Gtk::PACK_SHRINK);
    if (pending) {
      cards_.push_back(settings::packRecordingPreview(
          body_, t, capture_, playback_,
          {.automationId = "settings.voice-recognition",
           .saveLabel = t.settingsVoicerecognitionsettingsscreenSaveSample(),
           .busy = busy_,
           .play = [this] { engine::spawn(playRecorded(), alive_, "voice recording"); },
           .save = [this] { engine::spawn(save(), alive_, "voice sample upload"); }}));
    } else {
      auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      controls->pack_start(
          *settings::recordControls(
              t, {.recording = recording,
                  .enabled = !busy_,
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
  body_.show_all();
  updateCards();
}

engine::Task<bool> VoiceRecognitionSettingsScreen::biometricConsent() {
  // Held already (not withdrawn): nothing to ask; otherwise the consent page decides.
  engine::Task<bool> asking = onboarding::ensureBiometricConsent(container_, routeContext().router());
  co_return co_await std::move(asking);
}

engine::Task<void> VoiceRecognitionSettingsScreen::loadSample() {
  loadingSample_ = true;
  updateCards();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getVoiceRecognitionSample();
  const engine::JobOutcome<nlohmann::json> sample = co_await engine::settle(std::move(asking));
  sampleUrl_.reset();
  if (!sample.failed()) {
    const auto url = sample.value().find("url");
    if (url != sample.value().end() && url->is_string() && !url->get<std::string>().empty()) {
      sampleUrl_ = url->get<std::string>();
    }
  }
  loadingSample_ = false;
  updateCards();
}

engine::Task<void> VoiceRecognitionSettingsScreen::playSample() {
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile || !profile->customVoiceRecognition) {
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicerecognitionsettingsscreenNoVoiceSampleRecordedYet());
    co_return;
  }
  if (playback_.playing()) {
    playback_.pause();
    co_return;
  }
  if (!sampleUrl_) {
    engine::Task<void> loading = loadSample();
    co_await std::move(loading);
  }
  if (!sampleUrl_) co_return;
  engine::Task<void> playing = playback_.playAddress(*sampleUrl_);
  const engine::JobOutcome<void> played = co_await engine::settle(std::move(playing));
  if (played.failed()) logError("Error playing voice sample", played.error());
  updateCards();
}

engine::Task<void> VoiceRecognitionSettingsScreen::playRecorded() {
  engine::Task<bool> playing = settings::playRecording(capture_, playback_, std::string(kLogger));
  if (co_await std::move(playing)) updateCards();
}

engine::Task<void> VoiceRecognitionSettingsScreen::startOrStop() {
  engine::Task<bool> toggling =
      settings::startOrStopRecording(capture_, playback_, *this, *texts_,
                                     {.logger = std::string(kLogger), .busy = busy_}, microphoneRefused_);
  if (co_await std::move(toggling)) renderSoon();
}

engine::Task<void> VoiceRecognitionSettingsScreen::save() {
  if (!capture_.clip() || busy_) co_return;
  busy_ = true;
  playback_.stop();
  renderSoon();
  engine::Task<bool> consenting = biometricConsent();
  if (!co_await std::move(consenting)) {
    busy_ = false;
    renderSoon();
    co_return;
  }
  std::exception_ptr failure;
  try {
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<nlohmann::json> uploading = api->uploadVoiceRecognitionSample(*capture_.clip());
    co_await std::move(uploading);
    engine::Task<void> writing = api->updateProfile({{"voice_recognition_enabled", true}});
    co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    widgets::showApiErrorNotification(*this, *texts_, failure);
  } else {
    container_.invalidate(profileProvider);
    // The sample is on the service now: the local clip goes.
    capture_.forget();
    sampleUrl_.reset();
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicerecognitionsettingsscreenVoiceSampleSavedSuccessfully(), false, true);
  }
  busy_ = false;
  renderSoon();
}

engine::Task<void> VoiceRecognitionSettingsScreen::toggle(bool value) {
  if (busy_) co_return;
  const AppLocalizations& t = *texts_;
  if (value) {
    engine::Task<bool> consenting = biometricConsent();
    if (!co_await std::move(consenting)) {
      renderSoon();
      co_return;
    }
  }
  const BasicProfile* profile = profile_.valueOrNull();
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
  busy_ = true;
  renderSoon();
  std::exception_ptr failure;
  try {
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    if (!value) {
      playback_.stop();
      engine::Task<void> deleting = api->deleteVoiceRecognitionSample();
      co_await std::move(deleting);
    }
    engine::Task<void> writing = api->updateProfile({{"voice_recognition_enabled", value}});
    co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  container_.invalidate(profileProvider);
  if (failure) widgets::showApiErrorNotification(*this, *texts_, failure);
  busy_ = false;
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
  if (!co_await std::move(asking)) co_return;
  busy_ = true;
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> deleting = api->deleteVoiceRecognitionSample();
  const engine::JobOutcome<void> deleted = co_await engine::settle(std::move(deleting));
  container_.invalidate(profileProvider);
  playback_.stop();
  if (deleted.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, deleted.error());
  } else {
    sampleUrl_.reset();
    widgets::AppNotificationOverlay::show(*this, t.settingsVoicerecognitionsettingsscreenVoiceSampleDeleted(),
                                          false, true);
  }
  busy_ = false;
  renderSoon();
}

}  // namespace velmora::settings
