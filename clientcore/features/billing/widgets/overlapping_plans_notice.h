#pragma once

// When the user pays for more than one plan of one subscription group at once (a store subscription next to
// a Stripe one), the service says so: the plan tab shows OverlappingPlansNotice with each plan, its date
// and the one step that stops it here, and a live "double billing" event opens a dialog that offers the
// plan tab.
//
//   if (reportsOverlappingPlans(event.body)) co_await announceOverlappingPlans(modal, go);
//   auto* card = Gtk::make_managed<OverlappingPlansNotice>(texts, plans, {.onManage = ..., .onCancel = ...});
//
// At most one announcement is on screen: events that arrive while it is open are dropped, not queued.

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/state/overlap_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::billing {

// The dialog is open now.
bool overlappingPlansAnnounced();
// Tells the user about a double-billing warning (reportsOverlappingPlans), unless the dialog is open already;
// "View plans" goes to the plan tab through `go`.
engine::Task<void> announceOverlappingPlans(widgets::ModalContext context,
                                            std::function<void(std::string)> go);

struct OverlappingPlansOptions {
  PlanChangePlatform platform = kDesktopPlanChangePlatform;
  std::function<void(const OverlappingPlan&)> onManage;
  std::function<void(const OverlappingPlan&)> onCancel;
  bool forNumberPlan = false;
  bool busy = false;
};

// The card of one group's overlapping plans; empty with fewer than two.
class OverlappingPlansNotice : public Gtk::Box {
 public:
  OverlappingPlansNotice(const AppLocalizations& texts, std::vector<OverlappingPlan> plans,
                         OverlappingPlansOptions options);
};

}  // namespace velmora::billing
