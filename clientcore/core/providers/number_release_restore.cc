/*
 * Sends one keep or restore request at a time and turns its outcome into an answer for the screen.
 * Both public methods meet in numberNeedsSlot, which marks the state busy and starts restoring as
 * the notifier's own work. That in turn settles request, which checks the loaded numbers, asks the
 * service and maps its status, and then sets the state idle again. An empty answer means there is
 * nothing to show.
 */
#include "clientcore/core/providers/number_release_restore.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {

NumberRestoreNotifier::NumberRestoreNotifier(engine::Ref ref)
    : Notifier(std::move(ref), NumberRestoreState{}) {}

engine::Task<NumberRestoreAnswer> NumberRestoreNotifier::restoreNumber(
    std::shared_ptr<const AppLocalizations> texts, ProfileRegisteredNumber number) {
  // The purchase id and the retention are both dereferenced below, so a number lacking either must
  // leave here.
  if (!number.purchaseId || !number.rentalRetention || !number.rentalRetention->canRestore())
    co_return NumberRestoreAnswer{};
  std::string generation = number.rentalRetention->generation().value_or("");
  engine::Task<NumberRestoreAnswer> asking =
      numberNeedsSlot(std::move(texts), *number.purchaseId, std::move(generation));
  co_return co_await std::move(asking);
}

engine::Task<NumberRestoreAnswer> NumberRestoreNotifier::numberNeedsSlot(
    std::shared_ptr<const AppLocalizations> texts, std::string purchaseId, std::string generation,
    bool cancellingSchedule) {
  // The test and the set happen before the first wait, so two taps cannot both pass.
  if (!state().idle()) co_return NumberRestoreAnswer{};
  setState(NumberRestoreState{.restoringPurchaseId = purchaseId});
  engine::Task<NumberRestoreAnswer> running = runOwnWork(
      restoring(std::move(texts), std::move(purchaseId), std::move(generation), cancellingSchedule),
      "restore number");
  co_return co_await std::move(running);
}

engine::Task<NumberRestoreAnswer> NumberRestoreNotifier::restoring(
    std::shared_ptr<const AppLocalizations> texts, std::string purchaseId, std::string generation,
    bool cancellingSchedule) {
  // The texts go on by reference; this coroutine's shared pointer keeps them alive until the
  // request ends.
  engine::Task<NumberRestoreAnswer> sending = request(*texts, purchaseId, generation, cancellingSchedule);
  // Settling turns a failure into a value, so the state still goes back to idle. If the exception
  // escaped here, the mark would stay and every later request would be turned away.
  engine::JobOutcome<NumberRestoreAnswer> outcome = co_await engine::settle(std::move(sending));
  // Cancelling a schedule fetches the numbers again whatever the outcome, even after a failure
  // that is thrown below.
  if (cancellingSchedule) ref().invalidate(registeredNumbersProvider);
  setState(NumberRestoreState{});
  if (!outcome.failed()) co_return outcome.value();
  // A 409 is told to the user as a changed status and the numbers are reloaded; other failures go
  // to the caller.
  if (!engine::http::hasHttpStatus(outcome.error(), 409)) std::rethrow_exception(outcome.error());
  ref().invalidate(registeredNumbersProvider);
  co_return NumberRestoreAnswer{.notice = texts->rentalStatusChanged()};
}

engine::Task<NumberRestoreAnswer> NumberRestoreNotifier::request(const AppLocalizations& texts,
                                                                 const std::string& purchaseId,
                                                                 const std::string& generation,
                                                                 bool cancellingSchedule) {
  engine::Task<RegisteredNumbersData> loading = ref().readFuture(registeredNumbersProvider);
  const RegisteredNumbersData numbers = co_await std::move(loading);
  const auto entry =
      std::find_if(numbers.registeredNumbers.begin(), numbers.registeredNumbers.end(),
                   [&](const ProfileRegisteredNumber& number) { return number.purchaseId == purchaseId; });
  // An empty user id is refused too, since the account comparison after the request relies on it.
  bool fits = !numbers.userId.empty() && entry != numbers.registeredNumbers.end();
  if (fits && cancellingSchedule) {
    // A schedule must still exist, carry the same generation and be keepable. If the screen showed
    // generation g1 and the loaded entry now has g2, nothing is sent.
    fits = entry->releaseSchedule && entry->releaseSchedule->generation() == generation &&
           entry->releaseSchedule->canKeep();
  } else if (fits) {
    // An entry without retention passes here and leaves the decision to the service; one with
    // retention must match the generation.
    fits = !entry->rentalRetention || entry->rentalRetention->generation() == generation;
  }
  if (!fits) co_return NumberRestoreAnswer{.notice = texts.rentalStatusChanged()};
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<NumberRestoreStatus> asking = api->restoreRentedNumber(purchaseId, generation);
  const NumberRestoreStatus status = co_await std::move(asking);
  const engine::AsyncValue<RegisteredNumbersData> current = ref().read(registeredNumbersProvider);
  const RegisteredNumbersData* now = current.valueOrNull();
  // The user id is compared again because the account may have changed during the wait. A notice,
  // or an offer of plans, would then reach the wrong user.
  if (!now || now->userId != numbers.userId) co_return NumberRestoreAnswer{};
  ref().invalidate(registeredNumbersProvider);
  switch (status) {
    case NumberRestoreStatus::restored:
      co_return NumberRestoreAnswer{.notice = cancellingSchedule ? texts.numberScheduleKept()
                                                                 : texts.rentalNumberRestored()};
    case NumberRestoreStatus::slotRequired:
      // Keeping a scheduled number never leads to the plans, so this status becomes the
      // changed-status text instead.
      if (cancellingSchedule) co_return NumberRestoreAnswer{.notice = texts.rentalStatusChanged()};
      co_return NumberRestoreAnswer{.needsSlot = true};
    case NumberRestoreStatus::awaitingActivation:
      co_return NumberRestoreAnswer{.notice = texts.rentalAwaitingActivation()};
    case NumberRestoreStatus::releasing:
      co_return NumberRestoreAnswer{.notice = texts.numberReleasePending()};
  }
  co_return NumberRestoreAnswer{};
}

}  // namespace velmora
