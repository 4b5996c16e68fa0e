#pragma once

// IntegrationToolsTile: the one summary row of a tool choice that every tool-choice editor shows (the
// receptionist editor, the job editors, the settings hub): the integrations icon, the title ("Integration
// tools" unless given), one status line naming what the audience may use, and a chevron; a tap opens the
// owner's picker. The row watches the connected-tools catalog while it is shown: without it the line counts
// integrations, with it the line names each account and the row warns (warning colour) when a chosen server
// is gone or must sign in again. While the owner has no choice yet the row shows no line, or "Checking
// setup…" when the owner says it is loading.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/insets.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

struct IntegrationToolsTileOptions {
  std::optional<std::vector<MCPServerSelection>> choice;
  bool loading = false;
  std::function<void()> onTap;
  std::optional<std::string> title;
  Insets padding = Insets::symmetric(16, 12);
};

class IntegrationToolsTile : public Gtk::Box {
 public:
  IntegrationToolsTile(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                       IntegrationToolsTileOptions options);

  void setChoice(std::optional<std::vector<MCPServerSelection>> choice, bool loading = false);
  AppListTile& row() { return *row_; }

 private:
  void render();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  IntegrationToolsTileOptions options_;
  AppListTile* row_ = nullptr;
};

}  // namespace velmora::widgets
