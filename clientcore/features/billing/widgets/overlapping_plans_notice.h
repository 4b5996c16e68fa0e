#pragma once

// When the user pays for more than one plan of one subscription group at once (a store subscription next to
// a Stripe one), the service says so: the plan tab shows OverlappingPlansNotice with each plan, its date
// and the one step that stops it here, and a live "double billing" event opens a dialog that offers the
// plan tab.
//
//   if (reportsOverlappingPlans(event.body)) co_await announceOverlappingPlans(modal, event.body, go);
//   auto* card = Gtk::make_managed<OverlappingPlansNotice>(texts, plans, {.onManage = ..., .onCancel = ...});
//
// At most one announcement is on screen: events that arrive while it is open are dropped, not queued.

#include <gtkmm/box.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/plan_change_api_exception.h"
#include "clientcore/core/models/plan_change_platform.h"
#include "clientcore/core/models/subscriptions_data.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::billing {

OverlapStop overlapStopFor(const OverlappingPlan& plan, PlanChangePlatform platform);
ManageRoute overlapManageRoute(const OverlappingPlan& plan, PlanChangePlatform platform);
OutcomeMessage overlapCancelErrorMessage(const PlanChangeApiException& refusal,
                                         const AppLocalizations& catalog);

// The subscription event's payload carries the double-billing warning.
bool reportsOverlappingPlans(const nlohmann::json& payload);
// The dialog is open now.
bool overlappingPlansAnnounced();
// Tells the user about a double-billing warning (nothing for any other payload, or while the dialog is
// open); "View plans" goes to the plan tab through `go`.
engine::Task<void> announceOverlappingPlans(widgets::ModalContext context, nlohmann::json payload,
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
