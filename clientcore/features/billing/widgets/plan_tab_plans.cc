/*
 * Settles what the cards depend on in one pass and then packs widgets from that result, so the
 * tabs, notes and cards of one render agree. decide() fills a Grid from the subscriptions and the
 * inputs; the constructor packs failures first, stops early when there are no plans to show yet or
 * at all, and otherwise goes on down to the links. A tile is decided by the service's change
 * options when present, else by fallback rules, and overlapping plans then adjust either result.
 * The Grid ends with the constructor, so press handlers copy what they need.
 */
#include "clientcore/features/billing/widgets/plan_tab_plans.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/widgets/phone_rental_offer_gate.h"
#include "clientcore/features/billing/widgets/plan_card_view.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

namespace {

// Gives plan ids one spelling for map keys and comparisons. The cast to unsigned char matters:
// std::tolower is undefined for most negative values, which a plain char can hold.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A plan card's skeleton in the geometry of the real card.
Gtk::Widget* planCardSkeleton() {
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  top->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(96, 22), Gtk::PACK_SHRINK);
  top->pack_end(*Gtk::make_managed<widgets::SkeletonLine>(64, 18), Gtk::PACK_SHRINK);
  inner->pack_start(*top, Gtk::PACK_SHRINK);
  for (int width : {200, 160, 180, 140}) {
    auto* line = Gtk::make_managed<widgets::SkeletonLine>(width, 14);
    line->set_halign(Gtk::ALIGN_START);
    inner->pack_start(*line, Gtk::PACK_SHRINK);
  }
  inner->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(std::nullopt, 40, 20), Gtk::PACK_SHRINK);
  return Gtk::make_managed<widgets::AppCard>(*inner, widgets::AppCardOptions{});
}

}  // namespace

Gtk::Widget* planListSkeleton() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* pill = Gtk::make_managed<widgets::SkeletonLine>(240, 36, 18);
  pill->set_halign(Gtk::ALIGN_START);
  column->pack_start(*pill, Gtk::PACK_SHRINK);
  column->pack_start(*planCardSkeleton(), Gtk::PACK_SHRINK);
  column->pack_start(*planCardSkeleton(), Gtk::PACK_SHRINK);
  auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*column);
  widgets::setAutomationId(*shimmer, "billing.plans.loading");
  return shimmer;
}

// The bundle pointer refers into the SubscriptionsData given to decide() and is null without an
// entitled bundle, so a Grid must not outlive that data.
struct PlanTabPlans::Grid {
  std::vector<Bundle> catalogue;
  std::vector<Bundle> offered;
  const ProfileSubscription* bundle = nullptr;
  std::string currentPlanId;
  // Stays 0 when the current plan is not in the catalogue.
  std::int64_t currentSortOrder = 0;
  std::string currentCadence;
  PlanChangeRestriction restriction = PlanChangeRestriction::none;
  std::int64_t saving = 0;
  bool paidBundle = false;
  ChangeOptionsState optionsState;
  PlanTileCurrent current;
  bool yearlyAvailable = false;
  // The introductory prices of the cadence shown, by lower-case plan id.
  std::map<std::string, StripeIntroPrice> introPrices;
};

PlanTabPlans::PlanTabPlans(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                           const SubscriptionsData& data, Inputs inputs, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      locale_(texts_->localeName()),
      inputs_(std::move(inputs)),
      actions_(std::move(actions)) {
  pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profilePlanChooseBundle()),
             Gtk::PACK_SHRINK);
  const Grid grid = decide(data);
  // Failures go in before the early returns below, so their retry is there even when no card
  // follows.
  packFailures(grid);
  const engine::AsyncValue<std::vector<Bundle>>& catalogue = inputs_.catalogue;
  // A reload that still holds a value passes this check and keeps the cards on screen; a load with
  // nothing to show yet gives way to the skeleton.
  if (!catalogue.hasValue() && catalogue.isLoading()) {
    pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
    return;
  }
  // Pending options put the skeleton in place of the plans, since the tiles cannot be decided yet.
  // With no plan on offer nothing more is packed, so the rental card and the legal links are left
  // out as well.
  if (!grid.offered.empty() && grid.optionsState.pending) pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
  if (grid.offered.empty() || grid.optionsState.pending) return;

  packCadence(grid);
  std::vector<Gtk::Widget*> cards;
  for (const Bundle& plan : grid.offered) cards.push_back(card(grid, plan, data));
  auto* plans = Gtk::make_managed<PlansGrid>(std::move(cards));
  widgets::setAutomationId(*plans, "billing.plans.grid");
  pack_start(*plans, Gtk::PACK_SHRINK);

  pack_start(*Gtk::make_managed<PhoneRentalOfferGate>(ref_, *rentalCard(), inputs_.phoneRentalUnavailable),
             Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::LegalLinksFooter>(
                 ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true}),
             Gtk::PACK_SHRINK);
}

PlanTabPlans::Grid PlanTabPlans::decide(const SubscriptionsData& data) const {
  Grid grid;
  if (const std::vector<Bundle>* loaded = inputs_.catalogue.valueOrNull()) grid.catalogue = *loaded;
  grid.offered = bundlesOffered(grid.catalogue, kStripeCheckoutSupported,
                                [](const Bundle& plan) { return plan.bundleId; });
  grid.bundle = data.entitled(SubscriptionsData::kBundle);
  if (inputs_.restoring) {
    // Only the plans that bring more number lines than the current one make room for the number.
    const std::int64_t lines = grid.bundle ? grid.bundle->didLineLimit : 0;
    // Equal counts go too: with 2 lines now, plans of 1 and 2 are erased and one of 3 stays.
    // Without a bundle the limit is 0, so plans that bring no line are erased.
    std::erase_if(grid.offered, [lines](const Bundle& plan) { return plan.didLineLimit <= lines; });
  }
  grid.currentPlanId = data.currentPlanId();
  // Looked up in the whole catalogue, not in the offered plans, because the erase above takes out
  // the current plan itself.
  if (const Bundle* current = catalogueEntry(&grid.catalogue, grid.currentPlanId))
    grid.currentSortOrder = current->sortOrder;
  grid.currentCadence = grid.bundle ? grid.bundle->billingPeriod : "monthly";
  grid.restriction = PlanChangePolicy::restrictionFor(data, false);
  // Computed after the erase, so that the saving on the yearly tab comes from the plans that are
  // shown.
  grid.saving = largestYearlySaving(grid.offered);
  // A paid plan: the service's change options decide its tiles where it offers them.
  grid.paidBundle = isPaidPlan(grid.bundle);
  grid.optionsState =
      changeOptionsState(inputs_.options ? &*inputs_.options : nullptr, kDesktopPlanChangePlatform);
  const std::optional<ChangeOptionsRecord>& options = grid.optionsState.options;
  grid.current = PlanTileCurrent::of(options, grid.paidBundle ? grid.bundle : nullptr);
  // With options, yearly is available if they offer it or the user has no paid bundle; without
  // options, only when no restriction applies. A paid bundle whose options leave yearly out
  // therefore gets false.
  grid.yearlyAvailable =
      options
          ? PlanTiles::yearlyOffered(*options, grid.current, kDesktopPlanChangePlatform) || !grid.paidBundle
          : grid.restriction == PlanChangeRestriction::none;
  const BillingCadence shown = inputs_.showYearly ? BillingCadence::yearly : BillingCadence::monthly;
  for (const StripeIntroPrice& price : inputs_.introPrices) {
    // Prices for the other cadence are dropped. emplace keeps the first entry when two prices
    // share a plan id, including ids that differ only in case.
    if (price.targetCadence == shown) grid.introPrices.emplace(lowered(price.targetPlanId), price);
  }
  return grid;
}

void PlanTabPlans::packFailures(const Grid& grid) {
  const AppLocalizations& t = *texts_;
  if (inputs_.catalogue.hasError()) {
    pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                   inputs_.catalogue.error(), [retry = actions_.retryCatalogue] { retry(); }, t),
               Gtk::PACK_SHRINK);
  }
  if (grid.optionsState.failed) {
    auto* failed = Gtk::make_managed<widgets::RecoveryErrorView>(
        grid.optionsState.error, [retry = actions_.retryOptions] { retry(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.planChangeOptionsLoadFailed()});
    widgets::setAutomationId(*failed, "billing.plans.options_error");
    pack_start(*failed, Gtk::PACK_SHRINK);
  }
}

void PlanTabPlans::packCadence(const Grid& grid) {
  const AppLocalizations& t = *texts_;
  const bool yearly = inputs_.showYearly;
  // The yearly tab is there even when yearly is not available; only the saving in its label
  // depends on that, and a saving of 0 gives the plain label. Index 1 means yearly in the list, in
  // the selected index and in the callback.
  auto* tabs = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{
          {t.profileBillingMonthly(), std::string(billing_ids::kCadenceMonthly)},
          {grid.saving > 0 && grid.yearlyAvailable ? t.profileBillingYearlyWithSavings(grid.saving)
                                                   : t.profileBillingYearly(),
           std::string(billing_ids::kCadenceYearly)}},
      yearly ? 1 : 0, [cadence = actions_.cadence](int index) { cadence(index == 1); });
  tabs->set_halign(Gtk::ALIGN_START);
  pack_start(*tabs, Gtk::PACK_SHRINK);
  // Asks about the offered plans rather than whether introPrices is empty: a price for a plan that
  // was filtered out must not bring up the note.
  const bool anyIntro = std::any_of(grid.offered.begin(), grid.offered.end(), [&](const Bundle& plan) {
    return grid.introPrices.count(lowered(plan.bundleId)) > 0;
  });
  if (anyIntro) {
    Gtk::Label* note = plan_tab_parts::text(t.stripeFirstTaxNote(), theme::TextRole::bodySmall, true);
    widgets::setAutomationId(*note, "billing.plans.tax_note");
    pack_start(*note, Gtk::PACK_SHRINK);
  }
  pack_start(*plan_tab_parts::text(t.planRenewalNotice(yearly ? "yearly" : "monthly"),
                                   theme::TextRole::bodySmall, true),
             Gtk::PACK_SHRINK);
}

Gtk::Widget* PlanTabPlans::card(const Grid& grid, const Bundle& plan, const SubscriptionsData& data) const {
  const AppLocalizations& t = *texts_;
  const bool yearly = inputs_.showYearly;
  const BillingCadence selected = yearly ? BillingCadence::yearly : BillingCadence::monthly;
  const std::optional<ChangeOptionsRecord>& options = grid.optionsState.options;
  const std::string id = lowered(plan.bundleId);
  // Only id is lowered here, so the match counts on currentPlanId() giving lower case.
  const bool isCurrent = id == grid.currentPlanId;
  // In the fallback, a current plan with a monthly price of 0 counts as current under both tabs,
  // while a priced one does so only under its own cadence: a monthly plan seen under the yearly
  // tab passes false.
  std::optional<PlanTileDecision> decision =
      options
          ? std::optional<PlanTileDecision>(
                PlanTiles::fromOptions(*options, selected, grid.current, id, kDesktopPlanChangePlatform))
          : PlanTiles::fallbackOverride(grid.current,
                                        isCurrent && (plan.monthlyPrice == 0 ||
                                                      (yearly ? "yearly" : "monthly") == grid.currentCadence),
                                        id, kDesktopPlanChangePlatform);
  const auto intro = grid.introPrices.find(id);
  const std::optional<StripeIntroPrice> introPrice =
      intro == grid.introPrices.end() ? std::nullopt : std::optional<StripeIntroPrice>(intro->second);
  // Runs after the choice above because it takes that decision as input and replaces it. front()
  // needs a non-empty list, which the size check ensures; the predicate accepts every plan, so it
  // excludes none from the search for the highest.
  if (grid.bundle && grid.bundle->overlappingPlans.size() >= 2) {
    const OverlappingPlan* shown =
        grid.bundle->highestCoveringPlan([](const OverlappingPlan&) { return true; });
    decision = PlanTiles::whileOverlapping(decision, selected, grid.bundle->overlappingPlans.front(), id,
                                           kDesktopPlanChangePlatform, shown);
  }
  const PlanCardModel model = planCardModel(
      PlanCardInputs{.plan = &plan,
                     .isCurrent = isCurrent,
                     .currentCadence = grid.currentCadence,
                     .currentSortOrder = grid.currentSortOrder,
                     .decision = decision,
                     .showYearly = yearly,
                     .introPrice = introPrice,
                     .restriction = grid.restriction,
                     .bundleSubscription = grid.bundle,
                     .canPurchaseHere = kCanPurchaseHere,
                     .priceText = formatUsd(yearly ? plan.yearlyPrice : plan.monthlyPrice, locale_)},
      t);
  std::function<void()> tap;
  // Both handlers capture by value, as the grid and these locals are gone by the time of a press.
  // The dereference relies on planCardModel() setting decided only when it was given a decision.
  if (model.decided) {
    tap = [decide = actions_.decide, id, chosen = *decision] { decide(id, chosen); };
  } else {
    tap = [choose = actions_.choose, plan, introPrice] { choose(plan, introPrice); };
  }
  return Gtk::make_managed<PlanCardView>(
      model, planFeatures(t, plan, yearly, data.billingWallet.has_value(), locale_), std::move(tap));
}

Gtk::Widget* PlanTabPlans::rentalCard() {
  const AppLocalizations& t = *texts_;
  std::optional<std::string> subtitle;
  // Read once while the card is built. Without a loaded list, or without a price found in it, the
  // subtitle stays unset and the tile shows its title alone.
  const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
  if (const std::vector<CatalogPlan>* list = plans.valueOrNull()) {
    if (std::optional<double> price = phoneRentalFromPrice(*list))
      subtitle = t.profileNumberRentalFromPrice(formatUsd(*price, locale_));
  }
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::phone,
                                     .iconColor = widgets::ThemeColor::tone(AppIconTone::blue),
                                     .title = t.profileProfilescreenPhoneNumberRental(),
                                     .subtitle = subtitle,
                                     .chevron = true,
                                     .onTap = [rental = actions_.rental] { rental(); }});
  widgets::setAutomationId(*tile, "billing.number_rental");
  // With no padding the tile reaches the card's edges, leaving no border around it that ignores a
  // press.
  return Gtk::make_managed<widgets::AppCard>(*tile,
                                             widgets::AppCardOptions{.padding = widgets::Insets::all(0)});
}

}  // namespace velmora::billing
