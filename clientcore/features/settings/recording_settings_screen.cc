/*
 * Shows the two automatic-recording switches and guards turning one on. Both switches go through
 * toggle: off is saved straight away, while on must first pass a readiness check and the
 * acceptance of responsibility. asking_ covers the time of these checks and saving() the time of
 * the update, and either one locks both switches. The positions come from the profile in state_,
 * so a change that is given up needs no undoing, only a new render.
 */
#include "clientcore/features/settings/recording_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/routes.h"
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
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

// A member pointer is the identity of a switch here: it is compared to choose the automation id,
// asked about in state_.sends and used in toggle to write the field. One value thus does for all
// three and they cannot drift apart.
constexpr std::optional<bool> ProfileUpdate::*kInbound = &ProfileUpdate::autoRecordingInboundEnabled;
constexpr std::optional<bool> ProfileUpdate::*kOutbound = &ProfileUpdate::autoRecordingOutboundEnabled;

// Everything but kInbound is taken as outbound, so a third switch would need its own case here.
std::string automationIdOf(std::optional<bool> ProfileUpdate::*which) {
  return which == kInbound ? "settings.recording.inbound" : "settings.recording.outbound";
}

}  // namespace

RecordingSettingsScreen::RecordingSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowAutoRecording(), "settings.recording"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  follow(ref_, settings::profileSettingsProvider, state_, queuedRender_);
  render();
  show_all();
}

// True while either field is being sent, so a save of one switch also holds back the other.
bool RecordingSettingsScreen::saving() const { return state_.sends(kInbound) || state_.sends(kOutbound); }

void RecordingSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the switch that changed may be what asked for it.
  queuedRender_.request();
}

Gtk::Widget* RecordingSettingsScreen::switchRow(Switch which, bool value, std::string title) {
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      *texts_, widgets::AppListTileOptions{.title = std::move(title),
                                           .switchValue = value,
                                           .onSwitchChanged =
                                               [this, which](bool position) {
                                                 engine::spawn(toggle(which, position), alive_,
                                                               "recording setting");
                                               },
                                           .enabled = !saving() && !asking_});
  // The id depends on the field alone, so it stays the same across rebuilds.
  widgets::setAutomationId(row->target(), automationIdOf(which));
  return row;
}

void RecordingSettingsScreen::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  const BasicProfile* profile = state_.profile.valueOrNull();
  if (!profile) {
    if (state_.profile.hasError()) {
      body_.pack_start(*settings::profileLoadFailure(t, ref_, state_.profile.error()), Gtk::PACK_SHRINK);
    } else {
      // The placeholder uses the same two titles as the real rows, so that the page changes little
      // when the profile arrives.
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
  body_.pack_start(
      *Gtk::make_managed<widgets::AppGroupedCard>(
          std::vector<Gtk::Widget*>{
              switchRow(kInbound, profile->autoRecordingInboundEnabled, t.conversationTypeInboundCalls()),
              switchRow(kOutbound, profile->autoRecordingOutboundEnabled, t.conversationTypeOutboundCalls())},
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

// Runs the whole change of one switch. With value false it skips the checks and goes to the update
// at the end; with value true each check can end it before anything is sent.
engine::Task<void> RecordingSettingsScreen::toggle(Switch which, bool value) {
  // A second switch can still be flipped before the queued render has disabled it; this test drops
  // that change.
  if (saving() || asking_) co_return;
  if (value) {
    // While the checks run, the switches keep their stored positions and take no second change.
    asking_ = true;
    renderSoon();
    // Invalidated first so that the check asks anew. An earlier answer could be out of date, for
    // example when the user has just come back from the setup page.
    container_.invalidate(onboarding::workflowReadinessProvider);
    engine::Task<onboarding::WorkflowReadiness> checking =
        container_.future(onboarding::workflowReadinessProvider);
    const engine::JobOutcome<onboarding::WorkflowReadiness> readiness =
        co_await engine::settle(std::move(checking));
    if (readiness.failed()) {
      // Each way out of the checks has to clear asking_ and ask for a render. Without the first
      // both switches would stay locked, and without the second the flipped switch would keep a
      // position that was not saved.
      asking_ = false;
      renderSoon();
      widgets::showApiErrorNotification(*this, *texts_, readiness.error());
      co_return;
    }
    const AppLocalizations& t = *texts_;
    engine::Router& router = routeContext().router();
    // Any stage other than ready leads to the setup question, and this path ends without saving
    // whatever the answer is. After finishing the setup the user turns the switch on again.
    if (readiness.value().stage(VelmoraCapability::meetingRecorder, false, std::string_view("recording")) !=
        onboarding::WorkflowStage::ready) {
      const widgets::ModalContext modal{router.rootNavigator(), texts_, *this};
      engine::Task<bool> asked =
          widgets::showAppConfirmDialog(modal, {.title = t.recordingSettingsSetupTitle(),
                                                .message = t.recordingSettingsSetupBody(),
                                                .confirmLabel = t.recordingSettingsSetupAction(),
                                                .cancelText = t.commonNotNow()});
      const bool setUp = co_await std::move(asked);
      // Unlocked before the setup page opens, so the switches can be used when the user returns.
      asking_ = false;
      renderSoon();
      if (setUp) router.push(routes::buildCapability("meeting_recorder"));
      co_return;
    }
    // Asked only once recording is ready, so nobody has to accept responsibility for something
    // that cannot run yet.
    engine::Task<bool> gate = onboarding::ensureRecordingResponsibilityAccepted(container_, router);
    const bool accepted = co_await std::move(gate);
    asking_ = false;
    renderSoon();
    // A refusal sends nothing; the render just queued draws the switch in its stored position.
    if (!accepted) co_return;
  }
  // Only the chosen field is filled in. For kInbound and true, autoRecordingInboundEnabled becomes
  // true while this function leaves autoRecordingOutboundEnabled alone, so the update says nothing
  // new about the other direction.
  ProfileUpdate update;
  update.*which = value;
  // From here on this local hides the method saving(), which the lock test at the top still calls.
  engine::Task<bool> saving =
      ref_.read(settings::profileSettingsProvider.notifier()).update(std::move(update));
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(saving));
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
}

}  // namespace velmora::settings
