#pragma once

// AiTextFailure: a failed AI text request (an assistant chat message, a question about a conversation)
// as the view shows it: what went wrong, the message, and the hints that pick the view's actions (add
// credits, retry with the same request id, the note that a retry repeats nothing). Every error lands in
// exactly one case; an error without a response gets the view's own fallback text.
//
//   const AiTextFailure failure = AiTextFailure::of(error, texts, retrying,
//   texts.aiChatErrorFailedToGetResponse()); if (failure.reuseRequestId) repeatKey = requestId;

#include <exception>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

enum class AiTextFailureKind { tooLong, chatNotFound, planRequired, stillRunning, other };

class AiTextFailure {
 public:
  // `retrying`: the failed request reused the request id of an earlier attempt.
  static AiTextFailure of(const std::exception_ptr& error, const AppLocalizations& catalog, bool retrying,
                          const std::string& fallback);

  const std::string& message() const { return message_; }
  AiTextFailureKind kind() const { return kind_; }
  // The service refused for lack of available credits.
  bool needsCredits() const { return needsCredits_; }
  // The request may have reached the service: a retry sends the same request id.
  bool reuseRequestId() const { return reuseRequestId_; }
  // The view adds the note that a retry repeats nothing already done.
  bool retryRepeatsNothing() const { return retryRepeatsNothing_; }

 private:
  AiTextFailure(std::string message, AiTextFailureKind kind, bool needsCredits, bool reuseRequestId,
                bool retryRepeatsNothing)
      : message_(std::move(message)),
        kind_(kind),
        needsCredits_(needsCredits),
        reuseRequestId_(reuseRequestId),
        retryRepeatsNothing_(retryRepeatsNothing) {}

  std::string message_;
  AiTextFailureKind kind_;
  bool needsCredits_;
  bool reuseRequestId_;
  bool retryRepeatsNothing_;
};

}  // namespace velmora
