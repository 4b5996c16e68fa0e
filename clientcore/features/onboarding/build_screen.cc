/*
 * Shows the workflows as a list, or one workflow's workspace when the route names a capability.
 * The constructor fixes that choice, builds the header and the scroll frame once, and watches the
 * providers; their changes run render(), which empties column_ and fills it again from the
 * providers' current values. Taps leave through navigate(), the router or coroutines spawned with
 * alive_. Those that start a recording or an AI call share starting_: it is set before the work
 * and cleared after it, with a render() at both points so that the next step follows it.
 */
#include "clientcore/features/onboarding/build_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/app_destination_search.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/stripe_switch_campaign.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/onboarding/meeting_recorder_launcher.h"
#include "clientcore/features/onboarding/sms_connection_sheet.h"
#include "clientcore/features/onboarding/state/build_workspace.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/workflow_next_step.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::onboarding {
namespace {

constexpr int kBuildPageWidth = 752;

Gtk::Label* wrapped(const std::string& text, std::string_view style) {
  return widgets::makeTextLabel(text, {.colour = style});
}

Gtk::Widget* capabilityGlyph(VelmoraCapability capability) {
  Gtk::Image* icon =
      widgets::makeGlyph(static_cast<widgets::Glyph>(capabilityIcon(capability).codePoint), 24);
  icon->get_style_context()->add_class(std::string(theme::css::kTonePrefix) +
                                       theme::iconToneName(capabilityTone(capability)));
  // The row that the icon leads has the workflow's name as its title, so a screen reader would
  // gain nothing from the icon.
  widgets::hideFromAssistiveTechnology(*icon);
  return icon;
}

// Returns the workflow named in the path and sets notes as a second result. With ?notes=1, calling
// gives calling and true, while SMS gives SMS and false; the live call notes id gives calling and
// true whatever the query says. No route state, an empty id or an id unknown to fromId() gives no
// capability, and the page is then the list, where notes plays no part.
std::optional<VelmoraCapability> capabilityOf(const RouteContext& context, bool& notes) {
  notes = false;
  if (!context.routeState()) return std::nullopt;
  const engine::RouterState& state = *context.routeState();
  const std::optional<std::string> query = state.queryParameter("notes");
  notes = query && *query == "1";
  const std::string id = state.pathParameter("capability");
  if (id.empty()) return std::nullopt;
  std::optional<VelmoraCapability> found = VelmoraCapability::fromId(id);
  if (found && *found == VelmoraCapability::liveCallNotes) {
    notes = true;
    return VelmoraCapability(VelmoraCapability::calling);
  }
  if (found && *found != VelmoraCapability::calling) notes = false;
  return found;
}

// Gives the focus to the first control at or below the widget of that name.
bool grabFirstFocusable(Gtk::Widget& widget) {
  // A widget that cannot take the focus itself, such as a plain box, is passed over and its
  // children are tried in order. The mapped test keeps the focus off controls that are not on
  // screen, as when the page is redrawn while hidden.
  if (widget.get_can_focus() && widget.is_sensitive() && widget.get_mapped()) {
    widget.grab_focus();
    return true;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children())
      if (grabFirstFocusable(*child)) return true;
  }
  return false;
}

// Searches depth first and stops at the first widget of that name that yields a focusable control.
// If the named widget has none, for instance because it was redrawn insensitive, the search goes
// on and may end with false; render() ignores the result, and the focus is then not restored.
bool focusNamed(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return grabFirstFocusable(root);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      if (focusNamed(*child, name)) return true;
  }
  return false;
}

// Whether a value failed to load again and still has the data of an earlier load.
template <typename T>
bool keptThroughFailure(const engine::AsyncValue<T>& value) {
  // Tests that data is present, not what it says: a kept false in an AsyncValue<bool> counts. A
  // first load that fails has no data and gives false.
  return value.hasError() && value.valueOrNull();
}

}  // namespace

BuildScreen::BuildScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  // This comes first because notes_ is filled through the reference argument and the title,
  // header, offers and watches below depend on capability_. The route is not read again, so the
  // screen keeps its mode for life.
  capability_ = capabilityOf(context_, notes_);
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(
      *this, capability_ ? "build.workspace." + std::string(capability_->id()) : std::string("build"));
  auto* title = Gtk::make_managed<Gtk::Label>(capability_ ? firstRunCapabilityName(t, *capability_)
                                                          : t.navigationBuild());
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  widgets::AppPageHeaderOptions header{.title = title};
  if (capability_) {
    // The list's rows open a workspace with go(), not with a push, so the back button also needs
    // the list's route as a place to go.
    auto* back = Gtk::make_managed<widgets::AppBackButton>(
        t, widgets::AppBackButtonOptions{
               .onPressed = [this] { BackNavigation::popOrGo(context_, routes::build.str()); },
               .hideUnderTitleBar = true});
    widgets::setAutomationId(*back, "build.back");
    header.leading = back;
  } else {
    header.showBack = false;
    auto* choose = Gtk::make_managed<Gtk::Button>();
    choose->set_image(*widgets::makeGlyph(widgets::Glyph::listChecks, 20));
    choose->get_style_context()->add_class(std::string(theme::css::kIconButton));
    choose->set_tooltip_text(t.buildChooseWorkflowsTooltip());
    widgets::setAccessibleName(*choose, t.buildChooseWorkflowsTooltip());
    widgets::setAutomationId(*choose, "build.chooseWorkflows");
    choose->signal_clicked().connect([this] { navigate("/onboarding/outcomes?edit=1"); });
    header.actions = {choose};
    auto* search = Gtk::make_managed<widgets::AppDestinationSearch>(texts_, context_.router());
    search->set_margin_bottom(8);
    header.bottom = search;
  }
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(t, std::move(header)), Gtk::PACK_SHRINK);
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  // The quick-actions button floats over this tab: the last row stays clear of it and of a compact bar.
  widgets::keepClearOfBottomBar(column_, 24, true);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  if (!capability_) {
    // The Stripe offers stand above the workflows, kept across the page's redraws (a dismissed card stays
    // dismissed); their "View offer" opens the plan tab.
    auto* offers = Gtk::make_managed<StripeSwitchCampaign>(
        texts_, container_, [this] { context_.router().go(routes::profileTab(1)); });
    offers->set_margin_start(16);
    offers->set_margin_end(16);
    content->pack_start(*offers, Gtk::PACK_SHRINK);
  }
  content->pack_start(column_, Gtk::PACK_SHRINK);
  auto* constrained = Gtk::make_managed<widgets::ConstrainedContent>(*content, kBuildPageWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*scroll), Gtk::PACK_EXPAND_WIDGET);

  GtkWidget* self = GTK_WIDGET(gobj());
  // The constructor does not call render() itself: filling column_ is left to these watches.
  engine::watchWidget(ref_, profileProvider, self,
                      [this](const engine::AsyncValue<BasicProfile>&) { render(); });
  engine::watchWidget(ref_, workflowReadinessProvider, self,
                      [this](const engine::AsyncValue<WorkflowReadiness>&) { render(); });
  // Watched just where the value is used: for the statuses of the list and in the receptionist
  // workspace. renderWorkspace() reads the provider under the matching condition; a new reader in
  // another workspace would need this watch too, or its page would miss changes.
  if (!capability_ || *capability_ == VelmoraCapability::aiReceptionist) {
    engine::watchWidget(ref_, receptionistsConfiguredProvider, self,
                        [this](const engine::AsyncValue<bool>&) { render(); });
  }
  show_all();
}

void BuildScreen::navigate(const std::string& route) {
  // A route that switches the tab is handed to go() and nothing follows. Other routes are pushed,
  // and the job below resumes when the pushed screen gives its result.
  if (buildRouteSwitchesTab(route)) {
    context_.router().go(route);
    return;
  }
  // The lambda captures nothing: it is a temporary, gone once the call has returned, and captures
  // would go with it while the coroutine is still suspended. Parameters live in the coroutine's
  // frame instead, so the location is passed as its own string and the screen as an explicit
  // reference.
  engine::spawn(
      [](BuildScreen& screen, std::string location) -> engine::Task<void> {
        // Named before it is awaited for the reason given in onboarding_requests.cc: GCC 12
        // destroys a temporary of the co_await twice.
        engine::Task<std::optional<bool>> pushed = screen.context_.router().pushForResult<bool>(location);
        (void)co_await std::move(pushed);
        // Back from a setup screen: the workflow's card shows the stage it reached.
        screen.container_.invalidate(workflowReadinessProvider);
        // Numbers and subscriptions are dropped along with the readiness, whichever screen was
        // pushed and whatever it returned, so later reads do not use values from before the visit.
        screen.container_.invalidate(registeredNumbersProvider);
        screen.container_.invalidate(subscriptionsProvider);
      }(*this, route),
      alive_, "build navigation");
}

void BuildScreen::render() {
  // The page is made again whenever the profile or readiness changes (readiness refreshes every minute); the
  // keyboard focus goes back to the control of the same name.
  std::string focused;
  // The focused control must be noted before the column is cleared, because clearing removes it.
  // Until the screen sits in a window, the toplevel is not a Gtk::Window and nothing is noted.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    for (Gtk::Widget* at = window->get_focus(); at && at != &column_; at = at->get_parent()) {
      // Focus outside the column, for instance in the header's search, ends the walk at its first
      // step: that control survives the redraw and must not lose the focus to a row.
      if (!at->is_ancestor(column_)) break;
      const std::string name = at->get_name();
      // The walk goes outwards from the focused widget, and the first match is kept, so the
      // innermost "build." name wins over that of an enclosing card.
      if (focused.empty() && name.rfind("build.", 0) == 0) focused = name;
    }
  }
  widgets::clear(column_);
  if (capability_)
    renderWorkspace(column_, *capability_);
  else
    renderOverview(column_);
  column_.show_all();
  if (!focused.empty()) focusNamed(column_, focused);
}

void BuildScreen::renderOverview(Gtk::Box& column) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  const engine::AsyncValue<WorkflowReadiness> readiness = ref_.read(workflowReadinessProvider);
  const engine::AsyncValue<bool> configured = ref_.read(receptionistsConfiguredProvider);
  // The receptionist flag passed to buildRowStatus() below is false both when there are none and
  // when the answer is not known. These four flags let it tell a loaded answer from a pending or
  // failed one.
  const BuildRowStatus loads{.readinessLoaded = readiness.hasValue(),
                             .readinessFailed = readiness.hasError(),
                             .receptionistsLoaded = configured.hasValue(),
                             .receptionistsFailed = configured.hasError()};
  // Makes one row of the list. A pending row has no tap handler and shows the checking text; a row
  // that is not pending can be opened even when buildRowStatus() gives no status, and shows the
  // checking text until it does.
  const auto row = [&](VelmoraCapability capability, bool pending) -> Gtk::Widget* {
    widgets::AppListTileOptions options{.leading = capabilityGlyph(capability),
                                        .title = firstRunCapabilityName(t, capability),
                                        .chevron = true};
    std::optional<std::string> status;
    if (!pending)
      status = buildRowStatus(t, capability, readiness.valueOrNull(), loads,
                              configured.valueOrNull() && *configured.valueOrNull());
    if (status)
      options.subtitle = *status;
    else
      options.pendingSubtitle = t.workflowChecking();
    if (!pending)
      options.onTap = [this, capability] { context_.router().go(routes::buildCapability(capability.id())); };
    auto* tile = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
    widgets::setAutomationId(*tile, "build.row." + std::string(capability.id()));
    return tile;
  };
  // Only the profile holds back the real list, because the order and the grouping come from its
  // preferred capabilities. Readiness may still be loading afterwards; that shows in the single
  // rows. A profile that failed without data does not wait here either: it counts as no choice,
  // and the rows appear without headings.
  if (!profile.hasValue() && !profile.hasError()) {
    std::vector<Gtk::Widget*> rows;
    for (VelmoraCapability::Value one : kFirstRunCatalog) rows.push_back(row(one, true));
    auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows);
    widgets::setAutomationId(*card, "build.loading");
    column.pack_start(*card, Gtk::PACK_SHRINK);
    return;
  }
  // A failed reload keeps the statuses it had; the failure and its Retry stand above them.
  if (keptThroughFailure(profile) || keptThroughFailure(readiness) || keptThroughFailure(configured)) {
    // One block stands for up to three failures. The readiness error is shown first, then the
    // profile's, then the receptionists'.
    const std::exception_ptr error = readiness.hasError() ? readiness.error()
                                     : profile.hasError() ? profile.error()
                                                          : configured.error();
    auto* failure = Gtk::make_managed<widgets::RecoveryErrorView>(
        error,
        [this] {
          // The states are read again at the tap, since they may have changed after this block was
          // drawn. Just the providers that are in error are invalidated, so data that loaded well
          // is not fetched again.
          if (container_.read(profileProvider).hasError()) container_.invalidate(profileProvider);
          if (container_.read(workflowReadinessProvider).hasError())
            container_.invalidate(workflowReadinessProvider);
          if (container_.read(receptionistsConfiguredProvider).hasError())
            container_.invalidate(receptionistsConfiguredProvider);
        },
        t, widgets::RecoveryErrorOptions{.errorTitle = t.workflowCheckFailedTitle()});
    widgets::setAutomationId(*failure, "build.failed");
    column.pack_start(*failure, Gtk::PACK_SHRINK);
  }
  const BasicProfile* person = profile.valueOrNull();
  const std::vector<VelmoraCapability> chosenRaw =
      person ? person->preferredCapabilities : std::vector<VelmoraCapability>{};
  // The groups are split by a count, not by testing each row again, so orderedBuildCapabilities()
  // has to put the chosen workflows first. With five rows of which two are chosen, rows 0 and 1 go
  // under the user's workflows and rows 2 to 4 under the others.
  const std::vector<VelmoraCapability> ordered = orderedBuildCapabilities(chosenRaw);
  std::vector<VelmoraCapability> normal = VelmoraCapability::normalize(chosenRaw);
  std::size_t chosen = 0;
  for (VelmoraCapability one : ordered) {
    const VelmoraCapability asShown = one;
    // The calling row stands for live call notes as well, so either choice marks it as chosen.
    const bool isChosen = std::any_of(normal.begin(), normal.end(), [asShown](VelmoraCapability c) {
      return c == asShown || (asShown == VelmoraCapability::calling && c == VelmoraCapability::liveCallNotes);
    });
    if (isChosen) ++chosen;
  }
  const auto group = [&](std::optional<std::string> heading, std::size_t from, std::size_t to) {
    // An empty range draws neither heading nor card: when every workflow is chosen, the heading
    // for the others does not appear.
    if (from >= to) return;
    if (heading) column.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(*heading), Gtk::PACK_SHRINK);
    std::vector<Gtk::Widget*> rows;
    for (std::size_t i = from; i < to; ++i) rows.push_back(row(ordered[i], false));
    column.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  };
  if (chosen == 0) {
    group(std::nullopt, 0, ordered.size());
  } else {
    group(t.buildYourWorkflows(), 0, chosen);
    group(t.buildOtherWorkflows(), chosen, ordered.size());
  }
}

void BuildScreen::renderWorkspace(Gtk::Box& column, VelmoraCapability capability) {
  const AppLocalizations& t = *texts_;
  column.pack_start(*wrapped(buildWorkspaceDescription(t, capability), theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  const engine::AsyncValue<WorkflowReadiness> readiness = ref_.read(workflowReadinessProvider);
  const bool receptionist = capability == VelmoraCapability::aiReceptionist;
  // Other workflows get a fixed, loaded false, so the provider is not read for them and
  // receptionistsLoading stays false.
  const engine::AsyncValue<bool> configured =
      receptionist ? ref_.read(receptionistsConfiguredProvider) : engine::AsyncValue<bool>::data(false);
  const bool receptionistsLoading = receptionist && !configured.hasValue() && !configured.hasError();
  // A snapshot that belongs to another user than the loaded profile (a sign-in as someone else while the
  // check reloads) is never shown.
  const WorkflowReadiness* snapshot = readiness.valueOrNull();
  const BasicProfile* person = profile.valueOrNull();
  const bool foreign = snapshot && person && readiness.isLoading() && snapshot->userId() != person->userId;
  std::optional<WorkflowStage> stage;
  // The stage stays empty while the receptionist answer is loading, because it goes into the
  // result: computing it early with false could show a user who has receptionists the wrong step.
  // If that load fails, the wait ends and the stage is computed as if none were configured.
  if (snapshot && !receptionistsLoading && !foreign)
    stage = snapshot->stage(capability, configured.valueOrNull() && *configured.valueOrNull());
  if (stage && (*stage == WorkflowStage::number || *stage == WorkflowStage::numberPending)) {
    // Loaded before the user opens the number selection.
    engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(column.gobj()),
                        [](const engine::AsyncValue<RegisteredNumbersData>&) {});
  }
  // The recording link appears once in the calling workspace: up here when the page was opened for
  // notes, otherwise among the links made by workspaceLinks().
  if (notes_ && capability == VelmoraCapability::calling)
    column.pack_start(
        *Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{notesLink(person)}),
        Gtk::PACK_SHRINK);

  // An empty stage has two meanings, told apart by the error. Without one, something is still
  // loading or the snapshot is another user's, and the checking card shows; with one,
  // packNextStep() draws the failed step.
  if (!stage && !readiness.hasError()) {
    column.pack_start(*checkingCard(), Gtk::PACK_SHRINK);
  } else {
    packNextStep(column, capability, stage, readiness);
  }
  if (capability == VelmoraCapability::meetingRecorder)
    column.pack_start(*wrapped(t.recorderMobileAudioBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  // Read for the receptionist workspace only. The link to manage receptionists is there while
  // setup is unfinished or the check has failed; it is absent when the stage is ready and during
  // the first check.
  const bool manageReceptionists = (stage && *stage != WorkflowStage::ready) || readiness.hasError();
  column.pack_start(*workspaceLinks(capability, person, manageReceptionists), Gtk::PACK_SHRINK);
}

// The link to the recording settings, with what is recorded now.
Gtk::Widget* BuildScreen::notesLink(const BasicProfile* person) {
  const AppLocalizations& t = *texts_;
  widgets::AppListTileOptions options{.icon = widgets::Glyph::record,
                                      .title = t.settingsRowAutoRecording(),
                                      .chevron = true,
                                      .onTap = [this] { navigate(routes::settingsRecording.str()); }};
  // Without a profile the row has no subtitle, since the two recording settings are not known, but
  // it can still be tapped.
  if (person)
    options.subtitle =
        buildRecordingSubtitle(t, person->autoRecordingInboundEnabled, person->autoRecordingOutboundEnabled);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
  widgets::setAutomationId(*tile, "build.notes");
  return tile;
}

// While the first check of the account runs.
Gtk::Widget* BuildScreen::checkingCard() {
  const AppLocalizations& t = *texts_;
  auto* checking = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* button = Gtk::make_managed<widgets::BusyButton>(t.workflowChecking(), theme::css::kFilledButton);
  // The button is only an indicator: it is insensitive and has no handler. The card therefore
  // carries the same text as its accessible name.
  button->setBusy(true);
  button->set_sensitive(false);
  checking->pack_start(*button, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*checking);
  widgets::setAutomationId(*card, "build.checking");
  widgets::setAccessibleName(*card, t.workflowChecking());
  return card;
}

// The workflow's next step, or its failed check with Retry.
void BuildScreen::packNextStep(Gtk::Box& column, VelmoraCapability capability,
                               std::optional<WorkflowStage> stage,
                               const engine::AsyncValue<WorkflowReadiness>& readiness) {
  const AppLocalizations& t = *texts_;
  const WorkflowReadiness* snapshot = readiness.valueOrNull();
  // A failed check shows the failed step with its Retry, also when an earlier snapshot is kept.
  const bool failed = !stage || readiness.hasError();
  // Dereferencing the snapshot relies on the caller: renderWorkspace() computes a stage only from
  // a snapshot, so one exists whenever failed is false. A caller that passes a stage of its own
  // must keep to this.
  WorkflowNextStepOptions options{
      .capability = capability,
      .stage = failed ? WorkflowStage::checking : *stage,
      .readiness = failed ? std::nullopt : std::optional<WorkflowReadiness>(*snapshot),
      .failed = failed,
      .onAction = [this, capability,
                   ready = stage == WorkflowStage::ready](std::optional<std::string> route) {
        if (route) {
          // The profile is read at the tap, not captured at the redraw, so the workflow is
          // remembered for the user signed in now. It is kept in a named value because who points
          // to its data. With no profile nothing is remembered, and the navigation still happens.
          const engine::AsyncValue<BasicProfile> held = container_.read(profileProvider);
          if (const BasicProfile* who = held.valueOrNull())
            container_.read(workflowSetupReturnProvider(who->userId).notifier()).remember(capability);
          navigate(*route);
        } else if (ready) {
          if (!starting_) engine::spawn(use(capability, buildTaskRoute(capability)), alive_, "build use");
        } else {
          container_.invalidate(workflowReadinessProvider);
        }
      }};
  auto* next = Gtk::make_managed<WorkflowNextStepView>(t, std::move(options));
  widgets::setAutomationId(*next, "build.next-step");
  // The flag is read when the view is made, so a change of starting_ shows only after another
  // render(); the code that sets or clears it calls render() for this reason.
  next->set_sensitive(!starting_);
  column.pack_start(*next, Gtk::PACK_SHRINK);
}

// The workspace's links: what the workflow uses, its numbers and its history.
Gtk::Widget* BuildScreen::workspaceLinks(VelmoraCapability capability, const BasicProfile* person,
                                         bool manageReceptionists) {
  const AppLocalizations& t = *texts_;
  const bool receptionist = capability == VelmoraCapability::aiReceptionist;
  std::vector<Gtk::Widget*> links;
  // The id must be distinct within the page and the same at each redraw, because render() finds
  // the focused control again by its "build." name. Links appear in the order of the calls.
  const auto link = [&](const std::string& id, std::optional<widgets::Glyph> icon, const std::string& title,
                        std::optional<std::string> subtitle, std::function<void()> onTap) {
    widgets::AppListTileOptions options{.icon = icon,
                                        .title = title,
                                        .subtitle = std::move(subtitle),
                                        .chevron = true,
                                        .onTap = std::move(onTap)};
    auto* tile = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
    widgets::setAutomationId(*tile, "build.link." + id);
    links.push_back(tile);
  };
  // The route is copied into the handler, which runs long after this function's locals are gone.
  // The link helper above captures by reference only because it is not used beyond this call.
  const auto to = [this](std::string route) { return [this, route] { navigate(route); }; };
  const std::string integrations = routes::settingsIntegrations.str();
  switch (capability) {
    case VelmoraCapability::aiAssistant:
      link("chat", widgets::Glyph::chatCircleText, t.workflowChat(), std::nullopt, [this] {
        // Chat has its own way past the next step: use() checks readiness for the "ai_text"
        // service and, if that passes, navigates to /chat.
        if (!starting_)
          engine::spawn(use(VelmoraCapability::aiAssistant, std::string("/chat"), std::string("ai_text")),
                        alive_, "build chat");
      });
      link("integrations", widgets::Glyph::plugs, t.mcpServersTitle(), std::nullopt, to(integrations));
      break;
    case VelmoraCapability::aiReceptionist:
      link("preview", widgets::Glyph::play, t.workflowPreview(), t.workflowPreviewBody(),
           to("/inbound-agent-templates?preview=1"));
      if (manageReceptionists)
        link("receptionists", widgets::Glyph::users, t.workflowManageReceptionists(), std::nullopt,
             to("/inbound-agents"));
      link("opt-outs", widgets::Glyph::prohibit, t.recordingOptOutsTitle(), std::nullopt,
           to("/inbound-agents/recording-optouts"));
      link("integrations", widgets::Glyph::plugs, t.mcpServersTitle(), std::nullopt, to(integrations));
      break;
    case VelmoraCapability::recruitingOutreach:
      link("jobs", widgets::Glyph::phoneOutgoing, t.conversationTypeJobCalls(), std::nullopt, to("/jobs"));
      link("templates", widgets::Glyph::fileText, t.jobsManageTemplates(), std::nullopt,
           to("/job-templates"));
      link("integrations", widgets::Glyph::plugs, t.mcpServersTitle(), std::nullopt, to(integrations));
      break;
    case VelmoraCapability::calling:
      if (!notes_) links.push_back(notesLink(person));
      break;
    case VelmoraCapability::sms:
      link("sms-connect", widgets::Glyph::plugsConnected, t.workflowSmsConnect(), t.workflowSmsOnly(),
           [this] { engine::spawn(connectSms(), alive_, "connect sms"); });
      break;
    // The meeting recorder has no case of its own and no number link, so its card holds just the
    // history row.
    default:
      break;
  }
  if (capability == VelmoraCapability::calling || capability == VelmoraCapability::sms || receptionist)
    link("numbers", widgets::Glyph::phone, t.workflowManageNumber(), std::nullopt, to("/profile?tab=2"));
  link("history", widgets::Glyph::clockCounterClockwise, t.workflowHistory(), std::nullopt,
       to(buildHistoryRoute(capability)));
  return Gtk::make_managed<widgets::AppGroupedCard>(links);
}

// Runs a ready workflow in one of three ways: the meeting recorder starts at once, without the
// readiness check here; a workflow with a route is checked and then opened; one without a route is
// checked and then starts an AI call. The arguments are taken by value because they are needed
// after the first suspension.
engine::Task<void> BuildScreen::use(VelmoraCapability capability, std::optional<std::string> route,
                                    std::optional<std::string> service) {
  if (capability == VelmoraCapability::meetingRecorder) {
    // Nothing suspends between this test and setting the flag, so on the one UI thread two taps
    // cannot both get through.
    if (starting_) co_return;
    starting_ = true;
    render();
    engine::Task<void> recording = startMeetingRecorder(container_, context_.router(), *this);
    co_await std::move(recording);
    starting_ = false;
    render();
    co_return;
  }
  engine::Task<bool> checking = checkWorkflowReady(container_, context_.router(), *this, capability, service);
  const bool ready = co_await std::move(checking);
  // A check that does not pass ends the action here: no navigation and no call.
  if (!ready) co_return;
  if (route) {
    navigate(*route);
    co_return;
  }
  engine::Task<void> calling = startAiCall();
  co_await std::move(calling);
}

engine::Task<void> BuildScreen::startAiCall() {
  // Tested here as well, because use() has awaited the readiness check since the tap, and another
  // start may have begun in the meantime.
  if (starting_) co_return;
  starting_ = true;
  render();
  const auto calling = [this] {
    return container_.read(voipServiceProvider)
        ->makeCall("ai", MakeCallOptions{.surfaceStartupErrors = true});
  };
  // settle() hands a failure back as a value instead of throwing it, so the flag is cleared and
  // the page redrawn whether or not the call started. Only then is the error looked at.
  const engine::JobOutcome<void> called = co_await engine::settle(calling);
  starting_ = false;
  render();
  // A prepaid refusal is shown by the call engine itself.
  if (called.failed() && !isPrepaidFailure(called.error()))
    widgets::AppNotificationOverlay::show(*this, texts_->workflowCallStartFailed());
}

engine::Task<void> BuildScreen::connectSms() {
  // The earlier readiness is dropped first, so the choice between the sheet and the next step
  // rests on a fresh check and not on the snapshot the page was drawn from.
  container_.invalidate(workflowReadinessProvider);
  // The callback does nothing; the subscription is there to give the provider a listener during
  // the await. It must stay in a local that lasts to the end of the coroutine, as an unnamed
  // result would be gone at once.
  auto keep = container_.listen(
      workflowReadinessProvider, [](const auto&, const auto&) {}, false);
  engine::Task<WorkflowReadiness> reading = container_.future(workflowReadinessProvider);
  engine::Task<engine::JobOutcome<WorkflowReadiness>> settling = engine::settle(std::move(reading));
  const engine::JobOutcome<WorkflowReadiness> loaded = co_await std::move(settling);
  if (loaded.failed()) {
    widgets::AppNotificationOverlay::show(*this, texts_->workflowCheckFailed());
    co_return;
  }
  const WorkflowStage stage = loaded.value().stage(VelmoraCapability::sms);
  if (stage == WorkflowStage::ready) {
    engine::Task<void> sheet = showSmsConnectionSheet(container_, context_.router(), *this);
    co_await std::move(sheet);
    co_return;
  }
  // SMS is not set up yet, so the shared check takes over, as it does in use(). Its answer is
  // dropped: the sheet does not open by itself afterwards, and the user taps the link again.
  engine::Task<bool> nextStep =
      checkWorkflowReady(container_, context_.router(), *this, VelmoraCapability::sms);
  (void)co_await std::move(nextStep);
}

}  // namespace velmora::onboarding
