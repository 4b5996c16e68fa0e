#pragma once

// The service places job calls only within the recipient's calling hours unless a request says the user
// accepts calling outside them; it refuses such a request with HTTP 409 and the code
// "calling_window_confirmation". CallingWindowPrompt recognises that refusal; runWithCallingWindowConfirm
// wraps a request so that the user is asked once and the request is sent once more with the flag.
//
//   std::optional<nlohmann::json> created = co_await runWithCallingWindowConfirm<nlohmann::json>(
//       [this](const CallingWindowPrompt& prompt) { return askCallOutsideHours(prompt); },   // the dialog
//       [this](bool ignoreCallingWindow) { return send(ignoreCallingWindow); });
//   if (!created) return;   // the user declined

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/settle.h"
#include "engine/async/task.h"

namespace velmora::jobs {

struct CallingWindowPrompt {
  // The recipient's local time as the service words it ("3:10 AM").
  std::optional<std::string> localTime;

  bool operator==(const CallingWindowPrompt&) const = default;

  // A prompt for the HTTP client's error of status 409 whose JSON object body has "code" (else "error") in
  // its text form equal to "calling_window_confirmation"; none for anything else.
  static std::optional<CallingWindowPrompt> tryParse(const std::exception_ptr& error);
};

// The question's message: the local time and the tail of the sentence, or the generic sentence when the
// service gave no (or an empty) local time.
std::string callingWindowConfirmMessage(const AppLocalizations& texts, const CallingWindowPrompt& prompt);

// Calls request(false). When it fails with a calling-window refusal, asks `confirm`; a yes calls
// request(true) and returns its result (any failure of that second call, a second 409 too, is thrown as it
// is), a no returns none. Every other failure is thrown unchanged. A caller that goes meanwhile cancels the
// chain, so nothing is asked or sent after it.
template <typename T>
engine::Task<std::optional<T>> runWithCallingWindowConfirm(
    std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm,
    std::function<engine::Task<T>(bool ignoreCallingWindow)> request) {
  engine::Task<T> first = request(false);
  engine::JobOutcome<T> outcome = co_await engine::settle(std::move(first));
  if (!outcome.failed()) co_return outcome.take();
  const std::optional<CallingWindowPrompt> prompt = CallingWindowPrompt::tryParse(outcome.error());
  if (!prompt) std::rethrow_exception(outcome.error());
  engine::Task<bool> asking = confirm(*prompt);
  const bool accepted = co_await std::move(asking);
  if (!accepted) co_return std::nullopt;
  engine::Task<T> second = request(true);
  co_return co_await std::move(second);
}

}  // namespace velmora::jobs
