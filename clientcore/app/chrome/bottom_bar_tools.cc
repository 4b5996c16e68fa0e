/*
 * Turns a list of tray actions into widgets and routes their taps back to the actions. showActions
 * rebuilds everything from scratch: actions without an item list become round buttons in one row,
 * and those with items become panels of rows below it. Both builders record each tap target with
 * its id in toolTargets_, the list that lookup by id and the focus query search. A tap goes
 * through run, which closes the tools first when the action asks for it and then calls the
 * action's handler.
 */
#include "clientcore/app/chrome/bottom_bar_tools.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/clear_children.h"

namespace velmora::widgets {

// Keeps a reference to the texts, so they must outlive this widget. closeTools may be empty; run
// checks it before calling.
BottomBarTools::BottomBarTools(const AppLocalizations& texts, std::function<void()> closeTools)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(texts), closeTools_(std::move(closeTools)) {}

// Returns the first match, so with duplicate ids the earlier widget wins. The pointer is good
// until the next showActions, which replaces the widgets.
TapTarget* BottomBarTools::tool(const std::string& id) {
  for (auto& [toolId, target] : toolTargets_) {
    if (toolId == id) return target;
  }
  return nullptr;
}

// The order matters: the tools are asked to close before the handler runs. f is held by value and
// action is not read after the close, so the handler call does not depend on the tapped widget's
// own copy of the action.
void BottomBarTools::run(const TrayAction& action, std::function<void()> f) {
  if (action.closesTools && closeTools_) closeTools_();
  if (f) f();
}

Gtk::Widget* BottomBarTools::makeToolButton(const TrayAction& action) {
  auto* target = Gtk::make_managed<TapTarget>();
  target->setRole(TapTarget::Role::button);
  theme::setCssClass(*target, theme::css::kBottomBarTool);
  setAutomationId(*target, action.id);
  setAccessibleName(*target, action.label);
  if (action.hint) target->get_accessible()->set_description(*action.hint);
  target->set_tooltip_text(action.label);
  // The action is captured by value, so the list passed to showActions need not outlive the call.
  target->setOnTap([this, action] { run(action, action.onPressed); });
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->set_margin_start(4);
  column->set_margin_end(4);
  column->set_margin_top(6);
  column->set_margin_bottom(6);
  auto* circleHolder = Gtk::make_managed<Gtk::Overlay>();
  circleHolder->set_halign(Gtk::ALIGN_CENTER);
  auto* circle = Gtk::make_managed<Gtk::Box>();
  circle->set_size_request(52, 52);
  theme::setCssClass(*circle, theme::css::kBottomBarToolCircle);
  theme::setCssClass(*circle, "active", action.active);
  Gtk::Image* icon = makeGlyph(action.icon, 24);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->set_hexpand(true);
  circle->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
  circleHolder->add(*circle);
  // A badge below 1 adds neither the chip nor its description.
  if (action.badge >= 1) {
    const i18n::FormatScope scope{
        .locale = i18n::parseLocaleTag(texts_.localeName()), .use24h = false, .catalog = &texts_};
    const std::string count = i18n::formatCount(scope, action.badge);
    auto* badge = Gtk::make_managed<Gtk::Label>(count);
    theme::setCssClass(*badge, theme::css::kBottomBarToolBadge);
    badge->set_halign(Gtk::ALIGN_END);
    badge->set_valign(Gtk::ALIGN_START);
    // At the circle's top end, 2 px in and 2 px down (a negative margin would leave the overlay's bounds).
    badge->set_margin_end(2);
    badge->set_margin_top(2);
    circleHolder->add_overlay(*badge);
    // Replaces the description set from the hint above: hint "Filters" with badge 3 reads
    // "Filters, 3", and without a hint just "3".
    target->get_accessible()->set_description((action.hint ? *action.hint + ", " : std::string()) + count);
  }
  column->pack_start(*circleHolder, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(action.label);
  theme::applyTextRole(*label, theme::TextRole::labelMedium);
  label->set_lines(2);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  // Keeps the label's natural width tiny, so a long caption wraps inside its share of the row
  // instead of widening it.
  label->set_max_width_chars(1);
  label->set_valign(Gtk::ALIGN_START);
  // Two lines are always reserved, so that one- and two-line captions line up.
  const LabelExtent line =
      measureLine(*this, "Ag", theme::textStyle(theme::TextRole::labelMedium).size * textScaleOf(*this), 500,
                  theme::textStyle(theme::TextRole::labelMedium).height);
  label->set_size_request(-1, static_cast<int>(std::ceil(line.height * 2)));
  column->pack_start(*label, Gtk::PACK_SHRINK);
  target->add(*column);
  toolTargets_.emplace_back(action.id, target);
  return target;
}

// action.items must hold a value, since it is dereferenced unchecked; showActions tests this
// before calling.
Gtk::Widget* BottomBarTools::makeToolMenu(const TrayAction& action) {
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  theme::setCssClass(*panel, theme::css::kBottomBarToolMenu);
  const std::vector<GlassMenuItem>& items = *action.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const GlassMenuItem& item = items[i];
    // Each item is compared with its direct predecessor: sections 1, 1, 2 give a thin divider and
    // then a band. Items of one section must therefore be adjacent to stay in one group.
    if (i > 0) {
      if (items[i - 1].section == item.section) {
        auto* divider = Gtk::make_managed<Gtk::Separator>();
        // Starts the divider where the titles start: 16 margin + 20 icon + 16 spacing = 52. Change
        // them together.
        divider->set_margin_start(52);
        panel->pack_start(*divider, Gtk::PACK_SHRINK);
      } else {
        auto* band = Gtk::make_managed<Gtk::Box>();
        band->set_size_request(-1, 9);
        theme::setCssClass(*band, theme::css::kBottomBarToolMenuBand);
        panel->pack_start(*band, Gtk::PACK_SHRINK);
      }
    }
    auto* row = Gtk::make_managed<TapTarget>();
    row->setRole(TapTarget::Role::button);
    row->setReportsEnabled(true);
    theme::setCssClass(*row, theme::css::kBottomBarToolMenuRow);
    // Prefixing the action's id keeps rows of different menus apart: "activity.more" with item
    // "sort" gives "activity.more.sort".
    const std::string rowId = action.id + "." + item.id;
    setAutomationId(*row, rowId);
    setAccessibleName(*row, item.title);
    // An item with no checked value is treated as unchecked.
    const bool checked = item.checked.value_or(false);
    if (checked) row->setSelectedState(true);
    row->set_size_request(-1, 48);
    // onSelected receives the item's own id, not the prefixed row id. The inner closure carries
    // its own copies, because run calls it after the tools have been asked to close.
    row->setOnTap([this, action, itemId = item.id] {
      run(action, [action, itemId] {
        if (action.onSelected) action.onSelected(itemId);
      });
    });
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    line->set_margin_start(16);
    line->set_margin_end(16);
    line->set_margin_top(10);
    line->set_margin_bottom(10);
    Gtk::Image* icon = makeGlyph(item.icon, 20);
    theme::setCssClass(*icon, theme::css::kTextSecondary);
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>(item.title);
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    theme::applyTextRole(*title, theme::TextRole::bodyLarge);
    if (item.destructive) theme::setCssClass(*title, theme::css::kBottomBarToolMenuDestructive);
    line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    if (checked) {
      Gtk::Image* check = makeGlyph(Glyph::check, 18);
      theme::setCssClass(*check, theme::css::kBottomBarToolMenuCheck);
      line->pack_end(*check, Gtk::PACK_SHRINK);
    }
    row->add(*line);
    panel->pack_start(*row, Gtk::PACK_SHRINK);
    toolTargets_.emplace_back(rowId, row);
  }
  return panel;
}

// Outside a window the cast yields null and the result is empty. The focus must be on the tap
// target itself to match.
std::string BottomBarTools::focusedId() {
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    for (auto& [id, target] : toolTargets_) {
      if (window->get_focus() == target) return id;
    }
  }
  return {};
}

// The target list is emptied together with the children, so lookups cannot return a target of the
// previous actions.
void BottomBarTools::showActions(const TrayActionList& actions) {
  toolTargets_.clear();
  widgets::clear(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_homogeneous(true);
  bool anyPlain = false;
  for (const TrayAction& action : actions) {
    // Tests that a list is present, not that it has entries: an action with an empty list gets no
    // button here and no panel below.
    if (action.items) continue;
    row->pack_start(*makeToolButton(action), Gtk::PACK_EXPAND_WIDGET);
    anyPlain = true;
  }
  // A managed widget is freed by its container; a row that is never packed has none, so it is
  // deleted by hand.
  if (anyPlain)
    pack_start(*row, Gtk::PACK_SHRINK);
  else
    delete row;
  for (const TrayAction& action : actions) {
    if (!action.items || action.items->empty()) continue;
    Gtk::Widget* menu = makeToolMenu(action);
    menu->set_margin_top(12);
    pack_start(*menu, Gtk::PACK_SHRINK);
  }
  // Added in every case, so an empty action list leaves just this divider.
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_top(12);
  divider->set_margin_bottom(4);
  pack_start(*divider, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, so the new children need this to appear.
  show_all();
}

}  // namespace velmora::widgets
