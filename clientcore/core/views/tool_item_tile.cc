/*
 * Builds one pressable row whose visible labels and spoken name come from the same strings. The
 * constructor works out the title and second line, packs them with a caret into the tap target,
 * and connects the tap to openToolItem() through a task bound to the tile's lifetime.
 */
#include "clientcore/core/views/tool_item_tile.h"

#include <gtkmm/box.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {

using theme::TextRole;
namespace css = theme::css;

// A date wins over the subtitle: an item with both shows only the date, and the all-day flag
// counts only together with a date. The subtitle goes through outsideDisplayText because it comes
// with the item, while the dates are formatted here.
std::string ToolItemTile::secondLineOf(const AppLocalizations& texts, const ToolItem& item) {
  const i18n::FormatScope scope = formatScopeOf(texts);
  if (item.date && item.allDay) return i18n::formatShortDateWithYear(*item.date, i18n::localeTagOf(scope));
  if (item.date) return i18n::formatDateTime(scope, *item.date, true);
  return item.subtitle ? outsideDisplayText(*item.subtitle) : std::string();
}

ToolItemTile::ToolItemTile(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                           ToolItemNavigation navigation, ToolItem item)
    : ref_(ref), texts_(std::move(texts)), navigation_(std::move(navigation)), item_(std::move(item)) {
  theme::setCssClass(target_, css::kRoundedTapTarget);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(8);
  row->set_margin_bottom(8);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  const std::string title =
      item_.title.empty() ? texts_->transcriptToolUntitled() : outsideDisplayText(item_.title);
  title_ = makeDomainLabel(title, TextRole::bodyMedium, css::kTextPrimary, {.maxLines = 2});
  column->pack_start(*title_, Gtk::PACK_SHRINK);
  const std::string second = secondLineOf(*texts_, item_);
  // The title "Invoice" with the second line "Draft" is spoken as "Invoice, Draft". Without a
  // second line no comma is added and second_ stays null.
  std::string spoken = title;
  if (!second.empty()) {
    second_ = makeDomainLabel(second, TextRole::labelSmall, css::kTextTertiary, {.maxLines = 1});
    second_->set_line_wrap(false);
    column->pack_start(*second_, Gtk::PACK_SHRINK);
    spoken += ", " + second;
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* caret = makeGlyph(Glyph::caretRight, 16);
  theme::setCssClass(*caret, css::kTextTertiary);
  caret->set_valign(Gtk::ALIGN_CENTER);
  // The caret is decoration; the target's accessible name already says all the row shows.
  hideFromAssistiveTechnology(*caret);
  row->pack_end(*caret, Gtk::PACK_SHRINK);
  target_.add(*row);
  pack_start(target_, Gtk::PACK_EXPAND_WIDGET);
  // -1 leaves the width to the layout, while 56 is a minimum height, so a title on two lines can
  // still make the row taller.
  target_.set_size_request(-1, 56);
  target_.setRole(TapTarget::Role::button);
  setAccessibleName(target_, spoken);
  // The task gets copies of the members but this tile by reference, so it is spawned on alive_ and
  // ends with the tile.
  target_.setOnTap(
      [this] { engine::spawn(openToolItem(ref_, texts_, *this, navigation_, item_), alive_, "tool item"); });
  show_all();
}

}  // namespace velmora::widgets
