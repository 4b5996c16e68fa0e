/*
 * Draws a rounded card around one child and, for the grouped variant, stacks rows with dividers
 * inside such a card. The constructor settles the structure once: the child, an optional button
 * around it, then the card. Colours and border are written as widget CSS from a palette callback,
 * while drawing clips the content to the same radius. AppGroupedCard adds no drawing of its own;
 * it hands a GroupedRows box to AppCard with zero padding.
 */
#include "clientcore/core/widgets/app_card.h"

#include <gtkmm/separator.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {
namespace {

std::string px(double value) { return std::to_string(static_cast<int>(std::lround(value))) + "px"; }

void pad(Gtk::Widget& widget, const Insets& insets) {
  widget.set_margin_start(insets.start);
  widget.set_margin_top(insets.top);
  widget.set_margin_end(insets.end);
  widget.set_margin_bottom(insets.bottom);
}

}  // namespace

// The padding is set as the child's own margins, so margins the child had before are overwritten.
AppCard::AppCard(Gtk::Widget& child, AppCardOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  theme::setCssClass(*this, theme::css::kCard);
  if (options_.margin) pad(*this, *options_.margin);
  if (options_.width) set_size_request(*options_.width, -1);
  pad(child, options_.padding);
  if (options_.onTap) {
    target_ = Gtk::make_managed<TapTarget>();
    target_->setOnTap(options_.onTap);
    target_->setRole(TapTarget::Role::button);
    target_->setReportsEnabled(true);
    theme::setCssClass(*target_, theme::css::kCardTapTarget);
    if (!options_.accessibleName.empty()) setAccessibleName(*target_, options_.accessibleName);
    target_->add(child);
    pack_start(*target_, Gtk::PACK_EXPAND_WIDGET);
  } else {
    pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  }
  const std::string radius = options_.radius >= 9999 ? std::string("9999px") : px(options_.radius);
  if (target_) setWidgetCss(*target_, "border-radius: " + radius + ";");
  // An unset colour or border adds no rule here, which leaves it to the kCard class. The radius is
  // captured as finished text, since only the colours depend on the palette.
  palette_ =
      followPalette(*this, [this, radius](const theme::AppColors& colors, theme::Brightness brightness) {
        std::string css = "border-radius: " + radius + ";";
        if (options_.color)
          css += " background-color: " + options_.color->resolve(colors, brightness).css() + ";";
        if (options_.border) {
          css += " border: " + std::to_string(options_.border->width) + "px solid " +
                 options_.border->color.resolve(colors, brightness).css() + ";";
        }
        setWidgetCss(*this, css);
      });
  show_all();
}

bool AppCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The content is clipped to the card's rounded shape, so a selected row's fill follows the corners.
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // The radius is capped at half the shorter side so that the corner arcs never overlap: a pill of
  // 200 by 48 px with radius 9999 gets min(9999, 100, 24) = 24.
  const double r = std::min({options_.radius, w / 2, h / 2});
  cr->save();
  cr->begin_new_sub_path();
  cr->arc(w - r, r, r, -M_PI / 2, 0);
  cr->arc(w - r, h - r, r, 0, M_PI / 2);
  cr->arc(r, h - r, r, M_PI / 2, M_PI);
  cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
  cr->clip();
  Gtk::Box::on_draw(cr);
  cr->restore();
  return false;
}

GroupedRows::GroupedRows(const std::vector<Gtk::Widget*>& rows, int dividerIndent)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  bool first = true;
  for (Gtk::Widget* row : rows) {
    // A null row is skipped before a divider is made for it, so {a, null, b} gives two rows and
    // one divider.
    if (!row) continue;
    if (!first) {
      auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      divider->set_margin_start(dividerIndent);
      theme::setCssClass(*divider, theme::css::kRowDivider);
      pack_start(*divider, Gtk::PACK_SHRINK);
      ++dividers_;
    }
    row->set_hexpand(true);
    pack_start(*row, Gtk::PACK_SHRINK);
    first = false;
  }
  show_all();
}

AppGroupedCard::AppGroupedCard(const std::vector<Gtk::Widget*>& rows, int dividerIndent)
    : AppGroupedCard(Gtk::make_managed<GroupedRows>(rows, dividerIndent)) {}

// The rows come in as a pointer so that the same box can be the base card's child and be kept in
// rows_.
AppGroupedCard::AppGroupedCard(GroupedRows* rows)
    : AppCard(*rows, AppCardOptions{.padding = Insets::all(0), .radius = 16}), rows_(rows) {}

}  // namespace velmora::widgets
