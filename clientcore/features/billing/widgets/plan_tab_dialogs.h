#pragma once

// The plan tab's dialogs of a plan change, each shown over the page and awaited by the plan tab's flows
// (state/plan_tab_changes.h): the confirmations that cancel the plan and end an overlapping plan, the offer
// to set up the numbers a new plan brought (which leads to the number selection), the notice of a
// subscription owned by another account, and the number rental sheet.
//
//   if (co_await confirmEndOverlappingPlan(modal, locale, plan)) ...

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/widgets/number_rental_sheet.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/router/view/dialog_handle.h"
#include "engine/state/ref.h"

namespace velmora::billing {

// True when the user confirmed the end of the plan.
engine::Task<bool> confirmEndOverlappingPlan(widgets::ModalContext modal, std::string locale,
                                             OverlappingPlan plan);
// Opens the number selection when the user takes the offer.
engine::Task<void> offerNumberProvision(widgets::ModalContext modal, engine::Router& router,
                                        std::int64_t count);
engine::Task<void> showOwnedElsewhereNotice(widgets::ModalContext modal);
// True when the user confirmed the cancellation of the Stripe plan, which stays until `date` where known.
engine::Task<bool> confirmCancelPlan(widgets::ModalContext modal, std::optional<std::string> date);

// Opens the number rental sheet under `title` until it is closed; `actions` makes the sheet's actions for
// the handle that closes it.
void openNumberRentalSheet(widgets::ModalContext modal, engine::Ref ref, std::string title, bool recovery,
                           std::function<NumberRentalSheet::Actions(engine::DialogHandle)> actions,
                           engine::AliveToken& owner);

}  // namespace velmora::billing
