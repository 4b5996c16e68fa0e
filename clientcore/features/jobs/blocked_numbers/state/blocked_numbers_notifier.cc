/*
 * Sends a block or an unblock and keeps the busy state and the list in step with it. Both public
 * methods only prepare their request; change() wraps it in the steps they share.
 */
#include "clientcore/features/jobs/blocked_numbers/state/blocked_numbers_notifier.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/blocked_numbers/state/dnc_list_provider.h"
#include "engine/async/settle.h"

namespace velmora::jobs {

BlockedNumbersNotifier::BlockedNumbersNotifier(engine::Ref ref)
    : Notifier(std::move(ref), BlockedNumbersState{}) {}

engine::Task<void> BlockedNumbersNotifier::block(std::string phone, std::string note) {
  engine::Task<void> sending = blockNumber(ref().read(apiClientProvider), std::move(phone), std::move(note));
  engine::Task<void> changing = runOwnWork(change(std::move(sending)), "block number");
  co_await std::move(changing);
}

engine::Task<void> BlockedNumbersNotifier::unblock(std::string phone) {
  engine::Task<void> sending = unblockNumber(ref().read(apiClientProvider), std::move(phone));
  engine::Task<void> changing = runOwnWork(change(std::move(sending)), "unblock number");
  co_await std::move(changing);
}

// Settles the request instead of letting it throw, so that busy is cleared on failure too; the
// exception goes on to the caller only after that.
engine::Task<void> BlockedNumbersNotifier::change(engine::Task<void> sending) {
  setState(BlockedNumbersState{.busy = true});
  engine::JobOutcome<void> done = co_await engine::settle(std::move(sending));
  // A failed request changed nothing worth reloading, so the list is kept.
  if (!done.failed()) ref().invalidate(dncListProvider);
  setState(BlockedNumbersState{.busy = false});
  if (done.failed()) std::rethrow_exception(done.error());
}

}  // namespace velmora::jobs
