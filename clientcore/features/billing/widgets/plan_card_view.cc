/*
 * Draws plan cards from a finished model and arranges them in a grid that follows the available
 * width. A card is built once, from header to button, so a changed model needs a new card. The
 * grid keeps its own reference on the cards because it detaches and reattaches them when the
 * number of columns changes. Width travels from on_size_allocate through an idle callback to
 * layout(), and columns_ records the last shape so that a width giving the same columns causes no
 * work.
 */
#include "clientcore/features/billing/widgets/plan_card_view.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

namespace {

using plan_tab_parts::ButtonKind;

// There is no default, so a compiler that checks enum switches can point out a new value. Such a
// value shows the chat bubble until it has a case.
widgets::Glyph glyphOf(PlanFeatureIcon icon) {
  switch (icon) {
    case PlanFeatureIcon::aiMinutes:
      return widgets::Glyph::waveform;
    case PlanFeatureIcon::recording:
      return widgets::Glyph::record;
    case PlanFeatureIcon::credits:
      return widgets::Glyph::lightning;
    case PlanFeatureIcon::phone:
      return widgets::Glyph::phone;
    case PlanFeatureIcon::numberLines:
      return widgets::Glyph::phoneOutgoing;
    case PlanFeatureIcon::devices:
      return widgets::Glyph::devices;
    case PlanFeatureIcon::aiChat:
      break;
  }
  return widgets::Glyph::chatCircle;
}

// The name (with the badge of a scheduled change under it) and, for a paid plan, the price column.
Gtk::Widget* plainHeader(const PlanCardModel& model) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Label* name = plan_tab_parts::text(model.name, theme::TextRole::titleLarge);
  widgets::setAutomationId(*name, model.cardId);
  widgets::markHeading(*name);
  titles->pack_start(*name, Gtk::PACK_SHRINK);
  if (model.scheduled) {
    auto* badge = Gtk::make_managed<widgets::AppStatusBadge>(
        widgets::AppStatusBadgeOptions{.label = model.scheduledLabel, .icon = widgets::Glyph::calendarCheck});
    badge->set_halign(Gtk::ALIGN_START);
    titles->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  if (model.paid) {
    auto* price = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    // A paid plan without a price text still shows its cadence below.
    if (model.priceText) {
      Gtk::Label* amount = plan_tab_parts::figures(*model.priceText, theme::TextRole::titleMedium);
      amount->set_xalign(1);
      amount->set_line_wrap(false);
      widgets::setAutomationId(*amount, model.priceId);
      price->pack_start(*amount, Gtk::PACK_SHRINK);
    }
    Gtk::Label* cadence = plan_tab_parts::text(model.cadenceLabel, theme::TextRole::bodySmall, true);
    cadence->set_xalign(1);
    price->pack_start(*cadence, Gtk::PACK_SHRINK);
    if (model.saving) {
      Gtk::Label* saving = plan_tab_parts::text(*model.saving, theme::TextRole::labelMedium);
      saving->get_style_context()->add_class(std::string(theme::css::kSuccessText));
      saving->set_xalign(1);
      price->pack_start(*saving, Gtk::PACK_SHRINK);
    }
    // Keeps the price level with the name when the badge makes the left column taller.
    price->set_valign(Gtk::ALIGN_START);
    header->pack_end(*price, Gtk::PACK_SHRINK);
  }
  return header;
}

// A plan with an introductory price: the name and the offer's badge on the first line, the introductory rate
// in large figures and the usual rate after it on the second.
Gtk::Widget* introHeader(const PlanCardModel& model) {
  // Requires model.intro to be set; the PlanCardView constructor tests it before calling.
  const PlanCardModel::IntroHeader& intro = *model.intro;
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Label* name = plan_tab_parts::text(model.name, theme::TextRole::titleLarge);
  widgets::setAutomationId(*name, model.cardId);
  widgets::markHeading(*name);
  top->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  auto* badge =
      Gtk::make_managed<widgets::AppStatusBadge>(widgets::AppStatusBadgeOptions{.label = intro.badge});
  badge->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(*badge, model.cardId + ".intro");
  top->pack_end(*badge, Gtk::PACK_SHRINK);
  header->pack_start(*top, Gtk::PACK_SHRINK);
  auto* rates = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label* offer = plan_tab_parts::figures(intro.offerRate, theme::TextRole::headlineSmall);
  offer->set_line_wrap(false);
  // The introductory rate takes the id that plainHeader gives to the usual price, so a lookup by
  // priceId finds the main amount with either header.
  widgets::setAutomationId(*offer, model.priceId);
  rates->pack_start(*offer, Gtk::PACK_SHRINK);
  Gtk::Label* then = plan_tab_parts::figures(intro.thenText, theme::TextRole::bodyMedium, true);
  // Both labels need baseline alignment, or figures of two sizes would not stand on one line.
  then->set_valign(Gtk::ALIGN_BASELINE);
  offer->set_valign(Gtk::ALIGN_BASELINE);
  rates->pack_start(*then, Gtk::PACK_SHRINK);
  header->pack_start(*rates, Gtk::PACK_SHRINK);
  if (model.scheduled) {
    auto* scheduled = Gtk::make_managed<widgets::AppStatusBadge>(
        widgets::AppStatusBadgeOptions{.label = model.scheduledLabel, .icon = widgets::Glyph::calendarCheck});
    scheduled->set_halign(Gtk::ALIGN_START);
    header->pack_start(*scheduled, Gtk::PACK_SHRINK);
  }
  return header;
}

}  // namespace

PlanCardView::PlanCardView(const PlanCardModel& model, const std::vector<PlanFeature>& features,
                           std::function<void()> onTap)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), model_(model) {
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);

  // An introductory plan skips plainHeader altogether: its priceText, cadenceLabel and saving are
  // not drawn, and `paid` is not consulted.
  if (model.intro) {
    inner->pack_start(*introHeader(model), Gtk::PACK_SHRINK);
  } else {
    inner->pack_start(*plainHeader(model), Gtk::PACK_SHRINK);
  }
  inner->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (const PlanFeature& feature : features)
    list->pack_start(*Gtk::make_managed<widgets::FeatureListItem>(glyphOf(feature.icon), feature.text),
                     Gtk::PACK_SHRINK);
  inner->pack_start(*list, Gtk::PACK_SHRINK);

  // The space between the features and the button takes what the row's tallest card leaves over.
  auto* spacer = Gtk::make_managed<Gtk::Box>();
  spacer->set_vexpand(true);
  inner->pack_start(*spacer, Gtk::PACK_EXPAND_WIDGET);

  // The text stands in the button's place and takes its automation id. button_ is not assigned on
  // this path, so code that uses it has to allow for that.
  if (model.textOnly) {
    Gtk::Label* managed = plan_tab_parts::text(model.label, theme::TextRole::bodyMedium, true);
    managed->set_xalign(0.5);
    managed->set_justify(Gtk::JUSTIFY_CENTER);
    widgets::setAutomationId(*managed, model.buttonId);
    inner->pack_start(*managed, Gtk::PACK_SHRINK);
  } else {
    button_ = plan_tab_parts::button(model.label, model.filled ? ButtonKind::filled : ButtonKind::outlined,
                                     model.buttonId);
    button_->set_hexpand(true);
    button_->set_sensitive(model.tapEnabled);
    // The handler is connected only if the tap is enabled now; making the button sensitive later
    // would not give it an action. onTap is moved from here and must not be used below.
    if (model.tapEnabled && onTap) button_->signal_clicked().connect(std::move(onTap));
    inner->pack_start(*button_, Gtk::PACK_SHRINK);
  }
  if (model.note) {
    Gtk::Label* note = plan_tab_parts::text(*model.note, theme::TextRole::bodySmall, true);
    note->set_xalign(0.5);
    note->set_justify(Gtk::JUSTIFY_CENTER);
    if (model.noteId) widgets::setAutomationId(*note, *model.noteId);
    inner->pack_start(*note, Gtk::PACK_SHRINK);
  }

  auto* card = Gtk::make_managed<widgets::AppCard>(*inner, widgets::AppCardOptions{});
  // The card has to expand as well: the spacer can only grow if the extra height of the grid row
  // reaches the inner box.
  card->set_vexpand(true);
  pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
}

PlansGrid::PlansGrid(std::vector<Gtk::Widget*> cards)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), cards_(std::move(cards)) {
  grid_.set_column_spacing(kPlanGridGap);
  grid_.set_row_spacing(kPlanGridGap);
  grid_.set_column_homogeneous(true);
  // Removing a card from grid_ drops the container's reference, so this one keeps it alive until
  // layout() attaches it again. It must be taken before the first layout, and the destructor gives
  // it back. The pointers must not be null.
  for (Gtk::Widget* card : cards_) card->reference();
  pack_start(grid_, Gtk::PACK_SHRINK);
  // No width is known yet, so this is a provisional arrangement; the first allocation asks for
  // another if its width gives a different number of columns.
  layout(0);
}

PlansGrid::~PlansGrid() {
  // The idle callback captures `this`, so it has to be cancelled before the grid goes away.
  pending_.disconnect();
  for (Gtk::Widget* card : cards_) card->unreference();
}

void PlansGrid::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const PlanGridShape shape = bundleGridRows(cards_.size(), plansPerRow(allocation.get_width()));
  // Comparing the columns is enough, since the set of cards is fixed. While a layout is queued no
  // second one is added: the queued one uses the width captured below, and a later allocation
  // compares again.
  if (shape.columns == columns_ || pending_.connected()) return;
  // Laying out again inside an allocation would re-enter it: the new rows follow on the next idle turn.
  const int width = allocation.get_width();
  pending_ = Glib::signal_idle().connect([this, width] {
    layout(width);
    // Ends the idle source, after which pending_ no longer reads as connected and another change
    // can be queued.
    return false;
  });
}

// Lowers the minimum to the widest single card. Otherwise the columns now in place would set the
// floor, and the grid could not be made narrow enough to drop one: three columns of 200 ask for at
// least 600, and this reports 200. The natural width is left alone, and without cards the minimum
// becomes 0.
void PlansGrid::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  int column = 0;
  for (const Gtk::Widget* card : cards_) {
    int cardMinimum = 0;
    int cardNatural = 0;
    card->get_preferred_width(cardMinimum, cardNatural);
    column = std::max(column, cardMinimum);
  }
  minimum = std::min(minimum, column);
}

void PlansGrid::layout(int width) {
  const PlanGridShape shape = bundleGridRows(cards_.size(), plansPerRow(width));
  // Cards are only detached, because they are attached again below; any other child is a
  // placeholder of an earlier layout and is destroyed. get_children() returns a list of its own,
  // so removing children during the loop is fine.
  for (Gtk::Widget* child : grid_.get_children()) {
    if (std::find(cards_.begin(), cards_.end(), child) != cards_.end()) {
      grid_.remove(*child);
    } else {
      gtk_widget_destroy(child->gobj());
    }
  }
  columns_ = shape.columns;
  rows_ = shape.rows;
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // Fills row by row: with five cards in three columns, card 4 goes to column 1 (4 % 3) of row 1
    // (4 / 3). The max guards the division against a shape without columns.
    const int column = static_cast<int>(i) % std::max(1, shape.columns);
    const int row = static_cast<int>(i) / std::max(1, shape.columns);
    grid_.attach(*cards_[i], column, row);
  }
  // The last row's empty cells keep their width: a placeholder stands in each.
  const int filled = static_cast<int>(cards_.size());
  // With five cards in a shape of three by two, only cell 5 is left, column 2 of row 1. With no
  // columns the bound is 0 and the body, which divides by the columns, does not run.
  for (int i = filled; i < shape.columns * shape.rows; ++i) {
    auto* empty = Gtk::make_managed<Gtk::Box>();
    grid_.attach(*empty, i % shape.columns, i / shape.columns);
  }
  // New placeholders start hidden, and a Gtk::Grid gives hidden children no space, so this has to
  // follow the loop above.
  grid_.show_all();
}

}  // namespace velmora::billing
