/*
 * Builds two alternative top bars as managed widgets and leaves most of their work to hooks. The
 * header is drawn from the view mode and the search state at the time of the call, but its search
 * button reads the search state again when tapped and then opens or clears the search through the
 * notifier. The selection bar is drawn from a count and holds no selection itself. Nothing here
 * changes a bar's mode or count in place, so a change of either needs a new call.
 */
#include "clientcore/features/actions/widgets/actions_header.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

// There is no default case, so a compiler can warn when a new mode lacks a label; the empty text
// after the switch is for a value outside the enumerators.
std::string modeLabel(const AppLocalizations& t, ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return t.actionsViewModeChronological();
    case ActionsViewMode::categorized:
      return t.actionsViewModeCategorized();
    case ActionsViewMode::jobs:
      return t.conversationTypeJobCalls();
  }
  return "";
}

Glyph modeGlyph(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return Glyph::listBullets;
    case ActionsViewMode::categorized:
      return Glyph::squaresFour;
    case ActionsViewMode::jobs:
      return Glyph::phoneOutgoing;
  }
  // A value outside the enumerators gets the same glyph as the chronological view.
  return Glyph::listBullets;
}

// The button shows a glyph alone, so the tooltip doubles as its accessible name. `danger` colours
// the glyph, not the button.
Gtk::Button* iconButton(Glyph glyph, const std::string& tooltip, const std::string& automationId,
                        bool danger) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*button, css::kIconButton);
  Gtk::Image* image = widgets::makeGlyph(glyph, 20);
  if (danger) theme::setCssClass(*image, css::kDangerText);
  button->set_image(*image);
  button->set_tooltip_text(tooltip);
  widgets::setAccessibleName(*button, tooltip);
  widgets::setAutomationId(*button, automationId);
  return button;
}

}  // namespace

Gtk::Widget* makeActionsHeader(std::shared_ptr<const AppLocalizations> texts,
                               engine::ProviderContainer& container, engine::Ref& ref, ActionsViewMode mode,
                               int filterCount, ActionsHeaderHooks hooks) {
  const AppLocalizations& t = *texts;
  const ActionsSearchState& search = ref.read(actionsSearchProvider);
  // Filters left on while the field is closed still count as searching, so the button is shown
  // active and a tap on it clears them.
  const bool searching = search.isExpanded || search.hasFilters();
  const ActionsViewMode next = nextMode(mode);
  // The handlers keep the addresses of `container` and `ref`, so both must outlive the header.
  engine::ProviderContainer* held = &container;
  engine::Ref* reader = &ref;
  // The shortcut's icon shows the current view while its label and its tap lead to the next one:
  // in the chronological view the icon is the bullet list and the label names
  // nextMode(chronological). The handler behind onMenuSelected has to know modeId's values as well
  // as "select" and "categories".
  widgets::ActivityHeaderOptions options{
      .view = 1,
      .onSearch =
          [held, reader] {
            // Read at the tap, as the state may have changed since the header was built.
            const ActionsSearchState& now = reader->read(actionsSearchProvider);
            if (!now.isExpanded && !now.hasFilters()) {
              held->read(actionsSearchProvider.notifier()).setExpanded(true);
            } else {
              held->read(actionsSearchProvider.notifier()).clearSearch();
            }
          },
      .onShortcut = [onShortcut = hooks.onShortcut, next] { onShortcut(next); },
      .shortcutIcon = modeGlyph(mode),
      .shortcutLabel = t.activityShortcutSwitchTo(modeLabel(t, next)),
      .shortcutActive = mode != ActionsViewMode::chronological,
      .onFilter = hooks.onFilter,
      .menuItems = {{modeId(ActionsViewMode::chronological), t.actionsViewModeChronological()},
                    {modeId(ActionsViewMode::categorized), t.actionsViewModeCategorized()},
                    {modeId(ActionsViewMode::jobs), t.conversationTypeJobCalls()},
                    {"select", t.dashboardActionsscreenBulkEdit()},
                    {"categories", t.dashboardActionsscreenEditCategories()}},
      .onMenuSelected = hooks.onMenuSelected,
      .filterCount = filterCount,
      .searchActive = searching,
  };
  // The field depends on isExpanded alone; with filters on but the search closed, the button is
  // active and there is no field.
  if (search.isExpanded) {
    options.searchField = Gtk::make_managed<widgets::SearchBarWidget>(
        texts, widgets::SearchType::actions,
        widgets::bindSearchBar(
            ref, actionsSearchProvider,
            [](const ActionsSearchState& s) {
              return widgets::SearchBarState{s.fullTextQuery, s.filters.size(), s.isExpanded};
            }),
        [held] { held->read(actionsSearchProvider.notifier()).clearSearch(); });
  }
  return Gtk::make_managed<widgets::ActivityHeader>(t, std::move(options));
}

Gtk::Widget* makeSelectionBar(const AppLocalizations& t, std::size_t selectedCount, SelectionBarHooks hooks) {
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->set_size_request(-1, 52);
  bar->set_margin_start(16);
  bar->set_margin_end(16);
  widgets::setAutomationId(*bar, "actions.selection_bar");
  // A count of 0 turns the title into the prompt to select items; from 1 on it gives the count.
  Gtk::Label* title = widgets::makeDomainLabel(
      selectedCount == 0 ? t.dashboardActionsScreenSelectItems()
                         : t.actionsSelectedCount(static_cast<std::int64_t>(selectedCount)),
      TextRole::titleMedium, css::kTextPrimary, {.maxLines = 1});
  widgets::markHeading(*title);
  // As a live region the title can be announced by a screen reader without the focus moving to it.
  widgets::markLiveRegion(*title);
  bar->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  // With nothing selected, Move and Delete are left out rather than disabled, so this bar cannot
  // call their hooks for an empty selection.
  if (selectedCount > 0) {
    Gtk::Button* move =
        iconButton(Glyph::tag, t.actionsMoveToCategoryTooltip(), "actions.selection.move", false);
    // connect stores a copy of the hook, so the bar does not depend on `hooks` after this call.
    // Calling an empty std::function throws, so the hook must be set.
    move->signal_clicked().connect(hooks.onMove);
    bar->pack_start(*move, Gtk::PACK_SHRINK);
    Gtk::Button* remove =
        iconButton(Glyph::trash, t.actionsDeleteSelectedTooltip(), "actions.selection.delete", true);
    remove->signal_clicked().connect(hooks.onDelete);
    bar->pack_start(*remove, Gtk::PACK_SHRINK);
  }
  auto* done = Gtk::make_managed<Gtk::Button>(t.commonDone());
  theme::setCssClass(*done, css::kTextButton);
  widgets::setAutomationId(*done, "actions.selection.done");
  done->signal_clicked().connect(hooks.onDone);
  bar->pack_start(*done, Gtk::PACK_SHRINK);
  return bar;
}

}  // namespace velmora::actions
