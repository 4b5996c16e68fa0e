/*
 * Builds the head in one constructor pass: the packing order is the order on screen, and a part
 * with nothing to say packs no widget. The subscriptions belong to the caller's data, while button
 * handlers run later, so they hold copies of the callbacks and of the subscription they report. A
 * scheduled change of the plan can be told by a card or by the Stripe banner, and packBundle()
 * weighs the two before the banner is built at the end.
 */
#include "clientcore/features/billing/widgets/plan_tab_head.h"

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/stripe_switch_campaign.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/widgets/credits_hero_view.h"
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "clientcore/features/billing/widgets/pending_change_card.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

// texts_ is declared before locale_, so it is initialised first; locale_ has to read the member,
// because the parameter is empty once moved from. texts must not be null.
PlanTabHead::PlanTabHead(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                         const SubscriptionsData& data, Options options, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      locale_(texts_->localeName()),
      options_(options),
      actions_(std::move(actions)) {
  const AppLocalizations& t = *texts_;
  // Null without an entitled bundle: the credits and the banner are still asked for then, and
  // packBundle() alone is skipped.
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  pack_start(*Gtk::make_managed<CreditsHeroView>(
                 t, creditsHeroFigures(data, bundle), locale_, kCanPurchaseHere,
                 CreditsHeroView::Actions{.rates = [rates = actions_.rates] { rates(); },
                                          .buy = [buy = actions_.buy] { buy(); }}),
             Gtk::PACK_SHRINK);
  // The Stripe offers, with their own actions here (reserve, store, checkout).
  if (options_.offers)
    pack_start(*Gtk::make_managed<StripeSwitchCampaign>(texts_, container), Gtk::PACK_SHRINK);
  packNotice(accountReviewNotice(data.accountReviewRequired, t));
  if (bundle) packBundle(*bundle);
  if (const ProfileSubscription* rental = data.entitled(SubscriptionsData::kPhoneRental))
    packNumberPlan(*rental);
  if (Gtk::Widget* banner = stripeBanner(bundle)) pack_start(*banner, Gtk::PACK_SHRINK);
}

void PlanTabHead::packNotice(const std::optional<BillingNoticeContent>& content) {
  if (!content) return;
  pack_start(*widgets::makeBillingNotice(*content, actions_.notice), Gtk::PACK_SHRINK);
}

void PlanTabHead::packBundle(const ProfileSubscription& bundle) {
  const AppLocalizations& t = *texts_;
  packNotice(changeInProgressNotice(bundle.changeInProgress, kDesktopPlanChangePlatform, t));
  // A pendingChange record gets the card whatever the banner shows. When only hasPendingChange()
  // reports the change, the card appears just where the banner does not tell it already.
  if (bundle.pendingChange ||
      (bundle.hasPendingChange() && !stripeBannerShowsPendingChange(bundle, kStripeCheckoutSupported))) {
    pack_start(*Gtk::make_managed<PendingChangeCard>(
                   t, bundle,
                   PendingChangeCardOptions{
                       .onUndo = [undo = actions_.undo, held = bundle] { undo("bundle", held); },
                       .busy = options_.planActionBusy}),
               Gtk::PACK_SHRINK);
  }
  // An overlap takes two plans: with 0 or 1 entries the continuing notice gets its chance, with 2
  // or more the overlap notice stands in its place.
  if (bundle.overlappingPlans.size() < 2) {
    packNotice(continuingPlanNotice(bundle.continuing, kDesktopPlanChangePlatform, t, locale_));
  } else {
    pack_start(*overlapNotice("bundle", bundle.overlappingPlans, false), Gtk::PACK_SHRINK);
  }
}

void PlanTabHead::packNumberPlan(const ProfileSubscription& rental) {
  // A pending cancellation gets no card here. Unlike for the bundle, the banner is not consulted,
  // since it is built from the bundle alone.
  if ((rental.pendingChange || rental.hasPendingChange()) && !isPendingCancellation(rental)) {
    pack_start(*Gtk::make_managed<PendingChangeCard>(
                   *texts_, rental,
                   PendingChangeCardOptions{
                       .forNumberPlan = true,
                       .onUndo = [undo = actions_.undo, held = rental] { undo("phone_rental", held); },
                       .busy = options_.planActionBusy}),
               Gtk::PACK_SHRINK);
  }
  if (rental.overlappingPlans.size() >= 2)
    pack_start(*overlapNotice("phone_rental", rental.overlappingPlans, true), Gtk::PACK_SHRINK);
}

Gtk::Widget* PlanTabHead::overlapNotice(const std::string& group, const std::vector<OverlappingPlan>& plans,
                                        bool forNumberPlan) {
  return Gtk::make_managed<OverlappingPlansNotice>(
      *texts_, plans,
      OverlappingPlansOptions{
          .onManage = [manage = actions_.manageOverlapping](const OverlappingPlan& plan) { manage(plan); },
          .onCancel = [cancel = actions_.cancelOverlapping,
                       group](const OverlappingPlan& plan) { cancel(group, plan); },
          .forNumberPlan = forNumberPlan,
          .busy = options_.planActionBusy});
}

Gtk::Widget* PlanTabHead::stripeBanner(const ProfileSubscription* subscription) {
  // The billing:: qualifier is needed: inside the class the bare name finds this member instead of
  // the free function.
  const StripeBanner banner = billing::stripeBanner(subscription, kStripeCheckoutSupported, *texts_, locale_);
  if (banner.kind == StripeBannerKind::none) return nullptr;
  if (banner.kind == StripeBannerKind::managedElsewhere) {
    return Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{.message = banner.body});
  }
  // Past the two returns, every kind other than scheduledChange is treated as a plan to resume.
  const bool scheduled = banner.kind == StripeBannerKind::scheduledChange;
  Gtk::Button* action = plan_tab_parts::button(
      banner.buttonLabel, scheduled ? plan_tab_parts::ButtonKind::text : plan_tab_parts::ButtonKind::filled,
      scheduled ? "billing.stripe.cancel_scheduled_change" : "billing.stripe.resume");
  if (!scheduled) {
    action->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
    // Without this, GTK's own settings decide whether a button with a label shows its image.
    action->set_always_show_image(true);
  }
  action->set_sensitive(!options_.stripeActionBusy);
  action->set_halign(Gtk::ALIGN_START);
  // One callback serves both buttons: a scheduled change sends false to withdraw it, the other
  // case sends true to resume.
  action->signal_clicked().connect([stripe = actions_.stripe, scheduled] { stripe(!scheduled); });
  auto* notice = Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{
      .message = banner.body,
      .icon = scheduled ? widgets::Glyph::calendarBlank : widgets::Glyph::warningCircle,
      .action = action,
      .semanticsId = scheduled ? "billing.stripe.scheduled_change" : "billing.stripe.cancelled"});
  // pack_start appends below what the notice already holds, so the title is then moved to index 0
  // to stand on top.
  if (!banner.title.empty()) {
    Gtk::Label* title = plan_tab_parts::text(banner.title, theme::TextRole::titleSmall);
    notice->column().pack_start(*title, Gtk::PACK_SHRINK);
    notice->column().reorder_child(*title, 0);
  }
  return notice;
}

}  // namespace velmora::billing
