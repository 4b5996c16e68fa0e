/*
 * Shows the phone rental plans as a card of priced rows, each with an action button or a note on
 * where the plan is managed. The constructor subscribes to the plans, the subscriptions and the
 * service availability, then draws once; a change in one of them rebuilds the whole body from the
 * providers' current values. While drawing, the sheet subscribes to the registered numbers and the
 * change options when they come to matter. A click changes no plan here: it leaves through the
 * callbacks in the actions passed in.
 */
#include "clientcore/features/billing/number_rental_sheet.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/models/phone_rental_offer.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/catalogue_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/features/billing/credit_pack_sheet.h"
#include "clientcore/features/billing/number_rental_rules.h"
#include "clientcore/features/billing/plan_card_rules.h"
#include "clientcore/features/billing/plan_change_runner.h"
#include "clientcore/features/billing/plan_tab_parts.h"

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

}  // namespace

NumberRentalSheet::NumberRentalSheet(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                     std::string localeName, bool canPurchaseHere, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      locale_(std::move(localeName)),
      canPurchaseHere_(canPurchaseHere),
      actions_(std::move(actions)) {
  widgets::setAutomationId(*this, "billing.number_rental.sheet");
  pack_start(body_, Gtk::PACK_SHRINK);
  // The listeners ignore the values they are handed, because render() reads the providers itself
  // and so combines the latest of them all.
  auto again = [this](const auto&, const auto&) { render(); };
  watches_.push_back(ref_.listen(plansProvider, again));
  watches_.push_back(ref_.listen(subscriptionsProvider, again));
  watches_.push_back(ref_.listen(serviceAvailabilityProvider, again));
  render();
}

void NumberRentalSheet::render() {
  // The body starts empty on each pass, otherwise a second column would be packed under the first.
  // Widgets from an earlier render are gone after this loop, so no pointer to one may be kept
  // between renders.
  for (Gtk::Widget* child : body_.get_children()) gtk_widget_destroy(child->gobj());
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<SubscriptionsData> subscriptions = ref_.read(subscriptionsProvider);
  // Null while the subscriptions have no value. The sheet then draws as if nothing were rented:
  // count 0 and no restriction. The pointer comes from the local above, which has to stay in scope
  // as long as it is used.
  const SubscriptionsData* data = subscriptions.valueOrNull();
  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const ProfileSubscription* current = data ? data->entitled(SubscriptionsData::kPhoneRental) : nullptr;
  const std::int64_t currentCount = current ? phoneRentalCountFromPlanId(current->planId).value_or(0) : 0;
  const PlanChangeRestriction restriction =
      data ? PlanChangePolicy::restrictionFor(*data, false, SubscriptionsData::kPhoneRental)
           : PlanChangeRestriction::none;
  // The registered numbers matter only while new numbers cannot be provisioned.
  const RegisteredNumbersData* numbers = nullptr;
  // Declared outside the branch because numbers points to its value and the row code further down
  // still uses it.
  engine::AsyncValue<RegisteredNumbersData> numbersValue =
      engine::AsyncValue<RegisteredNumbersData>::loading();
  if (!services.isAvailable(kNumberProvisionService)) {
    // The flag keeps repeated renders from adding a listener each time. It is not cleared when
    // provisioning becomes available again, so the subscription then stays.
    if (!followingNumbers_) {
      followingNumbers_ = true;
      numbers_ = ref_.listen(registeredNumbersProvider, [this](const auto&, const auto&) { render(); });
    }
    numbersValue = ref_.read(registeredNumbersProvider);
    numbers = numbersValue.valueOrNull();
  }
  // Where the service decides number plan changes, its options give the rows' actions.
  std::optional<engine::AsyncValue<ChangeOptions>> optionsValue;
  // The options are requested for an existing rental whose plan change API is at least 2. The
  // active() check keeps one subscription across renders.
  if (data && data->planChangeApi >= 2 && current) {
    if (!options_.active())
      options_ = ref_.listen(changeOptionsProvider(std::string(SubscriptionsData::kPhoneRental)),
                             [this](const auto&, const auto&) { render(); });
    optionsValue = ref_.read(changeOptionsProvider(std::string(SubscriptionsData::kPhoneRental)));
  } else {
    // Dropping the subscription stops renders caused by options no longer in use, and lets a later
    // render subscribe anew.
    options_.reset();
  }
  const ChangeOptionsState optionsState =
      changeOptionsState(optionsValue ? &*optionsValue : nullptr, kDesktopPlanChangePlatform);
  const std::optional<ChangeOptionsRecord>& options = optionsState.options;
  const PlanTileCurrent tileCurrent = PlanTileCurrent::of(options, current);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_margin_start(16);
  column->set_margin_end(16);
  // The error stands above the plan list and does not replace it. Its retry reloads the change
  // options alone.
  if (optionsState.failed) {
    auto* failed = Gtk::make_managed<widgets::RecoveryErrorView>(
        optionsState.error,
        [this] { ref_.invalidate(changeOptionsProvider(std::string(SubscriptionsData::kPhoneRental))); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.planChangeOptionsLoadFailed()});
    failed->set_margin_start(4);
    failed->set_margin_end(4);
    failed->set_margin_top(8);
    failed->set_margin_bottom(8);
    widgets::setAutomationId(*failed, "billing.number_rental.options_error");
    column->pack_start(*failed, Gtk::PACK_SHRINK);
  }
  std::optional<std::string> explanation;
  // With options at hand each row carries its own note, so the general explanation is left out.
  if (!options) explanation = PlanChangePolicy::phoneRentalExplanation(restriction, t);
  if (explanation) {
    auto* notice =
        Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{.message = *explanation});
    notice->set_margin_bottom(12);
    column->pack_start(*notice, Gtk::PACK_SHRINK);
  }

  const engine::AsyncValue<std::vector<nlohmann::json>> plans = ref_.read(plansProvider);
  bool empty = false;
  // The data callback captures locals by reference and sets empty, which is read after this call,
  // so it has to run before the call returns. The retry callback runs on a later click and
  // therefore captures just this.
  Gtk::Widget* content = widgets::recoverableWhen<std::vector<nlohmann::json>>(
      plans,
      {.data = [&](const std::vector<nlohmann::json>& list) -> Gtk::Widget* {
         // Plans may arrive before the options. Placeholders stay up until both are there, so that
         // no row shows a fallback action that the options would then replace.
         if (optionsState.pending) return pricedRowsSkeleton(4);
         const std::vector<RentalPlanEntry> entries = rentalPlanEntries(list);
         if (entries.empty()) {
           empty = true;
           Gtk::Label* none = plan_tab_parts::text(t.profileChangeplanscreenNoPlansAvailable(),
                                                   theme::TextRole::bodyMedium, true);
           none->set_margin_start(8);
           none->set_margin_end(8);
           none->set_margin_top(8);
           return none;
         }
         std::vector<Gtk::Widget*> rows;
         for (const RentalPlanEntry& entry : entries) {
           bool offered = false;
           // Under appleActive just the smaller plans are considered: with 3 numbers rented, the
           // plan for 1 goes on to the availability check, while those for 3 and 5 stay not
           // offered. Other restrictions offer no row.
           if (restriction == PlanChangeRestriction::none ||
               (restriction == PlanChangeRestriction::appleActive && entry.count < currentCount)) {
             offered = phoneRentalCountOffered(services, numbers, currentCount, entry.count);
           }
           // The service's options come first, then the fallback for an existing rental. Without a
           // rental the decision stays empty and the row is a plain choice.
           std::optional<PlanTileDecision> decision;
           if (options) {
             decision = phoneRentalDecision(*options, services, tileCurrent, currentCount, numbers,
                                            entry.planId, kDesktopPlanChangePlatform);
           } else if (data && current)
             decision = PlanTiles::fallbackOverride(tileCurrent, entry.planId == tileCurrent.planId,
                                                    entry.planId, kDesktopPlanChangePlatform);
           const RentalRow model = rentalRow(entry, current ? current->planId : "", offered, t, locale_);
           Gtk::Box* row = rowBox();
           auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
           left->pack_start(*plan_tab_parts::text(model.title, theme::TextRole::titleMedium),
                            Gtk::PACK_SHRINK);
           left->pack_start(*plan_tab_parts::figures(model.priceLine, theme::TextRole::bodySmall, true),
                            Gtk::PACK_SHRINK);
           row->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
           // The click handlers outlive the entries list, so they hold their own copy of the id.
           const std::string planId = entry.planId;
           const std::string id = "billing.number_rental." + billing_ids::part(planId);
           // The current plan's row takes the other branch even when a decision exists, and keeps
           // the label and state from the row model.
           if (decision && !model.current) {
             if (std::optional<std::string> note = planTileNote(*decision, t))
               left->pack_start(*plan_tab_parts::text(*note, theme::TextRole::bodySmall, true),
                                Gtk::PACK_SHRINK);
             const std::string label = planTileLabel(*decision, t);
             // A plan managed in a store or on the web gets a text in place of a button, as there
             // is nothing to press here.
             if (decision->kind == PlanTileKind::managedInStore ||
                 decision->kind == PlanTileKind::managedOnWeb) {
               Gtk::Label* managed = plan_tab_parts::text(label, theme::TextRole::bodySmall, true);
               managed->set_xalign(1);
               row->pack_end(*managed, Gtk::PACK_SHRINK);
             } else {
               Gtk::Button* button = plan_tab_parts::button(label, plan_tab_parts::ButtonKind::outlined, id);
               button->set_valign(Gtk::ALIGN_CENTER);
               button->set_sensitive(decision->enabled());
               // Copied so that the click passes on the very decision whose label the button
               // shows.
               const PlanTileDecision chosen = *decision;
               button->signal_clicked().connect([this, planId, chosen] {
                 if (actions_.decide) actions_.decide(planId, chosen);
               });
               row->pack_end(*button, Gtk::PACK_SHRINK);
             }
           } else {
             // Without a decision to pass on, the click reports the plan id alone through choose.
             // An unset callback makes the click do nothing.
             Gtk::Button* button =
                 plan_tab_parts::button(model.buttonLabel, plan_tab_parts::ButtonKind::outlined, id);
             button->set_valign(Gtk::ALIGN_CENTER);
             button->set_sensitive(model.enabled);
             button->signal_clicked().connect([this, planId] {
               if (actions_.choose) actions_.choose(planId);
             });
             row->pack_end(*button, Gtk::PACK_SHRINK);
           }
           rows.push_back(row);
         }
         return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
       },
       .loading = [] { return pricedRowsSkeleton(4); },
       .retry = [this] { ref_.invalidate(plansProvider); }},
      t);
  column->pack_start(*content, Gtk::PACK_SHRINK);
  // The flag is set just for a loaded list without entries, so the footer also shows while the
  // plans load or after they fail.
  if (!empty) {
    column->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.profilePhoneRentalSheetFooter()),
                       Gtk::PACK_SHRINK);
    // The renewal terms and legal links accompany a purchase, so they appear where one can be
    // made.
    if (canPurchaseHere_) {
      column->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.planRenewalNotice("monthly")),
                         Gtk::PACK_SHRINK);
      auto* links = Gtk::make_managed<widgets::LegalLinksFooter>(
          ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true});
      links->set_margin_top(8);
      column->pack_start(*links, Gtk::PACK_SHRINK);
    }
  }
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 16);
  column->pack_start(*gap, Gtk::PACK_SHRINK);
  body_.pack_start(*column, Gtk::PACK_SHRINK);
  // GTK 3 creates widgets hidden, so each newly built column has to be shown.
  body_.show_all();
}

}  // namespace velmora::billing
