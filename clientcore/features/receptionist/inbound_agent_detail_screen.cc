#include "clientcore/features/receptionist/inbound_agent_detail_screen.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/receptionist/inbound_agents_list_screen.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"
#include "clientcore/features/receptionist/state/owner_text_numbers.h"
#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"
#include "clientcore/features/receptionist/state/receptionist_tools.h"
#include "clientcore/features/receptionist/widgets/preview_recovery_panel.h"
#include "clientcore/features/receptionist/widgets/timezone_field.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {
namespace {

constexpr const char* kComponent = "inbound_agent_detail_screen";
constexpr const char* kPlanTab = "/profile?tab=1";
constexpr const char* kSelectNumber = "/profile/select-number";

std::string routeId(const RouteContext& context) {
  if (!context.routeState()) return "";
  const auto found = context.routeState()->pathParameters.find("id");
  return found == context.routeState()->pathParameters.end() ? "" : found->second;
}

bool queryFlag(const RouteContext& context, std::string_view key) {
  return context.routeState() && context.routeState()->queryParameter(key) == std::optional<std::string>("1");
}

Gtk::Button* labelled(const std::string& label, std::string_view style, const std::string& id,
                      std::optional<widgets::Glyph> icon = std::nullopt) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(style));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) content->pack_start(*widgets::makeGlyph(*icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  widgets::setAccessibleName(*button, label);
  widgets::setAutomationId(*button, id);
  return button;
}

void logFailure(const std::exception_ptr& error) {
  devError("Request failed", {.name = kComponent, .error = engine::describeException(error)});
}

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
  if (firstRun && voip->state().status == VoIPCallStatus::disconnected)
    throw StateError("Receptionist preview did not start");
}

}  // namespace

std::string webhookSecretMask(std::string_view secret) {
  // Counted in characters, not bytes: the service's secrets are ASCII, but nothing here depends on that.
  const auto length =
      static_cast<std::size_t>(g_utf8_strlen(secret.data(), static_cast<gssize>(secret.size())));
  std::string mask;
  for (std::size_t i = 0; i < std::clamp<std::size_t>(length, 8, 32); ++i) mask += "\u2022";
  return mask;
}

namespace detail {

ReceptionistTestCall softphoneReceptionistTestCall(engine::Ref& ref) {
  // The softphone is asked for only when a test call starts.
  engine::ProviderContainer* container = &ref.container();
  return [container](std::string agentId, bool firstRun) {
    return placeTestCall(*container, std::move(agentId), firstRun);
  };
}

}  // namespace detail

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
      editor_(container.read(apiClientProvider),
              {.confirmActivation = [this](std::int64_t credits) -> engine::Task<bool> {
                 const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
                 engine::Task<bool> asking = widgets::showAppConfirmDialog(
                     modal, {.title = texts_->inboundAgentActivateTitle(),
                             .message = texts_->workflowActivationQuote(credits),
                             .confirmLabel = texts_->workflowActivateReceptionist()});
                 co_return co_await std::move(asking);
               },
               .openPlanSetup = [this]() -> engine::Task<void> {
                 engine::Task<std::optional<bool>> detour =
                     routeContext().router().pushForResult<bool>(kPlanTab);
                 co_await std::move(detour);
               },
               .changed =
                   [this] {
                     container_.invalidate(inboundAgentsProvider);
                     container_.invalidate(inboundAgentProvider(id_));
                   }}) {
  setBackHandler([this] {
    if (toolPicker_.isOpen()) {
      toolPicker_.close();  // leaving the picker by the back control drops its working copy
      return;
    }
    engine::spawn(attemptLeave(), alive_, "leave receptionist editor");
  });
  engine::spawn(loadCalendarSuggestions(), alive_, "calendar suggestions");
  column().set_spacing(16);
  engine::watchWidget(
      ref_, inboundAgentProvider(id_), GTK_WIDGET(gobj()),
      [this](const engine::AsyncValue<std::optional<InboundAgent>>& value) { onValue(value); });
  show_all();
}

void InboundAgentDetailScreen::placeholder(Gtk::Widget* body) {
  clearColumn();
  column().pack_start(*body, Gtk::PACK_SHRINK);
  column().show_all();
}

void InboundAgentDetailScreen::onValue(const engine::AsyncValue<std::optional<InboundAgent>>& value) {
  const AppLocalizations& t = *texts_;
  if (value.hasError() && editor_.agent()) {
    buildEditor(value.error());
    return;
  }
  if (value.hasValue() && !value.isLoading()) {
    if (!value.value()) {
      auto* gone = Gtk::make_managed<Gtk::Label>(t.inboundAgentNotFound());
      gone->set_xalign(0);
      gone->set_line_wrap(true);
      widgets::setAutomationId(*gone, "inbound_agent.detail.not_found");
      placeholder(gone);
      return;
    }
    if (editor_.load(*value.value()) || !built_) buildEditor(nullptr);
    return;
  }
  if (value.hasError()) {
    placeholder(Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.invalidate(inboundAgentProvider(id_)); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentLoadError()}));
    return;
  }
  if (editor_.agent()) return;  // a reload under the working copy
  auto* skeleton =
      Gtk::make_managed<widgets::ReceptionistEditorSkeleton>(widgets::ReceptionistEditorSkeletonOptions{
          .previewLabel =
              preview_ || firstRun_ ? std::optional<std::string>(t.inboundAgentPreviewCall()) : std::nullopt,
          .semanticsLabel = t.profileAiReceptionistChecking()});
  widgets::setAutomationId(*skeleton, "inbound_agent.detail.loading");
  placeholder(skeleton);
}

void InboundAgentDetailScreen::buildEditor(std::exception_ptr refreshError) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  built_ = true;
  fields_.clear();
  calendarLists_.clear();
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
  if (!availability.isAvailable("receptionist_preview") || !availability.isAvailable("receptionist")) {
    auto* notice = Gtk::make_managed<Gtk::Label>(t.prepaidServiceUnavailable());
    notice->set_xalign(0);
    notice->set_line_wrap(true);
    notice->get_style_context()->add_class(std::string(theme::css::kWarningText));
    box.pack_start(*Gtk::make_managed<widgets::AppCard>(*notice), Gtk::PACK_SHRINK);
  }
  previewButton_ = nullptr;
  if (preview_ || firstRun_) box.pack_start(*firstRunPreviewCard(), Gtk::PACK_SHRINK);
  // Each build makes the sections it shows anew; the rows of a section not shown have no box.
  knowledgeRows_ = serviceRows_ = employeeRows_ = routingBox_ = secretBox_ = ownerNumberBox_ = nullptr;
  ownerNumberCombo_ = nullptr;
  toolsTile_ = nullptr;
  enableBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  enableBox_->pack_start(*enableCard(), Gtk::PACK_SHRINK);
  if (usesTemplate()) {
    // An enabled receptionist shows how it answers first; one still off shows what to set up first.
    if (agent.enabled) box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
    box.pack_start(*templateSettings(), Gtk::PACK_SHRINK);
    if (!agent.enabled) box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
  } else {
    box.pack_start(*enableBox_, Gtk::PACK_SHRINK);
    box.pack_start(*businessSection(), Gtk::PACK_SHRINK);
    box.pack_start(*personaSection(), Gtk::PACK_SHRINK);
    box.pack_start(*hoursSection(), Gtk::PACK_SHRINK);
    box.pack_start(*routingSection(), Gtk::PACK_SHRINK);
    box.pack_start(*calendarSection(), Gtk::PACK_SHRINK);
    box.pack_start(*employeesSection(), Gtk::PACK_SHRINK);
    box.pack_start(*servicesSection(), Gtk::PACK_SHRINK);
    box.pack_start(*knowledgeSection(), Gtk::PACK_SHRINK);
    box.pack_start(*toolsSection(), Gtk::PACK_SHRINK);
    box.pack_start(*limitsSection(), Gtk::PACK_SHRINK);
    box.pack_start(*escalationSection(), Gtk::PACK_SHRINK);
    box.pack_start(*outcomeSection(), Gtk::PACK_SHRINK);
  }
  panel_ = Gtk::make_managed<ReceptionistPreviewRecoveryPanel>(
      ref_, texts_, routeContext().router().rootNavigator(), agent.agentId);
  box.pack_start(*panel_, Gtk::PACK_SHRINK);

  testButton_ = labelled(t.inboundAgentTest(), theme::css::kOutlinedButton, "inbound_agent.detail.test",
                         widgets::Glyph::phone);
  testButton_->set_tooltip_text(t.inboundAgentTestTooltip());
  testButton_->signal_clicked().connect([this] { engine::spawn(test(), alive_, "receptionist test call"); });
  saveButton_ = labelled(t.commonSave(), theme::css::kFilledButton, "inbound_agent.detail.save");
  saveButton_->signal_clicked().connect([this] { engine::spawn(save(), alive_, "save receptionist"); });
  footer().pack_start(*testButton_, Gtk::PACK_SHRINK);
  footer().pack_start(*saveButton_, Gtk::PACK_SHRINK);
  box.show_all();
  footer().show_all();
  refreshActions();
}

void InboundAgentDetailScreen::refreshActions() {
  const bool locked = editor_.busy() || testing_;
  if (saveButton_) saveButton_->set_sensitive(!locked && editor_.dirty());
  const bool available = ref_.read(serviceAvailabilityProvider).isAvailable("receptionist_preview");
  const bool canCall = !locked && available && static_cast<bool>(ref_.read(receptionistTestCallProvider));
  if (testButton_) testButton_->set_sensitive(canCall);
  if (previewButton_) previewButton_->set_sensitive(canCall);
}

Gtk::Widget* InboundAgentDetailScreen::firstRunPreviewCard() {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentPreviewReadyTitle());
  title->set_xalign(0);
  title->set_line_wrap(true);
  theme::applyTextRole(*title, theme::TextRole::titleMedium);
  widgets::markHeading(*title);
  content->pack_start(*title, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Label>(t.inboundAgentPreviewReadyBody());
  body->set_xalign(0);
  body->set_line_wrap(true);
  body->set_margin_top(4);
  body->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*body, Gtk::PACK_SHRINK);
  previewButton_ = labelled(t.inboundAgentPreviewCall(), theme::css::kFilledButton,
                            "inbound_agent.first_run_preview.call", widgets::Glyph::phone);
  previewButton_->set_margin_top(16);
  previewButton_->signal_clicked().connect(
      [this] { engine::spawn(test(), alive_, "receptionist test call"); });
  content->pack_start(*previewButton_, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*content);
  widgets::setAutomationId(*card, "inbound_agent.first_run_preview");
  return card;
}

void InboundAgentDetailScreen::edited(InboundAgent next, const char* field) {
  editor_.set(std::move(next));
  if (field) {
    editor_.clearError(field);
    if (auto found = fields_.find(field); found != fields_.end()) found->second->setError(std::nullopt);
  }
  refreshActions();
}

void InboundAgentDetailScreen::showErrors() {
  if (usesTemplate() && !editor_.errors().empty()) {
    if (const std::optional<SetupSection> holder = setupSectionOfField(editor_.errors().front().first)) {
      const bool wasShown =
          expanded_.contains(*holder) &&
          (showMore_ || std::find(priorities_->begin(), priorities_->end(), *holder) != priorities_->end());
      expanded_.insert(*holder);
      if (std::find(priorities_->begin(), priorities_->end(), *holder) == priorities_->end())
        showMore_ = true;
      if (!wasShown) buildEditor(nullptr);
    }
  }
  for (auto& [id, widget] : fields_) widget->setError(editor_.errorOf(id));
  renderOwnerNumber();
  if (!editor_.errors().empty()) {
    widgets::AppNotificationOverlay::show(*this, editor_.errors().front().second, true);
    if (auto found = fields_.find(editor_.errors().front().first); found != fields_.end())
      found->second->editable().grab_focus();
    else if (editor_.errors().front().first == editor_fields::smsPhone && ownerNumberCombo_)
      ownerNumberCombo_->grab_focus();
  }
}

Gtk::Widget* InboundAgentDetailScreen::section(const std::string& title, Gtk::Widget& content,
                                               const std::string& id) {
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  if (usesTemplate()) {
    // In the settings list the row above gives the heading and the card.
    frame->pack_start(content, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*frame, "inbound_agent.section." + id);
    return frame;
  }
  auto* header = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{4, 8, 4, 8});
  frame->pack_start(*header, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(content);
  frame->pack_start(*card, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*frame, "inbound_agent.section." + id);
  return frame;
}

widgets::AppTextField* InboundAgentDetailScreen::field(
    const std::string& label, const std::string& value, const std::string& id,
    std::function<void(InboundAgent&, const std::string&)> apply, const char* fieldId, int lines,
    std::optional<std::string> hint, std::optional<std::string> helper) {
  auto controller = std::make_shared<widgets::TextController>(value);
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = label,
                  .controller = controller,
                  .hint = std::move(hint),
                  .helper = std::move(helper),
                  .error = fieldId ? editor_.errorOf(fieldId) : std::nullopt,
                  .inputAction = widgets::InputAction::next,
                  .maxLines = lines,
                  .onChanged = [this, apply = std::move(apply), fieldId](const std::string& text) {
                    if (!editor_.agent()) return;
                    InboundAgent next = *editor_.agent();
                    apply(next, text);
                    edited(std::move(next), fieldId);
                  }});
  widgets::setAutomationId(*input, "inbound_agent.field." + id);
  if (fieldId) fields_[fieldId] = input;
  return input;
}

Gtk::Widget* InboundAgentDetailScreen::enableCard() {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  std::vector<Gtk::Widget*> rows;
  const std::string subtitle =
      !agent.hasNumber() ? t.inboundAgentDraftNoNumberSubtitle()
      : agent.enabled
          ? t.inboundAgentEnabledOnSubtitle(PhoneNumberService::formatForDisplayLtr(agent.didPhoneE164))
          : t.inboundAgentEnabledOffSubtitle();
  auto* answer = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .title = t.inboundAgentEnabledTitle(),
             .subtitle = subtitle,
             .switchValue = agent.enabled,
             .onSwitchChanged =
                 [this](bool on) {
                   Glib::signal_idle().connect_once(sigc::track_obj(
                       [this, on] { engine::spawn(toggle(on), alive_, "answer calls"); }, *this));
                 },
             .enabled = agent.hasNumber() && !editor_.busy()});
  widgets::setAutomationId(*answer, "inbound_agent.enable.answer");
  rows.push_back(answer);
  if (!agent.hasNumber()) {
    auto* assign = labelled(t.inboundAgentAssignPhoneNumber(), theme::css::kOutlinedButton,
                            "inbound_agent.enable.assign", widgets::Glyph::phone);
    assign->set_halign(Gtk::ALIGN_END);
    assign->set_margin_top(12);
    assign->set_margin_bottom(12);
    assign->set_margin_end(12);
    assign->set_sensitive(!editor_.busy() && !testing_ && !assigning_);
    assign->signal_clicked().connect([this] { engine::spawn(assignNumber(), alive_, "assign a number"); });
    rows.push_back(assign);
  }
  auto* record = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.inboundAgentRecordCalls(),
                                     .switchValue = agent.recordCalls.value_or(true),
                                     .onSwitchChanged = [this](bool on) {
                                       InboundAgent next = *editor_.agent();
                                       next.recordCalls = on;
                                       edited(std::move(next));
                                     }});
  widgets::setAutomationId(*record, "inbound_agent.enable.record");
  rows.push_back(record);
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
}

Gtk::Widget* InboundAgentDetailScreen::businessSection() {
  const AppLocalizations& t = *texts_;
  const BusinessProfile profile = editor_.agent()->businessProfile.value_or(BusinessProfile{});
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  const auto profileField = [&](const std::string& label, const std::string& value, const std::string& id,
                                std::string BusinessProfile::*member) {
    content->pack_start(*field(label, value, id,
                               [member](InboundAgent& a, const std::string& text) {
                                 BusinessProfile next = a.businessProfile.value_or(BusinessProfile{});
                                 next.*member = text;
                                 a.businessProfile = next;
                               }),
                        Gtk::PACK_SHRINK);
  };
  profileField(t.inboundAgentFieldBusinessName(), profile.name, "business_name", &BusinessProfile::name);
  profileField(t.inboundAgentFieldBusinessType(), profile.type, "business_type", &BusinessProfile::type);
  profileField(t.inboundAgentFieldBusinessAddress(), profile.address, "business_address",
               &BusinessProfile::address);
  const i18n::Locale ui = i18n::parseLocaleTag(texts_->localeName());
  auto* zone = Gtk::make_managed<TimezoneField>(
      texts_, TimezoneFieldOptions{.label = t.inboundAgentFieldBusinessTimezone(),
                                   .value = profile.timezone,
                                   .ui = ui,
                                   .onChanged = [this](const std::string& stored) {
                                     if (!editor_.agent()) return;
                                     InboundAgent next = *editor_.agent();
                                     BusinessProfile changed =
                                         next.businessProfile.value_or(BusinessProfile{});
                                     changed.timezone = stored;
                                     next.businessProfile = changed;
                                     edited(std::move(next));
                                   }});
  widgets::setAutomationId(zone->input(), "inbound_agent.field.business_timezone");
  content->pack_start(*zone, Gtk::PACK_SHRINK);
  content->pack_start(*languagePicker(ui), Gtk::PACK_SHRINK);
  return section(t.inboundAgentSectionBusiness(), *content, "business");
}

Gtk::Widget* InboundAgentDetailScreen::personaSection() {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->pack_start(*field(
                          t.inboundAgentFieldGreeting(), agent.greeting, "greeting",
                          [](InboundAgent& a, const std::string& text) { a.greeting = text; },
                          editor_fields::greeting, 2, t.inboundAgentGreetingHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentFieldPersona(), agent.persona, "persona",
                          [](InboundAgent& a, const std::string& text) { a.persona = text; }, nullptr, 4),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentToneLabel(), agent.tone, "tone",
                          [](InboundAgent& a, const std::string& text) { a.tone = text; }, nullptr, 1,
                          t.inboundAgentToneHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentFieldObjective(), agent.objective, "objective",
                          [](InboundAgent& a, const std::string& text) { a.objective = text; }, nullptr, 2),
                      Gtk::PACK_SHRINK);
  auto* voice = Gtk::make_managed<AIVoiceDropdown>(
      texts_, container_,
      AIVoiceDropdownOptions{.service = "receptionist",
                             .label = t.inboundAgentFieldVoice(),
                             .model = agent.aiModel,
                             .voice = agent.voice,
                             .onChanged = [this](const std::string& chosen) {
                               if (!editor_.agent()) return;
                               InboundAgent next = *editor_.agent();
                               next.voice = chosen;
                               edited(std::move(next));
                             }});
  auto* model = Gtk::make_managed<AIModelDropdown>(
      texts_, container_,
      AIModelDropdownOptions{.service = "receptionist",
                             .label = t.inboundAgentModelLabel(),
                             .value = agent.aiModel,
                             .onChanged = [this, voice](const std::string& chosen) {
                               if (!editor_.agent()) return;
                               InboundAgent next = *editor_.agent();
                               // The voice follows the model when the catalogue is at hand; nothing waits for
                               // it, and a catalogue still loading or failed keeps the voice.
                               const engine::AsyncValue<AIModelsResponse> catalogue =
                                   container_.read(aiModelOptionsProvider("receptionist"));
                               if (const AIModelsResponse* models = catalogue.valueOrNull()) {
                                 const std::string reconciled = models->reconcileVoice(chosen, next.voice);
                                 if (!reconciled.empty()) next.voice = reconciled;
                               }
                               next.aiModel = chosen;
                               voice->update(next.aiModel, next.voice);
                               edited(std::move(next));
                             }});
  widgets::setAutomationId(*model, "inbound_agent.field.ai_model");
  widgets::setAutomationId(*voice, "inbound_agent.field.voice");
  content->pack_start(*model, Gtk::PACK_SHRINK);
  content->pack_start(*voice, Gtk::PACK_SHRINK);
  return section(t.inboundAgentSectionPersona(), *content, "persona");
}

Gtk::Widget* InboundAgentDetailScreen::languagePicker(const i18n::Locale& ui) {
  const AppLocalizations& t = *texts_;
  const std::string current = editor_.agent()->locale;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* label = Gtk::make_managed<Gtk::Label>(t.inboundAgentFieldLocale());
  label->set_xalign(0);
  theme::setCssClass(*label, theme::css::kFieldLabel);
  theme::applyTextRole(*label, theme::TextRole::labelLarge);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<Gtk::ComboBoxText>();
  field->set_hexpand(true);
  std::vector<PickerEntry> entries;
  for (const fields::LanguageEntry& entry : fields::callLanguageEntries(current, t, ui))
    entries.push_back({entry.tag, entry.label});
  fillPickerField(*field, entries, current);
  widgets::setAccessibleName(*field, t.inboundAgentFieldLocale());
  widgets::setAutomationId(*field, "inbound_agent.field.locale");
  field->signal_changed().connect([this, field] {
    const Glib::ustring tag = field->get_active_id();
    if (field->get_active_row_number() < 0 || !editor_.agent()) return;
    if (editor_.agent()->locale == tag.raw()) return;
    InboundAgent next = *editor_.agent();
    next.locale = tag.raw();
    edited(std::move(next));
  });
  box->pack_start(*field, Gtk::PACK_SHRINK);
  return box;
}

bool InboundAgentDetailScreen::use24h() const {
  theme::AppTheme* theme = theme::AppTheme::of(*this);
  return widgets::use24HourClock(theme && theme->desktop().always24HourClock(), texts_->localeName());
}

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

Gtk::Widget* InboundAgentDetailScreen::hoursSection() {
  auto* rows = Gtk::make_managed<DayHoursRows>(
      texts_, DayHoursRowsOptions{.hours = editor_.agent()->businessHours,
                                  .use24h = use24h(),
                                  .automationId = "inbound_agent.hours",
                                  .pickTime = timePicker(),
                                  .onChanged = [this](std::vector<DayHours> next) {
                                    InboundAgent agent = *editor_.agent();
                                    agent.businessHours = std::move(next);
                                    edited(std::move(agent));
                                  }});
  return section(texts_->inboundAgentSectionHours(), *rows, "hours");
}

Gtk::Widget* InboundAgentDetailScreen::servicesSection() {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  serviceRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content->pack_start(*serviceRows_, Gtk::PACK_SHRINK);
  auto* add = labelled(t.inboundAgentServicesAdd(), theme::css::kTextButton, "inbound_agent.services.add",
                       widgets::Glyph::plus);
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor_.agent();
    next.serviceCatalog.push_back(ServiceItem{});
    edited(std::move(next));
    renderServiceRows();
  });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*add), Gtk::PACK_SHRINK);
  renderServiceRows();
  return section(t.inboundAgentSectionServices(), *content, "services");
}

void InboundAgentDetailScreen::renderServiceRows() {
  if (!serviceRows_) return;
  const AppLocalizations& t = *texts_;
  // Every row is made anew from its entry, so that after a removal no field keeps the text of another row.
  widgets::clear(*serviceRows_);
  const InboundAgent& agent = *editor_.agent();
  const std::vector<ServiceItem>& services = agent.serviceCatalog;
  for (std::size_t index = 0; index < services.size(); ++index) {
    const ServiceItem& item = services[index];
    const std::string n = std::to_string(index);
    if (index > 0) {
      auto* divider = Gtk::make_managed<Gtk::Separator>();
      divider->set_margin_top(12);
      divider->set_margin_bottom(12);
      serviceRows_->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    const auto change = [this, index](const std::function<void(ServiceItem&)>& apply) {
      InboundAgent next = *editor_.agent();
      if (index >= next.serviceCatalog.size()) return;
      apply(next.serviceCatalog[index]);
      edited(std::move(next));
    };
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    fields->pack_start(*field(t.inboundAgentServiceName(), item.name, "service_name." + n,
                              [index](InboundAgent& a, const std::string& text) {
                                if (index < a.serviceCatalog.size()) a.serviceCatalog[index].name = text;
                              }),
                       Gtk::PACK_SHRINK);
    auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    pair->set_homogeneous(true);
    auto durationText = std::make_shared<widgets::TextController>(
        item.durationMinutes > 0 ? std::to_string(item.durationMinutes) : std::string());
    auto* duration = Gtk::make_managed<widgets::AppTextField>(
        texts_,
        widgets::AppTextFieldOptions{
            .label = t.inboundAgentServiceDuration(),
            .controller = durationText,
            .keyboardType = widgets::KeyboardType::number,
            .inputAction = widgets::InputAction::next,
            .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(6)},
            .onChanged = [change](const std::string& text) {
              change([&text](ServiceItem& s) { s.durationMinutes = text.empty() ? 0 : std::stoll(text); });
            }});
    widgets::setAutomationId(*duration, "inbound_agent.field.service_duration." + n);
    pair->pack_start(*duration, Gtk::PACK_EXPAND_WIDGET);
    pair->pack_start(*field(t.inboundAgentServicePrice(), item.price, "service_price." + n,
                            [index](InboundAgent& a, const std::string& text) {
                              if (index < a.serviceCatalog.size()) a.serviceCatalog[index].price = text;
                            }),
                     Gtk::PACK_EXPAND_WIDGET);
    fields->pack_start(*pair, Gtk::PACK_SHRINK);
    fields->pack_start(*field(t.inboundAgentServiceNotes(), item.notes, "service_notes." + n,
                              [index](InboundAgent& a, const std::string& text) {
                                if (index < a.serviceCatalog.size()) a.serviceCatalog[index].notes = text;
                              }),
                       Gtk::PACK_SHRINK);
    fields->pack_start(
        *Gtk::make_managed<BookingHoursBlock>(
            texts_, BookingHoursOptions{.hours = item.workingHours,
                                        .base = hours::bookingHoursBase(agent),
                                        .use24h = use24h(),
                                        .automationId = "inbound_agent.service." + n + ".booking",
                                        .pickTime = timePicker(),
                                        .onChanged =
                                            [change](std::vector<DayHours> next) {
                                              change([&next](ServiceItem& s) {
                                                s.workingHours = std::move(next);
                                              });
                                            }}),
        Gtk::PACK_SHRINK);
    if (!agent.employees.empty()) {
      auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentServiceAssignedTitle());
      title->set_xalign(0);
      theme::applyTextRole(*title, theme::TextRole::titleSmall);
      fields->pack_start(*title, Gtk::PACK_SHRINK);
      auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentServiceAssignedHint());
      hint->set_xalign(0);
      hint->set_line_wrap(true);
      hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      fields->pack_start(*hint, Gtk::PACK_SHRINK);
      auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
      for (const EmployeeBinding& employee : agent.employees) {
        const std::string id = employee.employeeId;
        const bool chosen = std::find(item.assignedEmployeeIds.begin(), item.assignedEmployeeIds.end(), id) !=
                            item.assignedEmployeeIds.end();
        auto holder = std::make_shared<widgets::AppChip*>(nullptr);
        auto* chip = Gtk::make_managed<widgets::AppChip>(
            t, widgets::AppChipOptions{.label = employee.displayName.empty() ? id : employee.displayName,
                                       .selected = chosen,
                                       .onTap = [change, id, holder] {
                                         widgets::AppChip* self = *holder;
                                         const bool now = !self->selected();
                                         self->setSelected(now);
                                         change([&](ServiceItem& s) {
                                           s.assignedEmployeeIds =
                                               hours::withStaffChoice(s.assignedEmployeeIds, id, now);
                                         });
                                       }});
        *holder = chip;
        widgets::setAutomationId(*chip, "inbound_agent.service." + n + ".staff." + id);
        chips->add(*chip);
      }
      fields->pack_start(*chips, Gtk::PACK_SHRINK);
    }
    row->pack_start(*fields, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
    remove->add(*widgets::makeGlyph(widgets::Glyph::trash, 20));
    remove->set_valign(Gtk::ALIGN_START);
    remove->set_tooltip_text(t.inboundAgentServiceRemove());
    widgets::setAccessibleName(*remove, t.inboundAgentServiceRemove());
    widgets::setAutomationId(*remove, "inbound_agent.service.remove." + n);
    remove->signal_clicked().connect([this, index] {
      InboundAgent next = *editor_.agent();
      if (index < next.serviceCatalog.size()) next.serviceCatalog.erase(next.serviceCatalog.begin() + index);
      edited(std::move(next));
      const engine::AliveToken::Weak alive = alive_.weak();
      Glib::signal_idle().connect_once([this, alive] {
        if (alive) renderServiceRows();
      });
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*row, "inbound_agent.service.row." + n);
    serviceRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  serviceRows_->show_all();
}

namespace {

// The one column of a calendar suggestion list: the calendar's name.
class CalendarColumns : public Gtk::TreeModelColumnRecord {
 public:
  CalendarColumns() { add(name); }
  Gtk::TreeModelColumn<Glib::ustring> name;
};

const CalendarColumns& calendarColumns() {
  static const CalendarColumns columns;
  return columns;
}

void fillCalendarList(const Glib::RefPtr<Gtk::ListStore>& list,
                      const std::vector<staff::CalendarSuggestion>& suggestions) {
  list->clear();
  for (const staff::CalendarSuggestion& one : staff::matchingCalendars(suggestions, ""))
    (*list->append())[calendarColumns().name] = one.name;
}

}  // namespace

engine::Task<void> InboundAgentDetailScreen::loadCalendarSuggestions() {
  const std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getCalendars();
  const engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  // A failure only means no suggestions: typing a name still works.
  if (outcome.failed()) co_return;
  calendarSuggestions_ = staff::calendarSuggestionsFrom(outcome.value());
  for (const Glib::RefPtr<Gtk::ListStore>& list : calendarLists_)
    fillCalendarList(list, calendarSuggestions_);
}

widgets::AppTextField* InboundAgentDetailScreen::calendarNameField(
    const std::string& id, const std::string& name, const std::string& label, const std::string& helper,
    const std::string& automationId, std::function<void(const std::string&)> onChanged) {
  auto controller = std::make_shared<widgets::TextController>(name.empty() ? id : name);
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = label,
                                           .controller = controller,
                                           .helper = helper,
                                           .inputAction = widgets::InputAction::next,
                                           .onChanged = std::move(onChanged),
                                           .autocorrect = false});
  widgets::setAutomationId(*input, automationId);
  if (Gtk::Entry* entry = input->entry()) {
    Glib::RefPtr<Gtk::ListStore> list = Gtk::ListStore::create(calendarColumns());
    fillCalendarList(list, calendarSuggestions_);
    calendarLists_.push_back(list);
    Glib::RefPtr<Gtk::EntryCompletion> completion = Gtk::EntryCompletion::create();
    completion->set_model(list);
    completion->set_text_column(calendarColumns().name);
    completion->set_minimum_key_length(0);
    completion->set_popup_single_match(true);
    // Any calendar whose name holds what is typed, whatever its case; all of them for an empty field.
    completion->set_match_func([](const Glib::ustring& typed, const Gtk::TreeModel::const_iterator& row) {
      const Glib::ustring name = (*row)[calendarColumns().name];
      return !staff::matchingCalendars({{name, name, "internal"}}, typed.raw()).empty();
    });
    entry->set_completion(completion);
    entry->signal_focus_in_event().connect(
        [entry](GdkEventFocus*) {
          if (Glib::RefPtr<Gtk::EntryCompletion> shown = entry->get_completion()) shown->complete();
          return false;
        },
        false);
  }
  return input;
}

widgets::AppTextField* InboundAgentDetailScreen::minutesField(const std::string& label, std::int64_t value,
                                                              bool zeroShown, const std::string& automationId,
                                                              std::function<void(std::int64_t)> onChanged,
                                                              std::int64_t whenEmpty) {
  auto controller = std::make_shared<widgets::TextController>(value > 0 || zeroShown ? std::to_string(value)
                                                                                     : std::string());
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = label,
                  .controller = controller,
                  .keyboardType = widgets::KeyboardType::number,
                  .inputAction = widgets::InputAction::next,
                  .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(6)},
                  .onChanged = [onChanged = std::move(onChanged), whenEmpty](const std::string& text) {
                    onChanged(text.empty() ? whenEmpty : std::stoll(text));
                  }});
  widgets::setAutomationId(*input, automationId);
  return input;
}

Gtk::Widget* InboundAgentDetailScreen::employeesSection() {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentEmployeesHint());
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  theme::applyTextRole(*hint, theme::TextRole::bodySmall);
  hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*hint, Gtk::PACK_SHRINK);
  employeeRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content->pack_start(*employeeRows_, Gtk::PACK_SHRINK);
  auto* add = labelled(t.inboundAgentEmployeesAdd(), theme::css::kTextButton, "inbound_agent.staff.add",
                       widgets::Glyph::plus);
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor_.agent();
    next.employees.push_back(staff::newEmployee());
    edited(std::move(next));
    renderEmployeeRows();
    renderServiceRows();  // their "Performed by" choice lists the staff
  });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*add), Gtk::PACK_SHRINK);
  renderEmployeeRows();
  return section(t.inboundAgentSectionEmployees(), *content, "staff");
}

void InboundAgentDetailScreen::renderEmployeeRows() {
  if (!employeeRows_) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*employeeRows_);
  const InboundAgent& agent = *editor_.agent();
  for (std::size_t index = 0; index < agent.employees.size(); ++index) {
    const EmployeeBinding& member = agent.employees[index];
    const std::string n = std::to_string(index);
    if (index > 0) {
      auto* divider = Gtk::make_managed<Gtk::Separator>();
      divider->set_margin_top(12);
      divider->set_margin_bottom(12);
      employeeRows_->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    const auto change = [this, index](const std::function<void(EmployeeBinding&)>& apply) {
      InboundAgent next = *editor_.agent();
      if (index >= next.employees.size()) return;
      apply(next.employees[index]);
      edited(std::move(next));
    };
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* idField = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = t.inboundAgentEmployeeId(),
                    .controller = std::make_shared<widgets::TextController>(member.employeeId),
                    .helper = t.inboundAgentEmployeeIdHint(),
                    .onChanged =
                        [change](const std::string& text) {
                          change([&text](EmployeeBinding& e) { e.employeeId = text; });
                        },
                    .autocorrect = false});
    widgets::setAutomationId(*idField, "inbound_agent.field.staff_id." + n);
    auto* name = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = t.inboundAgentEmployeeNameLabel(),
                    .controller = std::make_shared<widgets::TextController>(member.displayName),
                    .inputAction = widgets::InputAction::next,
                    .capitalization = widgets::Capitalization::words,
                    .onChanged = [change, idField](const std::string& text) {
                      std::string id;
                      change([&](EmployeeBinding& e) {
                        e = staff::renamed(e, text);
                        id = e.employeeId;
                      });
                      // The id field shows the id that follows the name.
                      if (idField->text() != id) idField->controller().setText(id);
                    }});
    widgets::setAutomationId(*name, "inbound_agent.field.staff_name." + n);
    fields->pack_start(*name, Gtk::PACK_SHRINK);
    fields->pack_start(
        *calendarNameField(member.calendarId, member.calendarName, t.inboundAgentCalendarNameLabel(),
                           t.inboundAgentEmployeeCalendarHint(), "inbound_agent.field.staff_calendar." + n,
                           [change](const std::string& text) {
                             change([&text](EmployeeBinding& e) {
                               e.calendarName = text;
                               e.calendarId = text;
                             });
                           }),
        Gtk::PACK_SHRINK);
    auto* buffers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buffers->set_homogeneous(true);
    buffers->pack_start(
        *minutesField(t.inboundAgentCalendarBufferBefore(), member.bufferBeforeMinutes, false,
                      "inbound_agent.field.staff_before." + n,
                      [change](std::int64_t minutes) {
                        change([minutes](EmployeeBinding& e) { e.bufferBeforeMinutes = minutes; });
                      }),
        Gtk::PACK_EXPAND_WIDGET);
    buffers->pack_start(
        *minutesField(t.inboundAgentCalendarBufferAfter(), member.bufferAfterMinutes, false,
                      "inbound_agent.field.staff_after." + n,
                      [change](std::int64_t minutes) {
                        change([minutes](EmployeeBinding& e) { e.bufferAfterMinutes = minutes; });
                      }),
        Gtk::PACK_EXPAND_WIDGET);
    fields->pack_start(*buffers, Gtk::PACK_SHRINK);
    auto* active = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* activeTitle = Gtk::make_managed<Gtk::Label>(t.inboundAgentEmployeeActive());
    activeTitle->set_xalign(0);
    active->pack_start(*activeTitle, Gtk::PACK_EXPAND_WIDGET);
    auto* activeSwitch = Gtk::make_managed<Gtk::Switch>();
    activeSwitch->set_active(member.active);
    activeSwitch->set_valign(Gtk::ALIGN_CENTER);
    widgets::setAccessibleName(*activeSwitch, t.inboundAgentEmployeeActive());
    widgets::setAutomationId(*activeSwitch, "inbound_agent.staff." + n + ".active");
    activeSwitch->property_active().signal_changed().connect([change, activeSwitch] {
      const bool on = activeSwitch->get_active();
      change([on](EmployeeBinding& e) { e.active = on; });
    });
    active->pack_end(*activeSwitch, Gtk::PACK_SHRINK);
    fields->pack_start(*active, Gtk::PACK_SHRINK);
    fields->pack_start(
        *Gtk::make_managed<BookingHoursBlock>(
            texts_, BookingHoursOptions{.hours = member.workingHours,
                                        .base = hours::bookingHoursBase(agent),
                                        .use24h = use24h(),
                                        .automationId = "inbound_agent.staff." + n + ".booking",
                                        .pickTime = timePicker(),
                                        .onChanged =
                                            [change](std::vector<DayHours> next) {
                                              change([&next](EmployeeBinding& e) {
                                                e.workingHours = std::move(next);
                                              });
                                            }}),
        Gtk::PACK_SHRINK);
    auto* advanced = Gtk::make_managed<Gtk::Expander>(t.commonAdvanced());
    advanced->add(*idField);
    widgets::setAutomationId(*advanced, "inbound_agent.staff." + n + ".advanced");
    fields->pack_start(*advanced, Gtk::PACK_SHRINK);
    row->pack_start(*fields, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
    remove->add(*widgets::makeGlyph(widgets::Glyph::trash, 20));
    remove->set_valign(Gtk::ALIGN_START);
    remove->set_tooltip_text(t.inboundAgentEmployeeRemove());
    widgets::setAccessibleName(*remove, t.inboundAgentEmployeeRemove());
    widgets::setAutomationId(*remove, "inbound_agent.staff.remove." + n);
    remove->signal_clicked().connect([this, index] {
      InboundAgent next = *editor_.agent();
      if (index < next.employees.size()) next.employees.erase(next.employees.begin() + index);
      edited(std::move(next));
      const engine::AliveToken::Weak alive = alive_.weak();
      Glib::signal_idle().connect_once([this, alive] {
        if (!alive) return;
        renderEmployeeRows();
        renderServiceRows();
      });
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*row, "inbound_agent.staff.row." + n);
    employeeRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  employeeRows_->show_all();
}

Gtk::Widget* InboundAgentDetailScreen::calendarSection() {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  const CalendarBindings shown = agent.calendarBindings.value_or(staff::defaultCalendar());
  // Every edit starts from the bindings as they are now (the default until the first one is stored).
  const auto change = [this](const std::function<void(CalendarBindings&)>& apply) {
    InboundAgent next = *editor_.agent();
    CalendarBindings bindings = next.calendarBindings.value_or(staff::defaultCalendar());
    apply(bindings);
    next.calendarBindings = bindings;
    edited(std::move(next));
  };
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* description = Gtk::make_managed<Gtk::Label>(t.inboundAgentCalendarInternalDescription());
  description->set_xalign(0);
  description->set_line_wrap(true);
  theme::applyTextRole(*description, theme::TextRole::bodySmall);
  description->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*description, Gtk::PACK_SHRINK);
  auto* sync = labelled(t.inboundAgentCalendarSyncLink(), theme::css::kTextButton,
                        "inbound_agent.calendar.sync", widgets::Glyph::link);
  sync->signal_clicked().connect([this] { routeContext().router().push("/settings/integrations"); });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*sync), Gtk::PACK_SHRINK);
  content->pack_start(
      *calendarNameField(shown.calendarId, shown.calendarName, t.inboundAgentCalendarId(),
                         t.inboundAgentCalendarInternalHint(), "inbound_agent.field.calendar_name",
                         [change](const std::string& text) {
                           change(
                               [&text](CalendarBindings& b) { b = staff::withCalendarName(b, text, text); });
                         }),
      Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<BookingHoursBlock>(
                          texts_, BookingHoursOptions{.hours = shown.workingHours,
                                                      .base = agent.businessHours,
                                                      .use24h = use24h(),
                                                      .automationId = "inbound_agent.calendar.booking",
                                                      .pickTime = timePicker(),
                                                      .onChanged =
                                                          [change](std::vector<DayHours> next) {
                                                            change([&next](CalendarBindings& b) {
                                                              b.workingHours = std::move(next);
                                                            });
                                                          }}),
                      Gtk::PACK_SHRINK);
  const std::string slotLabel = agent.serviceCatalog.empty() ? t.inboundAgentCalendarSlotMinutes()
                                                             : t.inboundAgentCalendarDefaultDuration();
  auto* numbers = Gtk::make_managed<CalendarNumbersRow>(
      *minutesField(
          slotLabel, shown.slotDurationMinutes, true, "inbound_agent.field.calendar_slot",
          [change](std::int64_t minutes) {
            change([minutes](CalendarBindings& b) { b.slotDurationMinutes = minutes; });
          },
          30),
      *minutesField(t.inboundAgentCalendarBufferBefore(), shown.bufferBeforeMinutes, true,
                    "inbound_agent.field.calendar_before",
                    [change](std::int64_t minutes) {
                      change([minutes](CalendarBindings& b) { b.bufferBeforeMinutes = minutes; });
                    }),
      *minutesField(t.inboundAgentCalendarBufferAfter(), shown.bufferAfterMinutes, true,
                    "inbound_agent.field.calendar_after", [change](std::int64_t minutes) {
                      change([minutes](CalendarBindings& b) { b.bufferAfterMinutes = minutes; });
                    }));
  widgets::setAutomationId(*numbers, "inbound_agent.calendar.numbers");
  content->pack_start(*numbers, Gtk::PACK_SHRINK);
  return section(t.inboundAgentCalendarSectionTitle(), *content, "calendar");
}

Gtk::Widget* InboundAgentDetailScreen::toolsSection() {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  const std::vector<std::string> enabled = tools::enabledTools(agent);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (std::string_view tool : tools::toggledTools()) {
    const std::string label = tools::toolLabel(t, tool);
    const std::string description = tools::toolDescription(t, tool);
    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = Gtk::make_managed<Gtk::Label>(label);
    title->set_xalign(0);
    title->set_line_wrap(true);
    text->pack_start(*title, Gtk::PACK_SHRINK);
    if (!description.empty()) {
      auto* subtitle = Gtk::make_managed<Gtk::Label>(description);
      subtitle->set_xalign(0);
      subtitle->set_line_wrap(true);
      theme::applyTextRole(*subtitle, theme::TextRole::bodySmall);
      subtitle->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      text->pack_start(*subtitle, Gtk::PACK_SHRINK);
    }
    // The stylesheet spaces the box from its label on the left only; right to left the label needs the gap.
    if (Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL) text->set_margin_start(8);
    auto* check = Gtk::make_managed<Gtk::CheckButton>();
    check->add(*text);
    check->set_active(std::find(enabled.begin(), enabled.end(), tool) != enabled.end());
    widgets::setAccessibleName(*check, label);
    if (!description.empty()) widgets::setAccessibleDescription(*check, description);
    widgets::setAutomationId(*check, "inbound_agent.tool." + std::string(tool));
    check->signal_toggled().connect([this, check, name = std::string(tool)] {
      if (!editor_.agent()) return;
      edited(tools::withBuiltInTool(*editor_.agent(), name, check->get_active()));
    });
    content->pack_start(*check, Gtk::PACK_SHRINK);
  }
  auto* tile = Gtk::make_managed<widgets::IntegrationToolsTile>(
      ref_, texts_,
      widgets::IntegrationToolsTileOptions{.choice = tools::connectedToolsChoice(agent),
                                           .onTap = [this] { openToolPicker(); },
                                           .title = t.inboundAgentMcpToolsTitle(),
                                           .padding = widgets::Insets::symmetric(0, 12)});
  widgets::setAutomationId(*tile, "receptionist-integration-tools-summary");
  toolsTile_ = tile;
  content->pack_start(*tile, Gtk::PACK_SHRINK);
  return section(t.inboundAgentSectionTools(), *content, "tools");
}

void InboundAgentDetailScreen::openToolPicker() {
  if (!editor_.agent()) return;
  toolPicker_.open(
      texts_, routeContext(), container_,
      ToolPickerCoverOptions{.initialSelection = tools::connectedToolsChoice(*editor_.agent()),
                             .audience = ConnectedToolsAudience::receptionist,
                             .fallbackRoute = routes::inboundAgent(id_),
                             // The choice goes into the working copy only; the editor's Save sends it.
                             .keep =
                                 [this](std::vector<MCPServerSelection> choice) {
                                   if (editor_.agent())
                                     edited(tools::withConnectedTools(*editor_.agent(), std::move(choice)));
                                 },
                             .onClosed =
                                 [this] {
                                   buildEditor(nullptr);
                                   if (toolsTile_) toolsTile_->row().target().grab_focus();
                                 }});
}

bool InboundAgentDetailScreen::usesTemplate() const {
  return editor_.agent() && !editor_.agent()->templateId.value_or("").empty();
}

Gtk::Widget* InboundAgentDetailScreen::setupContent(SetupSection section) {
  switch (section) {
    case SetupSection::business:
      return businessSection();
    case SetupSection::instructions:
      return personaSection();
    case SetupSection::hours:
      return hoursSection();
    case SetupSection::routing:
      return routingSection();
    case SetupSection::answers:
      return knowledgeSection();
    case SetupSection::services:
      return servicesSection();
    case SetupSection::staff:
      return employeesSection();
    case SetupSection::calendar:
      return calendarSection();
    case SetupSection::limits:
      return limitsSection();
    case SetupSection::transfers:
      return escalationSection();
    case SetupSection::outcomes:
      return outcomeSection();
    case SetupSection::tools:
      return toolsSection();
  }
  return nullptr;
}

namespace {

widgets::Glyph setupGlyph(SetupSection section) {
  switch (section) {
    case SetupSection::business:
      return widgets::Glyph::briefcase;
    case SetupSection::instructions:
      return widgets::Glyph::chatText;
    case SetupSection::hours:
      return widgets::Glyph::calendarCheck;
    case SetupSection::routing:
      return widgets::Glyph::phone;
    case SetupSection::answers:
      return widgets::Glyph::question;
    case SetupSection::services:
      return widgets::Glyph::tag;
    case SetupSection::staff:
      return widgets::Glyph::users;
    case SetupSection::calendar:
      return widgets::Glyph::calendar;
    case SetupSection::tools:
      return widgets::Glyph::wrench;
    case SetupSection::limits:
      return widgets::Glyph::shieldCheck;
    case SetupSection::transfers:
      return widgets::Glyph::phoneOutgoing;
    case SetupSection::outcomes:
      return widgets::Glyph::checkSquare;
  }
  return widgets::Glyph::info;
}

// The row's open or closed mark, which also tells assistive technology the state.
Gtk::Widget* expandMark(bool open) {
  Gtk::Image* mark = widgets::makeGlyph(open ? widgets::Glyph::caretUp : widgets::Glyph::caretDown, 18);
  widgets::hideFromAssistiveTechnology(*mark);
  return mark;
}

}  // namespace

Gtk::Widget* InboundAgentDetailScreen::setupRow(SetupSection section,
                                                const std::optional<InboundAgentTemplate>& found) {
  const AppLocalizations& t = *texts_;
  const bool open = expanded_.contains(section);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const std::string summary = setupSummary(section, *editor_.agent(), t, found);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = setupGlyph(section),
             .title = setupSectionTitle(section, t),
             .subtitle = open || summary.empty() ? std::nullopt : std::optional<std::string>(summary),
             .trailing = expandMark(open),
             .onTap =
                 [this, section] {
                   if (expanded_.contains(section)) {
                     expanded_.erase(section);
                   } else {
                     expanded_.insert(section);
                   }
                   rebuildSoon();
                 },
             .subtitleMaxLines = 2});
  tile->target().setExpanded(open);
  widgets::setAutomationId(*tile, "inbound_agent.setup." + toString(section).substr(14));
  row->pack_start(*tile, Gtk::PACK_SHRINK);
  if (open) {
    if (Gtk::Widget* content = setupContent(section)) {
      content->set_margin_start(16);
      content->set_margin_end(16);
      content->set_margin_bottom(16);
      row->pack_start(*content, Gtk::PACK_SHRINK);
    }
  }
  return row;
}

Gtk::Widget* InboundAgentDetailScreen::templateSettings() {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor_.agent();
  if (!priorities_) priorities_ = setupPriorities(agent);
  if (!templatesWatched_) {
    // The header and the instructions' summary follow the templates list once it has come.
    templatesWatched_ = true;
    engine::watchWidget(ref_, inboundAgentTemplatesProvider(std::nullopt), GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<std::vector<InboundAgentTemplate>>& value) {
                          if (value.hasValue() && !value.isLoading() && built_ && usesTemplate())
                            rebuildSoon();
                        });
  }
  std::optional<InboundAgentTemplate> found;
  const engine::AsyncValue<std::vector<InboundAgentTemplate>> templates =
      ref_.read(inboundAgentTemplatesProvider(std::nullopt));
  if (const std::vector<InboundAgentTemplate>* list = templates.valueOrNull();
      list && !templates.hasError()) {
    for (const InboundAgentTemplate& one : *list) {
      if (one.templateId == agent.templateId.value_or("")) {
        found = one;
        break;
      }
    }
  }
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const std::string title = found && !InboundAgentTemplateLabels::displayCopy(*found, t).title.empty()
                                ? InboundAgentTemplateLabels::displayCopy(*found, t).title
                                : t.inboundAgentSetupPriorities();
  auto* header = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{4, 8, 4, 8});
  widgets::markHeading(header->titleView());
  box->pack_start(*header, Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> first;
  for (SetupSection section : *priorities_) first.push_back(setupRow(section, found));
  auto* priorities = Gtk::make_managed<widgets::AppGroupedCard>(first, 60);
  widgets::setAutomationId(*priorities, "inbound_agent.setup.priorities");
  priorities->set_margin_bottom(16);
  box->pack_start(*priorities, Gtk::PACK_SHRINK);

  const std::vector<SetupSection> others = otherSections(*priorities_);
  std::vector<std::string> preview;
  for (SetupSection section : morePreview(others)) preview.push_back(setupSectionTitle(section, t));
  std::string previewText;
  for (const std::string& part : preview) previewText += (previewText.empty() ? "" : " · ") + part;
  std::vector<Gtk::Widget*> more;
  auto* moreTile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::dotsThree,
                                     .title = t.inboundAgentMoreSettings(),
                                     .subtitle = showMore_ || previewText.empty()
                                                     ? std::nullopt
                                                     : std::optional<std::string>(previewText),
                                     .trailing = expandMark(showMore_),
                                     .onTap = [this] {
                                       showMore_ = !showMore_;
                                       rebuildSoon();
                                     }});
  moreTile->target().setExpanded(showMore_);
  widgets::setAutomationId(*moreTile, "inbound_agent.setup.more");
  more.push_back(moreTile);
  if (showMore_) {
    for (SetupSection section : others) more.push_back(setupRow(section, found));
  }
  auto* moreCard = Gtk::make_managed<widgets::AppGroupedCard>(more, 60);
  widgets::setAutomationId(*moreCard, "inbound_agent.setup.others");
  box->pack_start(*moreCard, Gtk::PACK_SHRINK);
  return box;
}

void InboundAgentDetailScreen::rebuildSoon() {
  // Not from inside the row that was pressed.
  const engine::AliveToken::Weak alive = alive_.weak();
  Glib::signal_idle().connect_once([this, alive] {
    if (alive && editor_.agent()) buildEditor(nullptr);
  });
}

Gtk::Widget* InboundAgentDetailScreen::knowledgeSection() {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentKBHint());
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*hint, Gtk::PACK_SHRINK);
  knowledgeRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  content->pack_start(*knowledgeRows_, Gtk::PACK_SHRINK);
  auto* add = labelled(t.inboundAgentKBAdd(), theme::css::kOutlinedButton, "inbound_agent.kb.add",
                       widgets::Glyph::plus);
  add->set_halign(Gtk::ALIGN_START);
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor_.agent();
    next.knowledgeBase.push_back(FAQEntry{});
    edited(std::move(next));
    renderKnowledgeRows();
  });
  content->pack_start(*add, Gtk::PACK_SHRINK);
  renderKnowledgeRows();
  return section(t.inboundAgentSectionKB(), *content, "knowledge");
}

void InboundAgentDetailScreen::renderKnowledgeRows() {
  if (!knowledgeRows_) return;
  const AppLocalizations& t = *texts_;
  // Every row is made anew from its entry, so that after a removal no field keeps the text of another row.
  widgets::clear(*knowledgeRows_);
  const std::vector<FAQEntry>& entries = editor_.agent()->knowledgeBase;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    const std::string n = std::to_string(index);
    row->pack_start(*field(t.inboundAgentKBQuestion(), entries[index].question, "kb_question." + n,
                           [index](InboundAgent& a, const std::string& text) {
                             if (index < a.knowledgeBase.size()) a.knowledgeBase[index].question = text;
                           }),
                    Gtk::PACK_SHRINK);
    row->pack_start(*field(
                        t.inboundAgentKBAnswer(), entries[index].answer, "kb_answer." + n,
                        [index](InboundAgent& a, const std::string& text) {
                          if (index < a.knowledgeBase.size()) a.knowledgeBase[index].answer = text;
                        },
                        nullptr, 3),
                    Gtk::PACK_SHRINK);
    auto* remove = labelled(t.inboundAgentKBRemove(), theme::css::kTextButton, "inbound_agent.kb.remove." + n,
                            widgets::Glyph::trash);
    remove->set_halign(Gtk::ALIGN_END);
    remove->signal_clicked().connect([this, index] {
      InboundAgent next = *editor_.agent();
      if (index < next.knowledgeBase.size()) next.knowledgeBase.erase(next.knowledgeBase.begin() + index);
      edited(std::move(next));
      Glib::signal_idle().connect_once(sigc::track_obj([this] { renderKnowledgeRows(); }, *this));
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*row, "inbound_agent.kb.row." + n);
    knowledgeRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  knowledgeRows_->show_all();
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

Gtk::ComboBoxText* choice(const std::vector<std::pair<std::string, std::string>>& options,
                          const std::string& active, const std::string& id, const std::string& name) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  for (const auto& [value, label] : options) combo->append(value, label);
  combo->set_active_id(active);
  widgets::setAutomationId(*combo, id);
  widgets::setAccessibleName(*combo, name);
  return combo;
}

}  // namespace

Gtk::Widget* InboundAgentDetailScreen::routingSection() {
  routingBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  renderRouting();
  return section(texts_->inboundAgentSectionRouting(), *routingBox_, "routing");
}

void InboundAgentDetailScreen::renderRouting() {
  if (!routingBox_) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*routingBox_);
  const InboundAgentRouting routing = editor_.agent()->routing.value_or(InboundAgentRouting{});
  std::vector<std::pair<std::string, std::string>> modes{
      {"", t.inboundAgentRoutingUnconfigured()},
      {routing_modes::alwaysAi, t.inboundAgentRoutingAlwaysAi()},
      {routing_modes::listedCallersAi, t.inboundAgentRoutingListedCallers()},
      {routing_modes::timeBased, t.inboundAgentRoutingTimeBased()},
      {routing_modes::noAnswerFallback, t.inboundAgentRoutingNoAnswerFallback()}};
  if (routing.mode == routing_modes::ringFirst)
    modes.emplace_back(routing_modes::ringFirst, t.inboundAgentRoutingRingFirst());
  const bool known =
      std::any_of(modes.begin(), modes.end(), [&](const auto& m) { return m.first == routing.mode; });
  auto* mode =
      choice(modes, known ? routing.mode : "", "inbound_agent.routing.mode", t.inboundAgentSectionRouting());
  mode->signal_changed().connect([this, mode] {
    InboundAgent next = *editor_.agent();
    InboundAgentRouting changed = next.routing.value_or(InboundAgentRouting{});
    changed.mode = mode->get_active_id();
    next.routing = changed;
    edited(std::move(next));
    Glib::signal_idle().connect_once(sigc::track_obj([this] { renderRouting(); }, *this));
  });
  routingBox_->pack_start(*mode, Gtk::PACK_SHRINK);
  const auto setRouting = [](std::function<void(InboundAgentRouting&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      InboundAgentRouting changed = a.routing.value_or(InboundAgentRouting{});
      apply(changed, text);
      a.routing = changed;
    };
  };
  if (routing.mode == routing_modes::timeBased) {
    auto* window =
        choice({{"out_of_hours", t.inboundAgentRoutingWindowOutOfHours()},
                {"in_hours", t.inboundAgentRoutingWindowInHours()},
                {"always", t.inboundAgentRoutingWindowAlways()}},
               routing.answerWindow, "inbound_agent.routing.window", t.inboundAgentRoutingAnswerWindow());
    window->signal_changed().connect([this, window] {
      InboundAgent next = *editor_.agent();
      InboundAgentRouting changed = next.routing.value_or(InboundAgentRouting{});
      changed.answerWindow = window->get_active_id();
      next.routing = changed;
      edited(std::move(next));
    });
    routingBox_->pack_start(*window, Gtk::PACK_SHRINK);
  }
  if (routing.mode == routing_modes::noAnswerFallback || routing.mode == routing_modes::ringFirst) {
    routingBox_->pack_start(
        *field(t.inboundAgentRoutingNoAnswerSeconds(),
               routing.noAnswerSeconds > 0 ? std::to_string(routing.noAnswerSeconds) : "",
               "no_answer_seconds", setRouting([](InboundAgentRouting& r, const std::string& text) {
                 const std::vector<std::string> digits = splitListField(text, ListField::phones);
                 r.noAnswerSeconds = digits.size() == 1 && digits[0].size() <= 4 &&
                                             std::all_of(digits[0].begin(), digits[0].end(), isDigit)
                                         ? std::stoll(digits[0])
                                         : 0;
               })),
        Gtk::PACK_SHRINK);
  }
  if (routing.mode == routing_modes::listedCallersAi) {
    routingBox_->pack_start(
        *field(t.inboundAgentListedCallerNumbers(), joined(routing.aiCallerPhones), "ai_callers",
               setRouting([](InboundAgentRouting& r, const std::string& text) {
                 r.aiCallerPhones = splitListField(text, ListField::aiCallers);
               }),
               editor_fields::aiCallers, 1, std::nullopt, t.inboundAgentListedCallerHelp()),
        Gtk::PACK_SHRINK);
  }
  routingBox_->pack_start(*field(t.inboundAgentRoutingWhitelistLabel(), joined(routing.whitelistPhones),
                                 "whitelist", setRouting([](InboundAgentRouting& r, const std::string& text) {
                                   r.whitelistPhones = splitListField(text, ListField::phones);
                                 }),
                                 editor_fields::whitelist, 1, t.inboundAgentRoutingWhitelistHint(),
                                 t.inboundAgentRoutingWhitelistHelper()),
                          Gtk::PACK_SHRINK);
  routingBox_->pack_start(*field(t.inboundAgentRoutingBlacklistLabel(), joined(routing.blacklistPhones),
                                 "blacklist", setRouting([](InboundAgentRouting& r, const std::string& text) {
                                   r.blacklistPhones = splitListField(text, ListField::phones);
                                 }),
                                 editor_fields::blacklist, 1, t.inboundAgentRoutingBlacklistHint()),
                          Gtk::PACK_SHRINK);
  routingBox_->show_all();
}

Gtk::Widget* InboundAgentDetailScreen::limitsSection() {
  const AppLocalizations& t = *texts_;
  const InboundConstraints limits = editor_.agent()->constraints.value_or(InboundConstraints{});
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  const auto setLimits = [](std::function<void(InboundConstraints&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      InboundConstraints changed = a.constraints.value_or(InboundConstraints{});
      apply(changed, text);
      a.constraints = changed;
    };
  };
  content->pack_start(
      *field(t.inboundAgentConstraintsMaxDuration(),
             limits.maxDurationSeconds != 0 ? std::to_string(limits.maxDurationSeconds) : "", "max_duration",
             setLimits([](InboundConstraints& c, const std::string& text) {
               const std::string trimmed = utils::trimmedCopy(text);
               const bool number =
                   !trimmed.empty() && trimmed.size() <= 9 &&
                   std::all_of(trimmed.begin() + (trimmed[0] == '-' ? 1 : 0), trimmed.end(), isDigit) &&
                   trimmed != "-";
               // Anything that is no whole number is out of range, so that validation names it.
               c.maxDurationSeconds = trimmed.empty() ? 0 : number ? std::stoll(trimmed) : -1;
             }),
             editor_fields::maxDuration, 1, std::nullopt, t.inboundAgentConstraintsMaxDurationHint()),
      Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentConstraintsDoNotShare(), joined(limits.doNotShare), "do_not_share",
                             setLimits([](InboundConstraints& c, const std::string& text) {
                               c.doNotShare = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentConstraintsDoNotShareHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentConstraintsDoNotDiscuss(), joined(limits.doNotDiscuss),
                             "do_not_discuss", setLimits([](InboundConstraints& c, const std::string& text) {
                               c.doNotDiscuss = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentConstraintsDoNotDiscussHint()),
                      Gtk::PACK_SHRINK);
  return section(t.inboundAgentSectionConstraints(), *content, "limits");
}

Gtk::Widget* InboundAgentDetailScreen::escalationSection() {
  const AppLocalizations& t = *texts_;
  const EscalationRules rules = editor_.agent()->escalationRules.value_or(EscalationRules{});
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  const auto setRules = [](std::function<void(EscalationRules&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      EscalationRules changed = a.escalationRules.value_or(EscalationRules{});
      apply(changed, text);
      a.escalationRules = changed;
    };
  };
  auto* onRequest = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.inboundAgentEscalationOnRequest(),
                                     .padding = widgets::Insets::symmetric(0, 4),
                                     .switchValue = rules.escalateOnRequest,
                                     .onSwitchChanged = [this](bool on) {
                                       InboundAgent next = *editor_.agent();
                                       EscalationRules changed =
                                           next.escalationRules.value_or(EscalationRules{});
                                       changed.escalateOnRequest = on;
                                       next.escalationRules = changed;
                                       edited(std::move(next));
                                     }});
  widgets::setAutomationId(*onRequest, "inbound_agent.escalation.on_request");
  content->pack_start(*onRequest, Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentEscalationKeywords(), joined(rules.urgentKeywords),
                             "urgent_keywords", setRules([](EscalationRules& r, const std::string& text) {
                               r.urgentKeywords = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentEscalationKeywordsHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(
      *field(t.inboundAgentEscalationVip(), joined(rules.vipNumbers), "vip",
             setRules([](EscalationRules& r, const std::string& text) {
               r.vipNumbers = splitListField(text, ListField::phones);
             }),
             editor_fields::vip, 1, t.inboundAgentEscalationVipHint(), t.inboundAgentEscalationVipHelper()),
      Gtk::PACK_SHRINK);
  return section(t.inboundAgentSectionEscalation(), *content, "escalation");
}

Gtk::Widget* InboundAgentDetailScreen::outcomeSection() {
  const AppLocalizations& t = *texts_;
  const OutcomeWiring outcome = editor_.agent()->outcomeWiring.value_or(OutcomeWiring{});
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  const auto toggleRow = [&](const std::string& title, bool value, const std::string& id,
                             bool OutcomeWiring::*member) {
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = title,
                                       .padding = widgets::Insets::symmetric(0, 4),
                                       .switchValue = value,
                                       .onSwitchChanged = [this, member](bool on) {
                                         InboundAgent next = *editor_.agent();
                                         OutcomeWiring wiring = next.outcomeWiring.value_or(OutcomeWiring{});
                                         wiring.*member = on;
                                         next.outcomeWiring = wiring;
                                         edited(std::move(next));
                                         if (member == &OutcomeWiring::notifyOwnerSMS) renderOwnerNumber();
                                       }});
    widgets::setAutomationId(*tile, "inbound_agent.outcome." + id);
    content->pack_start(*tile, Gtk::PACK_SHRINK);
  };
  toggleRow(t.inboundAgentOutcomeNotifySms(), outcome.notifyOwnerSMS, "sms", &OutcomeWiring::notifyOwnerSMS);
  // The number that gets the summaries, while they are texted; it follows the registered numbers.
  ownerNumberBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  widgets::setAutomationId(*ownerNumberBox_, "receptionist-owner-number-field");
  content->pack_start(*ownerNumberBox_, Gtk::PACK_SHRINK);
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(ownerNumberBox_->gobj()),
                      [this](const engine::AsyncValue<RegisteredNumbersData>&) { renderOwnerNumber(); });
  toggleRow(t.inboundAgentOutcomeCreateActionItem(), outcome.createActionItem, "action_item",
            &OutcomeWiring::createActionItem);
  content->pack_start(*field(
                          t.inboundAgentOutcomeWebhookLabel(), outcome.webhook, "webhook",
                          [](InboundAgent& a, const std::string& text) {
                            OutcomeWiring wiring = a.outcomeWiring.value_or(OutcomeWiring{});
                            wiring.webhook = text;
                            a.outcomeWiring = wiring;
                          },
                          editor_fields::webhook, 1, t.inboundAgentOutcomeWebhookHint()),
                      Gtk::PACK_SHRINK);
  secretBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->pack_start(*secretBox_, Gtk::PACK_SHRINK);
  renderSecret();
  return section(t.inboundAgentSectionOutcomes(), *content, "outcomes");
}

void InboundAgentDetailScreen::renderSecret() {
  if (!secretBox_) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*secretBox_);
  const std::string secret =
      editor_.agent()->outcomeWiring ? editor_.agent()->outcomeWiring->webhookSecret : std::string();
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeWebhookSecret());
  title->set_xalign(0);
  secretBox_->pack_start(*title, Gtk::PACK_SHRINK);
  if (!secret.empty()) {
    // Shown to the user on request; never written to a log.
    auto* value = Gtk::make_managed<Gtk::Label>(secretVisible_ ? secret : webhookSecretMask(secret));
    value->set_xalign(0);
    value->set_selectable(secretVisible_);
    value->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    value->get_style_context()->add_class(std::string(theme::css::kMonospace));
    widgets::setAutomationId(*value, "inbound_agent.outcome.secret");
    secretBox_->pack_start(*value, Gtk::PACK_SHRINK);
  }
  auto* helper = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeWebhookSecretHelper());
  helper->set_xalign(0);
  helper->set_line_wrap(true);
  helper->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  secretBox_->pack_start(*helper, Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The first of the row starts at the texts' edge above it.
  const auto place = [actions](Gtk::Button& button) {
    if (actions->get_children().empty()) {
      actions->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(button), Gtk::PACK_SHRINK);
    } else {
      actions->pack_start(button, Gtk::PACK_SHRINK);
    }
  };
  if (!secret.empty()) {
    auto* show = labelled(secretVisible_ ? t.inboundAgentSecretHide() : t.inboundAgentSecretShow(),
                          theme::css::kTextButton, "inbound_agent.outcome.secret_show",
                          secretVisible_ ? widgets::Glyph::eyeSlash : widgets::Glyph::eye);
    show->signal_clicked().connect([this] {
      secretVisible_ = !secretVisible_;
      Glib::signal_idle().connect_once(sigc::track_obj([this] { renderSecret(); }, *this));
    });
    place(*show);
    // Copied as every secret is: taken off the clipboard again after a minute unless replaced.
    auto* copy = labelled(t.inboundAgentOutcomeWebhookSecretCopy(), theme::css::kTextButton,
                          "inbound_agent.outcome.secret_copy", widgets::Glyph::copy);
    copy->signal_clicked().connect([this, secret] {
      if (container_.read(secretClipboardProvider)->copySecret(secret)) {
        widgets::AppNotificationOverlay::show(*this, texts_->inboundAgentOutcomeWebhookSecretCopied(), false,
                                              true);
      } else {
        devWarn("No clipboard on this desktop; the webhook secret was not copied", kComponent);
      }
    });
    place(*copy);
  }
  auto* regenerate = labelled(t.inboundAgentOutcomeWebhookSecretRegenerate(), theme::css::kTextButton,
                              "inbound_agent.outcome.secret_regenerate", widgets::Glyph::arrowClockwise);
  regenerate->set_sensitive(!regenerating_ && !editor_.busy());
  regenerate->signal_clicked().connect(
      [this] { engine::spawn(regenerateSecret(), alive_, "webhook secret"); });
  place(*regenerate);
  secretBox_->pack_start(*actions, Gtk::PACK_SHRINK);
  secretBox_->show_all();
}

engine::Task<void> InboundAgentDetailScreen::regenerateSecret() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, {.title = t.inboundAgentOutcomeWebhookSecretRegenerateConfirmTitle(),
              .message = t.inboundAgentOutcomeWebhookSecretRegenerateConfirmBody(),
              .confirmLabel = t.inboundAgentOutcomeWebhookSecretRegenerate(),
              .destructive = true});
  if (!co_await std::move(asking) || !editor_.agent()) co_return;
  regenerating_ = true;
  renderSecret();
  engine::Task<std::string> asked =
      container_.read(apiClientProvider)->regenerateInboundAgentWebhookSecret(id_);
  engine::JobOutcome<std::string> outcome = co_await engine::settle(std::move(asked));
  regenerating_ = false;
  if (outcome.failed()) {
    logFailure(outcome.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
  } else if (editor_.agent()) {
    InboundAgent next = *editor_.agent();
    OutcomeWiring wiring = next.outcomeWiring.value_or(OutcomeWiring{});
    wiring.webhookSecret = outcome.value();
    next.outcomeWiring = wiring;
    edited(std::move(next));
    secretVisible_ = true;
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentOutcomeWebhookSecretRegenerated(), false,
                                          true);
  }
  renderSecret();
}

void InboundAgentDetailScreen::renderOwnerNumber() {
  if (!ownerNumberBox_ || !editor_.agent()) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*ownerNumberBox_);
  ownerNumberCombo_ = nullptr;
  const OutcomeWiring wiring = editor_.agent()->outcomeWiring.value_or(OutcomeWiring{});
  if (!wiring.notifyOwnerSMS) {
    ownerNumberBox_->hide();
    return;
  }
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  const RegisteredNumbersData* loaded = numbers.valueOrNull();
  if (!loaded && numbers.hasError()) {
    auto* retry = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{.icon = widgets::Glyph::arrowClockwise,
                                    .title = t.inboundAgentOutcomeSmsPhoneLoadFailed(),
                                    .onTap = [this] { container_.invalidate(registeredNumbersProvider); }});
    widgets::setAutomationId(*retry, "receptionist-owner-number-retry");
    ownerNumberBox_->pack_start(*retry, Gtk::PACK_SHRINK);
    ownerNumberBox_->show_all();
    return;
  }
  const std::string current = wiring.notifyOwnerSMSPhone;
  const std::vector<ProfileRegisteredNumber> owners =
      loaded ? ownerTextNumbers(loaded->registeredNumbers) : std::vector<ProfileRegisteredNumber>{};
  const bool notVerified =
      loaded && !current.empty() && !isOwnerTextNumber(loaded->registeredNumbers, current);
  const auto verifyRow = [&]() -> Gtk::Widget* {
    auto* verify = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = widgets::Glyph::warningCircle,
               .iconColor = widgets::ThemeColor::role(&theme::AppColors::warning),
               .title = t.inboundAgentOutcomeSmsPhoneNoneTitle(),
               .subtitle = t.inboundAgentOutcomeSmsPhoneNoneBody(),
               .chevron = true,
               .onTap = [this] { routeContext().router().push(routes::profileTab(2)); }});
    widgets::setAutomationId(*verify, "receptionist-owner-number-verify");
    return verify;
  };
  if (loaded && owners.empty() && current.empty()) {
    ownerNumberBox_->pack_start(*verifyRow(), Gtk::PACK_SHRINK);
    ownerNumberBox_->show_all();
    return;
  }
  auto* label = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeSmsPhone());
  label->set_xalign(0);
  theme::setCssClass(*label, theme::css::kFieldLabel);
  theme::applyTextRole(*label, theme::TextRole::labelLarge);
  ownerNumberBox_->pack_start(*label, Gtk::PACK_SHRINK);
  std::vector<PickerEntry> entries{{"", t.inboundAgentOutcomeSmsPhoneAutomatic()}};
  if (!current.empty() && (!loaded || notVerified)) {
    const std::string shown = PhoneNumberService::formatForDisplayLtr(current);
    entries.push_back({current, notVerified ? t.inboundAgentOutcomeSmsPhoneUnverifiedOption(shown) : shown});
  }
  for (const ProfileRegisteredNumber& owner : owners)
    entries.push_back({*owner.phoneE164, PhoneNumberService::ltrIsolate(
                                             PhoneNumberService::formatForDisplay(*owner.phoneE164))});
  ownerNumberCombo_ = Gtk::make_managed<Gtk::ComboBoxText>();
  ownerNumberCombo_->set_hexpand(true);
  fillPickerField(*ownerNumberCombo_, entries, current);
  ownerNumberCombo_->set_sensitive(loaded != nullptr);
  widgets::setAccessibleName(*ownerNumberCombo_, t.inboundAgentOutcomeSmsPhone());
  widgets::setAutomationId(*ownerNumberCombo_, "receptionist-owner-number:" + current);
  ownerNumberCombo_->signal_changed().connect([this, combo = ownerNumberCombo_] {
    if (combo->get_active_row_number() < 0 || !editor_.agent()) return;
    const std::string chosen = combo->get_active_id().raw();
    InboundAgent next = *editor_.agent();
    OutcomeWiring changed = next.outcomeWiring.value_or(OutcomeWiring{});
    if (changed.notifyOwnerSMSPhone == chosen) return;
    changed.notifyOwnerSMSPhone = chosen;
    next.outcomeWiring = changed;
    edited(std::move(next), editor_fields::smsPhone);
    // After the change signal: the block is built again around the new choice.
    Glib::signal_idle().connect_once(sigc::track_obj([this] { renderOwnerNumber(); }, *this));
  });
  ownerNumberBox_->pack_start(*ownerNumberCombo_, Gtk::PACK_SHRINK);
  std::optional<std::string> error = editor_.errorOf(editor_fields::smsPhone);
  if (!error && notVerified) error = t.inboundAgentOutcomeSmsPhoneUnverified();
  auto* note = Gtk::make_managed<Gtk::Label>(error ? *error : t.inboundAgentOutcomeSmsPhoneHelper());
  note->set_xalign(0);
  note->set_line_wrap(true);
  note->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  note->set_lines(error ? 4 : 3);
  note->set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(*note, theme::TextRole::bodySmall);
  theme::setCssClass(*note, error ? theme::css::kDangerText : theme::css::kTextSecondary);
  widgets::setAutomationId(*note,
                           error ? "receptionist-owner-number-error" : "receptionist-owner-number-helper");
  ownerNumberBox_->pack_start(*note, Gtk::PACK_SHRINK);
  if (loaded && owners.empty()) ownerNumberBox_->pack_start(*verifyRow(), Gtk::PACK_SHRINK);
  ownerNumberBox_->show_all();
}

OwnerTextNumbers InboundAgentDetailScreen::ownerNumbersForSave() {
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  const RegisteredNumbersData* loaded = numbers.valueOrNull();
  if (!loaded) return std::nullopt;
  std::vector<std::string> phones;
  for (const ProfileRegisteredNumber& owner : ownerTextNumbers(loaded->registeredNumbers))
    phones.push_back(*owner.phoneE164);
  return phones;
}

void InboundAgentDetailScreen::ownerNumberRefused() {
  // The service knows better than the list shown: read the numbers again and say why the save stopped.
  container_.invalidate(registeredNumbersProvider);
  editor_.setError(editor_fields::smsPhone, texts_->inboundAgentOutcomeSmsPhoneNotVerified());
  showErrors();
}

engine::Task<void> InboundAgentDetailScreen::save() {
  const AppLocalizations& t = *texts_;
  if (!editor_.agent() || editor_.busy() || testing_) co_return;
  refreshActions();
  engine::Task<EditorOutcome> saving = editor_.save(t, ownerNumbersForSave());
  saveButton_->set_sensitive(false);
  const EditorOutcome outcome = co_await std::move(saving);
  refreshActions();
  if (outcome == EditorOutcome::invalid) {
    showErrors();
  } else if (outcome == EditorOutcome::failed && isOwnerTextNumberRefusal(editor_.error())) {
    logFailure(editor_.error());
    ownerNumberRefused();
  } else if (outcome == EditorOutcome::failed) {
    logFailure(editor_.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(editor_.error(), t), true);
  } else if (outcome == EditorOutcome::done) {
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentSavedSnack(), false, true);
    leaveNow();
  }
}

engine::Task<void> InboundAgentDetailScreen::toggle(bool on) {
  const AppLocalizations& t = *texts_;
  engine::Task<EditorOutcome> switching = editor_.setEnabled(t, on);
  refreshActions();
  const EditorOutcome outcome = co_await std::move(switching);
  if (outcome == EditorOutcome::invalid) showErrors();
  if (outcome == EditorOutcome::failed) {
    devError("Receptionist activation failed",
             {.name = kComponent, .error = engine::describeException(editor_.error())});
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(editor_.error(), t), true);
  }
  // The switch shows the working copy's flag: it moves only when the service took the change.
  widgets::clear(*enableBox_);
  enableBox_->pack_start(*enableCard(), Gtk::PACK_SHRINK);
  enableBox_->show_all();
  refreshActions();
}

engine::Task<void> InboundAgentDetailScreen::test() {
  const AppLocalizations& t = *texts_;
  const ReceptionistTestCall call = ref_.read(receptionistTestCallProvider);
  if (!editor_.agent() || !call || testing_ || editor_.busy()) co_return;
  if (!editor_.validate(t, false)) {
    showErrors();
    co_return;
  }
  testing_ = true;
  refreshActions();
  engine::Task<EditorOutcome> saving = editor_.save(t, ownerNumbersForSave());
  const EditorOutcome saved = co_await std::move(saving);
  const std::vector<VelmoraCapability> chosen{VelmoraCapability::aiReceptionist};
  if (saved == EditorOutcome::done) {
    engine::Task<void> calling = call(id_, firstRun_);
    const engine::JobOutcome<void> started = co_await engine::settle(std::move(calling));
    if (started.failed()) {
      logFailure(started.error());
      invalidateAIModelOptionsOnRefusal(container_, started.error());
      if (firstRun_)
        recordFirstRunEvent(container_, FirstRunEvent::firstResultFailed, VelmoraCapability::aiReceptionist,
                            chosen);
      // Prepaid refusals are the softphone's to show.
      if (callStartErrorNeedsOwnMessage(started.error()))
        widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(started.error(), t), true);
    } else if (firstRun_) {
      recordFirstRunEvent(container_, FirstRunEvent::firstResultStarted, VelmoraCapability::aiReceptionist,
                          chosen);
    }
  } else if (saved == EditorOutcome::failed) {
    logFailure(editor_.error());
    invalidateAIModelOptionsOnRefusal(container_, editor_.error());
    if (firstRun_)
      recordFirstRunEvent(container_, FirstRunEvent::firstResultFailed, VelmoraCapability::aiReceptionist,
                          chosen);
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(editor_.error(), t), true);
  }
  testing_ = false;
  ++previewAttempts_;
  if (panel_ && editor_.agent()) panel_->configure(editor_.agent()->agentId, previewAttempts_);
  refreshActions();
}

engine::Task<std::optional<onboarding::WorkflowReadiness>> InboundAgentDetailScreen::freshReadiness() {
  const engine::AliveToken::Weak alive = alive_.weak();
  container_.invalidate(onboarding::workflowReadinessProvider);
  // The snapshot stays alive while it is awaited.
  auto keep = container_.listen(
      onboarding::workflowReadinessProvider, [](const auto&, const auto&) {}, false);
  engine::Task<onboarding::WorkflowReadiness> loading =
      container_.future(onboarding::workflowReadinessProvider);
  engine::JobOutcome<onboarding::WorkflowReadiness> loaded = co_await engine::settle(std::move(loading));
  if (!alive.alive()) co_return std::nullopt;
  if (loaded.failed()) {
    logFailure(loaded.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(loaded.error(), *texts_), true);
    co_return std::nullopt;
  }
  co_return loaded.value();
}

engine::Task<void> InboundAgentDetailScreen::openWorkflowSetup(std::string location) {
  engine::Task<std::optional<bool>> detour = routeContext().router().pushForResult<bool>(location);
  (void)co_await std::move(detour);
}

engine::Task<void> InboundAgentDetailScreen::assignNumber() {
  const AppLocalizations& t = *texts_;
  // One assignment at a time: a second press while one runs (a double click) does nothing.
  if (!editor_.agent() || assigning_ || editor_.busy() || testing_) co_return;
  const engine::AliveToken::Weak alive = alive_.weak();
  assigning_ = true;
  const auto finish = [this] {
    assigning_ = false;
    refreshActions();
  };
  engine::Task<std::optional<onboarding::WorkflowReadiness>> checking = freshReadiness();
  std::optional<onboarding::WorkflowReadiness> readiness = co_await std::move(checking);
  if (!alive.alive()) co_return;
  if (readiness && readiness->didCapacity() == 0) {
    engine::Task<void> setup = openWorkflowSetup(kPlanTab);
    co_await std::move(setup);
    if (!alive.alive()) co_return;
    engine::Task<std::optional<onboarding::WorkflowReadiness>> again = freshReadiness();
    readiness = co_await std::move(again);
    if (!alive.alive()) co_return;
    if (readiness && readiness->didCapacity() == 0) readiness.reset();
  }
  if (readiness && readiness->dids().empty()) {
    engine::Task<void> setup = openWorkflowSetup(kSelectNumber);
    co_await std::move(setup);
    if (!alive.alive()) co_return;
    engine::Task<std::optional<onboarding::WorkflowReadiness>> again = freshReadiness();
    readiness = co_await std::move(again);
    if (!alive.alive()) co_return;
    if (readiness && readiness->dids().empty()) readiness.reset();
  }
  if (!readiness) {
    finish();
    co_return;
  }
  container_.invalidate(inboundAgentsProvider);
  auto keep = container_.listen(
      inboundAgentsProvider, [](const auto&, const auto&) {}, false);
  engine::Task<std::vector<InboundAgent>> listing = container_.future(inboundAgentsProvider);
  engine::JobOutcome<std::vector<InboundAgent>> listed = co_await engine::settle(std::move(listing));
  if (!alive.alive()) co_return;
  if (listed.failed()) {
    logFailure(listed.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(listed.error(), t), true);
    finish();
    co_return;
  }
  std::vector<std::string> ready;
  for (const onboarding::WorkflowNumber& number : readiness->dids()) ready.push_back(number.phone);
  const std::vector<std::string> candidates = tools::assignableNumbers(ready, listed.value(), id_);
  if (candidates.empty()) {
    widgets::AppNotificationOverlay::show(*this, t.workflowNumberAssigned());
    finish();
    co_return;
  }
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ModalContent content = [texts = texts_, candidates](engine::DialogHandle handle) -> Gtk::Widget* {
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (const std::string& phone : candidates) {
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          *texts, widgets::AppListTileOptions{
                      .icon = widgets::Glyph::phone,
                      .title = PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay(phone)),
                      .onTap = [handle, phone] { handle.close(phone); }});
      widgets::setAutomationId(*row, "inbound_agent.assign.number." + phone);
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    return list;
  };
  engine::Task<std::optional<std::string>> asking = widgets::showAppBottomSheet<std::string>(
      modal, std::move(content),
      widgets::BottomSheetOptions{.maxHeightFactor = 0.55,
                                  .title = t.inboundAgentTemplateClonePickerDidHint()});
  const std::optional<std::string> chosen = co_await std::move(asking);
  if (!alive.alive()) co_return;
  if (!chosen || !editor_.agent() || editor_.busy()) {
    finish();
    co_return;
  }
  // The number goes out with every other pending edit; the working copy keeps its own number until the
  // service has taken the new one.
  const std::string before = editor_.agent()->didPhoneE164;
  InboundAgent next = *editor_.agent();
  next.didPhoneE164 = *chosen;
  editor_.set(std::move(next));
  engine::Task<EditorOutcome> saving = editor_.save(t, ownerNumbersForSave());
  refreshActions();
  const EditorOutcome outcome = co_await std::move(saving);
  if (!alive.alive()) co_return;
  if (outcome != EditorOutcome::done && editor_.agent()) {
    InboundAgent back = *editor_.agent();
    back.didPhoneE164 = before;
    editor_.set(std::move(back));
  }
  assigning_ = false;
  if (outcome == EditorOutcome::invalid) {
    showErrors();
  } else if (outcome == EditorOutcome::failed) {
    logFailure(editor_.error());
    invalidateAIModelOptionsOnRefusal(container_, editor_.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(editor_.error(), t), true);
  } else if (outcome == EditorOutcome::done) {
    buildEditor(nullptr);
    widgets::AppNotificationOverlay::show(*this, t.inboundAgentSavedSnack(), false, true);
  }
  finish();
}

engine::Task<void> InboundAgentDetailScreen::confirmDelete() {
  const AppLocalizations& t = *texts_;
  if (!editor_.agent() || editor_.busy() || testing_) co_return;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, {.title = t.inboundAgentDeleteTitle(),
              .message = editor_.agent()->hasNumber() ? t.inboundAgentDeleteBody()
                                                      : t.inboundAgentDeleteBodyNoNumber(),
              .confirmLabel = t.inboundAgentDelete(),
              .destructive = true});
  if (!co_await std::move(asking)) co_return;
  engine::Task<EditorOutcome> removing = editor_.remove();
  const EditorOutcome outcome = co_await std::move(removing);
  if (outcome == EditorOutcome::failed) {
    logFailure(editor_.error());
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(editor_.error(), t), true);
    co_return;
  }
  if (outcome == EditorOutcome::done) leaveNow();
}

engine::Task<void> InboundAgentDetailScreen::attemptLeave() {
  const AppLocalizations& t = *texts_;
  if (editor_.busy()) co_return;
  if (editor_.dirty()) {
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

void InboundAgentDetailScreen::leaveNow() {
  if (leaving_) return;
  leaving_ = true;
  Glib::signal_idle().connect_once(sigc::track_obj([this] { leave(); }, *this));
}

}  // namespace velmora::receptionist
