/*
 * Draws the shapes shown while the jobs list or a job's detail page loads. The list's rows take
 * their insets and gaps from JobRowGeometry, their line heights from the real text roles and the
 * badge's room from a real badge, so that they stay close to the loaded rows in size.
 * JobsSkeletonLine works out its bar anew at each draw, and JobFactRowPlaceholder switches between
 * two layouts as the text scale changes. The list and page placeholders put such pieces together
 * once, in their constructors.
 */
#include "clientcore/features/jobs/widgets/job_skeletons.h"

#include <algorithm>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/features/jobs/widgets/job_row.h"

namespace velmora::jobs {

using theme::TextRole;
using widgets::PlaceholderLine;
using G = JobRowGeometry;

// A label holding one space: it has no text to show but takes the line height of its text role, so
// the bar grows with the font. The factor is the bar's share of the width and is held to 0 to 1,
// so 1.4 becomes 1.
JobsSkeletonLine::JobsSkeletonLine(TextRole style, double widthFactor)
    : Gtk::Label(" "), widthFactor_(std::clamp(widthFactor, 0.0, 1.0)), link_(*this) {
  theme::applyTextRole(*this, style);
  set_single_line_mode(true);
  set_hexpand(true);
  widgets::hideFromAssistiveTechnology(*this);
}

// For a line of 200 by 20 px and a factor of 0.7 the bar is 140 by 14 px, 3 px from the top. It
// starts at 0, or at 60 in a right-to-left layout, so that it hugs the side where text begins.
// Reading the allocation at each draw makes it follow a resize.
widgets::SkeletonShape JobsSkeletonLine::bar() const {
  const double width = get_allocated_width();
  const double line = get_allocated_height();
  const double barWidth = widthFactor_ * width;
  const double barHeight = 0.7 * line;
  const double x = get_direction() == Gtk::TEXT_DIR_RTL ? width - barWidth : 0;
  return {x, (line - barHeight) / 2, barWidth, barHeight, 4};
}

bool JobsSkeletonLine::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The space only gives the line its height; the bar is all that is drawn.
  link_.relink();
  widgets::paintSkeletonShapes(cr, *this, {bar()}, link_.sweepPhase());
  return true;
}

// Holds the room of a real widget without drawing anything (`draws` is false). The start alignment
// keeps the slot at its child's width instead of stretching it across the column.
JobsReservedSlot::JobsReservedSlot(Gtk::Widget& child)
    : widgets::LayoutGhost(child, widgets::LayoutGhostOptions{.draws = false}) {
  set_halign(Gtk::ALIGN_START);
}

// Wraps a real label with the pending text in a ghost, so the shape has the size of the very words
// it stands for. The text itself is given as the accessible name.
JobsPendingText::JobsPendingText(const std::string& text, TextRole style)
    : widgets::ShimmerLoading(*Gtk::make_managed<Gtk::Box>()) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  theme::applyTextRole(*label, style);
  label->set_xalign(0);
  slot_ = Gtk::make_managed<widgets::LayoutGhost>(
      *label, widgets::LayoutGhostOptions{.radius = 4, .padding = widgets::Insets{0, 3, 0, 3}});
  slot_->set_halign(Gtk::ALIGN_START);
  // The box was made in the base class initialiser, where no variable could keep it, so it is
  // fetched back here. This relies on the box being the direct child; the cast would give null for
  // anything else.
  auto* holder = dynamic_cast<Gtk::Box*>(get_child());
  holder->pack_start(*slot_, Gtk::PACK_SHRINK);
  widgets::setAccessibleName(*this, text);
  set_halign(Gtk::ALIGN_START);
}

namespace {

// One loading row: the room and insets of a JobRow.
Gtk::Widget* jobRowSkeleton(const AppLocalizations& t) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, G::lineGap);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->pack_start(*Gtk::make_managed<JobsSkeletonLine>(TextRole::titleSmall, 0.7), Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, G::metaGap);
  // The room of a badge, with a pill over it.
  auto* badge = Gtk::make_managed<widgets::LayoutGhost>(*makeJobStatusBadge(t, "queued"),
                                                        widgets::LayoutGhostOptions{.radius = 999});
  badge->set_valign(Gtk::ALIGN_CENTER);
  meta->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* count = Gtk::make_managed<JobsSkeletonLine>(TextRole::bodySmall, 0.4);
  count->set_valign(Gtk::ALIGN_CENTER);
  // Takes all the room beside the badge, so the bar's 0.4 is a share of what is left there and not
  // of the whole row.
  meta->pack_start(*count, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*meta, Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<JobsSkeletonLine>(TextRole::bodySmall, 0.35), Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, G::chevronGap);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  // Where the chevron will be.
  auto* chevron = Gtk::make_managed<Gtk::Box>();
  chevron->set_size_request(G::chevronSize, G::chevronSize);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  row->set_margin_start(G::paddingStart);
  row->set_margin_end(G::paddingEnd);
  row->set_margin_top(G::paddingTop);
  row->set_margin_bottom(G::paddingBottom);
  // 56 - 12 - 12 = 32: GTK adds margins on top of a size request, so the row with its insets comes
  // to the 56 px of a real row. JobRow can ask for the full 56 because its margins are on a child
  // inside the button.
  row->set_size_request(-1, G::minimumHeight - G::paddingTop - G::paddingBottom);
  return row;
}

}  // namespace

// The same number of rows is shown whatever the list will hold, since that is not known yet.
// `rows_` only points to the rows; the card holds them.
JobListSkeleton::JobListSkeleton(const AppLocalizations& t, widgets::Insets padding)
    : widgets::ShimmerLoading(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL)) {
  auto* list = dynamic_cast<Gtk::Box*>(get_child());
  widgets::applyInsets(*list, padding);
  auto* card = Gtk::make_managed<widgets::SkeletonContainer>(
      nullptr, widgets::SkeletonContainer::Options{.radius = 16});
  for (int i = 0; i < kRows; ++i) {
    // Dividers stand between rows only, so there is one fewer than there are rows.
    if (i > 0) card->pack_start(*widgets::skeletonDivider(G::dividerIndent), Gtk::PACK_SHRINK);
    Gtk::Widget* row = jobRowSkeleton(t);
    rows_.push_back(row);
    card->pack_start(*row, Gtk::PACK_SHRINK);
  }
  list->pack_start(*card, Gtk::PACK_SHRINK);
}

// Builds both layouts at once and shows one of them, so a change of text scale needs no new
// widgets.
JobFactRowPlaceholder::JobFactRowPlaceholder() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_size_request(-1, 48);
  widgets::applyInsets(*this, widgets::Insets::symmetric(16, 12));
  // Gives both lines half of the row each, whatever their own widths.
  sideBySide_.set_homogeneous(true);
  sideBySide_.pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::bodyMedium, 0.6),
                         Gtk::PACK_EXPAND_WIDGET);
  sideBySide_.pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::titleSmall, 0.8),
                         Gtk::PACK_EXPAND_WIDGET);
  stack_.pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::bodyMedium, 0.4), Gtk::PACK_SHRINK);
  stack_.pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::titleSmall, 0.6), Gtk::PACK_SHRINK);
  for (Gtk::Box* layout : {&sideBySide_, &stack_}) {
    layout->set_valign(Gtk::ALIGN_CENTER);
    layout->show_all();
    // The order matters: show_all must run first, since it does nothing on a widget with this
    // flag. The flag then keeps a later show_all on the page from showing both layouts at once.
    layout->set_no_show_all(true);
    pack_start(*layout, Gtk::PACK_EXPAND_WIDGET);
  }
  arrange();
}

// Runs again when the style changes, and with it perhaps the text scale. The constructor calls
// arrange itself, so the row is right before the first such change.
void JobFactRowPlaceholder::on_style_updated() {
  Gtk::Box::on_style_updated();
  arrange();
}

void JobFactRowPlaceholder::arrange() {
  // Stacked once 14 px text is drawn larger than 18 px.
  stacked_ = 14 * widgets::textScaleOf(*this) > 18;
  sideBySide_.set_visible(!stacked_);
  stack_.set_visible(stacked_);
}

// Follows the shape of the page: a title on two lines with a badge's room below, a group of three
// fact rows, then a group of four two-line rows. The counts are fixed, as the job is not there to
// ask.
JobDetailPlaceholder::JobDetailPlaceholder(const AppLocalizations& t)
    : widgets::SettingsPlaceholder(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24)) {
  auto* page = dynamic_cast<Gtk::Box*>(get_child());
  auto* hero = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  hero->pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::titleLarge, 0.85), Gtk::PACK_SHRINK);
  hero->pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::titleLarge, 0.55), Gtk::PACK_SHRINK);
  hero->pack_start(*Gtk::make_managed<JobsReservedSlot>(*makeJobStatusBadge(t, "pending")), Gtk::PACK_SHRINK);
  page->pack_start(*hero, Gtk::PACK_SHRINK);

  // Adds a header and a group to `page` at once, so the order of the calls is the order on the
  // page.
  const auto section = [&](std::vector<Gtk::Widget*> rows) {
    auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    block->pack_start(*Gtk::make_managed<widgets::PlaceholderSectionHeader>(), Gtk::PACK_SHRINK);
    block->pack_start(*Gtk::make_managed<widgets::PlaceholderGroup>(rows), Gtk::PACK_SHRINK);
    page->pack_start(*block, Gtk::PACK_SHRINK);
  };
  std::vector<Gtk::Widget*> facts;
  for (int i = 0; i < 3; ++i) facts.push_back(Gtk::make_managed<JobFactRowPlaceholder>());
  section(facts);
  std::vector<Gtk::Widget*> rows;
  for (int i = 0; i < 4; ++i) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    row->set_size_request(-1, 56);
    widgets::applyInsets(*row, widgets::Insets::symmetric(16, 12));
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    lines->set_valign(Gtk::ALIGN_CENTER);
    lines->pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::titleSmall, 0.5), Gtk::PACK_SHRINK);
    lines->pack_start(*Gtk::make_managed<PlaceholderLine>(TextRole::bodySmall, 0.35), Gtk::PACK_SHRINK);
    row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    rows.push_back(row);
  }
  section(rows);
  // The shapes carry no words of their own, so the whole placeholder gets one name.
  widgets::setAccessibleName(*this, t.jobsJobDetailJobDetails());
}

}  // namespace velmora::jobs
