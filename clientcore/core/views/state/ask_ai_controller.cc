/*
 * Runs the question and answer exchange of one panel, with messages_ as the rows and sending_ as
 * the guard for a single running request. send and retry both enter through start, which checks
 * the question, updates the rows, raises sending_ and spawns ask. ask waits for the reply, adds
 * one answer or error row and lowers sending_ again before it notifies the view. What an error row
 * stores decides whether a retry is possible and which request id it uses.
 */
#include "clientcore/core/views/state/ask_ai_controller.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/funded_result_notice.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/views/state/ai_text_failure.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {
namespace {

using nlohmann::json;

bool saysNoTranscript(const std::exception_ptr& error) {
  return engine::http::httpErrorCodeOf(error) == "NO_TRANSCRIPT";
}

}  // namespace

AskAiController::AskAiController(std::shared_ptr<ApiClient> api,
                                 std::shared_ptr<const AppLocalizations> texts, AskAiHooks hooks)
    : api_(std::move(api)), texts_(std::move(texts)), hooks_(std::move(hooks)) {}

void AskAiController::changed() {
  if (hooks_.onChanged) hooks_.onChanged();
}

void AskAiController::setConversation(std::optional<std::string> conversationId, bool isLive) {
  conversationId_ = std::move(conversationId);
  isLive_ = isLive;
  changed();
}

std::optional<std::size_t> AskAiController::latestAnswer() const {
  // The test runs before the decrement, so an empty list ends at once instead of wrapping. For the
  // rows question, answer, error the result is 1.
  for (std::size_t i = messages_.size(); i-- > 0;)
    if (!messages_[i].isUser && !messages_[i].isError) return i;
  return std::nullopt;
}

bool AskAiController::send(const std::string& question) {
  return start(utils::trimmedCopy(question), std::nullopt);
}

void AskAiController::retry(std::size_t index) {
  // Rows without a retryQuestion, which include questions, answers and errors that cannot be
  // retried, are ignored just like an index out of range.
  if (index >= messages_.size() || !messages_[index].retryQuestion) return;
  start(*messages_[index].retryQuestion, index);
}

bool AskAiController::start(const std::string& question, std::optional<std::size_t> row) {
  // All refusals come before any change, so false leaves the rows and the view as they were. A
  // question of exactly 4000 code points still passes.
  if (question.empty() || chatInputLength(question) > kAiTextInputLimit || sending_ || !hasConversation())
    return false;
  std::optional<std::string> reused = row ? messages_[*row].retryRequestId : std::nullopt;
  // A stored id marks the request as a repeat of the earlier attempt; without one a fresh UUID
  // makes it a new request. ask also learns which it was, since that changes how reserved funds
  // are explained.
  const std::string requestId = reused ? *reused : utils::uuidV4();
  if (row) {
    std::erase_if(messages_, [&](const AskAiMessage& m) { return m.isError && m.retryQuestion == question; });
  } else {
    messages_.push_back({.text = question, .isUser = true});
  }
  // Raised before the hooks run, so the view draws the busy state and a send from inside a hook is
  // refused.
  sending_ = true;
  changed();
  if (hooks_.scrollToBottom) hooks_.scrollToBottom();
  engine::spawn(ask(question, requestId, reused.has_value()), alive_, "ask AI");
  return true;
}

engine::Task<void> AskAiController::ask(std::string question, std::string requestId, bool reused) {
  engine::Task<json> request = api_->askConversation(*conversationId_, question, requestId);
  engine::JobOutcome<json> outcome = co_await engine::settle(std::move(request));
  std::exception_ptr error;
  if (!outcome.failed()) {
    const json result = outcome.take();
    // The contains test must come first, because operator[] on a const json object may not be used
    // with a missing key. A missing or null answer is readable but empty; a number is not readable
    // and becomes an error below.
    const bool readable = result.is_object() && (!result.contains("answer") || result["answer"].is_null() ||
                                                 result["answer"].is_string());
    if (readable) {
      const std::string answer = result.contains("answer") && result["answer"].is_string()
                                     ? utils::trimmedCopy(result["answer"].get<std::string>())
                                     : "";
      const std::optional<std::string> notice = fundedResultNotice(result, *texts_);
      if (!answer.empty()) {
        messages_.push_back({.text = answer, .notice = notice});
      } else {
        // The service did reply, so this row offers a retry under a new id and still carries any
        // notice about the result.
        messages_.push_back(AskAiMessage::error(texts_->dashboardAskaichatpanelFailedToGetAnswer(), notice,
                                                question, std::nullopt));
      }
      sending_ = false;
      changed();
      if (hooks_.scrollToBottom) hooks_.scrollToBottom();
      co_return;
    }
    error = std::make_exception_ptr(JsonTypeError("\"answer\" as text"));
  } else {
    error = outcome.error();
  }
  std::string message;
  bool retryable = true;
  std::optional<std::string> retryRequestId;
  // Tested before the general sorting because it depends on the call: a live one may yet gain a
  // transcript and keeps Retry, a finished one does not.
  if (saysNoTranscript(error)) {
    message = isLive_ ? texts_->askAiNoTranscriptLive() : texts_->askAiNoTranscript();
    retryable = isLive_;
  } else {
    const AiTextFailure failure =
        AiTextFailure::of(error, *texts_, reused, texts_->dashboardAskaichatpanelFailedToGetAnswer());
    message = failure.message();
    if (failure.kind() == AiTextFailureKind::tooLong) {
      retryable = false;
      // Searching from the end picks the newest of several equal questions.
      const auto last = std::find_if(messages_.rbegin(), messages_.rend(),
                                     [&](const AskAiMessage& m) { return m.isUser && m.text == question; });
      // base() of a reverse iterator points one past its element, so the iterator is advanced
      // first: for the row at index 2, last.base() is index 3 and std::next(last).base() is index
      // 2.
      if (last != messages_.rend()) messages_.erase(std::next(last).base());
      // The question goes back only into an empty field, so text typed during the wait is not
      // overwritten.
      if (hooks_.fieldText && hooks_.returnToField && hooks_.fieldText().empty())
        hooks_.returnToField(question);
    }
    if (failure.reuseRequestId()) retryRequestId = requestId;
  }
  messages_.push_back(AskAiMessage::error(message, std::nullopt,
                                          retryable ? std::optional<std::string>(question) : std::nullopt,
                                          retryRequestId));
  sending_ = false;
  changed();
  if (hooks_.scrollToBottom) hooks_.scrollToBottom();
}

}  // namespace velmora
