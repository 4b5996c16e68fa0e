/*
 * Drives the preview, confirmation and progress reading of a number's release as small state
 * machines around injected request functions. Each run sets busy_, notifies, awaits one request
 * through settle(), stores the outcome, clears busy_ and notifies again. Failures end up in the
 * state and are not thrown to the caller.
 */
#include "clientcore/features/numbers/state/number_release_flows.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"

namespace velmora::numbers {

std::optional<std::string> serviceErrorCode(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& failure) {
    // The sibling catch (...) does not cover exceptions thrown inside this handler, so each type
    // is checked before it is read. {"code":"x"} gives x, while {"code":7} gives nothing.
    const auto& response = failure.response();
    if (!response || !response->isJson()) return std::nullopt;
    const nlohmann::json& body = response->json();
    if (!body.is_object()) return std::nullopt;
    const auto code = body.find("code");
    if (code == body.end() || !code->is_string()) return std::nullopt;
    return code->get<std::string>();
  } catch (...) {
    return std::nullopt;
  }
}

NumberReleaseScheduleFlow::NumberReleaseScheduleFlow(NumberReleaseTarget target, Preview preview,
                                                     Confirm confirm, std::function<void()> changed)
    : target_(std::move(target)),
      preview_(std::move(preview)),
      confirm_(std::move(confirm)),
      changed_(std::move(changed)) {}

engine::Task<void> NumberReleaseScheduleFlow::update(bool confirm) {
  if (busy_) co_return;
  const std::optional<NumberReleaseSchedule> previous = schedule_;
  busy_ = true;
  changed_();
  // A confirmation needs a schedule that has no generation yet. With none shown, or one already
  // confirmed, no request is sent and only the busy state changes and returns.
  if (!confirm || (previous && !previous->generation())) {
    std::optional<engine::Task<NumberReleaseSchedule>> request;
    if (!confirm) {
      request.emplace(preview_(target_));
    } else {
      std::pair<std::string, std::string> key{previous->releaseAtText(), previous->previewVersion()};
      // The key and id outlive a failure, which clears only the schedule. If confirming ("T1",
      // "v1") fails and a new preview again yields ("T1", "v1"), the same id is sent; ("T1", "v2")
      // gets a new one.
      if (!requestKey_ || *requestKey_ != key || !requestId_) {
        requestKey_ = std::move(key);
        requestId_ = utils::uuidV4();
      }
      request.emplace(confirm_(target_, *previous, *requestId_));
    }
    engine::JobOutcome<NumberReleaseSchedule> outcome = co_await engine::settle(std::move(*request));
    if (outcome.failed()) {
      // Without a schedule the next confirmation does nothing, so the user must load a fresh
      // preview first.
      schedule_.reset();
      errorCode_ = serviceErrorCode(outcome.error());
    } else {
      schedule_ = outcome.take();
      errorCode_.reset();
    }
  }
  busy_ = false;
  changed_();
}

NumberReleaseStatusFlow::NumberReleaseStatusFlow(NumberReleaseTarget target, Status status,
                                                 std::function<void()> changed)
    : target_(std::move(target)), status_(std::move(status)), changed_(std::move(changed)) {}

engine::Task<void> NumberReleaseStatusFlow::run() {
  if (busy_) co_return;
  busy_ = true;
  changed_();
  engine::Task<std::optional<NumberRelease>> asking = status_(target_);
  engine::JobOutcome<std::optional<NumberRelease>> outcome = co_await engine::settle(std::move(asking));
  bool belongs = !outcome.failed();
  if (belongs) {
    const std::optional<NumberRelease>& answer = outcome.value();
    if (answer && answer->purchaseId() != target_.purchaseId()) belongs = false;
    // An empty answer is fine until a release has been shown; after that it counts as a failure,
    // just like another release id.
    if (shownReleaseId_ && (!answer || answer->releaseId() != *shownReleaseId_)) belongs = false;
  }
  if (belongs) {
    release_ = outcome.value();
    if (release_) shownReleaseId_ = release_->releaseId();
    error_ = false;
  } else {
    // release_ is left alone, so failed() and completed() can both be true.
    error_ = true;
  }
  busy_ = false;
  changed_();
}

}  // namespace velmora::numbers
