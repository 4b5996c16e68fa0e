#pragma once

// ConnectedToolsPickerScreen: where the user decides, for one audience (a receptionist, a call task or the
// assistant), which tools of each connected MCP server it may use, how the server's tool names are prefixed,
// and when each tool should be used. It edits a working copy of a tool choice against the live catalog of
// GET "/me/mcp-tools"; "Done" cleans the choice, checks the instruction budget and hands the cleaned list to
// the opener's save callback, then leaves (pop, else the fallback route). It never saves anywhere itself:
// the opener decides where the choice goes. Leaving by the back control discards the working copy.
//
//   auto* picker = Gtk::make_managed<ConnectedToolsPickerScreen>(texts, context, container,
//       ConnectedToolsPickerOptions{.loader = ..., .onSave = ..., .audience =
//       ConnectedToolsAudience::assistant,
//                                   .fallbackRoute = "/settings"});
//
// Each account is a card, collapsed at first, with a three-way mode (Off, All, Choose), a tick box per tool
// in Choose mode, a "when to use" field per allowed tool and the tool name prefix under "Advanced". A server
// the catalog no longer lists keeps its selection as a "removed" card until the user removes it.

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/connected_tools_models.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/state/connected_tools_choice.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct ConnectedToolsPickerOptions {
  std::vector<MCPServerSelection> initialSelection;
  // The saved choice; when given, what it returns replaces the initial choice.
  std::function<engine::Task<std::vector<MCPServerSelection>>()> loader;
  // Stores the cleaned choice; fails when it could not.
  std::function<engine::Task<void>(std::vector<MCPServerSelection>)> onSave;
  ConnectedToolsAudience audience = ConnectedToolsAudience::assistant;
  std::string fallbackRoute;
  // For an opener that shows the picker inside its own page: leaving (back or after the save) calls this in
  // place of the back navigation.
  std::function<void()> onLeave;
};

class ConnectedToolsPickerScreen : public Gtk::Box {
 public:
  ConnectedToolsPickerScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container, ConnectedToolsPickerOptions options);

  const ConnectedToolsChoice& choice() const { return choice_; }
  bool loading() const { return loading_; }
  bool saving() const { return saving_; }

 private:
  engine::Task<void> load();
  engine::Task<void> done();
  void leave();
  void render();
  void updateDone();
  Gtk::Widget* accountCard(const ConnectedToolsAccount& account);
  Gtk::Widget* removedCard(const std::string& serverId);
  void fillBody(Gtk::Box& body, const ConnectedToolsAccount& account);
  ToolMode packModes(Gtk::Box& body, const ConnectedToolsAccount& account);
  void packInstruction(Gtk::Box& body, const std::string& id, const std::string& tool);
  void packNeededTools(Gtk::Box& body, const ConnectedToolsAccount& account, const std::string& toolName);
  void packAdvanced(Gtk::Box& body, const std::string& id);
  // Makes one account's card again after a change, keeping the keyboard focus on the same control. The card
  // is rebuilt once the main loop is back: the change comes from a control inside it, which must not be
  // destroyed while it still runs its own handler.
  void rerender(std::string serverId);
  void rebuildCard(const std::string& serverId);
  std::string modeSummary(const ConnectedToolsAccount& account) const;
  int instructionLimit() const;

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  ConnectedToolsPickerOptions options_;
  ConnectedToolsChoice choice_;
  std::optional<ConnectedToolsCatalog> catalog_;
  std::exception_ptr loadError_;
  bool loading_ = true;
  bool saving_ = false;
  std::set<std::string> expanded_;
  std::set<std::string> advancedOpen_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Widget* done_ = nullptr;
  // Each account card's slot in the column, and the controls of it that can hold the focus, by key.
  std::map<std::string, Gtk::Box*> slots_;
  std::map<std::string, std::map<std::string, Gtk::Widget*>> focusables_;
  engine::AliveToken alive_;
};

}  // namespace velmora
