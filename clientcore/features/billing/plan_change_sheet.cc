/*
 * Finishes with an empty result without opening a sheet or using its arguments, so a flow that
 * awaits it gets no plan change to act on.
 */
#include "clientcore/features/billing/plan_change_sheet.h"

namespace velmora::billing {

engine::Task<std::optional<PlanChangeFlowResult>> showPlanChangeSheet(const widgets::ModalContext& modal,
                                                                      engine::ProviderContainer& container,
                                                                      PlanChangeSheetInput input) {
  (void)modal;
  (void)container;
  (void)input;
  co_return std::nullopt;
}

}  // namespace velmora::billing
