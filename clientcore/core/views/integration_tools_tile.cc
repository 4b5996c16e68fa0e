/*
 * Replaces its single row whenever the choice or the watched catalog changes, instead of updating
 * the row in place. Both paths end in render(), which reads the catalog itself, so the watch
 * callback ignores its argument. The last choice is kept in options_ for rebuilds that the catalog
 * causes.
 */
#include "clientcore/core/views/integration_tools_tile.h"

#include <utility>

#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/core/views/state/integration_tools_texts.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::widgets {

IntegrationToolsTile::IntegrationToolsTile(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                           IntegrationToolsTileOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      options_(std::move(options)) {
  engine::watchWidget(ref_, connectedToolsCatalogProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<ConnectedToolsCatalog>&) { render(); });
  show_all();
}

// Destroys the current row, so a reference taken from row() earlier must not be used afterwards.
void IntegrationToolsTile::setChoice(std::optional<std::vector<MCPServerSelection>> choice, bool loading) {
  options_.choice = std::move(choice);
  options_.loading = loading;
  render();
}

void IntegrationToolsTile::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<ConnectedToolsCatalog> catalog = ref_.read(connectedToolsCatalogProvider);
  // Points into the local `catalog`, which therefore has to stay alive through this function.
  const ConnectedToolsCatalog* known = catalog.valueOrNull();
  AppListTileOptions row{.icon = Glyph::plugs,
                         .title = options_.title.value_or(t.inboundAgentMcpToolsTitle()),
                         .chevron = true,
                         .onTap = options_.onTap,
                         .padding = options_.padding};
  // An empty list is still a choice and gets a status line; `loading` counts only without one.
  if (options_.choice) {
    row.subtitle = integrationToolsStatus(t, *options_.choice, known);
    if (integrationToolsNeedAttention(*options_.choice, known))
      row.subtitleColor = ThemeColor::role(&theme::AppColors::warningText);
  } else if (options_.loading) {
    row.pendingSubtitle = t.workflowChecking();
  }
  // The row is made again with its new line; the keyboard focus stays on it.
  const bool focused = row_ && row_->target().has_focus();
  // Focus was read first, because destroying the row loses it.
  if (row_) gtk_widget_destroy(GTK_WIDGET(row_->gobj()));
  row_ = Gtk::make_managed<AppListTile>(t, std::move(row));
  pack_start(*row_, Gtk::PACK_SHRINK);
  row_->show_all();
  // Only now is the new row packed and shown, ready to take the focus.
  if (focused) row_->target().grab_focus();
}

}  // namespace velmora::widgets
