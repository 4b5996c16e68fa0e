#pragma once

// InboundAgentTemplatesScreen ("/inbound-agent-templates"): the templates a receptionist is created from, in
// three sections (common call requests, the user's own, more starting points), one row each. Choosing one
// checks the account's setup (unless the page was opened for a first run or a preview), asks in a sheet for
// the number to answer on and an optional business name, and clones the template; the editor then takes
// the page's place. A number that already has a receptionist opens that one instead. The query says for
// which number ("did") and in which flow ("first_run=1", "preview=1") the page was opened. The rows are built
// as the page's view comes near them, and a change builds only the rows it changes.

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/grouped_sections.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

// What the clone sheet closes with: the number (E.164, empty when one is assigned later) and the business
// name, trimmed (may be empty).
struct CloneSheetResult {
  std::string number;
  std::string businessName;
};

class InboundAgentTemplatesScreen : public widgets::AppPage {
 public:
  InboundAgentTemplatesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                              engine::ProviderContainer& container);

 private:
  void render();
  void reload();
  // The kind of row `index` (empty for a section's header), and a row of that kind made to show it.
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);
  Gtk::Widget* row(const InboundAgentTemplate& record);
  void bindRow(widgets::AppListTile& tile, const InboundAgentTemplate& record);
  Gtk::Widget* entryRow(std::size_t index);
  engine::Task<void> cloneFlow(InboundAgentTemplate record);
  void openSetup();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string did_;
  bool preview_ = false;
  bool firstRun_ = false;
  std::shared_ptr<bool> flowRunning_ = std::make_shared<bool>(false);
  // Above the rows: the loading, failed and empty states.
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  widgets::PageRows* rows_ = nullptr;
  std::vector<widgets::SectionEntry<InboundAgentTemplate>> entries_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
