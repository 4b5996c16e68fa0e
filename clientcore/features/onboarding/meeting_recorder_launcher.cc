/*
 * Turns a workflow's readiness into either a go-ahead or an explanation of what is still lacking.
 * The check drops the cached snapshot, awaits a new one and answers true only at the ready stage;
 * at another stage it opens a bottom sheet around the next-step view. That view only reports its
 * button press: the callback given to it closes the sheet, then asks for a new check or opens a
 * setup route and refreshes the account data afterwards. The recorder's start hands this check,
 * the consent gate and the starter to the shared launch object as steps.
 */
#include "clientcore/features/onboarding/meeting_recorder_launcher.h"

#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/onboarding/state/meeting_recorder_launch.h"
#include "clientcore/features/onboarding/state/workflow_next_step.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::onboarding {

namespace {

// The natural width of one character keeps a long text from widening the card or sheet; with
// hexpand the label takes the width its parent gives it and wraps inside that.
Gtk::Label* line(const std::string& value, theme::TextRole role, std::string_view colorClass) {
  Gtk::Label* label = widgets::makeTextLabel(
      value, {.role = role, .colour = colorClass, .wrap = widgets::LabelWrap::words, .maxWidthChars = 1});
  label->set_hexpand(true);
  return label;
}

}  // namespace

WorkflowNextStepView::WorkflowNextStepView(const AppLocalizations& t, WorkflowNextStepOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  // The mapped capability, not the one passed in, drives the automation id, the texts and the
  // checklist below.
  const VelmoraCapability capability = workflowCapability(options.capability);
  const std::string id = "workflow.next-step." + std::string(capability.id());
  widgets::setAutomationId(*this, id);
  const bool ready = options.stage == WorkflowStage::ready;
  if (options.sheet) {
    // The sheet's title row has its own inset; the step lines up under it.
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(24);
  }
  // In a sheet the title comes from the sheet's own options, so drawing it here would show it
  // twice. At the ready stage there is no title either, and the body is set in the smaller role.
  if (!ready && !options.sheet) {
    Gtk::Label* title = line(workflowStageTitle(options.stage, t, options.failed),
                             theme::TextRole::titleMedium, theme::css::kTextPrimary);
    widgets::markHeading(*title);
    pack_start(*title, Gtk::PACK_SHRINK);
  }
  // Without a snapshot the reserved credits count as 0, so the body can still be worded after a
  // failed check.
  const std::int64_t reserved = options.readiness ? options.readiness->reservedCredits() : 0;
  if (auto body = workflowStageBody(options.stage, capability, t, reserved, options.failed)) {
    pack_start(*line(*body, ready ? theme::TextRole::bodySmall : theme::TextRole::bodyMedium,
                     theme::css::kTextSecondary),
               Gtk::PACK_SHRINK);
  }
  const std::optional<std::string> route = workflowSetupRoute(options.stage);
  // A plain filled button: the step never waits on its own press (a new check or a setup screen), and the
  // kit's busy button does not survive being torn down inside a sheet's layer at the theme's end.
  const std::string label = workflowActionLabel(options.stage, capability, t);
  auto* action = Gtk::make_managed<Gtk::Button>(label);
  action->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  widgets::setAutomationId(*action, id + ".action");
  widgets::setAccessibleName(*action, label);
  // The callback and the route are copied into the handler, because options ends with this
  // constructor while the press comes later. An empty callback makes the press do nothing.
  action->signal_clicked().connect([onAction = options.onAction, route] {
    if (onAction) onAction(route);
  });
  pack_start(*action, Gtk::PACK_SHRINK);
  // The steps need a snapshot to be judged against. With none, or with no rows for this stage, the
  // expander is left out rather than shown empty.
  if (options.readiness) {
    const std::vector<WorkflowChecklistRow> rows =
        workflowChecklist(capability, options.stage, *options.readiness, t);
    if (!rows.empty()) {
      auto* steps = Gtk::make_managed<Gtk::Expander>(t.workflowSetup());
      auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      for (const WorkflowChecklistRow& row : rows) {
        auto* entry = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        Gtk::Image* mark =
            widgets::makeGlyph(row.done ? widgets::Glyph::checkCircle : widgets::Glyph::minus, 16);
        mark->get_style_context()->add_class(
            std::string(row.done ? theme::css::kSuccessText : theme::css::kTextSecondary));
        // The glyph and its colour tell only sighted users whether a step is done, so the same
        // fact goes into the label's accessible description. A row with done false gets the minus
        // glyph, the secondary colour and the "not confirmed" description.
        widgets::hideFromAssistiveTechnology(*mark);
        entry->pack_start(*mark, Gtk::PACK_SHRINK);
        Gtk::Label* label = line(row.label, theme::TextRole::bodyMedium,
                                 row.done ? theme::css::kTextPrimary : theme::css::kTextSecondary);
        widgets::setAccessibleDescription(*label,
                                          row.done ? t.workflowReady() : t.workflowNotConfirmedTitle());
        entry->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
        list->pack_start(*entry, Gtk::PACK_SHRINK);
      }
      steps->add(*list);
      pack_start(*steps, Gtk::PACK_SHRINK);
    }
  }
  show_all();
}

// False covers both a failed check and a workflow that is not ready; the user has been told which,
// but the caller cannot tell them apart. The capability and the service are taken by value so that
// they live in the coroutine's frame across the awaits.
engine::Task<bool> checkWorkflowReady(engine::ProviderContainer& container, engine::Router& router,
                                      Gtk::Widget& from, VelmoraCapability capability,
                                      std::optional<std::string> service) {
  std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
  // Dropped before the future is taken, so that the answer does not rest on a snapshot from
  // before, such as one read ahead of a finished setup.
  container.invalidate(workflowReadinessProvider);
  // The snapshot stays alive while it is awaited.
  auto keep = container.listen(
      workflowReadinessProvider, [](const auto&, const auto&) {}, false);
  // Settling turns a failed load into an outcome to test, so the failure ends in a notice here and
  // does not reach the caller as an exception.
  engine::JobOutcome<WorkflowReadiness> loaded =
      co_await engine::settle(container.future(workflowReadinessProvider));
  if (loaded.failed()) {
    widgets::AppNotificationOverlay::show(from, texts->workflowCheckFailed(), true);
    co_return false;
  }
  const WorkflowReadiness readiness = loaded.value();
  const WorkflowStage stage =
      readiness.stage(capability, true, service ? std::optional<std::string_view>(*service) : std::nullopt);
  if (stage == WorkflowStage::ready) co_return true;
  const widgets::ModalContext modal{router.rootNavigator(), texts, from};
  // The texts, capability, stage and readiness are copied, since the meeting recorder's sheet
  // stays open after this coroutine has returned. The container and the router are captured by
  // reference and must outlive the sheet.
  auto content = [texts, capability, stage, readiness, &container, &router](engine::DialogHandle handle) {
    return Gtk::make_managed<WorkflowNextStepView>(
        *texts,
        WorkflowNextStepOptions{
            .capability = capability,
            .stage = stage,
            .readiness = readiness,
            .sheet = true,
            .onAction = [handle, capability, &container, &router](std::optional<std::string> route) {
              handle.close();
              // No route means a new check: the snapshot is dropped and nothing else happens, so
              // the user has to start the workflow again.
              if (!route) {
                container.invalidate(workflowReadinessProvider);
                return;
              }
              // Held by name: the profile pointed at lives in the read value.
              const engine::AsyncValue<BasicProfile> held = container.read(profileProvider);
              // Without a loaded profile there is no user id to keep the capability under. It is
              // then not remembered, but the setup route still opens.
              if (const BasicProfile* profile = held.valueOrNull())
                container.read(workflowSetupReturnProvider(profile->userId).notifier()).remember(capability);
              // Back from the setup screen, the readiness, the numbers and the plan are read again.
              engine::spawn(
                  [](engine::ProviderContainer& on, engine::Router& at,
                     std::string location) -> engine::Task<void> {
                    // The lambda captures nothing on purpose: its arguments live in the
                    // coroutine's frame, whereas captures would be gone with the temporary lambda
                    // once the coroutine suspends. The screen's answer is dropped, so the refresh
                    // below does not depend on it.
                    engine::Task<std::optional<bool>> pushed = at.pushForResult<bool>(location);
                    (void)co_await std::move(pushed);
                    on.invalidate(workflowReadinessProvider);
                    on.invalidate(registeredNumbersProvider);
                    on.invalidate(subscriptionsProvider);
                  }(container, router, *route),
                  "workflow setup");
            }});
  };
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal, content,
      widgets::BottomSheetOptions{.maxHeightFactor = 0.9, .title = workflowStageTitle(stage, *texts)});
  // The recorder's sheet runs as a task of its own, so false is returned at once and the launch
  // does not stay pending while the sheet is open. For the other capabilities the caller waits
  // until the sheet closes.
  if (capability == VelmoraCapability::meetingRecorder) {
    engine::spawn(std::move(sheet), "workflow next step");
  } else {
    (void)co_await std::move(sheet);
  }
  // Even a setup completed from the sheet does not turn into true; the next start checks again.
  co_return false;
}

engine::Task<void> startMeetingRecorder(engine::ProviderContainer& container, engine::Router& router,
                                        Gtk::Widget& from, bool computerAudio) {
  // Holding the shared pointer in this frame keeps the launch object alive until its run has
  // ended.
  std::shared_ptr<RecorderLaunch> launch = container.read(recorderLaunchProvider);
  std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
  const MeetingRecordingStarter start = container.read(meetingRecordingStarterProvider);
  // The steps refer to the container, the router and the source widget, so these must stay valid
  // until the run below is over. The microphone step answers true without asking.
  MeetingRecorderSteps steps{
      .checkReady =
          [&container, &router, &from] {
            return checkWorkflowReady(container, router, from, VelmoraCapability::meetingRecorder,
                                      "recording");
          },
      .acceptResponsibility = [&container,
                               &router] { return ensureRecordingResponsibilityAccepted(container, router); },
      .microphoneGranted = []() -> engine::Task<bool> { co_return true; },
      .startRecording = start,
      .mounted = {},
      .reportFailure =
          [texts, &from](std::exception_ptr) {
            // The exception is not looked at: the user sees the same message whatever the cause.
            widgets::AppNotificationOverlay::show(from, texts->workflowRecordingStartFailed(), true);
          }};
  co_await launch->run(std::move(steps), computerAudio);
}

}  // namespace velmora::onboarding
