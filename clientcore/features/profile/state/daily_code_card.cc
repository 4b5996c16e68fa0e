/*
 * Decides when the day's code has to be computed again and keeps the outcome for display. request
 * compares a key made from the day and the status with the stored one; when they differ it clears
 * the old result and spawns run with a new ticket. run awaits the injected computation, publishes
 * a code or a failure and calls changed_, unless a newer ticket has replaced its own.
 */
#include "clientcore/features/profile/state/daily_code_card.h"

#include <utility>

#include "clientcore/features/profile/state/daily_code_service.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::profile {

std::string dailyCodeCacheKey(const std::optional<SecurityCodeStatus>& status,
                              std::chrono::system_clock::time_point now) {
  const std::string day = std::to_string(utcDayNumber(now));
  if (!status) return "fallback|" + day;
  const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  const std::string expires =
      status->customPasswordExpiresAt ? utils::formatUtcInstant(*status->customPasswordExpiresAt) : "";
  // The secret and the code stand in the key as plain text, so the key must not be logged or
  // shown.
  return day + "|" + flag(status->hasSecret) + "|" + status->secret.value_or("") + "|" +
         status->dailyCode.value_or("") + "|" + flag(status->hasCustomPassword) + "|" +
         flag(status->customPasswordExpired) + "|" + expires + "|" + std::to_string(status->expirationDays);
}

bool showsCustomPasswordCard(const SecurityCodeStatus& status) {
  return status.hasCustomPassword && !status.customPasswordExpired;
}

bool showsExpiredPasswordWarning(const std::optional<SecurityCodeStatus>& status) {
  return status && status->hasCustomPassword && status->customPasswordExpired;
}

DailyCodeCard::DailyCodeCard(Compute compute, std::function<void()> changed)
    : compute_(std::move(compute)), changed_(std::move(changed)) {}

bool DailyCodeCard::request(const std::optional<SecurityCodeStatus>& status,
                            std::chrono::system_clock::time_point now) {
  std::string key = dailyCodeCacheKey(status, now);
  if (key_ == key) return false;
  key_ = std::move(key);
  // The reset comes before the spawn, so it cannot wipe the result of a run that finishes early.
  code_.reset();
  failed_ = false;
  ++generation_;
  engine::spawn(run(status, runs_.begin()), alive_, "daily code");
  return true;
}

engine::Task<void> DailyCodeCard::run(std::optional<SecurityCodeStatus> status,
                                      engine::LatestWins::Ticket ticket) {
  engine::Task<std::string> computing = compute_(std::move(status));
  engine::JobOutcome<std::string> outcome = co_await engine::settle(std::move(computing));
  // This must stay between the wait and the first write to a member. If day 101 is requested while
  // day 100 is still computing, the late result for day 100 is dropped and changed_ is not called
  // for it.
  if (!ticket.current()) co_return;
  if (outcome.failed()) {
    failed_ = true;
  } else {
    code_ = outcome.take();
  }
  if (changed_) changed_();
}

}  // namespace velmora::profile
