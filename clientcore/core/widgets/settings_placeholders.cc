/*
 * Assembles loading placeholders from the skeleton classes, mostly by handing fixed sizes and text
 * roles to a base constructor or by packing lines into boxes. PlaceholderParagraph is the piece
 * that paints for itself: GTK wraps the real text at the allocated width, bars() turns the wrapped
 * lines into shapes, and on_draw paints those in place of the text. Widgets passed in are packed
 * into the new container, which also overwrites some of their margins and alignment.
 */
#include "clientcore/core/widgets/settings_placeholders.h"

#include <gtkmm/switch.h>
#include <pangomm/layoutiter.h>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

SettingsPlaceholder::SettingsPlaceholder(Gtk::Widget& child) : ShimmerLoading(child) {}

PlaceholderLine::PlaceholderLine(std::optional<theme::TextRole> style, double widthFactor)
    : SkeletonTextLine(style, BarWidth::of(widthFactor)) {}

PlaceholderParagraph::PlaceholderParagraph(const std::string& text, std::optional<theme::TextRole> style)
    : Gtk::Label(text), link_(*this) {
  if (style) theme::applyTextRole(*this, *style);
  set_xalign(0);
  set_line_wrap(true);
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  set_hexpand(true);
  set_halign(Gtk::ALIGN_FILL);
  // Wraps at the width it is given, as the finished row's label does, instead of asking for the whole text.
  set_max_width_chars(1);
  // The label still holds real text, which a screen reader could otherwise announce while only
  // bars are visible.
  hideFromAssistiveTechnology(*this);
}

std::vector<SkeletonShape> PlaceholderParagraph::bars() const {
  auto& self = const_cast<PlaceholderParagraph&>(*this);
  Glib::RefPtr<Pango::Layout> layout = self.get_layout();
  if (!layout) return {};
  int offsetX = 0, offsetY = 0;
  self.get_layout_offsets(offsetX, offsetY);
  // The offsets are in the coordinates of the window the label draws on.
  const Gtk::Allocation allocation = get_allocation();
  // A label normally has no window of its own, so its offsets count from the window of an
  // ancestor. An offset of 120 in a label allocated at x 100 becomes 20.
  if (!get_has_window()) {
    offsetX -= allocation.get_x();
    offsetY -= allocation.get_y();
  }
  const double barHeight = 0.75 * scaledFontSizeOf(*this);
  std::vector<SkeletonShape> bars;
  Pango::LayoutIter line = layout->get_iter();
  do {
    const Pango::Rectangle box = line.get_line_logical_extents();
    const double x = offsetX + box.get_x() / static_cast<double>(PANGO_SCALE);
    const double y = offsetY + box.get_y() / static_cast<double>(PANGO_SCALE);
    const double width = box.get_width() / static_cast<double>(PANGO_SCALE);
    const double height = box.get_height() / static_cast<double>(PANGO_SCALE);
    // A blank line has no width and gets no bar, yet its height still counts, because the next
    // line's position comes from the layout.
    if (width > 0) bars.push_back({x, y + (height - barHeight) / 2, width, barHeight, 4});
  } while (line.next_line());
  return bars;
}

// The bars are worked out again at each draw, so a new width or font needs no cached shapes to be
// updated.
bool PlaceholderParagraph::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The text reserves the wrapped paragraph's room; only the bars are drawn.
  link_.relink();
  paintSkeletonShapes(cr, *this, bars(), link_.sweepPhase());
  return true;
}

PlaceholderSectionHeader::PlaceholderSectionHeader() : PlaceholderLine(theme::TextRole::titleMedium, 0.4) {
  set_margin_start(4);
  set_margin_end(4);
  set_margin_bottom(8);
}

PlaceholderGroup::PlaceholderGroup(const std::vector<Gtk::Widget*>& rows, int dividerIndent)
    : SkeletonContainer(nullptr, Options{.radius = 16}) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A divider goes before each row except the first, so three rows get two and an empty list
    // gets none. The row pointers are dereferenced unchecked and must not be null.
    if (i > 0) pack_start(*skeletonDivider(dividerIndent), Gtk::PACK_SHRINK);
    rows[i]->set_hexpand(true);
    pack_start(*rows[i], Gtk::PACK_SHRINK);
  }
}

PlaceholderListRow::PlaceholderListRow(Gtk::Widget* leading, bool twoLines, Gtk::Widget* trailing,
                                       Insets padding)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_size_request(-1, 56);
  applyInsets(*this, padding);
  if (leading) {
    // The gap is a margin on the view rather than spacing of the box, so a row without a leading
    // view has no empty strip at its start.
    leading->set_margin_end(16);
    leading->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*leading, Gtk::PACK_SHRINK);
  }
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->set_valign(Gtk::ALIGN_CENTER);
  lines->pack_start(*Gtk::make_managed<PlaceholderLine>(theme::TextRole::titleSmall, 0.55), Gtk::PACK_SHRINK);
  if (twoLines)
    lines->pack_start(*Gtk::make_managed<PlaceholderLine>(theme::TextRole::bodySmall, 0.35),
                      Gtk::PACK_SHRINK);
  pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) {
    trailing->set_margin_start(8);
    trailing->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*trailing, Gtk::PACK_SHRINK);
  }
}

TextRowPlaceholder::TextRowPlaceholder(const std::string& title, std::optional<std::string> subtitle,
                                       Gtk::Widget* trailing)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      title_(Gtk::make_managed<PlaceholderParagraph>(title, theme::TextRole::titleSmall)) {
  set_size_request(-1, 56);
  applyInsets(*this, Insets::symmetric(16, 12));
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(*title_, Gtk::PACK_SHRINK);
  if (subtitle) {
    // The boxes own both paragraphs as managed widgets; `title_` and `subtitle_` merely point at
    // them.
    subtitle_ = Gtk::make_managed<PlaceholderParagraph>(*subtitle, theme::TextRole::bodySmall);
    texts->pack_start(*subtitle_, Gtk::PACK_SHRINK);
  }
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) {
    trailing->set_margin_start(8);
    trailing->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*trailing, Gtk::PACK_SHRINK);
  }
}

// `showLine` switches drawing on, but no line height is passed, so what appears is a block over
// the whole slot with the given radius.
PlaceholderSlot::PlaceholderSlot(Gtk::Widget& child, double radius, bool showLine)
    : LayoutGhost(child, LayoutGhostOptions{.radius = radius, .draws = showLine}) {}

// A real switch does the measuring, so the slot follows the theme's switch size instead of a fixed
// number.
PlaceholderSwitchSlot::PlaceholderSwitchSlot()
    : PlaceholderSlot(*Gtk::make_managed<Gtk::Switch>(), 12, false) {}

}  // namespace velmora::widgets
