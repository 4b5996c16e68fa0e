/*
 * Shows a set of scope options as switches with two preset buttons, and reports a user's change
 * without applying it. A preset computes the new choice from options_, a switch from the current
 * selected_ and its own value, and both hand the result to onChanged_. After construction
 * selected_ changes only in setSelected, which rebuilds the rows through renderRows, so an owner
 * that ignores a change leaves the stored choice as it was.
 */
#include "clientcore/features/integrations/widgets/mcp_scope_selector.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"

namespace velmora::integrations {

std::string mcpScopeSubtitle(const McpScopeOption& option, const AppLocalizations& texts) {
  const std::string access =
      option.isWrite() ? texts.mcpMarketplaceAccessWrite() : texts.mcpMarketplaceAccessRead();
  if (option.description.empty()) return access;
  return access + " · " + option.description;
}

McpScopeSelector::McpScopeSelector(const AppLocalizations& texts, std::vector<McpScopeOption> options,
                                   std::vector<std::string> selected,
                                   std::function<void(std::vector<std::string>)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(texts),
      options_(std::move(options)),
      selected_(std::move(selected)),
      onChanged_(std::move(onChanged)) {
  widgets::setAutomationId(*this, "mcp.scopes");
  auto* title = Gtk::make_managed<Gtk::Label>(texts.mcpMarketplaceScopesTitle());
  title->set_xalign(0);
  title->set_line_wrap(true);
  widgets::markHeading(*title);
  pack_start(*title, Gtk::PACK_SHRINK);

  auto* presets = Gtk::make_managed<widgets::WrapBox>(8, 8);
  const auto preset = [this, presets](const std::string& label, ScopePreset which, const char* id) {
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    button->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
    widgets::setAutomationId(*button, id);
    button->signal_clicked().connect([this, which] {
      // The preset is worked out at the click from the options alone. selected_ is not passed, so
      // nothing of the earlier choice carries over.
      if (onChanged_) onChanged_(scopePreset(options_, which));
    });
    presets->append(*button);
  };
  preset(texts.mcpMarketplaceReadOnly(), ScopePreset::readOnly, "mcp.scopes.read-only");
  preset(texts.mcpMarketplaceFullAccess(), ScopePreset::fullAccess, "mcp.scopes.full");
  pack_start(*presets, Gtk::PACK_SHRINK);
  pack_start(rows_, Gtk::PACK_SHRINK);
  renderRows();
}

void McpScopeSelector::setSelected(std::vector<std::string> selected) {
  selected_ = std::move(selected);
  renderRows();
}

void McpScopeSelector::renderRows() {
  // The old card goes first, otherwise each setSelected would add another below it. With no
  // options the box then stays empty instead of holding an empty card.
  widgets::clear(rows_);
  if (options_.empty()) return;
  std::vector<Gtk::Widget*> rows;
  for (const McpScopeOption& option : options_) {
    // A selected value that matches no option gets no row, but it stays in selected_ and is passed
    // to toggleScope with the next switch.
    const bool on = std::find(selected_.begin(), selected_.end(), option.value) != selected_.end();
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        texts_, widgets::AppListTileOptions{.title = option.label.empty() ? option.value : option.label,
                                            .subtitle = mcpScopeSubtitle(option, texts_),
                                            .switchValue = on,
                                            .onSwitchChanged = [this, value = option.value](bool value_on) {
                                              // Reads selected_ when the switch moves, not when
                                              // the row was built. value is a copy, so the row
                                              // does not refer to the loop variable.
                                              if (onChanged_)
                                                onChanged_(toggleScope(selected_, value, value_on));
                                            }});
    widgets::setAutomationId(*row, "mcp.scopes." + option.value);
    rows.push_back(row);
  }
  rows_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                   Gtk::PACK_SHRINK);
  rows_.show_all();
}

}  // namespace velmora::integrations
