/*
 * Shows one receptionist for editing, test calls, switching on and deletion. The route gives the
 * id; onValue loads the stored receptionist into the editor behind inboundAgentEditorProvider, and
 * buildEditor draws the form from that working copy. Form changes return through edited() and
 * leave with the editor's save, test call or number assignment. These actions are coroutines
 * started with engine::spawn: they check the busy flags, ask the user where needed, await the
 * editor through settle, then report the outcome. A rebuild replaces the form's widgets, so widget
 * members must be read afresh after one.
 */
#include "clientcore/features/receptionist/inbound_agent_detail_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/receptionist/inbound_agents_list_screen.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"
#include "clientcore/features/receptionist/state/owner_text_numbers.h"
#include "clientcore/features/receptionist/state/receptionist_tools.h"
#include "clientcore/features/receptionist/widgets/answering_cards.h"
#include "clientcore/features/receptionist/widgets/preview_recovery_panel.h"
#include "clientcore/features/receptionist/widgets/profile_sections.h"
#include "clientcore/features/receptionist/widgets/staff_sections.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {
namespace {

constexpr const char* kComponent = "inbound_agent_detail_screen";
// Where toggle() sends the user when the editor's activation asks for the plan to be set up.
constexpr const char* kPlanTab = "/profile?tab=1";

// Gives an empty id when the context has no route state or the route has no "id" parameter, so the
// constructor can call it without a check of its own.
std::string routeId(const RouteContext& context) {
  if (!context.routeState()) return "";
  const auto found = context.routeState()->pathParameters.find("id");
  return found == context.routeState()->pathParameters.end() ? "" : found->second;
}

// Only the exact value "1" sets a flag: "?preview=1" is true, while "?preview=true", "?preview="
// and a missing key are all false.
bool queryFlag(const RouteContext& context, std::string_view key) {
  return context.routeState() && context.routeState()->queryParameter(key) == std::optional<std::string>("1");
}

// Logs the failure's description for developers; what the user reads is chosen separately by the
// callers, mostly through getPublicErrorMessage.
void logFailure(const std::exception_ptr& error) {
  devError("Request failed", {.name = kComponent, .error = engine::describeException(error)});
}

// Starts the call through the softphone and waits for makeCall to finish. The shared pointer keeps
// the service alive across that wait. Only a first-run call carries the hand-off to the
// receptionist's first result.
engine::Task<void> placeTestCall(engine::ProviderContainer& container, std::string agentId, bool firstRun) {
  const std::shared_ptr<VoIPService> voip = container.read(voipServiceProvider);
  engine::Task<void> calling = voip->makeCall(
      "inbound_agent_test",
      MakeCallOptions{
          .inboundAgentId = std::move(agentId),
          .postCallHandoff =
              firstRun ? std::optional<FirstResultHandoff>(FirstResultHandoff::aiReceptionist) : std::nullopt,
          .surfaceStartupErrors = true});
  co_await std::move(calling);
  // makeCall can return without throwing and still leave the call disconnected. On a first run
  // that becomes an error, so test() reports a failed start; an ordinary test call is not checked
  // this way.
  if (firstRun && voip->state().status == VoIPCallStatus::disconnected)
    throw StateError("Receptionist preview did not start");
}

}  // namespace

namespace detail {

// The returned callable keeps a pointer to the container and not the Ref it was given, so it does
// not depend on that Ref's lifetime. The container must outlive the callable.
ReceptionistTestCall softphoneReceptionistTestCall(engine::Ref& ref) {
  // The softphone is asked for only when a test call starts.
  engine::ProviderContainer* container = &ref.container();
  return [container](std::string agentId, bool firstRun) {
    return placeTestCall(*container, std::move(agentId), firstRun);
  };
}

}  // namespace detail

// The base class is built first and reads the titles through texts, which is why texts is moved
// into texts_ only afterwards. context is not moved into the base, as id_, preview_ and firstRun_
// are still read from it. The form's hooks capture this and run later, so they reach the editor
// through editor() at the time of use.
InboundAgentDetailScreen::InboundAgentDetailScreen(std::shared_ptr<const AppLocalizations> texts,
                                                   RouteContext context, engine::ProviderContainer& container)
    : AppPage(
          *texts, context,
          widgets::AppPageOptions{
              .title = texts->inboundAgentDetailTitle(),
              .automationId = "inbound_agent.detail",
              .fallbackLocation = routes::inboundAgents.str(),
              .overflow = {{texts->inboundAgentDelete(), widgets::Glyph::trash,
                            [this] { engine::spawn(confirmDelete(), alive_, "delete receptionist"); }, true}},
              .footerAlign = Gtk::ALIGN_END}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      id_(routeId(context)),
      preview_(queryFlag(context, "preview")),
      firstRun_(queryFlag(context, "first_run")),
      form_(texts_, container_, ref_,
            InboundAgentFormHooks{
                .editor = [this]() -> InboundAgentEditor& { return editor(); },
                .edited = [this](InboundAgent next, const char* field) { edited(std::move(next), field); },
                .pickTime = timePicker(),
                .use24h = [this] { return use24h(); },
                .push = [this](const std::string& location) { routeContext().router().push(location); }}),
      assignment_(texts_, container_, routeContext().router(), *this) {
  // Back first closes an open tool picker and stays on the screen; only the next press tries to
  // leave the editor. Without the early return, one press would close the picker and also start
  // leaving.
  setBackHandler([this] {
    if (toolPicker_.isOpen()) {
      toolPicker_.close();  // leaving the picker by the back control drops its working copy
      return;
    }
    engine::spawn(attemptLeave(), alive_, "leave receptionist editor");
  });
  column().set_spacing(16);
  // Watched first: the editor stays this screen's while the receptionist loads.
  engine::watchWidget(ref_, inboundAgentEditorProvider(id_), GTK_WIDGET(gobj()),
                      [this](const InboundAgentEditorState& state) {
                        // Runs on changes of the editor's state, so the buttons follow its busy
                        // and dirty flags without each action having to report them.
                        refreshActions();
                        form_.showCalendarSuggestions(state.calendars);
                        // The secret's row is redrawn only when the regenerating flag differs from
                        // the one it was drawn with. An ordinary edit changes the state too, but
                        // leaves this row alone. outcome_ is null while its section is not shown.
                        if (outcome_ && state.regenerating != outcome_->secretShownRegenerating())
                          outcome_->renderSecret();
                      });
  engine::spawn(editor().loadCalendars(), alive_, "calendar suggestions");
  // The stored receptionist is watched apart from the editor's state: this watch decides between
  // skeleton, error, not-found text and form, while the one above only updates parts of a form
  // already built.
  engine::watchWidget(
      ref_, inboundAgentProvider(id_), GTK_WIDGET(gobj()),
      [this](const engine::AsyncValue<std::optional<InboundAgent>>& value) { onValue(value); });
  show_all();
}

// Looks the notifier up by id on each call, so no reference to it is kept between calls.
InboundAgentEditor& InboundAgentDetailScreen::editor() {
  return ref_.read(inboundAgentEditorProvider(id_).notifier());
}

// Replaces the whole column with a single widget. onValue uses it for the states without a form:
// not found, failed to load and still loading.
void InboundAgentDetailScreen::placeholder(Gtk::Widget* body) {
  clearColumn();
  column().pack_start(*body, Gtk::PACK_SHRINK);
  column().show_all();
}

// Chooses the view for a provider value, and the order of the tests matters. A failed reload with
// a working copy at hand keeps the form and adds the error above it. A settled value is loaded or
// shown as not found. A failure without a working copy fills the column with the error. What
// remains is loading, which draws the skeleton only while there is nothing to edit.
void InboundAgentDetailScreen::onValue(const engine::AsyncValue<std::optional<InboundAgent>>& value) {
  const AppLocalizations& t = *texts_;
  if (value.hasError() && editor().agent()) {
    buildEditor(value.error());
    return;
  }
  // A value that is still loading is an old one shown during a reload, so it is not handed to the
  // editor; it falls through to the working-copy check further down.
  if (value.hasValue() && !value.isLoading()) {
    if (!value.value()) {
      auto* gone = Gtk::make_managed<Gtk::Label>(t.inboundAgentNotFound());
      gone->set_xalign(0);
      gone->set_line_wrap(true);
      widgets::setAutomationId(*gone, "inbound_agent.detail.not_found");
      placeholder(gone);
      return;
    }
    // load() must stand on the left of the ||. With the operands swapped, the first pass would
    // skip it because built_ is false, and buildEditor would find no working copy to read. Once
    // built, the form is redrawn only when load() returns true.
    if (editor().load(*value.value()) || !built_) buildEditor(nullptr);
    return;
  }
  if (value.hasError()) {
    // Retrying invalidates the provider, and the watch in the constructor brings the new value
    // back through onValue.
    placeholder(Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.invalidate(inboundAgentProvider(id_)); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentLoadError()}));
    return;
  }
  if (editor().agent()) return;  // a reload under the working copy
  // The skeleton has room for the preview card only when buildEditor will show one, that is for
  // the preview and first_run flags.
  auto* skeleton =
      Gtk::make_managed<widgets::ReceptionistEditorSkeleton>(widgets::ReceptionistEditorSkeletonOptions{
          .previewLabel =
              preview_ || firstRun_ ? std::optional<std::string>(t.inboundAgentPreviewCall()) : std::nullopt,
          .semanticsLabel = t.profileAiReceptionistChecking()});
  widgets::setAutomationId(*skeleton, "inbound_agent.detail.loading");
  placeholder(skeleton);
}

// Draws the form from the working copy, which must exist: it is dereferenced without a check.
// Everything in the column and the footer is made anew, so pointers to earlier sections and
// buttons are no longer valid afterwards. A non-null refreshError puts a recovery view on top of
// the form.
void InboundAgentDetailScreen::buildEditor(std::exception_ptr refreshError) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  built_ = true;
  // The form drops its record of the old widgets before the column destroys them; the sections
  // built below register their fields again.
  form_.reset();
  clearColumn();
  widgets::clear(footer());
  setTitle(receptionistTitle(t, agent));
  Gtk::Box& box = column();
  if (refreshError) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       refreshError, [this] { container_.invalidate(inboundAgentProvider(id_)); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentLoadError()}),
                   Gtk::PACK_SHRINK);
  }
  const ServiceAvailability availability = ref_.read(serviceAvailabilityProvider);
  // The notice appears when either service is unavailable. With the receptionist available and its
  // preview not, it is still shown, and refreshActions keeps the call buttons off.
  if (!availability.isAvailable("receptionist_preview") || !availability.isAvailable("receptionist")) {
    auto* notice = Gtk::make_managed<Gtk::Label>(t.prepaidServiceUnavailable());
    notice->set_xalign(0);
    notice->set_line_wrap(true);
    notice->get_style_context()->add_class(std::string(theme::css::kWarningText));
    box.pack_start(*Gtk::make_managed<widgets::AppCard>(*notice), Gtk::PACK_SHRINK);
  }
  // The old button went with the column. When neither flag is set no new one is made, and null
  // tells refreshActions to skip it.
  previewButton_ = nullptr;
  if (preview_ || firstRun_) box.pack_start(*firstRunPreviewCard(), Gtk::PACK_SHRINK);
  // Each build makes the sections it shows anew; a section not shown has none.
  services_ = nullptr;
  outcome_ = nullptr;
  tools_ = nullptr;
  // The answering card sits alone in its own box, so toggle() can swap the card without rebuilding
  // the form and losing the focus in it.
  enableBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  enableBox_->pack_start(*enableCard(), Gtk::PACK_SHRINK);
  if (form_.usesTemplate()) {
    // An enabled receptionist shows how it answers first; one still off shows what to set up first.
    if (agent.enabled) box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
    box.pack_start(*templateSettings(), Gtk::PACK_SHRINK);
    if (!agent.enabled) box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
  } else {
    // Without a template all sections are shown, in this fixed order. Staff comes before services,
    // so the staff section is made while services_ is still null; its callback looks the pointer
    // up only when it runs.
    box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
    for (SetupSection section :
         {SetupSection::business, SetupSection::instructions, SetupSection::hours, SetupSection::routing,
          SetupSection::calendar, SetupSection::staff, SetupSection::services, SetupSection::answers,
          SetupSection::tools, SetupSection::limits, SetupSection::transfers, SetupSection::outcomes})
      box.pack_start(*setupContent(section), Gtk::PACK_SHRINK);
  }
  panel_ = Gtk::make_managed<ReceptionistPreviewRecoveryPanel>(
      ref_, texts_, routeContext().router().rootNavigator(), agent.agentId);
  box.pack_start(*panel_, Gtk::PACK_SHRINK);

  testButton_ = labelledButton(t.inboundAgentTest(), theme::css::kOutlinedButton, "inbound_agent.detail.test",
                               widgets::Glyph::phone);
  testButton_->set_tooltip_text(t.inboundAgentTestTooltip());
  testButton_->signal_clicked().connect([this] { engine::spawn(test(), alive_, "receptionist test call"); });
  saveButton_ = labelledButton(t.commonSave(), theme::css::kFilledButton, "inbound_agent.detail.save");
  saveButton_->signal_clicked().connect([this] { engine::spawn(save(), alive_, "save receptionist"); });
  footer().pack_start(*testButton_, Gtk::PACK_SHRINK);
  footer().pack_start(*saveButton_, Gtk::PACK_SHRINK);
  box.show_all();
  footer().show_all();
  // The new buttons start with their default sensitivity, so their state is set from the editor
  // here rather than at its next change.
  refreshActions();
}

// Sets the three action buttons from the current state, and may be called at any stage because
// absent buttons are skipped. For an idle editor without changes Save is off, while the call
// buttons are on if the preview service is available and a test call is provided. While the editor
// is busy or a test runs, all three are off.
void InboundAgentDetailScreen::refreshActions() {
  const bool locked = editor().busy() || testing_;
  if (saveButton_) saveButton_->set_sensitive(!locked && editor().dirty());
  const bool available = ref_.read(serviceAvailabilityProvider).isAvailable("receptionist_preview");
  const bool canCall = !locked && available && static_cast<bool>(ref_.read(receptionistTestCallProvider));
  if (testButton_) testButton_->set_sensitive(canCall);
  if (previewButton_) previewButton_->set_sensitive(canCall);
}

// The button is kept in previewButton_ so that refreshActions can switch it together with the
// footer's test button; both start the same test().
Gtk::Widget* InboundAgentDetailScreen::firstRunPreviewCard() {
  previewButton_ = labelledButton(texts_->inboundAgentPreviewCall(), theme::css::kFilledButton,
                                  "inbound_agent.first_run_preview.call", widgets::Glyph::phone);
  previewButton_->signal_clicked().connect(
      [this] { engine::spawn(test(), alive_, "receptionist test call"); });
  return receptionistPreviewCard(*texts_, *previewButton_);
}

// The one way a form change reaches the working copy. field names the input whose error the change
// answers, and its message goes from both the editor and the widget; null leaves the errors as
// they are. The buttons are refreshed last, since the change can make the editor dirty.
void InboundAgentDetailScreen::edited(InboundAgent next, const char* field) {
  editor().set(std::move(next));
  if (field) {
    editor().clearError(field);
    if (auto found = form_.errorFields().find(field); found != form_.errorFields().end())
      found->second->setError(std::nullopt);
  }
  refreshActions();
}

// Shows the editor's errors at their fields, then announces the first one and moves the focus to
// it. In the template form that field may lie in a folded section, so the section is opened before
// anything else.
void InboundAgentDetailScreen::showErrors() {
  if (form_.usesTemplate() && !editor().errors().empty()) {
    if (const std::optional<SetupSection> holder = setupSectionOfField(editor().errors().front().first)) {
      const std::vector<SetupSection>& priorities = *setupList_.priorities;
      const bool inPriorities = std::find(priorities.begin(), priorities.end(), *holder) != priorities.end();
      // Being expanded is not enough to be visible. If hours is expanded but not a priority and
      // showMore is false, wasShown is false; showMore is then set and the form is rebuilt. A
      // section already in view causes no rebuild, which keeps its widgets.
      const bool wasShown = setupList_.expanded.contains(*holder) && (setupList_.showMore || inPriorities);
      setupList_.expanded.insert(*holder);
      if (!inPriorities) setupList_.showMore = true;
      if (!wasShown) buildEditor(nullptr);
    }
  }
  // Must follow the possible rebuild, because errorFields() then holds the new widgets. The loop
  // visits the fields without an error as well, so each shows what the editor now says of it.
  for (auto& [id, widget] : form_.errorFields()) widget->setError(editor().errorOf(id));
  if (outcome_) outcome_->renderOwnerNumber();
  if (!editor().errors().empty()) {
    widgets::AppNotificationOverlay::show(*this, editor().errors().front().second, true);
    // The focus goes to the first error's text field. The owner's number is chosen in a combo box
    // and not typed into such a field, so it has its own branch, which needs the outcomes section
    // to be shown.
    if (auto found = form_.errorFields().find(editor().errors().front().first);
        found != form_.errorFields().end())
      found->second->editable().grab_focus();
    else if (editor().errors().front().first == editor_fields::smsPhone && outcome_ &&
             outcome_->ownerNumberCombo())
      outcome_->ownerNumberCombo()->grab_focus();
  }
}

// assignable is worked out once, when the card is made. A card built while an assignment, a test
// or other editor work runs keeps its assign action off until a new card replaces it.
Gtk::Widget* InboundAgentDetailScreen::enableCard() {
  return answeringCard(
      form_, AnsweringCardOptions{
                 .assignable = !editor().busy() && !testing_ && !assigning_,
                 .onSwitch =
                     [this](bool on) {
                       // toggle() ends by destroying the card that holds this switch, so it starts
                       // from the idle loop, after the switch's own signal has finished. track_obj
                       // drops the pending call if the screen is destroyed first.
                       Glib::signal_idle().connect_once(sigc::track_obj(
                           [this, on] { engine::spawn(toggle(on), alive_, "answer calls"); }, *this));
                     },
                 .onAssign = [this] { engine::spawn(assignNumber(), alive_, "assign a number"); }});
}

// Without a theme around the widget the desktop's 24-hour setting counts as off, and the locale's
// name is left to decide.
bool InboundAgentDetailScreen::use24h() const {
  theme::AppTheme* theme = theme::AppTheme::of(*this);
  return widgets::use24HourClock(theme && theme->desktop().always24HourClock(), texts_->localeName());
}

// Gives the form a function that opens the picker and waits for it. The modal context is made for
// each opening; a picker that returns no time gives an empty result, which differs from midnight,
// {0, 0}.
TimePick InboundAgentDetailScreen::timePicker() {
  return
      [this](hours::HourMinute initial, std::string title) -> engine::Task<std::optional<hours::HourMinute>> {
        const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
        engine::Task<std::optional<widgets::TimeOfDay>> picking =
            widgets::showGlassTimePicker(modal, {initial.hour, initial.minute}, std::move(title));
        const std::optional<widgets::TimeOfDay> picked = co_await std::move(picking);
        if (!picked) co_return std::nullopt;
        co_return hours::HourMinute{picked->hour, picked->minute};
      };
}

// Opens the picker over the screen with the tools of the working copy as its starting choice, so
// unsaved tool changes show up there too.
void InboundAgentDetailScreen::openToolPicker() {
  if (!editor().agent()) return;
  toolPicker_.open(
      texts_, routeContext(), container_,
      ToolPickerCoverOptions{.initialSelection = tools::connectedToolsChoice(*editor().agent()),
                             .audience = ConnectedToolsAudience::receptionist,
                             .fallbackRoute = routes::inboundAgent(id_),
                             // The choice goes into the working copy only; the editor's Save sends it.
                             .keep =
                                 [this](std::vector<MCPServerSelection> choice) {
                                   // The working copy is checked again, since it is read when the
                                   // choice arrives and not when the picker was opened.
                                   if (editor().agent())
                                     edited(tools::withConnectedTools(*editor().agent(), std::move(choice)));
                                 },
                             .onClosed =
                                 [this] {
                                   // The tools section is made anew to show the choice, so the
                                   // focus is given after the rebuild, to the new tile. In a
                                   // template form the section may not be on show, and then tools_
                                   // is null.
                                   buildEditor(nullptr);
                                   if (tools_ && tools_->tile()) tools_->tile()->row().target().grab_focus();
                                 }});
}

// Makes the content of one section. For services, outcomes and tools it also stores the widget in
// a member, because other methods update those later; buildEditor clears the members first. The
// template form calls this through SetupList's content hook.
Gtk::Widget* InboundAgentDetailScreen::setupContent(SetupSection section) {
  const AppLocalizations& t = *texts_;
  switch (section) {
    case SetupSection::business:
      return form_.section(t.inboundAgentSectionBusiness(), *Gtk::make_managed<BusinessSection>(form_),
                           "business");
    case SetupSection::instructions:
      return form_.section(t.inboundAgentSectionPersona(), *Gtk::make_managed<PersonaSection>(form_),
                           "persona");
    case SetupSection::hours:
      return form_.section(t.inboundAgentSectionHours(), *businessHoursRows(form_), "hours");
    case SetupSection::routing:
      return form_.section(t.inboundAgentSectionRouting(), *Gtk::make_managed<RoutingSection>(form_),
                           "routing");
    case SetupSection::answers:
      return form_.section(t.inboundAgentSectionKB(), *Gtk::make_managed<KnowledgeSection>(form_),
                           "knowledge");
    case SetupSection::services:
      services_ = Gtk::make_managed<ServicesSection>(form_);
      return form_.section(t.inboundAgentSectionServices(), *services_, "services");
    case SetupSection::staff:
      // A change of staff redraws the services through services_. The pointer is read when the
      // callback runs, so it finds a services section made after this one, and does nothing when
      // there is none.
      return form_.section(t.inboundAgentSectionEmployees(),
                           *Gtk::make_managed<StaffSection>(form_,
                                                            [this] {
                                                              if (services_) services_->render();
                                                            }),
                           "staff");
    case SetupSection::calendar:
      return form_.section(t.inboundAgentCalendarSectionTitle(), *Gtk::make_managed<CalendarSection>(form_),
                           "calendar");
    case SetupSection::limits:
      return form_.section(t.inboundAgentSectionConstraints(), *Gtk::make_managed<LimitsSection>(form_),
                           "limits");
    case SetupSection::transfers:
      return form_.section(t.inboundAgentSectionEscalation(), *Gtk::make_managed<EscalationSection>(form_),
                           "escalation");
    case SetupSection::outcomes:
      // The screen runs the regeneration because it needs a confirmation dialog; the section only
      // reports the press.
      outcome_ = Gtk::make_managed<OutcomeSection>(
          form_, [this] { engine::spawn(regenerateSecret(), alive_, "webhook secret"); });
      return form_.section(t.inboundAgentSectionOutcomes(), *outcome_, "outcomes");
    case SetupSection::tools:
      tools_ = Gtk::make_managed<ToolsSection>(form_, [this] { openToolPicker(); });
      return form_.section(t.inboundAgentSectionTools(), *tools_, "tools");
  }
  return nullptr;
}

// Builds the setup list of a receptionist made from a template. The matching template is optional:
// while the list is loading, has failed or holds no such id, the setup list is still built with
// found empty.
Gtk::Widget* InboundAgentDetailScreen::templateSettings() {
  const InboundAgent& agent = *editor().agent();
  if (!templatesWatched_) {
    // The header and the instructions' summary follow the templates list once it has come.
    templatesWatched_ = true;
    // The flag keeps this to one watch per screen. This method runs on each build of the template
    // form, and without the flag each rebuild would add a watch that queues further rebuilds.
    engine::watchWidget(ref_, inboundAgentTemplatesProvider(std::nullopt), GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<std::vector<InboundAgentTemplate>>& value) {
                          if (value.hasValue() && !value.isLoading() && built_ && form_.usesTemplate())
                            rebuildSoon();
                        });
  }
  std::optional<InboundAgentTemplate> found;
  // Kept as a local because list points into it. found is a copy, so it stays valid after this
  // value is gone.
  const engine::AsyncValue<std::vector<InboundAgentTemplate>> templates =
      ref_.read(inboundAgentTemplatesProvider(std::nullopt));
  // A failed reload can leave an older list in place; it is not used while the error stands.
  if (const std::vector<InboundAgentTemplate>* list = templates.valueOrNull();
      list && !templates.hasError()) {
    for (const InboundAgentTemplate& one : *list) {
      if (one.templateId == agent.templateId.value_or("")) {
        found = one;
        break;
      }
    }
  }
  // setupList_ belongs to the screen and not to the widget, so which sections are open, and
  // whether the rest are shown, carries over from one build to the next.
  return Gtk::make_managed<SetupList>(
      texts_, agent, setupList_,
      SetupListOptions{.found = std::move(found),
                       .content = [this](SetupSection section) { return setupContent(section); },
                       .rebuild = [this] { rebuildSoon(); }});
}

void InboundAgentDetailScreen::rebuildSoon() {
  // Not from inside the row that was pressed.
  const engine::AliveToken::Weak alive = alive_.weak();
  // The screen may be gone by the time the loop is idle, so the token is tested before editor()
  // touches a member. Each call queues its own build; two calls in a row rebuild twice.
  Glib::signal_idle().connect_once([this, alive] {
    if (alive && editor().agent()) buildEditor(nullptr);
  });
}

// Asks first, then has the editor fetch a new secret. The local outcome is the job's result,
// whereas outcome_ is the section on the screen.
engine::Task<void> InboundAgentDetailScreen::regenerateSecret() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, {.title = t.inboundAgentOutcomeWebhookSecretRegenerateConfirmTitle(),
              .message = t.inboundAgentOutcomeWebhookSecretRegenerateConfirmBody(),
              .confirmLabel = t.inboundAgentOutcomeWebhookSecretRegenerate(),
              .destructive = true});
  // The working copy is checked again after the dialog, because time has passed while it was open.
  if (!co_await std::move(asking) || !editor().agent()) co_return;
  // The secret's row follows the editor's state: its regenerate action stays off while this runs.
  engine::Task<bool> asked = editor().regenerateSecret();
  // settle turns an exception into a failed outcome, so the code below runs in both cases and the
  // row is redrawn either way.
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(asked));
  if (outcome.failed()) {
    logFailure(outcome.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
  } else if (outcome.value() && editor().agent()) {
    // The new secret is revealed at once. The flag lives in the form, so it has to be set before
    // renderSecret runs.
    form_.secretVisible = true;
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentOutcomeWebhookSecretRegenerated(), false,
                                          true);
  }
  if (outcome_) outcome_->renderSecret();
}

// The owner's numbers a text may go to, as the editor's checks need them. Null means the numbers
// have not been loaded; an empty list means they have and none qualifies. The two must stay apart,
// or a slow load would look like an owner without numbers.
OwnerTextNumbers InboundAgentDetailScreen::ownerNumbersForSave() {
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  const RegisteredNumbersData* loaded = numbers.valueOrNull();
  if (!loaded) return std::nullopt;
  std::vector<std::string> phones;
  for (const ProfileRegisteredNumber& owner : ownerTextNumbers(loaded->registeredNumbers))
    phones.push_back(*owner.phoneE164);
  return phones;
}

// Puts the service's refusal into the same error list as the editor's own checks, so showErrors
// can open the section, show the text and focus the combo box.
void InboundAgentDetailScreen::ownerNumberRefused() {
  // The service knows better than the list shown: read the numbers again and say why the save stopped.
  container_.invalidate(registeredNumbersProvider);
  editor().setError(editor_fields::smsPhone, texts_->inboundAgentOutcomeSmsPhoneNotVerified());
  showErrors();
}

// Sends the working copy and leaves the screen on success. There are four ends: a refused owner
// number goes to its field, another failure becomes a notification, false shows the field errors,
// and true reports the save and leaves.
engine::Task<void> InboundAgentDetailScreen::save() {
  const AppLocalizations& t = *texts_;
  if (!editor().agent() || editor().busy() || testing_) co_return;
  refreshActions();
  engine::Task<bool> saving = editor().save(t, ownerNumbersForSave());
  // Save is switched off directly, so a second press finds it insensitive; refreshActions sets it
  // from the editor's state again once the outcome is known.
  saveButton_->set_sensitive(false);
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(saving));
  refreshActions();
  // Tested before the general failure, which would otherwise catch the refusal and show a message
  // that does not point to the field.
  if (outcome.failed() && isOwnerTextNumberRefusal(outcome.error())) {
    logFailure(outcome.error());
    ownerNumberRefused();
  } else if (outcome.failed()) {
    logFailure(outcome.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
  } else if (!outcome.value()) {
    showErrors();
  } else {
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentSavedSnack(), false, true);
    leaveNow();
  }
}

// Switches answering on or off through the editor, which calls back into the prompts when it needs
// a decision. The prompts run while this coroutine waits, so capturing this and opening dialogs
// from them does not end the switch.
engine::Task<void> InboundAgentDetailScreen::toggle(bool on) {
  const AppLocalizations& t = *texts_;
  ActivationPrompts prompts{
      .confirmActivation = [this](std::int64_t credits) -> engine::Task<bool> {
        const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = texts_->inboundAgentActivateTitle(),
                                                  .message = texts_->workflowActivationQuote(credits),
                                                  .confirmLabel = texts_->workflowActivateReceptionist()});
        co_return co_await std::move(asking);
      },
      .openPlanSetup = [this]() -> engine::Task<void> {
        // Opens the plan's page and resumes once it is closed. The returned value is dropped, so
        // the caller learns only that the user is back.
        engine::Task<std::optional<bool>> detour = routeContext().router().pushForResult<bool>(kPlanTab);
        co_await std::move(detour);
      }};
  engine::Task<bool> switching = editor().setEnabled(t, on, std::move(prompts));
  refreshActions();
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(switching));
  if (outcome.failed()) {
    devError("Receptionist activation failed",
             {.name = kComponent, .error = engine::describeException(outcome.error())});
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
  } else if (!outcome.value() && !editor().errors().empty()) {
    showErrors();
  }
  // The switch shows the working copy's flag: it moves only when the service took the change.
  widgets::clear(*enableBox_);
  enableBox_->pack_start(*enableCard(), Gtk::PACK_SHRINK);
  enableBox_->show_all();
  refreshActions();
}

// Checks the working copy, then lets the editor save it and start the call. The call is read from
// the provider at each press, and an empty one ends the method at once, as does a test or other
// work under way.
engine::Task<void> InboundAgentDetailScreen::test() {
  const AppLocalizations& t = *texts_;
  const ReceptionistTestCall call = ref_.read(receptionistTestCallProvider);
  if (!editor().agent() || !call || testing_ || editor().busy()) co_return;
  // Field errors are found before testing_ is set, so this early end leaves no lock behind.
  if (!editor().validate(t, false)) {
    showErrors();
    co_return;
  }
  // From here until the flag is cleared, save(), assignNumber() and confirmDelete() return at once
  // and the action buttons are off.
  testing_ = true;
  refreshActions();
  // The save and the call's start are the editor's work: what they record lands if the screen goes.
  engine::Task<bool> testing = editor().testCall(t, ownerNumbersForSave(), call, firstRun_);
  const engine::JobOutcome<bool> started = co_await engine::settle(std::move(testing));
  if (started.failed()) {
    logFailure(started.error());
    // Prepaid refusals are the softphone's to show.
    if (callStartErrorNeedsOwnMessage(started.error()))
      widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(started.error(), t), true);
  } else if (!started.value() && !editor().errors().empty()) {
    // A false outcome means no call was started; its field errors are shown the same way as after
    // a save.
    showErrors();
  }
  testing_ = false;
  // Counted after failed starts as well as successful ones, so the recovery panel gets a new
  // attempt number for each test that was tried.
  ++previewAttempts_;
  if (panel_ && editor().agent()) panel_->configure(editor().agent()->agentId, previewAttempts_);
  refreshActions();
}

// Lets the user choose a number and saves it with the working copy. The choice and the save can
// both take long, so the token is checked after each wait, before a member is touched.
engine::Task<void> InboundAgentDetailScreen::assignNumber() {
  const AppLocalizations& t = *texts_;
  // One assignment at a time: a second press while one runs (a double click) does nothing.
  if (!editor().agent() || assigning_ || editor().busy() || testing_) co_return;
  const engine::AliveToken::Weak alive = alive_.weak();
  // Set before the chooser opens, not just before the save, so that the whole time of choosing
  // counts as one assignment.
  assigning_ = true;
  const auto finish = [this] {
    assigning_ = false;
    refreshActions();
  };
  engine::Task<std::optional<std::string>> asking = assignment_.choose(id_);
  const std::optional<std::string> chosen = co_await std::move(asking);
  if (!alive.alive()) co_return;
  // The editor may have changed while the chooser was open. No choice, no working copy or other
  // work in progress ends the assignment, and finish() releases the lock.
  if (!chosen || !editor().agent() || editor().busy()) {
    finish();
    co_return;
  }
  // The number goes out with every other pending edit; the editor gives the working copy its own number
  // back when the service refuses it.
  engine::Task<bool> saving = editor().assignNumber(t, *chosen, ownerNumbersForSave());
  refreshActions();
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(saving));
  if (!alive.alive()) co_return;
  // Cleared before buildEditor, because enableCard reads the flag while it builds. Leaving it to
  // finish() below would give the new card a disabled assign action.
  assigning_ = false;
  if (outcome.failed()) {
    logFailure(outcome.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
  } else if (!outcome.value()) {
    showErrors();
  } else {
    buildEditor(nullptr);
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentSavedSnack(), false, true);
  }
  finish();
}

// Confirms, deletes through the editor and leaves. The question differs for a receptionist that
// holds a number. A failure keeps the user on the screen with a message, and a false result keeps
// them there without one.
engine::Task<void> InboundAgentDetailScreen::confirmDelete() {
  const AppLocalizations& t = *texts_;
  if (!editor().agent() || editor().busy() || testing_) co_return;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, {.title = t.inboundAgentDeleteTitle(),
              .message = editor().agent()->hasNumber() ? t.inboundAgentDeleteBody()
                                                       : t.inboundAgentDeleteBodyNoNumber(),
              .confirmLabel = t.inboundAgentDelete(),
              .destructive = true});
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> removing = editor().remove();
  const engine::JobOutcome<bool> removed = co_await engine::settle(std::move(removing));
  if (removed.failed()) {
    logFailure(removed.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(removed.error(), t), true);
    co_return;
  }
  if (removed.value()) leaveNow();
}

// Leaves at once when nothing has changed and asks first when there are unsaved edits. While the
// editor is busy, the request to leave is ignored and the user has to repeat it.
engine::Task<void> InboundAgentDetailScreen::attemptLeave() {
  const AppLocalizations& t = *texts_;
  if (editor().busy()) co_return;
  if (editor().dirty()) {
    const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
    engine::Task<bool> asking =
        widgets::showAppConfirmDialog(modal, {.title = t.inboundAgentDiscardTitle(),
                                              .message = t.inboundAgentDiscardBody(),
                                              .confirmLabel = t.commonDiscard(),
                                              .destructive = true,
                                              .cancelText = t.inboundAgentDiscardKeepEditing()});
    if (!co_await std::move(asking)) co_return;
  }
  leaveNow();
}

// Save, delete and back all end here, and leaving_ lets only the first of them through, so the
// screen is not left twice. The actual leave() waits for the idle loop, after the calling
// coroutine or signal handler has finished, and is dropped if the screen is destroyed before that.
void InboundAgentDetailScreen::leaveNow() {
  if (leaving_) return;
  leaving_ = true;
  Glib::signal_idle().connect_once(sigc::track_obj([this] { leave(); }, *this));
}

}  // namespace velmora::receptionist
