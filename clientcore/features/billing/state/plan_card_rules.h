#pragma once

// What a plan card of the plan tab shows and does, decided without a widget: the grid the cards stand in,
// the plan's name and features, and the one button of each card, from the user's current plan and, where the
// service decides plan changes, the plan tile decision.
//
//   PlanCardModel card = planCardModel({.plan = plan, .isCurrent = plan.bundleId == current, ...}, texts);
//   if (card.tapEnabled) onTap(card);   // decided: the change sheet; plain: the checkout
//
// Pure functions of their arguments; plan ids compare in lower case throughout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

// A card needs 240 px and a 12 px gap.
inline constexpr int kPlanCardMinWidth = 240;
inline constexpr int kPlanGridGap = 12;

// The cards that fit side by side in `width`: at least one.
int plansPerRow(int width);
// How `count` plans fill rows when `perRow` fit: the number of cells of each row (the last one padded with
// empty cells up to it) and the rows. No plans, no rows.
struct PlanGridShape {
  int columns = 0;
  int rows = 0;
};
PlanGridShape bundleGridRows(std::size_t count, int perRow);

// The allowances the catalogue counts in seconds, in whole minutes (halves away from zero).
std::int64_t aiMinutesOf(const Bundle& plan);
std::int64_t recordingMinutesOf(const Bundle& plan);

// The plan's name: the known plan ids by the catalog, any other the trimmed display name, else
// "Subscription".
std::string localizedBundleName(const AppLocalizations& texts, const Bundle& plan);
// The name a plan change to `planId` is titled with: the known plan ids and the number plans by the
// catalog, any other id by the catalogue entry's trimmed display name; nothing when neither names it (the
// title then says "Change plan", never "Switch to Subscription?").
std::optional<std::string> changeTargetName(const AppLocalizations& texts, std::string_view planId,
                                            const Bundle* entry);
// A plan id's label: the known ids by the catalog (any letter case), any other id unchanged.
std::string humanPlanLabel(const AppLocalizations& texts, std::string_view planId);

// The greatest yearly saving of the paid plans that save anything; 0 without one.
std::int64_t largestYearlySaving(const std::vector<Bundle>& plans);

// One feature row of a card.
enum class PlanFeatureIcon { aiMinutes, recording, credits, phone, numberLines, devices, aiChat };
struct PlanFeature {
  PlanFeatureIcon icon;
  std::string text;
  bool operator==(const PlanFeature&) const = default;
};
std::vector<PlanFeature> planFeatures(const AppLocalizations& texts, const Bundle& plan, bool showYearly,
                                      bool hasWallet, std::string_view localeName);

// The action label of a tile, and the note under it.
std::string planTileLabel(const PlanTileDecision& decision, const AppLocalizations& texts);
std::optional<std::string> planTileNote(const PlanTileDecision& decision, const AppLocalizations& texts);
// The card action named like the decision's kind.
PlanCardAction cardActionOf(PlanTileKind kind);

struct PlanCardInputs {
  const Bundle* plan = nullptr;
  bool isCurrent = false;
  // The entitled bundle subscription's billing period, else "monthly".
  std::string currentCadence = "monthly";
  std::int64_t currentSortOrder = 0;
  std::optional<PlanTileDecision> decision;
  bool showYearly = false;
  bool hasIntroPrice = false;
  // The plan's introductory Stripe price in the selected cadence: the card's header shows it.
  std::optional<StripeIntroPrice> introPrice;
  PlanChangeRestriction restriction = PlanChangeRestriction::none;
  // The entitled bundle subscription, or null.
  const ProfileSubscription* bundleSubscription = nullptr;
  bool canPurchaseHere = true;
  std::optional<std::string> priceText;
};

struct PlanCardModel {
  std::string name;
  // "Yearly" or "Monthly", after the selected cadence.
  std::string cadenceLabel;
  std::string cadenceWire;
  bool paid = false;
  bool scheduled = false;
  // "Scheduled change", the badge under the name of a scheduled plan.
  std::string scheduledLabel;
  // With a decision: the button comes from it.
  bool decided = false;
  PlanCardAction action = PlanCardAction::unavailable;
  std::string label;
  // "billing.plan.<id>.<cadence>.action.<action>".
  std::string buttonId;
  // A tap does something.
  bool tapEnabled = false;
  // A filled button, else an outlined one.
  bool filled = false;
  // Only the label as secondary text, no button (managed elsewhere).
  bool textOnly = false;
  std::optional<std::string> note;
  std::optional<std::string> noteId;
  std::string cardId;
  std::string priceId;
  // The price column (paid plans only).
  std::optional<std::string> priceText;
  // "Save 20%" in the yearly view.
  std::optional<std::string> saving;
  // The header of a plan with an introductory price, in place of the price column.
  struct IntroHeader {
    // "12% off for 3 months" or "3% off for 1 year".
    std::string badge;
    // The introductory rate ("$25.52/mo") and the usual one after it ("Then $29.00/mo").
    std::string offerRate;
    std::string thenText;
    bool operator==(const IntroHeader&) const = default;
  };
  std::optional<IntroHeader> intro;
};

// The header of a card whose plan carries `price`, in the cadence's rate texts of `localeName`.
PlanCardModel::IntroHeader introHeaderOf(const StripeIntroPrice& price, const AppLocalizations& texts,
                                         std::string_view localeName);

PlanCardModel planCardModel(const PlanCardInputs& inputs, const AppLocalizations& texts);

}  // namespace velmora::billing
