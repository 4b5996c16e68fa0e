/*
 * Turns catalogue plans, the user's subscription and an optional tile decision into the texts, ids
 * and button state of plan cards, and works out the grid they fill. planCardModel sets the parts
 * common to both kinds of card first, then passes the card on: to decidedCard when a decision
 * exists, else to plainCard, which derives the action from cadence, sort order and purchase
 * restrictions. Both build the button id from the card's cadence and action, so those fields have
 * to be set before it. No state is kept between calls.
 */
#include "clientcore/features/billing/state/plan_card_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/billing/state/plan_change_messages.h"

namespace velmora::billing {

namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes above 0x7F can be where char is signed.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// 89 seconds give 1 and 90 give 2, while 29 give 0, which makes planFeatures leave the row out.
std::int64_t roundedMinutes(std::int64_t seconds) {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) / 60.0));
}

bool isFreePlan(const Bundle& plan) { return plan.monthlyPrice == 0; }

// Expects an id already in lower case; null tells the caller to fall back to another name.
const std::string* knownPlanName(const AppLocalizations& texts, std::string_view lowerId) {
  if (lowerId == "free") return &texts.profileBundleNameFree();
  if (lowerId == "starter") return &texts.profileBundleNameStarter();
  if (lowerId == "plus") return &texts.profileBundleNamePlus();
  if (lowerId == "pro") return &texts.profileBundleNamePro();
  if (lowerId == "pro_max") return &texts.profileBundleNameProMax();
  if (lowerId == "ultra") return &texts.profileBundleNameUltra();
  return nullptr;
}

// Anything but Google, a missing store included, gets the App Store wording in planTileLabel.
bool isGoogle(const PlanTileDecision& decision) { return decision.store == BillingProvider::google; }

}  // namespace

int plansPerRow(int width) {
  // n cards take n * 240 + (n - 1) * 12 px, so adding one gap to the width makes the division
  // exact: 744 gives 756 / 252 = 3, while 743 gives 2.
  return std::max(1, (width + kPlanGridGap) / (kPlanCardMinWidth + kPlanGridGap));
}

PlanGridShape bundleGridRows(std::size_t count, int perRow) {
  if (count == 0) return {};
  const int plans = static_cast<int>(count);
  // Up to four plans may share one row; from five on a row holds at most three, however wide the
  // view is.
  const int cap = plans <= 4 ? plans : 3;
  const int columns = std::min(cap, std::max(1, perRow));
  const int rows = (plans + columns - 1) / columns;
  // Dividing again by the row count evens out the rows: 4 plans with room for 3 need 2 rows, which
  // then hold 2 cells each instead of 3 and 1. Five plans keep 3 cells in 2 rows, the last one
  // padded.
  const int cells = (plans + rows - 1) / rows;
  return {.columns = cells, .rows = rows};
}

std::int64_t aiMinutesOf(const Bundle& plan) { return roundedMinutes(plan.aiMinutesLimit); }
std::int64_t recordingMinutesOf(const Bundle& plan) { return roundedMinutes(plan.recordingMinutesLimit); }

std::string localizedBundleName(const AppLocalizations& texts, const Bundle& plan) {
  if (const std::string* known = knownPlanName(texts, lowered(plan.bundleId))) return *known;
  std::string name(utils::trimWhiteSpace(plan.displayName));
  return name.empty() ? texts.profileBundleSubscription() : name;
}

std::optional<std::string> changeTargetName(const AppLocalizations& texts, std::string_view planId,
                                            const Bundle* entry) {
  const std::string id = lowered(utils::trimWhiteSpace(planId));
  if (knownPlanName(texts, id) || phoneRentalCountFromPlanId(id))
    return planDisplayName(texts, std::optional<std::string_view>(id));
  // The entry's name counts only when its id matches the target, so an entry for some other plan
  // cannot title the change.
  if (entry && lowered(utils::trimWhiteSpace(entry->bundleId)) == id) {
    std::string name(utils::trimWhiteSpace(entry->displayName));
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

std::string humanPlanLabel(const AppLocalizations& texts, std::string_view planId) {
  if (const std::string* known = knownPlanName(texts, lowered(planId))) return *known;
  return std::string(planId);
}

std::int64_t largestYearlySaving(const std::vector<Bundle>& plans) {
  std::int64_t best = 0;
  for (const Bundle& plan : plans) {
    // A free plan is skipped even if it carries a discount.
    if (plan.monthlyPrice != 0 && plan.yearlyDiscountPercent > 0)
      best = std::max(best, plan.yearlyDiscountPercent);
  }
  return best;
}

std::vector<PlanFeature> planFeatures(const AppLocalizations& texts, const Bundle& plan, bool showYearly,
                                      bool hasWallet, std::string_view localeName) {
  (void)localeName;
  std::vector<PlanFeature> rows;
  if (const std::int64_t minutes = aiMinutesOf(plan); minutes > 0)
    rows.push_back({PlanFeatureIcon::aiMinutes, texts.profileBundleAiMinutes(minutes)});
  if (const std::int64_t minutes = recordingMinutesOf(plan); minutes > 0)
    rows.push_back({PlanFeatureIcon::recording, texts.profileBundleRecordingMinutes(minutes)});
  // The yearly allowance replaces the monthly one only from 1 up: a yearly view with a yearly
  // limit of 0 and a monthly limit of 500 shows 500.
  const std::int64_t credits = showYearly && plan.yearlyMonthlyCreditsLimit >= 1
                                   ? plan.yearlyMonthlyCreditsLimit
                                   : plan.monthlyCreditsLimit;
  // Credits, phone numbers and devices are listed even at zero, unlike the minutes and number
  // slots, which need a positive count.
  rows.push_back({PlanFeatureIcon::credits, texts.profileBundleMonthlyCredits(credits)});
  rows.push_back({PlanFeatureIcon::phone, texts.profileBundlePhoneNumbers(plan.phoneLimit)});
  if (plan.didLineLimit > 0)
    rows.push_back({PlanFeatureIcon::numberLines, texts.profileBundleNumberSlots(plan.didLineLimit)});
  rows.push_back({PlanFeatureIcon::devices, texts.profileBundleDevices(plan.deviceLimit)});
  if (hasWallet || plan.aiChatEnabled)
    rows.push_back({PlanFeatureIcon::aiChat, texts.profileBundleAiChatIncluded()});
  return rows;
}

std::string planTileLabel(const PlanTileDecision& decision, const AppLocalizations& texts) {
  const bool google = isGoogle(decision);
  switch (decision.kind) {
    case PlanTileKind::current:
      return texts.profilePlanCurrentPlan();
    case PlanTileKind::scheduled:
      return texts.billingScheduledChange();
    case PlanTileKind::upgradeNow:
      return texts.planChangeUpgradeNow();
    case PlanTileKind::switchAtRenewal:
      return texts.planChangeSwitchAtRenewal();
    case PlanTileKind::switchNow:
      return texts.planChangeSwitchNow();
    case PlanTileKind::cancel:
      return texts.billingCancelSubscription();
    case PlanTileKind::cancelInStore:
      return google ? texts.planChangeCancelInGooglePlay() : texts.planChangeCancelInAppStore();
    case PlanTileKind::manageInStore:
      return google ? texts.billingManageGooglePlay() : texts.billingManageAppStore();
    case PlanTileKind::managedInStore:
      return google ? texts.planChangeManagedInGooglePlay() : texts.planChangeManagedInAppStore();
    case PlanTileKind::managedOnWeb:
      return texts.planChangeManagedOnWeb();
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumerators.
    case PlanTileKind::unavailable:
      break;
  }
  return texts.prepaidPlanNotAvailable();
}

std::optional<std::string> planTileNote(const PlanTileDecision& decision, const AppLocalizations& texts) {
  // The first match wins: a reason outranks the App Store hint, and both outrank the decision's
  // own note. That note is itself a tile kind, so it is worded by planTileLabel, with the store
  // passed along to choose between Google and Apple texts.
  if (decision.reason) return planChangeReasonMessage(decision.reason, texts);
  if (decision.opensAppleManageAtRenewal()) return texts.planChangeChoosePlanInAppStore();
  if (decision.note)
    return planTileLabel(PlanTileDecision{.kind = *decision.note, .store = decision.store}, texts);
  return std::nullopt;
}

PlanCardAction cardActionOf(PlanTileKind kind) {
  switch (kind) {
    case PlanTileKind::current:
      return PlanCardAction::current;
    case PlanTileKind::scheduled:
      return PlanCardAction::scheduled;
    case PlanTileKind::upgradeNow:
      return PlanCardAction::upgradeNow;
    case PlanTileKind::switchAtRenewal:
      return PlanCardAction::switchAtRenewal;
    case PlanTileKind::switchNow:
      return PlanCardAction::switchNow;
    case PlanTileKind::cancel:
      return PlanCardAction::cancel;
    case PlanTileKind::cancelInStore:
      return PlanCardAction::cancelInStore;
    case PlanTileKind::manageInStore:
      return PlanCardAction::manageInStore;
    case PlanTileKind::managedInStore:
      return PlanCardAction::managedInStore;
    case PlanTileKind::managedOnWeb:
      return PlanCardAction::managedOnWeb;
    case PlanTileKind::unavailable:
      break;
  }
  return PlanCardAction::unavailable;
}

namespace {

// A card whose button the tile decision gives.
PlanCardModel decidedCard(PlanCardModel card, const PlanTileDecision& decision, const std::string& id,
                          const AppLocalizations& texts) {
  card.decided = true;
  card.action = cardActionOf(decision.kind);
  card.label = planTileLabel(decision, texts);
  card.buttonId = billing_ids::planButton(id, card.cadenceWire, card.action);
  card.tapEnabled = decision.enabled();
  card.textOnly =
      decision.kind == PlanTileKind::managedInStore || decision.kind == PlanTileKind::managedOnWeb;
  // An enabled button for a change at renewal or a cancellation stays outlined; only the two
  // immediate changes are filled.
  card.filled = card.tapEnabled &&
                (decision.kind == PlanTileKind::upgradeNow || decision.kind == PlanTileKind::switchNow);
  card.note = planTileNote(decision, texts);
  // Only a note that came from a reason gets an id, since the id is built from that reason.
  if (card.note && decision.reason)
    card.noteId = billing_ids::planReason(id, card.cadenceWire, *decision.reason);
  return card;
}

// A card whose button follows the current plan, its cadence and the plan's order in the catalogue.
PlanCardModel plainCard(PlanCardModel card, const PlanCardInputs& in, const std::string& id,
                        const AppLocalizations& texts) {
  const Bundle& plan = *in.plan;
  const ProfileSubscription* subscription = in.bundleSubscription;
  // Both flags are false for a plan that is not the current one, so sameCadence and otherCadence
  // never hold together.
  const bool sameCadence = in.isCurrent && card.cadenceWire == in.currentCadence;
  const bool otherCadence = in.isCurrent && card.cadenceWire != in.currentCadence;
  const bool scheduled = card.scheduled;
  // The free card offers cancellation only to a Stripe subscriber whose current plan sorts above
  // 0.
  const bool cancelOffer =
      !card.paid && subscription && subscription->platform == "stripe" && in.currentSortOrder > 0;
  const bool unavailable = !sameCadence && !scheduled &&
                           !PlanChangePolicy::allows(in.restriction, in.currentCadence, in.currentSortOrder,
                                                     plan, card.cadenceWire);
  // Current, scheduled and unavailable cards stay disabled, and so does a free card in the yearly
  // view. The rest, including the free card in the monthly view, depend on canPurchaseHere.
  bool disabled = true;
  if (!sameCadence && !scheduled && !unavailable && (card.paid || !in.showYearly))
    disabled = !in.canPurchaseHere;
  // True for the current plan in its other cadence or a plan sorted above the current one, unless
  // the card offers cancellation. With current order 2, a plan of order 3 is primary and one of
  // order 1 is not.
  const bool primary = !cancelOffer && !(!otherCadence && in.currentSortOrder >= plan.sortOrder);
  const bool paidSubscription =
      subscription && !subscription->planId.empty() && lowered(subscription->planId) != "free";

  // The order of these branches matters. The other cadence of the current plan has an equal sort
  // order and would end up as a downgrade if the orders were compared first, and so would the free
  // card without the cancel branch ahead of them.
  if (sameCadence) {
    card.action = PlanCardAction::current;
    card.label = texts.profilePlanCurrentPlan();
  } else if (scheduled) {
    card.action = PlanCardAction::scheduled;
    card.label = texts.billingScheduledChange();
  } else if (unavailable) {
    card.action = PlanCardAction::unavailable;
    card.label = texts.prepaidPlanNotAvailable();
  } else if (otherCadence) {
    card.action = PlanCardAction::switchCadence;
    card.label = texts.profilePlanSwitchTo(card.cadenceLabel);
  } else if (cancelOffer) {
    card.action = PlanCardAction::cancel;
    card.label = texts.billingCancelSubscription();
  } else if (in.currentSortOrder < plan.sortOrder) {
    card.action = paidSubscription ? PlanCardAction::upgrade : PlanCardAction::buy;
    // An introductory price changes only the wording; whether the action is buy or upgrade depends
    // on the subscription alone.
    card.label = in.hasIntroPrice || in.introPrice ? texts.commonSubscribe() : texts.profilePlanUpgrade();
  } else {
    card.action = PlanCardAction::downgrade;
    card.label = texts.profilePlanDowngrade();
  }
  card.buttonId = billing_ids::planButton(id, card.cadenceWire, card.action);
  card.tapEnabled = !disabled;
  card.filled = primary && !disabled;
  return card;
}

}  // namespace

PlanCardModel planCardModel(const PlanCardInputs& in, const AppLocalizations& texts) {
  const Bundle& plan = *in.plan;
  const std::string id = lowered(plan.bundleId);
  PlanCardModel card;
  card.name = localizedBundleName(texts, plan);
  card.cadenceLabel = in.showYearly ? texts.profilePlanYearly() : texts.profilePlanMonthly();
  card.cadenceWire = in.showYearly ? "yearly" : "monthly";
  card.paid = !isFreePlan(plan);
  card.cardId = billing_ids::planCard(id, card.cadenceWire);
  card.priceId = billing_ids::planPrice(id, card.cadenceWire);
  if (in.introPrice) card.intro = introHeaderOf(*in.introPrice, texts, texts.localeName());
  if (card.paid) {
    card.priceText = in.priceText;
    if (in.showYearly && plan.yearlyDiscountPercent > 0)
      card.saving = texts.profileScreenBundleYearlyDiscount(plan.yearlyDiscountPercent);
  }
  const ProfileSubscription* subscription = in.bundleSubscription;
  // A decision settles the scheduled state by itself; the subscription's pending plan id is
  // consulted only without one, and an empty id counts as none.
  if (in.decision) {
    card.scheduled = in.decision->kind == PlanTileKind::scheduled;
  } else if (subscription && subscription->pendingPlanId && !subscription->pendingPlanId->empty()) {
    card.scheduled = lowered(*subscription->pendingPlanId) == id;
  }
  card.scheduledLabel = texts.billingScheduledChange();
  if (in.decision) return decidedCard(std::move(card), *in.decision, id, texts);
  return plainCard(std::move(card), in, id, texts);
}

PlanCardModel::IntroHeader introHeaderOf(const StripeIntroPrice& price, const AppLocalizations& texts,
                                         std::string_view localeName) {
  // The wording follows the cadence the price is meant for, not the one selected in the view.
  const bool yearly = price.targetCadence == BillingCadence::yearly;
  // Takes minor units, so 2552 stands for 25.52, and words the offer and the list amount alike so
  // that the two rates compare directly.
  const auto rate = [&](std::int64_t minor) {
    const std::string amount = formatMinorAmount(minor, "USD", localeName);
    return yearly ? texts.stripeFirstYearRate(amount) : texts.stripeFirstMonthRate(amount);
  };
  return {.badge = yearly ? texts.stripeFirstYearSaving() : texts.stripeFirstMonthSaving(),
          .offerRate = rate(price.offerAmountMinor),
          .thenText = texts.stripeFirstThenAmount(rate(price.listAmountMinor))};
}

}  // namespace velmora::billing
