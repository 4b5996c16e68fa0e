/*
 * Decides what a plan tile may do, from the change options of the service, the current plan and
 * the platform. PlanTileCurrent::of first merges the options record with the profile subscription;
 * PlanTiles::fromOptions then settles the current and scheduled tiles, picks the best matching
 * option and has decide turn it into a tile kind. An empty decision means that the option has no
 * say here, and the caller falls back to where the plan is managed. When there are no options,
 * fallbackOverride and the restrictions of PlanChangePolicy work from the subscription, and
 * whileOverlapping adjusts a finished decision when two plans overlap. Apart from one overload
 * that reads the clock, the results depend on the arguments alone.
 */
#include "clientcore/features/billing/state/plan_change_policy.h"

#include <cctype>
#include <chrono>
#include <vector>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"

namespace velmora::billing {
namespace {

// Must stay equal to the key in the reason table of plan_change_messages.cc, or the tile note
// falls to the general text.
constexpr std::string_view kOverlapping = "overlapping_plans";

std::string lowered(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isStorePlatform(PlanChangePlatform platform) { return !allowsStripeRoutes(platform); }

// The store that the device cannot buy from. Web and macOS have none, so callers must not compare
// this with an unset provider without checking that provider first.
std::optional<BillingProvider> otherStore(PlanChangePlatform platform) {
  switch (platform) {
    case PlanChangePlatform::ios:
      return BillingProvider::google;
    case PlanChangePlatform::android:
      return BillingProvider::apple;
    case PlanChangePlatform::web:
    case PlanChangePlatform::macos:
      return std::nullopt;
  }
  return std::nullopt;
}

PlanTileDecision unavailable(std::optional<std::string> reason = std::nullopt) {
  return {.kind = PlanTileKind::unavailable, .reason = std::move(reason)};
}
PlanTileDecision withOption(PlanTileKind kind, const ChangeOption& option, PreviewMode mode,
                            std::optional<std::string> reason = std::nullopt) {
  return {.kind = kind, .option = option, .mode = mode, .reason = std::move(reason)};
}

// On a store platform, the reasons that send the user to buy on iOS or Android are dropped, so the
// tile shows the general unavailable text. Other reasons, and the same ones on other platforms,
// pass through unchanged.
std::optional<std::string> shownReason(const std::optional<std::string>& reason,
                                       PlanChangePlatform platform) {
  if (isStorePlatform(platform) &&
      (reason == "store_purchase_on_ios" || reason == "store_purchase_on_android")) {
    return std::nullopt;
  }
  return reason;
}

// Just a stated false refuses the purchase; an unset flag does not compare equal to false.
bool notPurchasable(const ChangeOption& option) { return option.purchasableHere == false; }

// Maps one option to a tile decision. The platform checks run before the action is looked at, so
// an option for the wrong store cannot become an enabled change. An empty result differs from
// unavailable: it lets fromOptions show where the plan is managed instead.
std::optional<PlanTileDecision> decide(const ChangeOption& option, const PlanTileCurrent& current,
                                       PlanChangePlatform platform) {
  if (isStorePlatform(platform) &&
      (option.target.provider == BillingProvider::stripe || option.route == "api")) {
    return std::nullopt;
  }
  // The provider is tested for presence first because otherStore is empty on web and macOS, and
  // two empty optionals compare equal; without the test, an option with no provider would be
  // refused there. A store management option for the other store passes on, unless it is marked as
  // not available, so that the tile can name that store.
  if (option.target.provider && option.target.provider == otherStore(platform) &&
      !(option.available != false && option.action == ChangeAction::storeManage)) {
    return unavailable();
  }
  const std::optional<std::string> reason = shownReason(option.reason, platform);
  const bool periodEnd = option.timing == ChangeTiming::periodEnd;
  switch (option.effectiveAction()) {
    case ChangeAction::upgradeNow:
      return withOption(PlanTileKind::upgradeNow, option, PreviewMode::now);
    case ChangeAction::schedule:
      if (notPurchasable(option)) return unavailable(reason);
      return withOption(PlanTileKind::switchAtRenewal, option, PreviewMode::atRenewal);
    case ChangeAction::storePurchase:
      if (notPurchasable(option)) return unavailable(reason);
      if (periodEnd) return withOption(PlanTileKind::switchAtRenewal, option, PreviewMode::atRenewal);
      return withOption(PlanTileKind::upgradeNow, option, PreviewMode::now);
    case ChangeAction::cancel: {
      // On a phone, the subscription is cancelled in its own store, so the decision carries the
      // store and no option, and startsChange() is false for it. A plan billed by another provider
      // gives an empty result.
      if (const std::optional<BillingProvider> store = storeOf(platform)) {
        if (store == current.provider)
          return PlanTileDecision{.kind = PlanTileKind::cancelInStore, .store = store};
        return std::nullopt;
      }
      if (current.provider == BillingProvider::stripe) {
        return withOption(PlanTileKind::cancel, option, PreviewMode::atRenewal);
      }
      return std::nullopt;
    }
    case ChangeAction::storeManage: {
      // An option that names no provider is taken to concern the store that bills the current
      // plan. With neither known, or with Stripe, there is no store page to point to.
      const std::optional<BillingProvider> provider =
          option.target.provider ? option.target.provider : current.provider;
      if (!provider || provider == BillingProvider::stripe) return std::nullopt;
      // macOS counts as a place where Apple management opens, although storeOf gives it no store.
      // An Apple plan is thus manageInStore, which is enabled, on iOS and macOS, but
      // managedInStore, which is not, on Android and web.
      const bool opensHere =
          (provider == BillingProvider::apple &&
           (platform == PlanChangePlatform::ios || platform == PlanChangePlatform::macos)) ||
          (provider == BillingProvider::google && platform == PlanChangePlatform::android);
      return PlanTileDecision{.kind = opensHere ? PlanTileKind::manageInStore : PlanTileKind::managedInStore,
                              .store = provider};
    }
    case ChangeAction::switchProvider:
      if (isStorePlatform(platform) || notPurchasable(option)) return unavailable(reason);
      if (periodEnd) return withOption(PlanTileKind::switchAtRenewal, option, PreviewMode::atRenewal);
      return withOption(PlanTileKind::switchNow, option, PreviewMode::now);
    case ChangeAction::unavailable:
      if (option.reason == "managed_on_other_platform") return std::nullopt;
      // The change is refused now but has an alternative at period end, so the tile offers the
      // switch at renewal and keeps the reason for display. The option passed on is the refused
      // one, with its alternative inside it.
      if (option.alternative && option.alternative->timing == ChangeTiming::periodEnd) {
        return withOption(PlanTileKind::switchAtRenewal, option, PreviewMode::atRenewal, reason);
      }
      return unavailable(reason);
  }
  return unavailable(reason);
}

// Scores an option so that what the user can do outweighs who bills it. The weights 4, 2 and 1
// keep the levels apart, since the two provider points add up to 3 at most. An enabled option from
// an unrelated provider scores 4 * 2 = 8 and beats a managedInStore option that matches both the
// preferred and the current provider, at 4 + 2 + 1 = 7.
int rank(const ChangeOption& option, const PlanTileCurrent& current, PlanChangePlatform platform) {
  const BillingProvider preferred = storeOf(platform).value_or(BillingProvider::stripe);
  const std::optional<PlanTileDecision> decision = decide(option, current, platform);
  int a = 0;
  if (decision && decision->enabled()) {
    a = 2;
  } else if (decision && decision->kind != PlanTileKind::unavailable) {
    a = 1;
  }
  const int b = option.target.provider == preferred ? 1 : 0;
  const int c = option.target.provider && option.target.provider == current.provider ? 1 : 0;
  return 4 * a + 2 * b + c;
}

const ChangeOption* best(const std::vector<const ChangeOption*>& list, const PlanTileCurrent& current,
                         PlanChangePlatform platform) {
  const ChangeOption* winner = nullptr;
  // Scores start at 0, so starting from -1 lets even the weakest option win a list that is not
  // empty. The strict comparison below keeps the earlier option on a tie; an empty list gives
  // null.
  int top = -1;
  for (const ChangeOption* option : list) {
    const int score = rank(*option, current, platform);
    if (score > top) {
      winner = option;
      top = score;
    }
  }
  return winner;
}

// Expects planId in lower case, since just the option's side is lowered here. The result points
// into options.options and is valid while that record lives and its list is unchanged.
const ChangeOption* optionFor(const ChangeOptionsRecord& options, std::string_view planId,
                              BillingCadence cadence, const PlanTileCurrent& current,
                              PlanChangePlatform platform) {
  std::vector<const ChangeOption*> exact;
  std::vector<const ChangeOption*> loose;
  for (const ChangeOption& option : options.options) {
    if (lowered(option.target.planId.value_or("")) != planId) continue;
    // The free plan has no cadence to match, so its options count as exact whatever cadence the
    // tile shows.
    if (planId == "free" || option.target.cadence == cadence) {
      exact.push_back(&option);
    } else if (!option.target.cadence) {
      loose.push_back(&option);
    }
  }
  // An option with the right cadence wins even if one without a cadence would rank higher; the
  // loose list is consulted when there is no exact match.
  if (const ChangeOption* found = best(exact, current, platform)) return found;
  return best(loose, current, platform);
}

bool offered(const ChangeOptionsRecord& options, std::string_view planId, BillingCadence cadence,
             const PlanTileCurrent& current, PlanChangePlatform platform) {
  const ChangeOption* option = optionFor(options, planId, cadence, current, platform);
  if (!option) return false;
  const std::optional<PlanTileDecision> decision = decide(*option, current, platform);
  return decision && decision->enabled();
}

std::string optionalText(const std::optional<std::string>& text) { return text ? *text : "null"; }

bool paid(const ProfileSubscription& subscription) {
  const std::string id = lowered(subscription.planId);
  return !id.empty() && id != "free";
}

}  // namespace

std::string_view memberName(PlanTileKind kind) {
  switch (kind) {
    case PlanTileKind::current:
      return "PlanTileKind.current";
    case PlanTileKind::scheduled:
      return "PlanTileKind.scheduled";
    case PlanTileKind::upgradeNow:
      return "PlanTileKind.upgradeNow";
    case PlanTileKind::switchAtRenewal:
      return "PlanTileKind.switchAtRenewal";
    case PlanTileKind::switchNow:
      return "PlanTileKind.switchNow";
    case PlanTileKind::cancel:
      return "PlanTileKind.cancel";
    case PlanTileKind::cancelInStore:
      return "PlanTileKind.cancelInStore";
    case PlanTileKind::manageInStore:
      return "PlanTileKind.manageInStore";
    case PlanTileKind::managedInStore:
      return "PlanTileKind.managedInStore";
    case PlanTileKind::managedOnWeb:
      return "PlanTileKind.managedOnWeb";
    case PlanTileKind::unavailable:
      return "PlanTileKind.unavailable";
  }
  return "PlanTileKind.unavailable";
}

// Whether the tile can be pressed. Opening a store page counts, while current, scheduled and the
// two managed-elsewhere kinds merely inform.
bool PlanTileDecision::enabled() const {
  switch (kind) {
    case PlanTileKind::upgradeNow:
    case PlanTileKind::switchAtRenewal:
    case PlanTileKind::switchNow:
    case PlanTileKind::cancel:
    case PlanTileKind::cancelInStore:
    case PlanTileKind::manageInStore:
      return true;
    default:
      return false;
  }
}

// Narrower than enabled(): it needs an option and leaves out the kinds that just open a store, so
// a caller may read the option when this is true.
bool PlanTileDecision::startsChange() const {
  return option && (kind == PlanTileKind::upgradeNow || kind == PlanTileKind::switchAtRenewal ||
                    kind == PlanTileKind::switchNow || kind == PlanTileKind::cancel);
}

bool PlanTileDecision::opensAppleManageAtRenewal() const {
  // Reads the option's own action, not effectiveAction(), so an option that became a renewal
  // switch through its alternative does not qualify unless its action is schedule.
  return kind == PlanTileKind::switchAtRenewal && option && option->action == ChangeAction::schedule &&
         option->target.provider == BillingProvider::apple &&
         (option->route == "storekit_manage_sheet" || option->route == "store_manage_url");
}

std::string PlanTileDecision::toString() const {
  return "PlanTileDecision(" + std::string(memberName(kind)) +
         ", mode: " + (mode ? std::string(wire(*mode)) : "null") + ", reason: " + optionalText(reason) +
         ", store: " + (store ? std::string(wire(*store)) : "null") +
         ", note: " + (note ? std::string(memberName(*note)) : "null") + ")";
}

// Merges field by field: the options record wins where it has a value, and the subscription fills
// each gap. A record that gives the plan but no cadence still gets the cadence from the
// subscription. With neither source, the result is the free plan.
PlanTileCurrent PlanTileCurrent::of(const std::optional<ChangeOptionsRecord>& options,
                                    const ProfileSubscription* subscription) {
  const ChangeCurrent* current = options && options->current ? &*options->current : nullptr;
  PlanTileCurrent out;
  std::string id;
  if (current && current->planId) {
    id = *current->planId;
  } else if (subscription) {
    id = subscription->planId;
  }
  out.planId = lowered(id);
  if (out.planId.empty()) out.planId = "free";
  out.cadence = current && current->cadence
                    ? current->cadence
                    : (subscription ? fromWire<BillingCadence>(nlohmann::json(subscription->billingPeriod))
                                    : std::nullopt);
  out.provider =
      current && current->provider
          ? current->provider
          : (subscription ? fromWire<BillingProvider>(nlohmann::json(subscription->platform)) : std::nullopt);
  if (current && current->manageableHere) {
    out.manageable = current->manageableHere;
  } else if (subscription) {
    out.manageable = subscription->manageableHere ? *subscription->manageableHere : subscription->manageable;
  }
  // The pending change is read from the subscription alone. When there is no full target, one is
  // made from the pending plan id without a cadence, and fromOptions then marks that plan as
  // scheduled under both monthly and yearly. The dereference relies on hasPendingChange() being
  // true just when pendingPlanId is set.
  if (subscription && subscription->pendingChange && subscription->pendingChange->target) {
    out.pendingTarget = subscription->pendingChange->target;
  } else if (subscription && subscription->hasPendingChange()) {
    out.pendingTarget = PlanTarget{.planId = lowered(*subscription->pendingPlanId)};
  }
  return out;
}

PlanChangeRestriction PlanChangePolicy::restrictionFor(const SubscriptionsData& data, bool appStoreHere,
                                                       std::string_view group) {
  // The clock is read once and cut to microseconds, and the overload below works on that instant,
  // so its result can be reproduced with a fixed time.
  return restrictionFor(
      data, appStoreHere, group,
      std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

PlanChangeRestriction PlanChangePolicy::restrictionFor(const SubscriptionsData& data, bool appStoreHere,
                                                       std::string_view group, utils::UtcInstant now) {
  const ProfileSubscription* subscription = data.group(group);
  if (!subscription || !paid(*subscription)) return PlanChangeRestriction::none;
  // An Apple plan on an App Store device is settled here, before the wallet check, so it is
  // restricted whether or not the billing wallet is on.
  if (appStoreHere && subscription->platform == "apple") {
    return subscription->isEntitledAt(now) ? PlanChangeRestriction::appleActive : PlanChangeRestriction::none;
  }
  if (!data.billingWallet || subscription->platform != "stripe" || subscription->status == "expired") {
    return PlanChangeRestriction::none;
  }
  // A cancelled plan keeps its restriction until its entitlement runs out, after which the user
  // may choose freely.
  if (subscription->isCancelled() && !subscription->isEntitledAt(now)) return PlanChangeRestriction::none;
  // Active with nothing pending leaves some changes open; another status, or a change already
  // waiting, locks the plan.
  if (subscription->status == "active" && !subscription->hasPendingChange())
    return PlanChangeRestriction::walletStripe;
  return PlanChangeRestriction::walletStripeLocked;
}

bool PlanChangePolicy::allows(PlanChangeRestriction restriction, std::string_view currentCadence,
                              std::int64_t currentSortOrder, const Bundle& plan,
                              std::string_view selectedCadence) {
  switch (restriction) {
    case PlanChangeRestriction::none:
      return true;
    case PlanChangeRestriction::walletStripeLocked:
      return false;
    case PlanChangeRestriction::walletStripe:
    case PlanChangeRestriction::appleActive:
      // Moving to a plan with a monthly price of 0 is allowed whatever the cadence. A paid plan
      // must sort strictly lower and keep the cadence: from sort order 3 monthly, order 2 monthly
      // is allowed, but order 2 yearly and order 3 monthly are refused.
      if (plan.monthlyPrice == 0) return true;
      return plan.sortOrder < currentSortOrder && selectedCadence == currentCadence;
  }
  return false;
}

std::optional<std::string> PlanChangePolicy::phoneRentalExplanation(PlanChangeRestriction restriction,
                                                                    const AppLocalizations& catalog) {
  switch (restriction) {
    case PlanChangeRestriction::none:
      return std::nullopt;
    case PlanChangeRestriction::walletStripe:
    case PlanChangeRestriction::walletStripeLocked:
      return catalog.planChangePhoneRentalNotYet();
    case PlanChangeRestriction::appleActive:
      return catalog.planChangePhoneRentalFewerAtRenewal();
  }
  return std::nullopt;
}

// macOS has no store here, so rank and whileOverlapping treat Stripe as its preferred provider, as
// they do on the web.
std::optional<BillingProvider> storeOf(PlanChangePlatform platform) {
  switch (platform) {
    case PlanChangePlatform::ios:
      return BillingProvider::apple;
    case PlanChangePlatform::android:
      return BillingProvider::google;
    case PlanChangePlatform::web:
    case PlanChangePlatform::macos:
      return std::nullopt;
  }
  return std::nullopt;
}

// Tells where a paid plan has to be managed when that is not here; empty means that nothing stands
// in the way. A Stripe plan on a store platform is sent to the web even if it is flagged as
// manageable, while other cases need manageable to be false.
std::optional<PlanTileDecision> PlanTiles::managedElsewhere(const PlanTileCurrent& current,
                                                            PlanChangePlatform platform) {
  if (current.isFree()) return std::nullopt;
  const PlanTileDecision onWeb{.kind = PlanTileKind::managedOnWeb, .store = BillingProvider::stripe};
  if (current.provider == BillingProvider::stripe && isStorePlatform(platform)) return onWeb;
  if (current.manageable == false) {
    if (current.provider == BillingProvider::stripe) return onWeb;
    if (current.provider == BillingProvider::apple || current.provider == BillingProvider::google) {
      return PlanTileDecision{.kind = PlanTileKind::managedInStore, .store = current.provider};
    }
  }
  return std::nullopt;
}

// The order of the checks decides the tile. The current and scheduled tiles are settled before
// options are searched, so an option for the same plan and cadence cannot turn them into a change.
PlanTileDecision PlanTiles::fromOptions(const ChangeOptionsRecord& options, BillingCadence cadence,
                                        const PlanTileCurrent& current, std::string_view planId,
                                        PlanChangePlatform platform) {
  const std::string id = lowered(planId);
  const bool free = id == "free";
  const std::optional<PlanTileDecision> elsewhere = managedElsewhere(current, platform);
  if (isStorePlatform(platform) && isStripeOnlyBundle(id)) return unavailable();
  // Plan and cadence must both match: on a monthly plan, the yearly tile of the same plan goes on
  // to the options. An unknown current cadence matches both. The place of management is added as a
  // note, so the tile still reads as current.
  if (id == current.planId && (free || !current.cadence || cadence == *current.cadence)) {
    return {.kind = PlanTileKind::current,
            .store = elsewhere ? elsewhere->store : std::nullopt,
            .note = elsewhere ? std::optional<PlanTileKind>(elsewhere->kind) : std::nullopt};
  }
  if (current.pendingTarget && lowered(current.pendingTarget->planId.value_or("")) == id &&
      (free || !current.pendingTarget->cadence || current.pendingTarget->cadence == cadence)) {
    return {.kind = PlanTileKind::scheduled};
  }
  const ChangeOption* option = optionFor(options, id, cadence, current, platform);
  if (!option) return elsewhere ? *elsewhere : unavailable();
  PlanTileDecision decision =
      decide(*option, current, platform)
          .value_or(elsewhere ? *elsewhere : unavailable(shownReason(option->reason, platform)));
  // Google refused a change of plan and cadence together. If either half is offered alone, the
  // tile says to take one step at a time. From plan A monthly, the tile for B yearly gets this
  // reason when B monthly or A yearly is enabled; with neither, the original reason stays.
  if (decision.kind == PlanTileKind::unavailable && decision.reason == "plan_change_unavailable" &&
      current.provider == BillingProvider::google && id != current.planId && current.cadence &&
      *current.cadence != cadence &&
      (offered(options, id, *current.cadence, current, platform) ||
       offered(options, current.planId, cadence, current, platform))) {
    return unavailable("one_change_at_a_time");
  }
  return decision;
}

// Works without change options; an empty result leaves the tile to the caller's own decision. The
// scheduled check comes before managedElsewhere, so a pending plan is shown as scheduled even when
// it is managed in another place.
std::optional<PlanTileDecision> PlanTiles::fallbackOverride(const PlanTileCurrent& current,
                                                            bool isCurrentPlan, std::string_view planId,
                                                            PlanChangePlatform platform) {
  if (current.isFree() || isCurrentPlan) return std::nullopt;
  const std::string id = lowered(planId);
  if (current.pendingTarget) {
    const std::string pending = lowered(current.pendingTarget->planId.value_or(""));
    // The test for an empty id keeps a pending change of unknown plan from matching a tile with an
    // empty plan id.
    if (!pending.empty() && pending == id) return PlanTileDecision{.kind = PlanTileKind::scheduled};
  }
  if (std::optional<PlanTileDecision> elsewhere = managedElsewhere(current, platform)) return elsewhere;
  const std::optional<BillingProvider> store = storeOf(platform);
  if (id == "free") {
    if (store && store == current.provider)
      return PlanTileDecision{.kind = PlanTileKind::cancelInStore, .store = store};
    return std::nullopt;
  }
  // Without options, a move between paid Google plans is not offered on Android.
  if (store == BillingProvider::google && current.provider == BillingProvider::google) return unavailable();
  return std::nullopt;
}

std::optional<PlanTileDecision> PlanTiles::whileOverlapping(
    const std::optional<PlanTileDecision>& decision, BillingCadence cadence, const OverlappingPlan& first,
    std::string_view planId, PlanChangePlatform platform, const OverlappingPlan* shown) {
  const std::string id = lowered(planId);
  const auto matches = [&](const OverlappingPlan& plan) {
    // An overlapping plan without a cadence matches its tile under both cadences.
    return lowered(plan.planId.value_or("")) == id && (!plan.cadence || plan.cadence == cadence);
  };
  // The plan being shown is tested before the first one, so if both match the tile, it reads as
  // current and not as unavailable.
  if (shown && matches(*shown)) return PlanTileDecision{.kind = PlanTileKind::current};
  if (matches(first)) return unavailable(std::string(kOverlapping));
  if (!decision) {
    // With no decision to adjust, the caller keeps its own choice just when the first plan is
    // billed by this platform's usual provider: the device's store, or Stripe on web and macOS.
    if (first.provider == storeOf(platform).value_or(BillingProvider::stripe)) return std::nullopt;
    return unavailable(std::string(kOverlapping));
  }
  if (decision->kind == PlanTileKind::scheduled) return decision;
  if (decision->kind == PlanTileKind::unavailable) {
    // A specific reason tells the user more than the overlap does, so it is kept. A missing
    // reason, or plan_change_in_progress, is replaced by the overlap text.
    if (decision->reason && decision->reason != "plan_change_in_progress") return decision;
    return unavailable(std::string(kOverlapping));
  }
  // A decision with no option or no target provider counts as the same provider, which keeps store
  // actions such as cancelInStore enabled during an overlap. An enabled change to another provider
  // is refused below.
  const bool sameProvider = !decision->option || !decision->option->target.provider ||
                            decision->option->target.provider == first.provider;
  if (decision->enabled() && sameProvider) return decision;
  return unavailable(std::string(kOverlapping));
}

// Asks decide directly, so the current and scheduled checks of fromOptions do not apply: an
// enabled yearly option counts even for the plan already held.
bool PlanTiles::yearlyOffered(const ChangeOptionsRecord& options, const PlanTileCurrent& current,
                              PlanChangePlatform platform) {
  for (const ChangeOption& option : options.options) {
    if (option.target.cadence != BillingCadence::yearly) continue;
    const std::optional<PlanTileDecision> decision = decide(option, current, platform);
    if (decision && decision->enabled()) return true;
  }
  return false;
}

PlanTileDecision phoneRentalDecision(const ChangeOptionsRecord& options, const ServiceAvailability& services,
                                     const PlanTileCurrent& current, std::int64_t currentCount,
                                     const RegisteredNumbersData* numbers, std::string_view planId,
                                     PlanChangePlatform platform) {
  // Number rental is looked up as monthly, whatever cadence the plan tab shows.
  PlanTileDecision decision =
      PlanTiles::fromOptions(options, BillingCadence::monthly, current, planId, platform);
  const std::optional<std::int64_t> count = phoneRentalCountOf(planId);
  // The count check can just take an enabled decision away, so current and scheduled tiles stay as
  // they are. It is skipped when the plan id yields no count, and the replacement carries no
  // reason, which leads to the general text.
  if (decision.enabled() && count && !phoneRentalCountOffered(services, numbers, currentCount, *count)) {
    return PlanTileDecision{.kind = PlanTileKind::unavailable};
  }
  return decision;
}

}  // namespace velmora::billing
