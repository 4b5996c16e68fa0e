#include "clientcore/features/settings/voicemail_settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

constexpr std::string_view kLogger = "VoicemailSettings";

Gtk::Label* paragraph(const std::string& text, std::string_view colour = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  theme::applyTextRole(*label, theme::TextRole::bodyMedium);
  if (!colour.empty()) label->get_style_context()->add_class(std::string(colour));
  return label;
}

std::shared_ptr<GreetingSubmission> openSubmission(engine::ProviderContainer& container) {
  std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
  return std::make_shared<GreetingSubmission>(
      sharedGreetingRequestStore(container.read(apiClientProvider)->baseUrl()),
      [tokens]() -> engine::Task<std::optional<std::string>> {
        engine::Task<std::optional<std::string>> reading = tokens->getUserId();
        co_return co_await std::move(reading);
      });
}

}  // namespace

VoicemailSettingsScreen::VoicemailSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowVoicemail(), "settings.voicemail"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      profile_(engine::AsyncValue<BasicProfile>::loading()),
      capture_(container.read(audioRecorderFactoryProvider), "voicemail_recording.wav"),
      playback_(container.read(audioPlayerFactoryProvider), container.read(apiClientProvider)->baseUrl()) {
  const AppLocalizations& t = *texts_;
  column().pack_start(top_, Gtk::PACK_SHRINK);
  column().pack_start(actionSlot_, Gtk::PACK_SHRINK);
  column().pack_start(bottom_, Gtk::PACK_SHRINK);
  actionSlot_.set_margin_top(12);

  std::shared_ptr<GreetingSubmission> submission;
  try {
    submission = openSubmission(container_);
  } catch (const std::exception& error) {
    devWarn("The greeting journal cannot be opened", kLogger, nullptr, error.what());
  }
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  action_ = Gtk::make_managed<widgets::GreetingGenerationAction>(
      texts_, submission,
      widgets::GreetingActionOptions{
          .label = t.voicemailSettingsScreenResetToDefaultTooltip(),
          .automationId = "settings.voicemail.generate",
          .send = [api](std::string id) { return api->generateVoicemailGreeting(std::move(id)); },
          .check = [api](std::string id) { return api->getVoicemailGreetingRequest(std::move(id)); },
          .onGenerated = {},
          .onMessage =
              [this](const nlohmann::json& answer) {
                container_.invalidate(profileProvider);
                const bool superseded = answer.value("status", std::string()) == "superseded";
                widgets::AppNotificationOverlay::show(
                    *this,
                    superseded ? texts_->prepaidGreetingSuperseded()
                               : texts_->settingsVoicemailsettingsscreenResetToSystemGreeting(),
                    false, !superseded);
              },
          .onBusyChanged = [this](bool running) { setBusy(running); }},
      [this] { return openSubmission(container_); });
  actionSlot_.pack_start(*action_, Gtk::PACK_SHRINK);

  settings::followVoiceClips(
      capture_, playback_, *this, *texts_, [this] { renderSoon(); }, [this] { updateCards(); });
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& value) {
                        profile_ = value;
                        renderSoon();
                      });
  render();
  show_all();
}

VoicemailSettingsScreen::~VoicemailSettingsScreen() {
  settings::stopFollowingVoiceClips(capture_, playback_);
}

void VoicemailSettingsScreen::setBusy(bool busy) {
  busy_ = busy;
  renderSoon();
}

void VoicemailSettingsScreen::renderSoon() { queuedRender_.request(); }

void VoicemailSettingsScreen::updateCards() { settings::updatePlayerCards(cards_, playback_, audioLoading_); }

void VoicemailSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  cards_.clear();
  for (Gtk::Box* box : {&top_, &bottom_}) {
    widgets::clear(*box);
  }
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile) {
    actionSlot_.hide();
    if (profile_.hasError()) {
      top_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                          profile_.error(), [this] { container_.invalidate(profileProvider); }, t,
                          widgets::RecoveryErrorOptions{.errorTitle = t.settingsProfileLoadFailed()}),
                      Gtk::PACK_SHRINK);
    } else {
      auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
          std::vector<Gtk::Widget*>{Gtk::make_managed<widgets::TextRowPlaceholder>(
              t.settingsRowVoicemail(), std::nullopt, Gtk::make_managed<widgets::PlaceholderSwitchSlot>())});
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
      widgets::setAutomationId(*placeholder, "settings.voicemail.loading");
      top_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    top_.show_all();
    return;
  }

  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const bool enabled = pendingSwitch_.value_or(profile->voicemailEnabled);
  const bool recording = capture_.recording();
  const bool hasGreeting = profile->customVoicemail || !profile->voicemailGreetingUrl.empty();
  const bool newRecording = capture_.clip().has_value() && enabled;

  top_.set_spacing(0);
  if (!services.isAvailable("voicemail")) {
    Gtk::Label* notice = paragraph(t.prepaidServiceUnavailable(), theme::css::kTextSecondary);
    notice->set_margin_bottom(12);
    widgets::setAutomationId(*notice, "settings.voicemail.unavailable");
    top_.pack_start(*notice, Gtk::PACK_SHRINK);
  }
  auto* toggleRow = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{
          .icon = widgets::Glyph::voicemail,
          .title = t.settingsRowVoicemail(),
          .switchValue = enabled,
          .onSwitchChanged = [this](bool value) { engine::spawn(toggle(value), alive_, "voicemail switch"); },
          .enabled = !busy_ && !pendingSwitch_});
  widgets::setAutomationId(toggleRow->target(), "settings.voicemail.enabled");
  top_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toggleRow}),
                  Gtk::PACK_SHRINK);

  top_.pack_start(
      *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsVoicemailsettingsscreenCurrentGreeting()),
      Gtk::PACK_SHRINK);
  if (hasGreeting && !newRecording) {
    auto* card = Gtk::make_managed<settings::VoicePlayerCard>(
        t, settings::VoicePlayerCardOptions{
               .title = profile->customVoicemail ? t.voicemailGreetingCustom() : t.voicemailGreetingDefault(),
               .automationId = "settings.voicemail.greeting",
               .play = recording ? std::function<void()>()
                                 : [this] { engine::spawn(playCurrent(), alive_, "voicemail greeting"); },
               .seek = [this](std::chrono::seconds at) { playback_.seek(at); }});
    cards_.push_back(card);
    top_.pack_start(*card, Gtk::PACK_SHRINK);
  } else if (!hasGreeting) {
    auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    std::string line = t.prepaidGreetingPending();
    if (!defaultState_)
      line = t.voicemailDefaultGreetingBody();
    else if (*defaultState_ == "output_saved")
      line = t.prepaidGreetingSaved();
    else if (*defaultState_ == "recovered")
      line = t.voicemailDefaultGreetingApplied();
    else if (*defaultState_ == "not_found")
      line = t.voicemailDefaultGreetingNotFound();
    else if (*defaultState_ == "interrupted" || *defaultState_ == "rejected")
      line = t.prepaidProcessingInterrupted();
    Gtk::Label* text = paragraph(line, theme::css::kTextSecondary);
    widgets::markLiveRegion(*text);
    widgets::setAutomationId(*text, "settings.voicemail.default-status");
    status->pack_start(*text, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* checkButton =
        Gtk::make_managed<widgets::BusyButton>(t.prepaidGreetingCheck(), theme::css::kOutlinedButton);
    checkButton->setBusy(defaultChecking_);
    checkButton->set_sensitive(!defaultChecking_);
    widgets::setAutomationId(*checkButton, "settings.voicemail.default-check");
    checkButton->signal_clicked().connect(
        [this] { engine::spawn(checkDefault(), alive_, "default greeting"); });
    buttons->pack_start(*checkButton, Gtk::PACK_SHRINK);
    if (defaultState_ == "output_saved") {
      auto* retry =
          Gtk::make_managed<widgets::BusyButton>(t.prepaidGreetingRetry(), theme::css::kFilledButton);
      retry->set_sensitive(!defaultChecking_);
      widgets::setAutomationId(*retry, "settings.voicemail.default-retry");
      retry->signal_clicked().connect(
          [this] { engine::spawn(recoverDefault(), alive_, "default greeting"); });
      buttons->pack_start(*retry, Gtk::PACK_SHRINK);
    }
    status->pack_start(*buttons, Gtk::PACK_SHRINK);
    top_.pack_start(*Gtk::make_managed<widgets::AppCard>(*status), Gtk::PACK_SHRINK);
  }

  action_->setEnabled(!busy_ && !recording);
  action_->setAvailable(services.isAvailable("greeting"));
  actionSlot_.show();

  bottom_.set_spacing(12);
  if (enabled) {
    bottom_.pack_start(
        *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsVoicemailsettingsscreenRecordNewGreeting()),
        Gtk::PACK_SHRINK);
    if (newRecording) {
      cards_.push_back(settings::packRecordingPreview(
          bottom_, t, capture_, playback_,
          {.automationId = "settings.voicemail",
           .saveLabel = t.settingsVoicemailsettingsscreenSaveGreeting(),
           .busy = busy_,
           .play = [this] { engine::spawn(playRecorded(), alive_, "voicemail recording"); },
           .save = [this] { engine::spawn(save(), alive_, "voicemail upload"); }}));
    } else {
      bottom_.pack_start(
          *settings::recordControls(
              t, {.recording = recording,
                  .enabled = !busy_,
                  .microphoneOff = microphoneRefused_,
                  .automationId = "settings.voicemail",
                  .press = [this] { engine::spawn(startOrStop(), alive_, "voicemail record"); }}),
          Gtk::PACK_SHRINK);
    }
  }
  top_.show_all();
  bottom_.show_all();
  updateCards();
}

engine::Task<void> VoicemailSettingsScreen::toggle(bool value) {
  if (busy_ || pendingSwitch_) co_return;
  busy_ = true;
  pendingSwitch_ = value;
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> writing = api->updateProfile({{"voicemail_enabled", value}});
  const engine::JobOutcome<void> written = co_await engine::settle(std::move(writing));
  if (written.failed()) widgets::showApiErrorNotification(*this, *texts_, written.error());
  container_.invalidate(profileProvider);
  if (!value) playback_.stop();
  pendingSwitch_.reset();
  busy_ = false;
  renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::checkDefault() {
  if (defaultChecking_) co_return;
  defaultChecking_ = true;
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking =
      api->getVoicemailGreetingRequest(std::string(kDefaultGreetingRequestId));
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(asking));
  if (!answer.failed()) {
    const auto state = answer.value().find("state");
    defaultState_ = state != answer.value().end() && state->is_string() ? state->get<std::string>()
                                                                        : std::string("pending");
  } else {
    bool notFound = false;
    try {
      std::rethrow_exception(answer.error());
    } catch (const engine::http::HttpError& error) {
      notFound = error.statusCode() == 404;
    } catch (...) {
    }
    if (notFound) {
      defaultState_ = "not_found";
    } else {
      widgets::showApiErrorNotification(*this, *texts_, answer.error());
    }
  }
  defaultChecking_ = false;
  renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::recoverDefault() {
  if (defaultChecking_ || defaultState_ != "output_saved") co_return;
  defaultChecking_ = true;
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<nlohmann::json> recovering = api->recoverDefaultVoicemailGreeting();
  const engine::JobOutcome<nlohmann::json> done = co_await engine::settle(std::move(recovering));
  if (done.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, done.error());
  } else {
    container_.invalidate(profileProvider);
    defaultState_ = "recovered";
    widgets::AppNotificationOverlay::show(*this, texts_->voicemailDefaultGreetingApplied(), false, true);
  }
  defaultChecking_ = false;
  renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::startOrStop() {
  engine::Task<bool> toggling = settings::startOrStopRecording(
      capture_, playback_, *this, *texts_,
      {.logger = std::string(kLogger),
       .busy = busy_,
       .stopFailed = texts_->settingsVoicemailsettingsscreenFailedToStopRecording()},
      microphoneRefused_);
  if (co_await std::move(toggling)) renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::save() {
  if (!capture_.clip() || busy_) co_return;
  busy_ = true;
  playback_.stop();
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<nlohmann::json> uploading = api->uploadVoicemailGreeting(*capture_.clip());
  const engine::JobOutcome<nlohmann::json> uploaded = co_await engine::settle(std::move(uploading));
  if (uploaded.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, uploaded.error());
  } else {
    container_.invalidate(profileProvider);
    // The greeting is on the service now: the local clip goes.
    capture_.forget();
    widgets::AppNotificationOverlay::show(
        *this, texts_->settingsVoicemailsettingsscreenGreetingUpdatedSuccessfully(), false, true);
  }
  busy_ = false;
  renderSoon();
}

engine::Task<void> VoicemailSettingsScreen::playRecorded() {
  engine::Task<bool> playing = settings::playRecording(capture_, playback_, std::string(kLogger));
  if (co_await std::move(playing)) updateCards();
}

engine::Task<void> VoicemailSettingsScreen::playCurrent() {
  if (playback_.playing()) {
    playback_.stop();
    co_return;
  }
  audioLoading_ = true;
  updateCards();
  std::exception_ptr failure;
  try {
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<nlohmann::json> asking = api->getVoicemailGreeting();
    const nlohmann::json greeting = co_await std::move(asking);
    const auto url = greeting.find("url");
    if (url == greeting.end() || !url->is_string() || url->get<std::string>().empty()) {
      throw UserFacingException(texts_->settingsVoicemailsettingsscreenNoGreetingFound());
    }
    engine::Task<void> playing = playback_.playAddress(url->get<std::string>());
    co_await std::move(playing);
  } catch (...) {
    failure = std::current_exception();
  }
  audioLoading_ = false;
  if (failure) widgets::showApiErrorNotification(*this, *texts_, failure);
  updateCards();
}

}  // namespace velmora::settings
