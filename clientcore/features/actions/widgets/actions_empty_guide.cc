/*
 * Builds the guide as one managed vertical box: a heading, a body text and, once an order is
 * given, a grouped card with one tappable row per capability. A row takes its icon from
 * capabilityIcon and its label and tone from the branches in the loop, and hands its capability to
 * `start` when tapped. Nothing here updates the box afterwards, so an order that arrives later
 * needs a new call.
 */
#include "clientcore/features/actions/widgets/actions_empty_guide.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"

namespace velmora::actions {

Gtk::Widget* makeActionsEmptyGuide(const AppLocalizations& t,
                                   const std::optional<std::array<VelmoraCapability, 3>>& order,
                                   std::function<void(VelmoraCapability capability)> start) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  widgets::setAutomationId(*column, "actions.empty");
  column->set_margin_start(16);
  column->set_margin_end(16);
  Gtk::Label* title = widgets::makeDomainLabel(t.actionsEmptyGuideTitle(), theme::TextRole::titleMedium,
                                               theme::css::kTextPrimary, {.maxWidthChars = 0});
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  column->pack_start(*widgets::makeDomainLabel(t.actionsEmptyGuideBody(), theme::TextRole::bodyMedium,
                                               theme::css::kTextSecondary, {.maxWidthChars = 0}),
                     Gtk::PACK_SHRINK);
  // Returning here keeps an empty card from being added while the order is unknown.
  if (!order) return column;
  std::vector<Gtk::Widget*> rows;
  for (const VelmoraCapability capability : *order) {
    // The receptionist's text and the blue tone are the defaults: a capability that is neither
    // aiAssistant nor meetingRecorder keeps them, so a new one would show this label until it gets
    // a branch of its own.
    std::string label = t.actionsEmptyGuideReceptionist();
    AppIconTone tone = AppIconTone::blue;
    if (capability == VelmoraCapability::aiAssistant) {
      label = t.actionsEmptyGuideCallAi();
      tone = AppIconTone::violet;
    } else if (capability == VelmoraCapability::meetingRecorder) {
      label = t.workflowRecord();
      tone = AppIconTone::rose;
    }
    // The tap handler copies `start` and the capability, since it runs after this call has
    // returned.
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{.icon = static_cast<widgets::Glyph>(capabilityIcon(capability).codePoint),
                                    .iconColor = widgets::ThemeColor::tone(tone),
                                    .title = label,
                                    .chevron = true,
                                    .onTap = [start, capability] { start(capability); },
                                    .padding = widgets::Insets::symmetric(16, 12)});
    widgets::setAutomationId(row->target(), "actions.empty." + std::string(capability.id()));
    // The card takes its rows all at once, so they are gathered first, in the order given.
    rows.push_back(row);
  }
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentWithIcons);
  card->set_margin_top(12);
  column->pack_start(*card, Gtk::PACK_SHRINK);
  return column;
}

}  // namespace velmora::actions
