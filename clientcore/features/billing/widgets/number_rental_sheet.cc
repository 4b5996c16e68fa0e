/*
 * Lists the number rental plans with an action per row, rebuilt whole from the providers' current
 * values. follow() subscribes and render() draws: decide() gathers subscription, restriction,
 * services and change options into one Rows value, from which the pack methods and planRow() build
 * the widgets. Leaving the screen drops the subscriptions; coming back takes them up before
 * drawing, because render() does nothing unless following_ is set. In recovery mode the sheet
 * waits for the subscriptions and adds rows that undo a scheduled loss of number slots. Presses
 * leave through actions_.
 */
#include "clientcore/features/billing/widgets/number_rental_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/number_rental_rules.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/widgets/credit_pack_sheet.h"
#include "clientcore/features/billing/widgets/pending_change_card.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

namespace {

Gtk::Box* rowBox() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(12);
  row->set_margin_bottom(12);
  return row;
}

// A scheduled change (or an end) of the subscription would take number slots away.
bool isLosingSlots(const std::string& group, const ProfileSubscription& subscription,
                   const std::vector<Bundle>* catalogue) {
  // An ending subscription counts as losing its slots whatever plan is named as its target, so
  // this comes before the comparison of targets.
  if (subscription.isCancelled() || subscription.autoRenewing == false || isPendingCancellation(subscription))
    return true;
  std::optional<std::string> target;
  // The target of the pending change comes first; the plain pending plan id is used just when
  // there is none.
  if (subscription.pendingChange && subscription.pendingChange->target)
    target = subscription.pendingChange->target->planId;
  if (!target) target = subscription.pendingPlanId;
  if (!target) return false;
  if (group == SubscriptionsData::kPhoneRental) {
    // Rental plans carry their count in the plan id, so no catalogue is needed. Going from 3
    // numbers to 1 loses slots, from 1 to 3 does not. A target without a readable count is not
    // taken as a loss, and an unreadable current count is taken as 0.
    const std::optional<std::int64_t> to = phoneRentalCountFromPlanId(*target);
    return to && *to < phoneRentalCountFromPlanId(subscription.planId).value_or(0);
  }
  // For a bundle the target's line limit has to be looked up. While the catalogue is missing, or
  // when the target is not in it, the answer is no; render() asks again once the bundles change.
  if (!catalogue) return false;
  for (const Bundle& plan : *catalogue) {
    // With a current limit of 3, a target plan with 1 loses slots and one with 3 does not.
    if (plan.bundleId == *target) return plan.didLineLimit < subscription.didLineLimit;
  }
  return false;
}

// "Resume subscription" where the plan ends or moves to the free plan, else "Keep current plan".
bool resumesOf(const ProfileSubscription& subscription) {
  if (subscription.isCancelled() || subscription.autoRenewing == false) return true;
  const std::optional<PendingChange>& change = subscription.pendingChange;
  // A change that is not a cancellation and names no target gives false, as does a subscription
  // without a pending change.
  return change &&
         (change->kind == ScheduledChangeKind::cancel || (change->target && isFreeTarget(*change->target)));
}

}  // namespace

// Follows before it draws: render() returns at once while following_ is false, so the other order
// would leave the sheet empty.
NumberRentalSheet::NumberRentalSheet(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                     std::string localeName, bool canPurchaseHere, Actions actions,
                                     bool recovery)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      locale_(std::move(localeName)),
      canPurchaseHere_(canPurchaseHere),
      actions_(std::move(actions)),
      recovery_(recovery) {
  widgets::setAutomationId(*this, "billing.number_rental.sheet");
  pack_start(body_, Gtk::PACK_SHRINK);
  follow();
  render();
}

// Takes up the subscriptions needed in every pass. The registered numbers and the change options
// are followed from decide(), as they matter just in some states.
void NumberRentalSheet::follow() {
  following_ = true;
  auto again = [this](const auto&, const auto&) { render(); };
  watches_.push_back(ref_.listen(plansProvider, again));
  watches_.push_back(ref_.listen(subscriptionsProvider, again));
  watches_.push_back(ref_.listen(serviceAvailabilityProvider, again));
  // The bundles are read for the rows that keep a plan, and those exist in recovery alone.
  if (recovery_) watches_.push_back(ref_.listen(bundlesProvider, again));
}

void NumberRentalSheet::on_map() {
  Gtk::Box::on_map();
  // Back on screen (its window shown again): what changed meanwhile is shown, and followed from now on. The
  // rows are made again once the mapping is over, not under it.
  if (following_) return;
  // Tied to the sheet through track_obj, so the queued call does nothing if the sheet is destroyed
  // before the loop gets to it.
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        // Looked at again because the sheet may have been unmapped, or taken up by another queued
        // call, since this one was queued. Following twice would add a second set of
        // subscriptions.
        if (following_ || !get_mapped()) return;
        follow();
        render();
      },
      *this));
}

// Flags and subscriptions are reset together: with followingNumbers_ left true, decide() would not
// listen to the registered numbers again after the next mapping. The widgets stay as they are
// until then.
void NumberRentalSheet::on_unmap() {
  Gtk::Box::on_unmap();
  following_ = false;
  followingNumbers_ = false;
  watches_.clear();
  numbers_.reset();
  options_.reset();
}

// The facts of one drawing pass, so that all rows are judged on the same values. The pointers
// refer to the subscriptions that render() holds, so they must not be kept in a click handler;
// handlers take copies.
struct NumberRentalSheet::Rows {
  const SubscriptionsData* data = nullptr;
  const ProfileSubscription* current = nullptr;
  std::int64_t currentCount = 0;
  PlanChangeRestriction restriction = PlanChangeRestriction::none;
  ServiceAvailability services;
  // The registered numbers matter only while new numbers cannot be provisioned.
  engine::AsyncValue<RegisteredNumbersData> numbers = engine::AsyncValue<RegisteredNumbersData>::loading();
  // Tells numbers that were not asked for from numbers that are still loading, as both leave the
  // field above in its loading state.
  bool numbersFollowed = false;
  ChangeOptionsState optionsState;
  PlanTileCurrent tileCurrent;

  // Null both when the numbers are not followed and when they have no value yet; a caller that
  // must tell these apart has to look at numbersFollowed.
  const RegisteredNumbersData* heldNumbers() const {
    return numbersFollowed ? numbers.valueOrNull() : nullptr;
  }
};

void NumberRentalSheet::render() {
  // Off screen nothing is drawn. on_map() reads everything afresh later, so a skipped call loses
  // nothing.
  if (!following_) return;
  widgets::clear(body_);
  // Held in a local for the whole pass, since the pointers in Rows come from it.
  const engine::AsyncValue<SubscriptionsData> subscriptions = ref_.read(subscriptionsProvider);
  // Outside recovery a missing value does not stop the sheet: the plans are listed as for a user
  // without a rental.
  if (recovery_ && !subscriptions.valueOrNull()) {
    renderWaiting(subscriptions);
    return;
  }
  const Rows rows = decide(subscriptions.valueOrNull());
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_margin_start(16);
  column->set_margin_end(16);
  // Recovery: the scheduled changes that take slots away, each with the way to keep what the plan has.
  const bool slotLosing = recovery_ && rows.data && packKeepRows(*column, *rows.data, rows.current);
  packNotices(*column, rows);
  // plansContent() sets this through a reference and packFooters() reads it, so the content has to
  // be built first. It stays false while the plans load or after they failed.
  bool empty = false;
  column->pack_start(*plansContent(rows, slotLosing, empty), Gtk::PACK_SHRINK);
  packFooters(*column, empty);
  body_.pack_start(*column, Gtk::PACK_SHRINK);
  body_.show_all();
}

// Stands in for the whole sheet in recovery. Retry invalidates the subscriptions, and their change
// runs render() again through the subscription made in follow().
void NumberRentalSheet::renderWaiting(const engine::AsyncValue<SubscriptionsData>& subscriptions) {
  // Which plans make room depends on the current one: nothing is offered before it is known.
  if (subscriptions.hasError()) {
    auto* failed = Gtk::make_managed<widgets::RecoveryErrorView>(
        subscriptions.error(), [this] { ref_.invalidate(subscriptionsProvider); }, *texts_,
        widgets::RecoveryErrorOptions{.padding = widgets::Insets::all(16)});
    widgets::setAutomationId(*failed, "billing.number_rental.error");
    body_.pack_start(*failed, Gtk::PACK_SHRINK);
  } else {
    body_.pack_start(*pricedRowsSkeleton(4), Gtk::PACK_SHRINK);
  }
  body_.show_all();
}

// Besides collecting values it adjusts what the sheet listens to, starting or dropping the
// subscriptions that depend on the current state. It therefore belongs to a drawing pass and is no
// plain getter.
NumberRentalSheet::Rows NumberRentalSheet::decide(const SubscriptionsData* data) {
  Rows rows;
  rows.data = data;
  rows.current = data ? data->entitled(SubscriptionsData::kPhoneRental) : nullptr;
  // No current rental, or a plan id without a readable count, gives 0.
  rows.currentCount = rows.current ? phoneRentalCountFromPlanId(rows.current->planId).value_or(0) : 0;
  rows.restriction = data ? PlanChangePolicy::restrictionFor(*data, false, SubscriptionsData::kPhoneRental)
                          : PlanChangeRestriction::none;
  rows.services = ref_.read(serviceAvailabilityProvider);
  if (!rows.services.isAvailable(kNumberProvisionService)) {
    // The flag keeps repeated passes from subscribing again. Once started, the numbers are
    // followed until the sheet is unmapped, even if provisioning becomes available; later passes
    // then simply leave them out of Rows.
    if (!followingNumbers_) {
      followingNumbers_ = true;
      numbers_ = ref_.listen(registeredNumbersProvider, [this](const auto&, const auto&) { render(); });
    }
    rows.numbers = ref_.read(registeredNumbersProvider);
    rows.numbersFollowed = true;
  }
  // Where the service decides number plan changes, its options give the rows' actions.
  std::optional<engine::AsyncValue<ChangeOptions>> optionsValue;
  const std::string group(SubscriptionsData::kPhoneRental);
  // Needs both a service at version 2 or above and a current rental to change from. Otherwise an
  // earlier options subscription is dropped, and the rows fall back on the local rules.
  if (data && data->planChangeApi >= 2 && rows.current) {
    if (!options_.active())
      options_ = ref_.listen(changeOptionsProvider(group), [this](const auto&, const auto&) { render(); });
    optionsValue = ref_.read(changeOptionsProvider(group));
  } else {
    options_.reset();
  }
  // A null pointer says that no options were asked for, which differs from options that are still
  // loading.
  rows.optionsState = changeOptionsState(optionsValue ? &*optionsValue : nullptr, kDesktopPlanChangePlatform);
  rows.tileCurrent = PlanTileCurrent::of(rows.optionsState.options, rows.current);
  return rows;
}

// Offers to undo a scheduled change, for the rental first and then for a bundle that includes
// numbers. Returns whether a row was added, which plansContent() uses to choose its empty state.
bool NumberRentalSheet::packKeepRows(Gtk::Box& column, const SubscriptionsData& data,
                                     const ProfileSubscription* current) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
  std::vector<std::pair<std::string, const ProfileSubscription*>> candidates;
  if (current) candidates.emplace_back(std::string(SubscriptionsData::kPhoneRental), current);
  if (const ProfileSubscription* plan = data.entitled(SubscriptionsData::kBundle);
      plan && plan->didLineLimit > 0)
    candidates.emplace_back(std::string(SubscriptionsData::kBundle), plan);
  std::vector<Gtk::Widget*> rows;
  for (const auto& [group, subscription] : candidates) {
    // Both are needed: a change that takes slots away, and an undo that can be done from this
    // platform. A loss without such an undo gets no row.
    if (!isLosingSlots(group, *subscription, bundles.valueOrNull()) ||
        !pendingUndoFor(*subscription, kDesktopPlanChangePlatform))
      continue;
    // Copied for the tap handler, which outlives the subscriptions this pointer leads into.
    const ProfileSubscription held = *subscription;
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .title = resumesOf(held) ? t.billingResumeSubscription() : t.planChangeKeepCurrentPlan(),
               .subtitle = planDisplayName(t, std::optional<std::string_view>(held.planId)),
               .chevron = true,
               .onTap = [this, group = group, held] {
                 if (actions_.undo) actions_.undo(group, held);
               }});
    widgets::setAutomationId(*tile, "billing.number_rental.keep." + group);
    rows.push_back(tile);
  }
  if (rows.empty()) return false;
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows);
  card->set_margin_bottom(12);
  column.pack_start(*card, Gtk::PACK_SHRINK);
  return true;
}

// Adds at most two blocks above the plans: the failed load of the change options with its retry,
// and the reason why plan changes are restricted.
void NumberRentalSheet::packNotices(Gtk::Box& column, const Rows& rows) {
  const AppLocalizations& t = *texts_;
  if (rows.optionsState.failed) {
    auto* failed = Gtk::make_managed<widgets::RecoveryErrorView>(
        rows.optionsState.error,
        [this] { ref_.invalidate(changeOptionsProvider(std::string(SubscriptionsData::kPhoneRental))); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.planChangeOptionsLoadFailed()});
    failed->set_margin_start(4);
    failed->set_margin_end(4);
    failed->set_margin_top(8);
    failed->set_margin_bottom(8);
    widgets::setAutomationId(*failed, "billing.number_rental.options_error");
    column.pack_start(*failed, Gtk::PACK_SHRINK);
  }
  std::optional<std::string> explanation;
  // With options at hand the rows carry their own decisions and notes, so the general explanation
  // is left out.
  if (!rows.optionsState.options) explanation = PlanChangePolicy::phoneRentalExplanation(rows.restriction, t);
  if (explanation) {
    auto* notice =
        Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{.message = *explanation});
    notice->set_margin_bottom(12);
    column.pack_start(*notice, Gtk::PACK_SHRINK);
  }
}

// Gives the plan rows or what stands in their place, and reports through `empty` that the plans
// loaded but none can be listed.
Gtk::Widget* NumberRentalSheet::plansContent(const Rows& rows, bool slotLosing, bool& empty) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<CatalogPlan>> plans = ref_.read(plansProvider);
  return widgets::recoverableWhen<std::vector<CatalogPlan>>(
      plans,
      {.data = [&](const std::vector<CatalogPlan>& list) -> Gtk::Widget* {
         // The plans may be here before the change options. The placeholder stays until both are,
         // so that no row shows an action that the options would then replace.
         if (rows.optionsState.pending) return pricedRowsSkeleton(4);
         // Recovery passes the current count, 0 without a rental, to narrow the list; the ordinary
         // sheet passes none.
         const std::vector<RentalPlanEntry> entries = rentalPlanEntries(
             list, recovery_ ? std::optional<std::int64_t>(rows.currentCount) : std::nullopt);
         if (entries.empty()) {
           empty = true;
           // The row that keeps the current plan already offers a way out, so the message that no
           // plans are available is left out beside it.
           if (recovery_ && slotLosing) return Gtk::make_managed<Gtk::Box>();
           Gtk::Label* none = plan_tab_parts::text(t.profileChangeplanscreenNoPlansAvailable(),
                                                   theme::TextRole::bodyMedium, true);
           none->set_margin_start(8);
           none->set_margin_end(8);
           none->set_margin_top(8);
           return none;
         }
         std::vector<Gtk::Widget*> built;
         for (const RentalPlanEntry& entry : entries) built.push_back(planRow(rows, entry));
         return Gtk::make_managed<widgets::AppGroupedCard>(built, widgets::kDividerIndentPlain);
       },
       .loading = [] { return pricedRowsSkeleton(4); },
       .retry = [this] { ref_.invalidate(plansProvider); }},
      t);
}

// Works out two answers for a row: `offered` from the restriction and the services, and `decision`
// from the change options or the fallback. The row uses the decision where there is one, except
// for the current plan.
Gtk::Widget* NumberRentalSheet::planRow(const Rows& rows, const RentalPlanEntry& entry) {
  const AppLocalizations& t = *texts_;
  bool offered = false;
  // Without a restriction all counts go on to the service check. Under appleActive just smaller
  // ones do: with 3 numbers now, a plan for 2 is checked and one for 5 stays not offered. Any
  // other restriction leaves the row not offered.
  if (rows.restriction == PlanChangeRestriction::none ||
      (rows.restriction == PlanChangeRestriction::appleActive && entry.count < rows.currentCount)) {
    offered = phoneRentalCountOffered(rows.services, rows.heldNumbers(), rows.currentCount, entry.count);
  }
  // Options win over the fallback, and the fallback needs a current rental. A user without one
  // gets no decision, and so the plain choose button below.
  std::optional<PlanTileDecision> decision;
  if (const std::optional<ChangeOptionsRecord>& options = rows.optionsState.options) {
    decision = phoneRentalDecision(*options, rows.services, rows.tileCurrent, rows.currentCount,
                                   rows.heldNumbers(), entry.planId, kDesktopPlanChangePlatform);
  } else if (rows.data && rows.current) {
    decision = PlanTiles::fallbackOverride(rows.tileCurrent, entry.planId == rows.tileCurrent.planId,
                                           entry.planId, kDesktopPlanChangePlatform);
  }
  const RentalRow model = rentalRow(entry, rows.current ? rows.current->planId : "", offered, t, locale_);
  Gtk::Box* row = rowBox();
  auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  left->pack_start(*plan_tab_parts::text(model.title, theme::TextRole::titleMedium), Gtk::PACK_SHRINK);
  left->pack_start(*plan_tab_parts::figures(model.priceLine, theme::TextRole::bodySmall, true),
                   Gtk::PACK_SHRINK);
  row->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  const std::string planId = entry.planId;
  const std::string id = "billing.number_rental." + billing_ids::part(planId);
  // A press here reports just the plan id through `choose`. The current plan's row ends here too,
  // so it keeps its own label and enabled state even when a decision exists.
  if (!decision || model.current) {
    Gtk::Button* button = plan_tab_parts::button(model.buttonLabel, plan_tab_parts::ButtonKind::outlined, id);
    button->set_valign(Gtk::ALIGN_CENTER);
    button->set_sensitive(model.enabled);
    button->signal_clicked().connect([this, planId] {
      if (actions_.choose) actions_.choose(planId);
    });
    row->pack_end(*button, Gtk::PACK_SHRINK);
    return row;
  }
  // Lands under the price line: the column is already in the row, but it can still take more
  // children.
  if (std::optional<std::string> note = planTileNote(*decision, t))
    left->pack_start(*plan_tab_parts::text(*note, theme::TextRole::bodySmall, true), Gtk::PACK_SHRINK);
  const std::string label = planTileLabel(*decision, t);
  // A plan managed elsewhere cannot be changed from here, so the row ends in plain text, aligned
  // right where the button would be.
  if (decision->kind == PlanTileKind::managedInStore || decision->kind == PlanTileKind::managedOnWeb) {
    Gtk::Label* managed = plan_tab_parts::text(label, theme::TextRole::bodySmall, true);
    managed->set_xalign(1);
    row->pack_end(*managed, Gtk::PACK_SHRINK);
    return row;
  }
  Gtk::Button* button = plan_tab_parts::button(label, plan_tab_parts::ButtonKind::outlined, id);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->set_sensitive(decision->enabled());
  // The decision is copied into the handler, because the local one is gone when the row is
  // returned. The owner thus acts on the decision the row was drawn with.
  button->signal_clicked().connect([this, planId, chosen = *decision] {
    if (actions_.decide) actions_.decide(planId, chosen);
  });
  row->pack_end(*button, Gtk::PACK_SHRINK);
  return row;
}

// What is added depends on two flags. An empty ordinary sheet gets just the closing gap; recovery
// keeps its link to the plans and the purchase texts even when no plan is listed.
void NumberRentalSheet::packFooters(Gtk::Box& column, bool empty) {
  const AppLocalizations& t = *texts_;
  if (recovery_) {
    Gtk::Button* plans = plan_tab_parts::button(t.prepaidViewPlans(), plan_tab_parts::ButtonKind::text,
                                                "billing.number_rental.view_plans");
    plans->set_halign(Gtk::ALIGN_START);
    plans->set_margin_top(8);
    plans->signal_clicked().connect([this] {
      if (actions_.viewPlans) actions_.viewPlans();
    });
    column.pack_start(*plans, Gtk::PACK_SHRINK);
  }
  if (!empty || recovery_) {
    if (!recovery_)
      column.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.profilePhoneRentalSheetFooter()),
                        Gtk::PACK_SHRINK);
    // The renewal notice and the legal links go with buying, so they are left out where purchases
    // are not possible.
    if (canPurchaseHere_) {
      column.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.planRenewalNotice("monthly")),
                        Gtk::PACK_SHRINK);
      auto* links = Gtk::make_managed<widgets::LegalLinksFooter>(
          ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true});
      links->set_margin_top(8);
      column.pack_start(*links, Gtk::PACK_SHRINK);
    }
  }
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 16);
  column.pack_start(*gap, Gtk::PACK_SHRINK);
}

}  // namespace velmora::billing
