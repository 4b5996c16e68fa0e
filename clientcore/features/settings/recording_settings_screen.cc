#include "clientcore/features/settings/recording_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

constexpr std::string_view kInboundKey = "auto_recording_inbound_enabled";
constexpr std::string_view kOutboundKey = "auto_recording_outbound_enabled";

std::string automationIdOf(std::string_view key) {
  return key == kInboundKey ? "settings.recording.inbound" : "settings.recording.outbound";
}

}  // namespace

RecordingSettingsScreen::RecordingSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowAutoRecording(), "settings.recording"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      profile_(engine::AsyncValue<BasicProfile>::loading()) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& value) {
                        profile_ = value;
                        renderSoon();
                      });
  render();
  show_all();
}

void RecordingSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

Gtk::Widget* RecordingSettingsScreen::switchRow(std::string key, bool value, std::string title) {
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      *texts_, widgets::AppListTileOptions{.title = std::move(title),
                                           .switchValue = value,
                                           .onSwitchChanged =
                                               [this, key](bool position) {
                                                 engine::spawn(toggle(key, position), alive_,
                                                               "recording setting");
                                               },
                                           .enabled = !saving_ && !asking_});
  widgets::setAutomationId(row->target(), automationIdOf(key));
  return row;
}

void RecordingSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  const BasicProfile* profile = profile_.valueOrNull();
  if (!profile) {
    if (profile_.hasError()) {
      body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                           profile_.error(), [this] { container_.invalidate(profileProvider); }, t,
                           widgets::RecoveryErrorOptions{.errorTitle = t.settingsProfileLoadFailed()}),
                       Gtk::PACK_SHRINK);
    } else {
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      page->pack_start(*Gtk::make_managed<widgets::PlaceholderSectionHeader>(), Gtk::PACK_SHRINK);
      page->pack_start(*Gtk::make_managed<widgets::PlaceholderGroup>(std::vector<Gtk::Widget*>{
                           Gtk::make_managed<widgets::TextRowPlaceholder>(
                               t.conversationTypeInboundCalls(), std::nullopt,
                               Gtk::make_managed<widgets::PlaceholderSwitchSlot>()),
                           Gtk::make_managed<widgets::TextRowPlaceholder>(
                               t.conversationTypeOutboundCalls(), std::nullopt,
                               Gtk::make_managed<widgets::PlaceholderSwitchSlot>())}),
                       Gtk::PACK_SHRINK);
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*page);
      widgets::setAutomationId(*placeholder, "settings.recording.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }

  body_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.recordingSettingsAutoSection()),
                   Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(
                       std::vector<Gtk::Widget*>{
                           switchRow(std::string(kInboundKey), profile->autoRecordingInboundEnabled,
                                     t.conversationTypeInboundCalls()),
                           switchRow(std::string(kOutboundKey), profile->autoRecordingOutboundEnabled,
                                     t.conversationTypeOutboundCalls())},
                       16),
                   Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(
                       t.settingsRecordingsettingsscreenWhenEnabledCallsWillPlayARec()),
                   Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(
                       t.settingsRecordingsettingsscreenNoteRecordingCallsMayBeSubje()),
                   Gtk::PACK_SHRINK);
  body_.show_all();
}

engine::Task<void> RecordingSettingsScreen::toggle(std::string key, bool value) {
  if (saving_ || asking_) co_return;
  if (value) {
    // While the checks run, the switches keep their stored positions and take no second change.
    asking_ = true;
    renderSoon();
    container_.invalidate(onboarding::workflowReadinessProvider);
    engine::Task<onboarding::WorkflowReadiness> checking =
        container_.future(onboarding::workflowReadinessProvider);
    const engine::JobOutcome<onboarding::WorkflowReadiness> readiness =
        co_await engine::settle(std::move(checking));
    if (readiness.failed()) {
      asking_ = false;
      renderSoon();
      widgets::showApiErrorNotification(*this, *texts_, readiness.error());
      co_return;
    }
    const AppLocalizations& t = *texts_;
    engine::Router& router = routeContext().router();
    if (readiness.value().stage(VelmoraCapability::meetingRecorder, false, std::string_view("recording")) !=
        onboarding::WorkflowStage::ready) {
      const widgets::ModalContext modal{router.rootNavigator(), texts_, *this};
      engine::Task<bool> asked =
          widgets::showAppConfirmDialog(modal, {.title = t.recordingSettingsSetupTitle(),
                                                .message = t.recordingSettingsSetupBody(),
                                                .confirmLabel = t.recordingSettingsSetupAction(),
                                                .cancelText = t.commonNotNow()});
      const bool setUp = co_await std::move(asked);
      asking_ = false;
      renderSoon();
      if (setUp) router.push(routes::buildCapability("meeting_recorder"));
      co_return;
    }
    engine::Task<bool> gate = onboarding::ensureRecordingResponsibilityAccepted(container_, router);
    const bool accepted = co_await std::move(gate);
    asking_ = false;
    renderSoon();
    if (!accepted) co_return;
  }
  engine::Task<void> saving = update(std::move(key), value);
  co_await std::move(saving);
}

engine::Task<void> RecordingSettingsScreen::update(std::string key, bool value) {
  saving_ = true;
  renderSoon();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> sending = api->updateProfile(nlohmann::json{{key, value}});
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    saving_ = false;
    renderSoon();
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
    co_return;
  }
  container_.invalidate(profileProvider);
  std::shared_ptr<engine::platform::Preferences> preferences = container_.read(preferencesProvider);
  if (preferences && preferences->setBool(key, value)) {
    devLog("Cached setting in SharedPreferences", kLogName, {.payload = {{"key", key}, {"value", value}}});
  } else {
    // The profile reload copies the value again; until then the call engine keeps the old one.
    devWarn("Could not cache the setting", kLogName, {{"key", key}});
  }
  engine::Task<BasicProfile> reload = container_.future(profileProvider);
  (void)co_await engine::settle(std::move(reload));
  saving_ = false;
  renderSoon();
}

}  // namespace velmora::settings
