/*
 * Shows the user's credits and what usage costs, in two separate widgets. CreditsHeroView takes
 * its figures once, through the constructor, and later changes just the place of its buy button:
 * an allocation compares the width with the limit and queues an idle call, and place() moves the
 * button between row_ and below_, with inRow_ telling where it stands. CreditRatesView follows
 * creditRatesProvider instead and refills rates_ on a notification, taking the texts of a row from
 * creditRateLine() and its icon from lookOf().
 */
#include "clientcore/features/billing/widgets/credits_hero_view.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

namespace {

using plan_tab_parts::ButtonKind;

// An empty tone means that the row passes no icon colour of its own to the tile.
struct RateLook {
  widgets::Glyph glyph;
  std::optional<AppIconTone> tone;
};

// Matches the service type exactly, case included. A type not listed here still gets a row, with
// the info glyph and no tone, so a new type needs an entry both here and in creditRateLine() to
// get its own look and label.
RateLook lookOf(const std::string& type) {
  if (type == "ai_speaking") return {widgets::Glyph::waveform, AppIconTone::violet};
  if (type == "recording") return {widgets::Glyph::record, AppIconTone::rose};
  if (type == "call_recording") return {widgets::Glyph::phone, AppIconTone::blue};
  if (type == "voice_mail") return {widgets::Glyph::envelope, AppIconTone::green};
  if (type == "meeting_reminder") return {widgets::Glyph::calendarCheck, AppIconTone::amber};
  return {widgets::Glyph::info, std::nullopt};
}

}  // namespace

// Works out the two texts of a rate without touching a widget: first the label from the service
// type, then the cost from the amounts, and last the mark for an approximate cost, which needs the
// finished cost text.
CreditRateLine creditRateLine(const CreditRate& rate, const AppLocalizations& texts) {
  CreditRateLine line;
  const std::string& type = rate.serviceType;
  if (type == "ai_speaking") {
    line.label = texts.profileScreenCreditRateAiSpeakingAgent();
  } else if (type == "recording") {
    line.label = texts.profileScreenCreditRateRecording();
  } else if (type == "call_recording") {
    line.label = texts.profileScreenCreditRateCallRecording();
  } else if (type == "voice_mail") {
    line.label = texts.profileScreenCreditRateVoicemail();
  } else if (type == "meeting_reminder") {
    line.label = texts.profileScreenCreditRateMeetingReminder();
  } else {
    // An unlisted type is shown by the description that came with the rate, or by its raw type
    // name when that is empty.
    line.label = rate.description.empty() ? type : rate.description;
  }
  // The per-event text needs a positive event price and a minute price of exactly zero. With 5 per
  // event and 0 per minute the line says 5 per event; with 5 and 2, or with 0 and 0, it is a
  // per-minute line with the credits from cost().
  if (rate.creditsPerEvent > 0 && rate.creditsPerMinute == 0) {
    line.cost = texts.profileScreenCreditCostPerEvent(rate.creditsPerEvent);
  } else {
    line.cost = texts.profileScreenCreditCostPerMin(rate.cost().credits);
  }
  // Wraps the text chosen above, so it works for per-event and per-minute costs alike.
  if (rate.isIndicative) line.cost = texts.profileScreenCreditCostApprox(line.cost);
  return line;
}

// Builds the wide layout first, with the buy button in row_, because inRow_ starts as true and
// place() does nothing when the two already agree. Narrow widths are dealt with after the first
// allocation.
CreditsHeroView::CreditsHeroView(const AppLocalizations& texts, std::optional<CreditsHeroFigures> figures,
                                 std::string_view localeName, bool canPurchaseHere, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // A local column for the text lines, not a member, despite the trailing underscore.
  auto* texts_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  if (figures) {
    const i18n::FormatScope scope{.catalog = &texts};
    (void)localeName;
    Gtk::Label* total =
        plan_tab_parts::figures(i18n::formatCredits(scope, figures->total), theme::TextRole::headlineSmall);
    widgets::setAutomationId(*total, "billing.credits.total");
    texts_->pack_start(*total, Gtk::PACK_SHRINK);
    // Some figures have no breakdown to show; the total then stands alone.
    if (std::optional<std::string> line = creditsHeroBreakdown(*figures, texts, localeName)) {
      Gtk::Label* breakdown = plan_tab_parts::figures(*line, theme::TextRole::bodyMedium, true);
      widgets::setAutomationId(*breakdown, "billing.credits.breakdown");
      texts_->pack_start(*breakdown, Gtk::PACK_SHRINK);
    }
  } else {
    auto* line = Gtk::make_managed<widgets::SkeletonLine>(160, 24);
    line->set_halign(Gtk::ALIGN_START);
    texts_->pack_start(*Gtk::make_managed<widgets::ShimmerLoading>(*line), Gtk::PACK_SHRINK);
  }
  row_.pack_start(*texts_, Gtk::PACK_EXPAND_WIDGET);

  if (figures) {
    auto* rates = Gtk::make_managed<Gtk::Button>();
    rates->set_image(*widgets::makeGlyph(widgets::Glyph::info, 20));
    rates->get_style_context()->add_class(std::string(theme::css::kIconButton));
    rates->set_tooltip_text(texts.profileCreditUsageRatesTitle());
    widgets::setAccessibleName(*rates, texts.profileCreditUsageRatesTitle());
    widgets::setAutomationId(*rates, "billing.credits.rates");
    rates->set_valign(Gtk::ALIGN_CENTER);
    if (actions.rates) rates->signal_clicked().connect(actions.rates);
    row_.pack_start(*rates, Gtk::PACK_SHRINK);
  } else {
    // A round placeholder takes the place of the rates button, so the row keeps its three parts
    // while the figures are missing.
    auto* circle = Gtk::make_managed<widgets::SkeletonCircle>(32);
    circle->set_valign(Gtk::ALIGN_CENTER);
    row_.pack_start(*Gtk::make_managed<widgets::ShimmerLoading>(*circle), Gtk::PACK_SHRINK);
  }

  buy_ = plan_tab_parts::button(texts.profileBuyCredits(), ButtonKind::filled,
                                std::string(billing_ids::kCreditsBuy));
  buy_->set_image(*widgets::makeGlyph(widgets::Glyph::plus, 16));
  buy_->set_always_show_image(true);
  buy_->set_valign(Gtk::ALIGN_CENTER);
  // Pressing needs both known figures and a place where purchases work. While loading, the button
  // is visible but disabled.
  buy_->set_sensitive(figures && canPurchaseHere);
  if (actions.buy) buy_->signal_clicked().connect(actions.buy);
  row_.pack_start(*buy_, Gtk::PACK_SHRINK);
  inner->pack_start(row_, Gtk::PACK_SHRINK);
  inner->pack_start(below_, Gtk::PACK_SHRINK);
  // Keeps a show_all() on the card from showing this still empty line. place() lifts the flag when
  // the button first moves down here.
  below_.set_no_show_all(true);
  if (!canPurchaseHere) {
    inner->pack_start(
        *plan_tab_parts::text(texts.profileMobileIAPUnsupported(), theme::TextRole::bodySmall, true),
        Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*inner, widgets::AppCardOptions{});
  pack_start(*card, Gtk::PACK_SHRINK);
}

// A move still queued would run into the freed widget.
CreditsHeroView::~CreditsHeroView() { pending_.disconnect(); }

bool CreditsHeroView::buyInRow() const { return inRow_; }

// Decides on the layout from the width just given to this widget, not from the window's. It queues
// nothing when the button already stands where it should, or when a move is still waiting.
void CreditsHeroView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The limit itself counts as wide: 480 px keeps the button in the row, 479 px sends it below.
  const bool wide = allocation.get_width() >= kCreditsHeroRowWidth;
  if (wide == inRow_ || pending_.connected()) return;
  // Moving a child asks for a new layout, so it waits until the current allocation is over.
  // Returning false makes the idle handler run once.
  pending_ = Glib::signal_idle().connect([this, wide] {
    place(wide);
    return false;
  });
}

// Moves the one button instead of keeping two, so buyButton() and the connected click handler stay
// valid in both layouts.
void CreditsHeroView::place(bool inRow) {
  if (inRow == inRow_) return;
  inRow_ = inRow;
  // The button moves between its two places: held while it belongs to neither.
  buy_->reference();
  if (Gtk::Container* parent = buy_->get_parent()) parent->remove(*buy_);
  if (inRow) {
    // Packing appends at the end, which puts the button back behind the texts and the rates
    // button, as the constructor had it.
    row_.pack_start(*buy_, Gtk::PACK_SHRINK);
    below_.hide();
  } else {
    buy_->set_hexpand(true);
    below_.pack_start(*buy_, Gtk::PACK_EXPAND_WIDGET);
    below_.set_no_show_all(false);
    below_.show_all();
  }
  // Below, the button stretches over the full width; back in the row the flag is cleared, so that
  // the spare width goes to the texts.
  buy_->set_hexpand(!inRow);
  buy_->show();
  buy_->unreference();
}

// Just rates_ is rebuilt later. It is packed first, so the rates stay above the fixed explanations
// however often they are refilled.
CreditRatesView::CreditRatesView(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), ref_(std::move(ref)), texts_(std::move(texts)) {
  const AppLocalizations& t = *texts_;
  pack_start(rates_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.profileCreditUsageRatesBody()),
             Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.profileCreditRatesCanChangeNote()),
             Gtk::PACK_SHRINK);
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 24);
  pack_start(*gap, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.profileCreditAiSpeakingExplainerTitle()),
             Gtk::PACK_SHRINK);
  Gtk::Label* explainer =
      plan_tab_parts::text(t.profileCreditAiSpeakingExplainerBody(), theme::TextRole::bodySmall, true);
  explainer->set_margin_bottom(16);
  pack_start(*explainer, Gtk::PACK_SHRINK);
  watch_ = ref_.listen(creditRatesProvider, [this](const auto&, const auto&) { render(); });
  render();
}

// Empties the box before reading the provider, so the old rows, placeholder or error never stand
// beside the new ones.
void CreditRatesView::render() {
  widgets::clear(rates_);
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<CreditRate>> value = ref_.read(creditRatesProvider);
  Gtk::Widget* body = widgets::recoverableWhen<std::vector<CreditRate>>(
      value,
      {.data = [&t](const std::vector<CreditRate>& rates) -> Gtk::Widget* {
         auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
         // No rates is a valid answer: an empty box is returned rather than a card without rows.
         if (rates.empty()) return box;
         std::vector<Gtk::Widget*> rows;
         for (const CreditRate& rate : rates) {
           const CreditRateLine line = creditRateLine(rate, t);
           const RateLook look = lookOf(rate.serviceType);
           Gtk::Label* cost = plan_tab_parts::figures(line.cost, theme::TextRole::bodyMedium, true);
           // Keeps the cost in one piece at the end of the row, instead of breaking it over two
           // lines.
           cost->set_line_wrap(false);
           rows.push_back(Gtk::make_managed<widgets::AppListTile>(
               t, widgets::AppListTileOptions{
                      .icon = look.glyph,
                      .iconColor =
                          look.tone ? std::optional(widgets::ThemeColor::tone(*look.tone)) : std::nullopt,
                      .title = line.label,
                      .trailing = cost}));
         }
         box->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
         return box;
       },
       .loading = [] { return Gtk::make_managed<widgets::ListRowSkeleton>(4); },
       .retry = [this] { ref_.invalidate(creditRatesProvider); }},
      t);
  // Set on whatever came back, so the list, the placeholder and the error view share the same side
  // margins.
  body->set_margin_start(16);
  body->set_margin_end(16);
  rates_.pack_start(*body, Gtk::PACK_SHRINK);
  rates_.show_all();
}

}  // namespace velmora::billing
