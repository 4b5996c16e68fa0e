#pragma once

// InboundAgentsListScreen: the account's AI receptionists, one row each with its number, how calls are
// handled and an on/off switch. Switching on always goes through the editor (where enabling is priced and
// confirmed); switching off is sent at once and shows off until the reloaded list arrives, or springs back
// with the error. A failed load shows the error block above the last list; F5 and the refresh button reload.
// The rows are built as the page's view comes near them, and a change builds only the rows it changes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/state/receptionist_setup.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

// The row title: the business name, else the number, else "Receptionist".
std::string receptionistTitle(const AppLocalizations& texts, const InboundAgent& agent);

class InboundAgentsListScreen : public widgets::AppPage {
 public:
  InboundAgentsListScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container);

 private:
  struct RowState {
    bool busy = false;
    std::optional<bool> pending;
    std::optional<InboundAgent> shown;
  };
  // What a row shows: the receptionist and its switch.
  struct RowLook {
    InboundAgent agent;
    bool busy = false;
    std::optional<bool> pending;
    bool operator==(const RowLook&) const = default;
  };

  // The parts of a receptionist's row that a row of the same kind shows another receptionist in.
  struct RowParts;

  void render();
  Gtk::Widget* entryRow(std::size_t index);
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);
  Gtk::Widget* row(RowParts& parts);
  // What a row of either making shows of the receptionist at `index`: texts, switch, names and the tap.
  void bindRow(RowParts& parts, std::size_t index);
  void reload();
  void openEditor(const std::string& agentId, bool reloadAfter);
  engine::Task<void> switchOff(InboundAgent agent);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::map<std::string, RowState> rows_;
  // Above the rows: the loading, failed and empty states.
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  widgets::PageRows* list_ = nullptr;
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> shown_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
