#pragma once

// The pending change card of the plan tab: what a subscription has scheduled (a switch to another plan or
// cadence at renewal, or its end) and when, with the one step that undoes it here. On this desktop a Stripe
// plan offers to release the scheduled change (or resume the cancelled plan); a store plan offers nothing.
//
//   if (auto undo = pendingUndoFor(subscription, platform)) ...
//   auto* card = Gtk::make_managed<PendingChangeCard>(texts, subscription, {.onUndo = [this] { undo(); }});

#include <gtkmm/box.h>

#include <functional>
#include <optional>

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/pending_undo_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

struct PendingChangeCardOptions {
  PlanChangePlatform platform = kDesktopPlanChangePlatform;
  bool forNumberPlan = false;
  std::function<void()> onUndo;
  bool busy = false;
};

// Empty (no space) when nothing is scheduled.
class PendingChangeCard : public Gtk::Box {
 public:
  PendingChangeCard(const AppLocalizations& texts, const ProfileSubscription& subscription,
                    PendingChangeCardOptions options);
};

}  // namespace velmora::billing
