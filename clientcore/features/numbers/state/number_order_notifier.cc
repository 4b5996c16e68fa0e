/*
 * Runs the user's order against its journal and turns each step into a new NumberOrderState. The
 * constructor opens the journal and starts loading; the submission then reports its changes
 * through publish(), which copies its values in beside the flags kept here. New orders go through
 * place(), and recovery actions go through act(), which holds the acting flag and keeps the
 * failure. After a wait the code takes a new copy of state(), because publish() may have replaced
 * the state in the meantime.
 */
#include "clientcore/features/numbers/state/number_order_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "SelectNumber";

}  // namespace

// False from the start, since loading begins as true, and after a failed journal read, since
// load() leaves actionError set until a reload or a recovery action clears it.
bool NumberOrderState::orderReady() const {
  return !unavailable && !loading && !acting && !ordering && !actionError && !pending && !lastError;
}

// Reads through this->ref(), since the parameter of the same name has been moved into the base by
// then.
NumberOrderNotifier::NumberOrderNotifier(engine::Ref ref)
    : Notifier(std::move(ref), NumberOrderState{}), api_(this->ref().read(apiClientProvider)) {
  try {
    std::shared_ptr<TransactionalRecordStorage> storage = createRecordStorage(kNumberOrderStoreName);
    auto store = std::make_shared<NumberOrderStore>(storage, api_->baseUrl());
    std::shared_ptr<AuthTokens> tokens = this->ref().read(authTokensProvider);
    submission_ = std::make_shared<NumberOrderSubmission>(
        store,
        [tokens]() -> engine::Task<std::optional<std::string>> { co_return co_await tokens->getUserId(); });
  } catch (const std::exception& error) {
    devWarn("The number order journal cannot be opened; ordering stays closed", kLog, nullptr, error.what());
    NumberOrderState closed = state();
    closed.unavailable = true;
    closed.loading = false;
    setState(std::move(closed));
    // submission_ stays null from here on: orderReady() is false through unavailable, and reload()
    // and act() test the pointer themselves.
    return;
  }
  // Set before load() is spawned, so that changes made during the first read are published too.
  submission_->setListener([this] { publish(); });
  engine::spawn(load(), alive(), "number order journal");
}

void NumberOrderNotifier::publish() {
  NumberOrderState next = state();
  next.pending = submission_->pendingRequest();
  next.held = submission_->heldResult();
  next.lastError = submission_->lastError();
  next.canDiscard = submission_->canDiscard();
  setState(std::move(next));
}

engine::Task<void> NumberOrderNotifier::load() {
  engine::Task<void> loading = submission_->load();
  // settle turns a failure into an outcome, so the loading flags are cleared on both paths; a
  // throw here would leave them set, and reload() and act() would then do nothing.
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(loading));
  NumberOrderState next = state();
  if (outcome.failed()) next.actionError = outcome.error();
  next.loading = false;
  next.reloading = false;
  setState(std::move(next));
  publish();
}

void NumberOrderNotifier::reload() {
  if (!submission_ || state().loading || state().acting) return;
  NumberOrderState next = state();
  // quiet() looks at reloading but not at loading, so the recovery panel stays empty during the
  // first read and shows a repeated one.
  next.loading = true;
  next.reloading = true;
  next.actionError = nullptr;
  setState(std::move(next));
  engine::spawn(load(), alive(), "number order journal");
}

engine::Task<void> NumberOrderNotifier::order(std::string phone) {
  return runOwnWork(place(std::move(phone)), "order number");
}

engine::Task<void> NumberOrderNotifier::place(std::string phone) {
  // An order that may not start ends without an error. The ordering flag goes up before the first
  // wait, so a second call finds orderReady() false and sends nothing.
  if (!state().orderReady()) co_return;
  NumberOrderState started = state();
  started.ordering = true;
  setState(std::move(started));
  std::shared_ptr<ApiClient> api = api_;
  engine::Task<NumberOrderResult> sending = submission_->submit(
      [api](NumberOrderRequest request) { return placeNumberOrder(api, std::move(request)); }, phone);
  engine::JobOutcome<NumberOrderResult> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed()) {
    const std::optional<std::string> code = orderErrorCode(outcome.error());
    if (code == "REGULATORY_REQUIREMENTS_NOT_MET" || code == "did_slot_cooldown")
      ref().invalidate(registeredNumbersProvider);
  }
  NumberOrderState ended = state();
  ended.ordering = false;
  setState(std::move(ended));
  publish();
  // Thrown last, so the caller meets the refusal with ordering already cleared and lastError
  // published.
  if (outcome.failed()) std::rethrow_exception(outcome.error());
}

engine::Task<void> NumberOrderNotifier::act(std::function<engine::Task<void>()> action) {
  if (!submission_ || state().loading || state().acting) co_return;
  NumberOrderState started = state();
  started.acting = true;
  started.actionError = nullptr;
  setState(std::move(started));
  // The lambda's captures live in the action object, and this frame keeps it until the work has
  // ended.
  engine::JobOutcome<void> outcome = co_await engine::settle(action);
  NumberOrderState ended = state();
  if (outcome.failed()) ended.actionError = outcome.error();
  ended.acting = false;
  setState(std::move(ended));
  publish();
}

engine::Task<void> NumberOrderNotifier::check() {
  std::shared_ptr<ApiClient> api = api_;
  return runOwnWork(act([this, api]() -> engine::Task<void> {
                      engine::Task<std::optional<NumberOrderResult>> checking =
                          submission_->check([api](NumberOrderRequest request) {
                            return numberOrderStatus(api, std::move(request));
                          });
                      const std::optional<NumberOrderResult> result = co_await std::move(checking);
                      NumberOrderState next = state();
                      // Reached only when the check itself succeeded; one that throws leaves
                      // notFound as it was.
                      next.notFound = !result.has_value();
                      setState(std::move(next));
                    }),
                    "check number order");
}

engine::Task<void> NumberOrderNotifier::resend() {
  std::shared_ptr<ApiClient> api = api_;
  return runOwnWork(act([this, api]() -> engine::Task<void> {
                      engine::Task<NumberOrderResult> sending =
                          submission_->submit([api](NumberOrderRequest request) {
                            return placeNumberOrder(api, std::move(request));
                          });
                      co_await std::move(sending);
                      NumberOrderState next = state();
                      next.notFound = false;
                      setState(std::move(next));
                    }),
                    "resend number order");
}

engine::Task<std::optional<AcknowledgedOrder>> NumberOrderNotifier::acknowledge() {
  return runOwnWork(acknowledgeHeld(), "acknowledge number order");
}

engine::Task<std::optional<AcknowledgedOrder>> NumberOrderNotifier::acknowledgeHeld() {
  std::optional<NumberOrderResult> done;
  // done can be captured by reference because this coroutine waits for act(), so its frame
  // outlives the lambda's work.
  engine::Task<void> acting = act([this, &done]() -> engine::Task<void> {
    const std::optional<NumberOrderResult> result = submission_->heldResult();
    if (!result || !result->isTerminal()) co_return;
    engine::Task<void> acknowledging = submission_->acknowledge();
    co_await std::move(acknowledging);
    NumberOrderState next = state();
    next.notFound = false;
    setState(std::move(next));
    done = result;
  });
  co_await std::move(acting);
  // Empty when act() did not run the action, when no final result was held, or when acknowledging
  // failed; that failure is then in actionError.
  if (!done) co_return std::nullopt;
  // What the account had before this number, for the page's next step; then its numbers are read again.
  const engine::AsyncValue<RegisteredNumbersData> before = ref().read(registeredNumbersProvider);
  AcknowledgedOrder acknowledged{.result = *done, .numbersBefore = std::nullopt};
  if (before.hasValue()) acknowledged.numbersBefore = before.value();
  ref().invalidate(registeredNumbersProvider);
  co_return acknowledged;
}

engine::Task<void> NumberOrderNotifier::discard() {
  return runOwnWork(act([this]() -> engine::Task<void> {
                      engine::Task<void> removing = submission_->discard();
                      co_await std::move(removing);
                      NumberOrderState next = state();
                      // notFound belongs to the order that was just removed and must not carry
                      // over to the next one.
                      next.notFound = false;
                      setState(std::move(next));
                    }),
                    "discard number order");
}

}  // namespace velmora::numbers
