#include "clientcore/core/providers/number_release_restore.h"

#include <algorithm>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {

namespace {}  // namespace

NumberRestoreRunner::NumberRestoreRunner(engine::ProviderContainer& container,
                                         std::shared_ptr<const AppLocalizations> texts,
                                         NumberRestoreHooks hooks)
    : container_(container), texts_(std::move(texts)), hooks_(std::move(hooks)) {}

engine::Task<bool> NumberRestoreRunner::restoreNumber(ProfileRegisteredNumber number) {
  if (!number.purchaseId || !number.rentalRetention || !number.rentalRetention->canRestore()) co_return false;
  std::string generation = number.rentalRetention->generation().value_or("");
  engine::Task<bool> asking = numberNeedsSlot(*number.purchaseId, std::move(generation));
  const bool needsSlot = co_await std::move(asking);
  co_return needsSlot;
}

engine::Task<bool> NumberRestoreRunner::numberNeedsSlot(std::string purchaseId, std::string generation,
                                                        bool cancellingSchedule) {
  // The test and the set happen before the first wait, so two taps cannot both pass.
  if (restoringPurchaseId_) co_return false;
  restoringPurchaseId_ = purchaseId;
  if (hooks_.changed) hooks_.changed();
  engine::Task<bool> sending = request(purchaseId, generation, cancellingSchedule);
  engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(sending));
  bool result = false;
  if (outcome.failed()) {
    if (engine::http::hasHttpStatus(outcome.error(), 409)) {
      container_.invalidate(registeredNumbersProvider);
      hooks_.notify(texts_->rentalStatusChanged());
    } else {
      hooks_.showError(outcome.error());
    }
  } else {
    result = outcome.value();
  }
  if (cancellingSchedule) container_.invalidate(registeredNumbersProvider);
  finish();
  co_return result;
}

engine::Task<bool> NumberRestoreRunner::request(const std::string& purchaseId, const std::string& generation,
                                                bool cancellingSchedule) {
  engine::Task<RegisteredNumbersData> loading = container_.future(registeredNumbersProvider);
  const RegisteredNumbersData numbers = co_await std::move(loading);
  const auto entry =
      std::find_if(numbers.registeredNumbers.begin(), numbers.registeredNumbers.end(),
                   [&](const ProfileRegisteredNumber& number) { return number.purchaseId == purchaseId; });
  bool fits = !numbers.userId.empty() && entry != numbers.registeredNumbers.end();
  if (fits && cancellingSchedule) {
    fits = entry->releaseSchedule && entry->releaseSchedule->generation() == generation &&
           entry->releaseSchedule->canKeep();
  } else if (fits) {
    fits = !entry->rentalRetention || entry->rentalRetention->generation() == generation;
  }
  if (!fits) {
    hooks_.notify(texts_->rentalStatusChanged());
    co_return false;
  }
  const std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<NumberRestoreStatus> restoring = api->restoreRentedNumber(purchaseId, generation);
  const NumberRestoreStatus status = co_await std::move(restoring);
  const engine::AsyncValue<RegisteredNumbersData> current = container_.read(registeredNumbersProvider);
  const RegisteredNumbersData* now = current.valueOrNull();
  if (!now || now->userId != numbers.userId) co_return false;
  container_.invalidate(registeredNumbersProvider);
  switch (status) {
    case NumberRestoreStatus::restored:
      hooks_.notify(cancellingSchedule ? texts_->numberScheduleKept() : texts_->rentalNumberRestored());
      co_return false;
    case NumberRestoreStatus::slotRequired:
      if (cancellingSchedule) hooks_.notify(texts_->rentalStatusChanged());
      co_return !cancellingSchedule;
    case NumberRestoreStatus::awaitingActivation:
      hooks_.notify(texts_->rentalAwaitingActivation());
      co_return false;
    case NumberRestoreStatus::releasing:
      hooks_.notify(texts_->numberReleasePending());
      co_return false;
  }
  co_return false;
}

void NumberRestoreRunner::finish() {
  restoringPurchaseId_.reset();
  if (hooks_.changed) hooks_.changed();
}

}  // namespace velmora
