/*
 * Builds placeholder layouts that hold the room of content still being loaded. Small helpers make
 * circles in fixed slots, text bars and inert buttons, and the constructors pack these into boxes
 * with the spacing of the real layout. Texts known beforehand, such as headers and button labels,
 * are real widgets, so their size follows the font and the language. Everything is built once in
 * the constructor and does not change with data; a page replaces the whole skeleton instead.
 * Managed widgets belong to the container they are packed into.
 */
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"

#include <gtkmm/button.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"

namespace velmora::numbers {
namespace {

using theme::TextRole;

Gtk::Box* box(Gtk::Orientation orientation, int spacing = 0) {
  return Gtk::make_managed<Gtk::Box>(orientation, spacing);
}

// A circle of `diameter` centred in a square slot of `slot`.
Gtk::Widget* circleSlot(int diameter, int slot, const std::string& name) {
  auto* holder = box(Gtk::ORIENTATION_HORIZONTAL);
  // Holds the full room of the real icon, so that the text beside it starts at the same place: a
  // 24 px circle in a 28 px slot leaves 2 px on each side. The request is a minimum, so a circle
  // larger than its slot would widen it.
  holder->set_size_request(slot, slot);
  holder->set_valign(Gtk::ALIGN_CENTER);
  auto* circle = Gtk::make_managed<widgets::SkeletonCircle>(diameter);
  widgets::setAutomationId(*circle, name);
  holder->set_center_widget(*circle);
  return holder;
}

// Callers pass the role of the coming text with a width fraction and a height, such as 0.55 and 14
// for a title above 0.35 and 12 for its subtitle, so that stacked bars differ as real lines do.
widgets::SkeletonTextLine* bar(TextRole role, double fraction, double height, const std::string& name) {
  auto* line = Gtk::make_managed<widgets::SkeletonTextLine>(role, widgets::BarWidth::of(fraction), height);
  widgets::setAutomationId(*line, name);
  return line;
}

// A real button of the form, greyed and out of reach, standing for the one to come.
Gtk::Button* disabledButton(const std::string& label, std::string_view style) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(std::string(style));
  button->set_halign(Gtk::ALIGN_START);
  // Each call closes one way in: clicks, keyboard focus, and a screen reader announcing a button
  // that does nothing yet.
  button->set_sensitive(false);
  button->set_can_focus(false);
  widgets::hideFromAssistiveTechnology(*button);
  return button;
}

}  // namespace

RegisteredNumbersSkeleton::RegisteredNumbersSkeleton(const AppLocalizations& texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  widgets::setAutomationId(*this, "numbers.registered.skeleton");
  // The title is known before the numbers are, so it is shown for real and stays outside the
  // shimmer, which wraps only the column below.
  pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts.profileYourRegisteredNumbers()),
             Gtk::PACK_SHRINK);
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 8);
  // The status line's room, taken by the longest of its usual texts laid out as the real line is.
  Gtk::Label* status = widgets::makeDomainLabel(texts.profileOutboundLimitReached(), TextRole::bodySmall,
                                                theme::css::kTextSecondary);
  // ghost_ does not own the widget: it is managed and lives in the column, so statusGhost() is
  // valid only as long as this skeleton is.
  ghost_ = Gtk::make_managed<widgets::LayoutGhost>(
      *status, widgets::LayoutGhostOptions{.lineHeight = 9, .widthFactor = 0.6, .radius = 4});
  widgets::setAutomationId(*ghost_, "numbers.registered.skeleton.status");
  column->pack_start(*ghost_, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::SkeletonContainer>(nullptr);
  // The divider goes in before the second row only, so two rows get one line between them and none
  // at the card's edges. Both rows carry the same automation ids, so a lookup by id matches twice.
  for (int i = 0; i < 2; ++i) {
    if (i > 0)
      card->pack_start(*widgets::skeletonDivider(widgets::kDividerIndentWithIcons), Gtk::PACK_SHRINK);
    auto* row = box(Gtk::ORIENTATION_HORIZONTAL, 16);
    // The width of -1 leaves that side to the layout. The height is a minimum, so a large font
    // makes the row taller instead of cutting it off.
    row->set_size_request(-1, kRowHeight);
    row->set_margin_start(16);
    row->set_margin_end(16);
    widgets::setAutomationId(*row, "numbers.registered.skeleton.row");
    row->pack_start(*circleSlot(kAvatar, 28, "numbers.registered.skeleton.avatar"), Gtk::PACK_SHRINK);
    auto* lines = box(Gtk::ORIENTATION_VERTICAL, 2);
    lines->set_valign(Gtk::ALIGN_CENTER);
    lines->pack_start(*bar(TextRole::titleSmall, 0.55, 14, "numbers.registered.skeleton.title"),
                      Gtk::PACK_SHRINK);
    lines->pack_start(*bar(TextRole::bodySmall, 0.35, 12, "numbers.registered.skeleton.subtitle"),
                      Gtk::PACK_SHRINK);
    // Takes all the width that the avatar's slot leaves, as the real name and number lines would.
    row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    card->pack_start(*row, Gtk::PACK_SHRINK);
  }
  column->pack_start(*card, Gtk::PACK_SHRINK);
  // One shimmer spans the status line and the card, so both move as a single surface.
  pack_start(*Gtk::make_managed<widgets::ShimmerLoading>(*column), Gtk::PACK_SHRINK);
  show_all();
}

DialInRowSkeleton::DialInRowSkeleton()
    : widgets::SkeletonContainer(nullptr, widgets::SkeletonContainer::Options{.radius = 16}) {
  widgets::setAutomationId(*this, "numbers.ai.skeleton.row");
  // The real row's geometry: 16 before the icon's 28 px slot, 16 after it, the copy button's 48 px square.
  auto* row = box(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_margin_start(16);
  row->set_margin_end(8);
  row->set_margin_top(10);
  row->set_margin_bottom(10);
  row->pack_start(*circleSlot(24, 28, "numbers.ai.skeleton.icon"), Gtk::PACK_SHRINK);
  auto* lines = box(Gtk::ORIENTATION_VERTICAL, 4);
  lines->set_valign(Gtk::ALIGN_CENTER);
  lines->pack_start(*bar(TextRole::bodyLarge, 0.5, 12, "numbers.ai.skeleton.number"), Gtk::PACK_SHRINK);
  lines->pack_start(*bar(TextRole::bodySmall, 0.3, 9, "numbers.ai.skeleton.country"), Gtk::PACK_SHRINK);
  row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  auto* copy = box(Gtk::ORIENTATION_HORIZONTAL);
  // Nothing is drawn in this box, but it sets the row's height: 48 plus the margins of 10 above
  // and below makes at least 68 px. Without it the row would be lower and its lines would run to
  // the far edge.
  copy->set_size_request(48, 48);
  copy->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(*copy, "numbers.ai.skeleton.copy");
  row->pack_start(*copy, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);
  show_all();
}

RequirementsSkeleton::RequirementsSkeleton(const AppLocalizations& texts, const std::string& countryHeader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  widgets::setAutomationId(*this, "numbers.requirements.skeleton");
  // The shapes have no text of their own to read out, so the whole group is named as a check in
  // progress.
  widgets::setAccessibleName(*this, texts.workflowChecking());
  auto* header = Gtk::make_managed<Gtk::Label>(countryHeader);
  header->set_xalign(0);
  header->set_line_wrap(true);
  // Marked as a heading and kept out of the shimmering column, because this text is final and can
  // be read while the rest loads.
  widgets::markHeading(*header);
  pack_start(*header, Gtk::PACK_SHRINK);
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 12);
  column->pack_start(*bar(TextRole::bodyMedium, 0.7, 10, "numbers.requirements.skeleton.review"),
                     Gtk::PACK_SHRINK);
  for (int i = 0; i < 2; ++i) {
    auto* content = box(Gtk::ORIENTATION_VERTICAL, 8);
    auto* top = box(Gtk::ORIENTATION_HORIZONTAL, 8);
    // Slot and circle are equally large here, so the helper adds no room around it and only
    // centres it against the title's bar.
    top->pack_start(*circleSlot(20, 20, "numbers.requirements.skeleton.kind"), Gtk::PACK_SHRINK);
    top->pack_start(*bar(TextRole::titleSmall, 0.45, 14, "numbers.requirements.skeleton.title"),
                    Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*top, Gtk::PACK_SHRINK);
    content->pack_start(*bar(TextRole::bodySmall, 0.8, 12, "numbers.requirements.skeleton.description"),
                        Gtk::PACK_SHRINK);
    Gtk::Button* upload = disabledButton(texts.numberRequirementsUploadButton(), theme::css::kOutlinedButton);
    widgets::setAutomationId(*upload, "numbers.requirements.skeleton.upload");
    content->pack_start(*upload, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*content, "numbers.requirements.skeleton.card");
    // The content is handed over at construction, so the padding of 16 applies around it; the
    // containers made with nullptr are filled by pack_start and get their insets from row margins.
    column->pack_start(*Gtk::make_managed<widgets::SkeletonContainer>(
                           content, widgets::SkeletonContainer::Options{.padding = 16}),
                       Gtk::PACK_SHRINK);
  }
  pack_start(*Gtk::make_managed<widgets::ShimmerLoading>(*column), Gtk::PACK_SHRINK);
  show_all();
}

DocumentsNoticeSkeleton::DocumentsNoticeSkeleton(const AppLocalizations& texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  widgets::setAutomationId(*this, "numbers.selectNumber.docsChecking");
  // Assistive technology hears only that the setup is being checked.
  widgets::setAccessibleName(*this, texts.workflowChecking());
  auto* column = box(Gtk::ORIENTATION_VERTICAL, 8);
  auto* top = box(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->pack_start(*circleSlot(20, 20, "numbers.selectNumber.docsChecking.icon"), Gtk::PACK_SHRINK);
  top->pack_start(*bar(TextRole::titleSmall, 0.5, 14, "numbers.selectNumber.docsChecking.title"),
                  Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*top, Gtk::PACK_SHRINK);
  // Two bars of unequal length stand for a banner text that wraps: a nearly full line at 0.9 and a
  // shorter last one at 0.6. They share one id because they stand for one text.
  column->pack_start(*bar(TextRole::bodyMedium, 0.9, 10, "numbers.selectNumber.docsChecking.banner"),
                     Gtk::PACK_SHRINK);
  column->pack_start(*bar(TextRole::bodyMedium, 0.6, 10, "numbers.selectNumber.docsChecking.banner"),
                     Gtk::PACK_SHRINK);
  column->pack_start(*disabledButton(texts.selectNumberScreenDocsProvideButton(), theme::css::kFilledButton),
                     Gtk::PACK_SHRINK);
  // Nested from the inside out: the card takes the filled column, then the shimmer takes the card,
  // so the column must go to the card and not be packed anywhere else.
  auto* card = Gtk::make_managed<widgets::AppCard>(*column);
  pack_start(*Gtk::make_managed<widgets::ShimmerLoading>(*card), Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::numbers
