#pragma once

// The state of the daily-code card, without a widget: the code of the current UTC day and status, computed
// once per key (the day number and every field of the status) and kept while the key stays, so rebuilding
// the card the same day with the same status shows the code at once. A new day or any change of the status
// starts a new computation; a computation that finishes after a newer one started is dropped.
//
// A view-owned controller that only reads while shown: the work it waits for is DailyCodeSyncNotifier's.
//
//   DailyCodeCard card([&](auto s) { return ref.read(dailyCodeSyncProvider.notifier()).codeFor(s); },
//   redraw); card.request(status, std::chrono::system_clock::now());    // status: nullopt when it could not
//   be read if (card.code()) show(*card.code()); else if (card.failed()) show("------");

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/account/security_code_status.h"
#include "engine/async/alive_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"

namespace velmora::profile {

// "fallback|<day>" without a status; else the day and the status's fields joined with "|".
std::string dailyCodeCacheKey(const std::optional<SecurityCodeStatus>& status,
                              std::chrono::system_clock::time_point now);

// Whether the section shows the custom-password card (a password set and not expired).
bool showsCustomPasswordCard(const SecurityCodeStatus& status);
// Whether the daily-code card warns that the custom password expired.
bool showsExpiredPasswordWarning(const std::optional<SecurityCodeStatus>& status);

class DailyCodeCard {
 public:
  using Compute = std::function<engine::Task<std::string>(std::optional<SecurityCodeStatus>)>;

  DailyCodeCard(Compute compute, std::function<void()> changed);

  // Starts the computation for this status and day unless the one running or done has the same key.
  // Answers whether it started one (the card then starts afresh, with the code hidden).
  bool request(const std::optional<SecurityCodeStatus>& status, std::chrono::system_clock::time_point now);

  // The code of the current key; nothing while it is computed or when it failed.
  const std::optional<std::string>& code() const { return code_; }
  bool failed() const { return failed_; }
  // Raised with every new computation.
  int generation() const { return generation_; }

 private:
  engine::Task<void> run(std::optional<SecurityCodeStatus> status, engine::LatestWins::Ticket ticket);

  Compute compute_;
  std::function<void()> changed_;
  std::optional<std::string> key_;
  std::optional<std::string> code_;
  bool failed_ = false;
  int generation_ = 0;
  engine::LatestWins runs_;
  engine::AliveToken alive_;
};

}  // namespace velmora::profile
