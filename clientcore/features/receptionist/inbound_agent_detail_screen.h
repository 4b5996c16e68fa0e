#pragma once

// InboundAgentDetailScreen: the editor of one receptionist ("/inbound-agents/:id", with "preview" and
// "first_run"). It loads the receptionist once into the working copy of InboundAgentEditor; every field edit
// replaces the working copy whole, Save writes it (and closes the editor), the enable card switches
// answering through the activation quote, and the recovery panel at the bottom shows this device's test
// calls of the receptionist. Leaving with unsaved edits asks first. The form is built once from the working
// copy and rebuilt only where rows are added or removed, from the rows' own values, so a row below a removed
// one shows its own text. Each section is a part of widgets/ on the shared InboundAgentForm; the working
// copy, its writes, their busy state and failures are the editor's notifier (inboundAgentEditorProvider),
// which the screen watches.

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
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"
#include "clientcore/features/receptionist/state/receptionist_setup.h"
#include "clientcore/features/receptionist/state/receptionist_staff.h"
#include "clientcore/features/receptionist/widgets/call_rules_sections.h"
#include "clientcore/features/receptionist/widgets/hours_editor.h"
#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"
#include "clientcore/features/receptionist/widgets/number_assignment.h"
#include "clientcore/features/receptionist/widgets/outcome_section.h"
#include "clientcore/features/receptionist/widgets/services_section.h"
#include "clientcore/features/receptionist/widgets/setup_list.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace Gtk {
class ComboBoxText;
class Button;
}  // namespace Gtk

namespace velmora::receptionist {

class ReceptionistPreviewRecoveryPanel;

// The softphone's receptionist test call (inbound_agent_editor.h); tests put a stand-in here, and the
// editor's test actions stay disabled without one.
namespace detail {
ReceptionistTestCall softphoneReceptionistTestCall(engine::Ref& ref);
}
inline const engine::Provider<ReceptionistTestCall> receptionistTestCallProvider{
    "receptionistTestCallProvider", detail::softphoneReceptionistTestCall};

class InboundAgentDetailScreen : public widgets::AppPage {
 public:
  InboundAgentDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container);

  // The working copy and its writes: the notifier of this receptionist, watched while the screen is shown.
  InboundAgentEditor& editor();

 private:
  void onValue(const engine::AsyncValue<std::optional<InboundAgent>>& value);
  void buildEditor(std::exception_ptr refreshError);
  void placeholder(Gtk::Widget* body);
  void edited(InboundAgent next, const char* field = nullptr);
  void refreshActions();
  void showErrors();

  Gtk::Widget* enableCard();
  Gtk::Widget* firstRunPreviewCard();
  OwnerTextNumbers ownerNumbersForSave();
  void ownerNumberRefused();
  TimePick timePicker();
  bool use24h() const;
  // The settings list of a receptionist made from a template, and the section it shows in a row; a plain
  // receptionist shows every section in turn.
  Gtk::Widget* templateSettings();
  Gtk::Widget* setupContent(SetupSection section);
  void rebuildSoon();
  // The connected-tools picker shown in place of the editor's page; leaving it shows the editor again.
  void openToolPicker();

  engine::Task<void> save();
  engine::Task<void> toggle(bool on);
  engine::Task<void> test();
  engine::Task<void> assignNumber();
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
  bool built_ = false;
  bool testing_ = false;
  bool leaving_ = false;
  bool assigning_ = false;
  int previewAttempts_ = 0;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Button* testButton_ = nullptr;
  Gtk::Button* previewButton_ = nullptr;
  InboundAgentForm form_;
  // The settings list's state, kept across builds.
  SetupListState setupList_;
  bool templatesWatched_ = false;
  // The sections the screen reaches after they were built, while they are shown.
  ServicesSection* services_ = nullptr;
  OutcomeSection* outcome_ = nullptr;
  ToolsSection* tools_ = nullptr;
  Gtk::Box* enableBox_ = nullptr;
  ReceptionistPreviewRecoveryPanel* panel_ = nullptr;
  // The tool picker, in place of the editor's parts while it is open.
  ToolPickerCover toolPicker_{*this};
  NumberAssignment assignment_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
