#pragma once

// JobTargetBudget: the prepaid credit limit of one recipient's current or last call, as the recipient's
// detail shows it: how long the call may still run (counted down locally between readings), whether it is
// ending or ended, why it stopped and what was charged. It reads the budget from the service, follows the
// live budget hints (and reads again after the stream reconnects, since hints sent meanwhile are lost),
// and polls every 6 s while the call is in progress until the charge is final. Only for accounts with a
// billing wallet; without one it holds nothing.
//
//   JobTargetBudget budget(container, "J-1", "T-7", /*inProgress=*/true, [this] { render(); });
//   budget.remaining();   // whole seconds left, never below 0
//   budget.check();       // the "Check call status" button: at once, one check at a time
//
// Automatic checks are at least 2 s apart; a result overtaken by a newer check, the app going to the
// background or the end of the holder is dropped. Within one execution the countdown never goes up.
// A failed check keeps the held status and sets unavailable until the next check succeeds.
// It stays owned by the detail that shows it: it only reads while shown, and nothing of it must outlive that.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/jobs/job_budget.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/latest_wins.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/provider_container.h"

namespace velmora::jobs {

class JobTargetBudget {
 public:
  static constexpr std::chrono::seconds kSpacing{2};
  static constexpr std::chrono::seconds kPollEvery{6};

  JobTargetBudget(engine::ProviderContainer& container, std::string jobId, std::string targetId,
                  bool inProgress, std::function<void()> changed);
  ~JobTargetBudget();
  JobTargetBudget(const JobTargetBudget&) = delete;
  JobTargetBudget& operator=(const JobTargetBudget&) = delete;

  void setInProgress(bool inProgress);
  // A check now (the user asked), unless one runs.
  void check();

  // The account has a billing wallet and is signed in.
  bool allowed() const;
  const std::optional<JobBudgetStatus>& status() const { return status_; }
  std::int64_t remaining() const;
  bool checking() const { return checking_; }
  bool unavailable() const { return unavailable_; }
  bool refreshPending() const { return refresh_.pending(); }
  // The stop reason ends the call at its credit limit ("budget_expired", "budget_exhausted",
  // "insufficient_credits").
  static bool isLimitStop(const std::string& reason);

 private:
  engine::Task<void> runCheck();
  void requestRefresh();
  void hint(const JobBudgetHint& hint);
  void reconnected();
  void tick();
  void clear();
  void told();

  engine::ProviderContainer& container_;
  std::string jobId_;
  std::string targetId_;
  bool inProgress_;
  std::function<void()> changed_;
  std::optional<JobBudgetStatus> status_;
  std::int64_t remainingAtAnchor_ = 0;
  engine::Clock::TimePoint anchor_{};
  std::optional<engine::Clock::TimePoint> lastCheckStart_;
  // The check in flight: a newer check, the app going to the background, the sign-out and the holder's end
  // each end its round, which drops its answer and cancels its request.
  engine::LatestWins checks_;
  bool checking_ = false;
  bool unavailable_ = false;
  bool foreground_ = true;
  engine::Timer refresh_;
  engine::PeriodicTimer ticker_;
  engine::Subscription hints_;
  engine::Subscription stream_;
  engine::Subscription lifecycle_;
  engine::Subscription session_;
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
