/*
 * Reduces the registered numbers and the draft's choice to one CallerIdBlock, and words that block
 * for the screen. The text functions take their decisions from the block, so it should be built
 * from the same choice that is passed to them.
 */
#include "clientcore/features/jobs/state/job_caller_id.h"

#include <algorithm>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/caller_id_choice.h"

namespace velmora::jobs {

CallerIdBlock callerIdBlock(const engine::AsyncValue<RegisteredNumbersData>& numbers,
                            const std::optional<std::string>& callerId) {
  CallerIdBlock block;
  const RegisteredNumbersData* data = numbers.valueOrNull();
  if (!data) {
    // Reached only without a value: numbers that are still held win over an error or a reload.
    block.kind = numbers.hasError() ? CallerIdBlockKind::failed : CallerIdBlockKind::loading;
    return block;
  }
  block.selectable = selectableCallerIds(data->registeredNumbers);
  block.blocked = blockedCallerIds(data->registeredNumbers);
  if (block.selectable.empty()) {
    block.kind = CallerIdBlockKind::none;
    // With nothing selectable, whatever was chosen is stale.
    block.resetChoice = callerId.has_value();
    return block;
  }
  block.kind = CallerIdBlockKind::choose;
  if (!callerId) return block;
  const auto found =
      std::find_if(block.selectable.begin(), block.selectable.end(),
                   [&](const ProfileRegisteredNumber& one) { return one.number == *callerId; });
  block.resetChoice = found == block.selectable.end();
  // With A and B selectable, choice B shows B and needs no reset; choice C shows A and asks for a
  // reset.
  block.shown = found == block.selectable.end() ? block.selectable.front() : *found;
  return block;
}

std::string callerIdFieldText(const AppLocalizations& t, const CallerIdBlock& block,
                              const std::optional<std::string>& callerId) {
  if (!callerId || block.kind != CallerIdBlockKind::choose || !block.shown) {
    return t.jobsCreatejobscreenCallerIdAuto();
  }
  return t.phoneKeypadviewCallerIdLabelNumber(block.shown->label,
                                              PhoneNumberService::formatForDisplayLtr(block.shown->number));
}

std::string noCallerIdTitle(const AppLocalizations& t, const CallerIdBlock& block) {
  // Blocked numbers mean that the account has numbers but none is eligible, which gets a different
  // text from having none.
  return block.blocked.empty() ? t.jobsCreatejobscreenNoCallerIdTitle() : t.prepaidCallerIdNoneEligible();
}

std::string noCallerIdHint(const AppLocalizations& t, const CallerIdBlock& block) {
  return block.blocked.empty() ? t.phoneKeypadviewNoVerifiedCallerId() : t.prepaidCallerIdNoneEligibleHint();
}

}  // namespace velmora::jobs
