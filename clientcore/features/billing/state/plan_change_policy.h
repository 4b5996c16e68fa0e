#pragma once

// What each plan tile stands for, decided without asking the service again, and the coarser restriction of a
// subscription group that the plan tab and the number-plan sheet apply to their purchase paths.
//
//   PlanTileCurrent current = PlanTileCurrent::of(options, data.entitled("bundle"));
//   PlanTileDecision tile = PlanTiles::fromOptions(options, BillingCadence::monthly, current, "pro",
//   platform); if (tile.startsChange()) openChangeSheet(tile);
//
// Everything is a pure function of its arguments (the restriction also reads the clock), recomputed on every
// build of the plan tab. On this desktop the platform is always web; the store-platform branches are the
// same rules for ios and android, and macos behaves like web except where a rule names it. Nothing fails on
// data: absent options, targets, cadences and providers lead to the fallbacks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

enum class PlanTileKind {
  current,
  scheduled,
  upgradeNow,
  switchAtRenewal,
  switchNow,
  cancel,
  cancelInStore,
  manageInStore,
  managedInStore,
  managedOnWeb,
  unavailable,
};

// "PlanTileKind.current", ...
std::string_view memberName(PlanTileKind kind);

struct PlanTileDecision {
  PlanTileKind kind = PlanTileKind::unavailable;
  // The option the decision acts on (the change kinds made from an option).
  std::optional<ChangeOption> option;
  // The preview mode the change sheet starts with.
  std::optional<PreviewMode> mode;
  // A reason code shown as the tile's note.
  std::optional<std::string> reason;
  // The store or provider that manages the plan.
  std::optional<BillingProvider> store;
  // On a current tile only: where the current plan is managed (managedOnWeb or managedInStore).
  std::optional<PlanTileKind> note;

  // upgradeNow, switchAtRenewal, switchNow, cancel, cancelInStore or manageInStore.
  bool enabled() const;
  // An option and one of upgradeNow, switchAtRenewal, switchNow, cancel: opens the change sheet.
  bool startsChange() const;
  // A renewal switch of an App Store option whose own action is schedule and whose route opens the store's
  // management.
  bool opensAppleManageAtRenewal() const;
  // "PlanTileDecision(PlanTileKind.current, mode: ..., reason: ..., store: ..., note: ...)".
  std::string toString() const;

  bool operator==(const PlanTileDecision&) const = default;
};

// The current plan as the tiles compare against it.
struct PlanTileCurrent {
  // Lower-case, never empty; "free" when unknown.
  std::string planId = "free";
  std::optional<BillingCadence> cadence;
  std::optional<BillingProvider> provider;
  std::optional<bool> manageable;
  std::optional<PlanTarget> pendingTarget;

  bool isFree() const { return planId == "free" || planId.empty(); }
  // From the options' current plan first, the group's entitled subscription second.
  static PlanTileCurrent of(const std::optional<ChangeOptionsRecord>& options,
                            const ProfileSubscription* subscription);

  bool operator==(const PlanTileCurrent&) const = default;
};

enum class PlanChangeRestriction { none, walletStripe, walletStripeLocked, appleActive };

struct PlanChangePolicy {
  // The restriction of the group's subscription; `appStoreHere` when the App Store is this device's purchase
  // channel (never on this desktop).
  static PlanChangeRestriction restrictionFor(const SubscriptionsData& data, bool appStoreHere,
                                              std::string_view group = SubscriptionsData::kBundle);
  static PlanChangeRestriction restrictionFor(const SubscriptionsData& data, bool appStoreHere,
                                              std::string_view group, utils::UtcInstant now);
  // Whether a plan may be bought under the restriction: always for none, never when locked, otherwise a
  // free plan, or a plan of lower sort order at exactly the current cadence text.
  static bool allows(PlanChangeRestriction restriction, std::string_view currentCadence,
                     std::int64_t currentSortOrder, const Bundle& plan, std::string_view selectedCadence);
  // Why number plans cannot be changed under the restriction; nothing for none.
  static std::optional<std::string> phoneRentalExplanation(PlanChangeRestriction restriction,
                                                           const AppLocalizations& catalog);
};

// The store of a platform: apple on ios, google on android, none on web and macos.
std::optional<BillingProvider> storeOf(PlanChangePlatform platform);

struct PlanTiles {
  // The tile of `planId` at `cadence` from the change options.
  static PlanTileDecision fromOptions(const ChangeOptionsRecord& options, BillingCadence cadence,
                                      const PlanTileCurrent& current, std::string_view planId,
                                      PlanChangePlatform platform);
  // Without change options: a decision the tab's own rules do not make, or nothing.
  static std::optional<PlanTileDecision> fallbackOverride(const PlanTileCurrent& current, bool isCurrentPlan,
                                                          std::string_view planId,
                                                          PlanChangePlatform platform);
  // A tile while two plans or more overlap: `first` the first overlapping plan, `shown` the covering plan the
  // tab shows.
  static std::optional<PlanTileDecision> whileOverlapping(
      const std::optional<PlanTileDecision>& decision, BillingCadence cadence, const OverlappingPlan& first,
      std::string_view planId, PlanChangePlatform platform, const OverlappingPlan* shown);
  // Some yearly option decides enabled: the yearly cadence is offered.
  static bool yearlyOffered(const ChangeOptionsRecord& options, const PlanTileCurrent& current,
                            PlanChangePlatform platform);
  // Where a paid current plan is managed when not here.
  static std::optional<PlanTileDecision> managedElsewhere(const PlanTileCurrent& current,
                                                          PlanChangePlatform platform);
};

// The monthly tile of a number rental plan: the options' decision, except that an enabled decision for a plan
// that would need numbers that cannot be provisioned now (phoneRentalCountOffered) is unavailable instead.
// `numbers` may be absent while the registered numbers load.
PlanTileDecision phoneRentalDecision(const ChangeOptionsRecord& options, const ServiceAvailability& services,
                                     const PlanTileCurrent& current, std::int64_t currentCount,
                                     const RegisteredNumbersData* numbers, std::string_view planId,
                                     PlanChangePlatform platform);

}  // namespace velmora::billing
