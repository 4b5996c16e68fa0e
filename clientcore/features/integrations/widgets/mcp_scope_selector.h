#pragma once

// McpScopeSelector: the choice of the OAuth scopes an MCP integration may use: the title, the "Read-only"
// and "Full access" presets side by side (wrapping when narrow), and one switch row per option, in option
// order, subtitled with its access ("Read" or "Write", then " · " and the description when it has one). It
// keeps no choice of its own: every change goes to the owner with the whole new choice, and the owner
// answers with setSelected. Every row and button is reached with Tab.

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::integrations {

// The subtitle of one option's row.
std::string mcpScopeSubtitle(const McpScopeOption& option, const AppLocalizations& texts);

class McpScopeSelector : public Gtk::Box {
 public:
  McpScopeSelector(const AppLocalizations& texts, std::vector<McpScopeOption> options,
                   std::vector<std::string> selected,
                   std::function<void(std::vector<std::string>)> onChanged);

  void setSelected(std::vector<std::string> selected);
  const std::vector<std::string>& selected() const { return selected_; }

 private:
  void renderRows();

  const AppLocalizations& texts_;
  std::vector<McpScopeOption> options_;
  std::vector<std::string> selected_;
  std::function<void(std::vector<std::string>)> onChanged_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace velmora::integrations
