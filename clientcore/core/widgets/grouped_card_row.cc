/*
 * Gives a row its share of a card's look and clips its drawing to match. The place is fixed at
 * construction and drives everything: the CSS class, the divider and which corners on_draw rounds.
 * The clip radius here and the stylesheet's corners describe the same shape, so they need to
 * change together.
 */
#include "clientcore/core/widgets/grouped_card_row.h"

#include <gtkmm/separator.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {
namespace {

constexpr double kRadius = 16;

bool roundedAbove(GroupedPlace place) { return place == GroupedPlace::only || place == GroupedPlace::first; }
bool roundedBelow(GroupedPlace place) { return place == GroupedPlace::only || place == GroupedPlace::last; }

}  // namespace

// Among 3 rows, indexes 0, 1 and 2 give first, middle and last. A count of 0 or 1 gives only, and
// an index past the end counts as last.
GroupedPlace groupedPlace(std::size_t index, std::size_t count) {
  if (count <= 1) return GroupedPlace::only;
  if (index == 0) return GroupedPlace::first;
  return index + 1 >= count ? GroupedPlace::last : GroupedPlace::middle;
}

GroupedCardRow::GroupedCardRow(Gtk::Widget& row, GroupedPlace place, int dividerIndent)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), place_(place) {
  theme::setCssClass(*this, theme::css::kCard);
  // The corners and edges of its place are the stylesheet's: rules of the row's own would be a stylesheet
  // parsed for every row a long list builds.
  switch (place) {
    case GroupedPlace::first:
      theme::setCssClass(*this, theme::css::kGroupedFirst);
      break;
    case GroupedPlace::middle:
      theme::setCssClass(*this, theme::css::kGroupedMiddle);
      break;
    case GroupedPlace::last:
      theme::setCssClass(*this, theme::css::kGroupedLast);
      break;
    case GroupedPlace::only:
      break;
  }
  // Packed before the row, so the line lies above it and a first or only row has none.
  if (hasDivider()) {
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    divider->set_margin_start(dividerIndent);
    theme::setCssClass(*divider, theme::css::kRowDivider);
    pack_start(*divider, Gtk::PACK_SHRINK);
  }
  row.set_hexpand(true);
  pack_start(row, Gtk::PACK_SHRINK);
  show_all();
}

bool GroupedCardRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The content is clipped to the card's shape, so a focused or pressed row's fill follows its corners.
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // Half the width or height caps the radius so that opposite corners cannot overlap: a row 20
  // high gets 10 instead of 16.
  const double r = std::min({kRadius, w / 2, h / 2});
  const double top = roundedAbove(place_) ? r : 0;
  const double bottom = roundedBelow(place_) ? r : 0;
  cr->save();
  // Starts without a current point; otherwise the first arc would be joined by a line to wherever
  // the context last stood. The path then runs clockwise from the top right.
  cr->begin_new_sub_path();
  if (top > 0) {
    cr->arc(w - top, top, top, -M_PI / 2, 0);
  } else {
    cr->move_to(w, 0);
  }
  if (bottom > 0) {
    cr->arc(w - bottom, h - bottom, bottom, 0, M_PI / 2);
    cr->arc(bottom, h - bottom, bottom, M_PI / 2, M_PI);
  } else {
    cr->line_to(w, h);
    cr->line_to(0, h);
  }
  if (top > 0) {
    cr->arc(top, top, top, M_PI, 3 * M_PI / 2);
  } else {
    cr->line_to(0, 0);
  }
  cr->close_path();
  cr->clip();
  Gtk::Box::on_draw(cr);
  // Lifts the clip so that it does not affect what is drawn later on the same context.
  cr->restore();
  return false;
}

}  // namespace velmora::widgets
