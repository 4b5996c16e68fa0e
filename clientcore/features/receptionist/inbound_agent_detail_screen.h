#pragma once

// InboundAgentDetailScreen: the editor of one receptionist ("/inbound-agents/:id", with "preview" and
// "first_run"). It loads the receptionist once into the working copy of InboundAgentEditor; every field edit
// replaces the working copy whole, Save writes it (and closes the editor), the enable card switches
// answering through the activation quote, and the recovery panel at the bottom shows this device's test
// calls of the receptionist. Leaving with unsaved edits asks first. The form is built once from the working
// copy and rebuilt only where rows are added or removed, from the rows' own values, so a row below a removed
// one shows its own text.

#include <gtkmm/liststore.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/models/workflow_readiness.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"
#include "clientcore/features/receptionist/state/receptionist_setup.h"
#include "clientcore/features/receptionist/state/receptionist_staff.h"
#include "clientcore/features/receptionist/widgets/hours_editor.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace Gtk {
class ComboBoxText;
class Button;
}  // namespace Gtk

namespace velmora::widgets {
class AppTextField;
class IntegrationToolsTile;
}  // namespace velmora::widgets

namespace velmora::receptionist {

class ReceptionistPreviewRecoveryPanel;

// The start of a receptionist test call ("inbound_agent_test") on the softphone, which journals the preview
// for its recovery and opens the in-call screen. Fails when the call could not start (for a first run also
// when it ended at once); tests put a stand-in here, and the editor's test actions stay disabled without one.
using ReceptionistTestCall = std::function<engine::Task<void>(std::string agentId, bool firstRun)>;
namespace detail {
ReceptionistTestCall softphoneReceptionistTestCall(engine::Ref& ref);
}
inline const engine::Provider<ReceptionistTestCall> receptionistTestCallProvider{
    "receptionistTestCallProvider", detail::softphoneReceptionistTestCall};

// What stands for a hidden webhook secret: one bullet per character, never fewer than 8 (a short secret
// does not show its length) nor more than 32 (a long one does not run off the row).
std::string webhookSecretMask(std::string_view secret);

class InboundAgentDetailScreen : public widgets::AppPage {
 public:
  InboundAgentDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container);

  InboundAgentEditor& editor() { return editor_; }

 private:
  void onValue(const engine::AsyncValue<std::optional<InboundAgent>>& value);
  void buildEditor(std::exception_ptr refreshError);
  void placeholder(Gtk::Widget* body);
  void edited(InboundAgent next, const char* field = nullptr);
  void refreshActions();
  void showErrors();

  Gtk::Widget* section(const std::string& title, Gtk::Widget& content, const std::string& id);
  widgets::AppTextField* field(const std::string& label, const std::string& value, const std::string& id,
                               std::function<void(InboundAgent&, const std::string&)> apply,
                               const char* fieldId = nullptr, int lines = 1,
                               std::optional<std::string> hint = std::nullopt,
                               std::optional<std::string> helper = std::nullopt);
  Gtk::Widget* enableCard();
  Gtk::Widget* firstRunPreviewCard();
  Gtk::Widget* businessSection();
  Gtk::Widget* personaSection();
  Gtk::Widget* languagePicker(const i18n::Locale& ui);
  // The text summaries' number: verified numbers, "Automatic", and the rows to verify one or load again.
  void renderOwnerNumber();
  OwnerTextNumbers ownerNumbersForSave();
  void ownerNumberRefused();
  Gtk::Widget* hoursSection();
  Gtk::Widget* servicesSection();
  void renderServiceRows();
  Gtk::Widget* employeesSection();
  void renderEmployeeRows();
  Gtk::Widget* calendarSection();
  widgets::AppTextField* calendarNameField(const std::string& id, const std::string& name,
                                           const std::string& label, const std::string& helper,
                                           const std::string& automationId,
                                           std::function<void(const std::string&)> onChanged);
  widgets::AppTextField* minutesField(const std::string& label, std::int64_t value, bool zeroShown,
                                      const std::string& automationId,
                                      std::function<void(std::int64_t)> onChanged,
                                      std::int64_t whenEmpty = 0);
  engine::Task<void> loadCalendarSuggestions();
  TimePick timePicker();
  bool use24h() const;
  bool usesTemplate() const;
  Gtk::Widget* templateSettings();
  Gtk::Widget* setupRow(SetupSection section, const std::optional<InboundAgentTemplate>& found);
  Gtk::Widget* setupContent(SetupSection section);
  void rebuildSoon();
  Gtk::Widget* knowledgeSection();
  void renderKnowledgeRows();
  Gtk::Widget* routingSection();
  void renderRouting();
  Gtk::Widget* limitsSection();
  Gtk::Widget* escalationSection();
  Gtk::Widget* outcomeSection();
  void renderSecret();
  Gtk::Widget* toolsSection();
  // The connected-tools picker shown in place of the editor's page; leaving it shows the editor again.
  void openToolPicker();

  engine::Task<void> save();
  engine::Task<void> toggle(bool on);
  engine::Task<void> test();
  engine::Task<void> assignNumber();
  // The readiness snapshot fetched anew; nothing when it failed (the failure is shown) or the screen went.
  engine::Task<std::optional<onboarding::WorkflowReadiness>> freshReadiness();
  // The setup page at `location`, awaited until the user comes back.
  engine::Task<void> openWorkflowSetup(std::string location);
  engine::Task<void> confirmDelete();
  engine::Task<void> attemptLeave();
  engine::Task<void> regenerateSecret();
  void leaveNow();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string id_;
  bool preview_ = false;
  bool firstRun_ = false;
  InboundAgentEditor editor_;
  bool built_ = false;
  bool testing_ = false;
  bool leaving_ = false;
  bool secretVisible_ = false;
  bool regenerating_ = false;
  bool assigning_ = false;
  int previewAttempts_ = 0;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Button* testButton_ = nullptr;
  Gtk::Button* previewButton_ = nullptr;
  Gtk::Box* knowledgeRows_ = nullptr;
  Gtk::Box* serviceRows_ = nullptr;
  Gtk::Box* employeeRows_ = nullptr;
  // The settings list of a receptionist made from a template: its priorities, chosen once, the rows open
  // and whether "More settings" is open.
  std::optional<std::vector<SetupSection>> priorities_;
  std::set<SetupSection> expanded_;
  bool showMore_ = false;
  bool templatesWatched_ = false;
  std::vector<staff::CalendarSuggestion> calendarSuggestions_;
  // The suggestion lists of the calendar name fields on screen, filled when the calendars arrive.
  std::vector<Glib::RefPtr<Gtk::ListStore>> calendarLists_;
  Gtk::Box* secretBox_ = nullptr;
  Gtk::Box* ownerNumberBox_ = nullptr;
  Gtk::ComboBoxText* ownerNumberCombo_ = nullptr;
  Gtk::Box* routingBox_ = nullptr;
  Gtk::Box* enableBox_ = nullptr;
  ReceptionistPreviewRecoveryPanel* panel_ = nullptr;
  // The tool picker, in place of the editor's parts while it is open.
  ToolPickerCover toolPicker_{*this};
  widgets::IntegrationToolsTile* toolsTile_ = nullptr;
  std::map<std::string, widgets::AppTextField*> fields_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
