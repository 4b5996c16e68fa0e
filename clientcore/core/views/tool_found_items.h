#pragma once

// ToolFoundItems: the list sheet of the items a tool use found. It loads them all at once when it is built
// (loadToolItems) and shows a ring meanwhile; then one ToolItemTile per item that still exists, in the order
// of the ids, "This item is no longer available." when none does, or "Couldn’t open this item. Try again."
// with a retry button when any load failed. A retry replaces the load on show.
//
// The loader defaults to the container's API client; an item opens through the screen's navigation.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/views/tool_item_navigation.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

class ToolItemTile;

using ToolItemsLoader = std::function<engine::Task<std::vector<std::optional<ToolItem>>>()>;

class ToolFoundItems : public Gtk::Box {
 public:
  ToolFoundItems(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                 ToolItemNavigation navigation, std::string entity, std::vector<std::string> ids,
                 ToolItemsLoader loader = {});

  enum class Phase { loading, failed, loaded };
  Phase phase() const { return phase_; }
  const std::vector<ToolItemTile*>& tiles() const { return tiles_; }
  // The retry button while failed, else null.
  Gtk::Button* retryButton() const { return retry_; }

 private:
  void load();
  engine::Task<void> run(engine::LatestWins::Ticket ticket);
  void render(const std::vector<std::optional<ToolItem>>* items);

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  ToolItemNavigation navigation_;
  ToolItemsLoader loader_;
  Phase phase_ = Phase::loading;
  engine::LatestWins loads_;
  std::vector<ToolItemTile*> tiles_;
  Gtk::Button* retry_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
