#pragma once

// NumberRestoreRunner: keeping a rented number whose release is scheduled, and keeping or restoring one in
// retention, one request at a time for the whole profile screen. While a request runs, restoringPurchaseId()
// names it: every Keep and Restore button is disabled, and numberNeedsSlot() returns false at once, also
// for the plan tab's phone-rental sheet, which calls it the same way.
//
// numberNeedsSlot() checks the request against the numbers loaded (the entry, its schedule's or retention's
// generation, that the service still lets it be kept), restores the generation, and then says what
// happened through `notify` (neutral texts) or `showError` (a failure the user should see). It is true
// exactly when the service answered that a rental slot is needed and no scheduled release was being
// cancelled; the caller then offers the rental plans. An answer that arrives after the account changed
// shows nothing. The numbers are fetched again after every answer.
//
// The owner (the profile screen) starts it with its own lifetime: when the screen goes, the request is
// dropped with it and nothing is shown.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct NumberRestoreHooks {
  std::function<void(const std::string&)> notify;
  std::function<void(const std::exception_ptr&)> showError;
  // The in-flight marker changed.
  std::function<void()> changed;
};

class NumberRestoreRunner {
 public:
  NumberRestoreRunner(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                      NumberRestoreHooks hooks);

  const std::optional<std::string>& restoringPurchaseId() const { return restoringPurchaseId_; }
  bool idle() const { return !restoringPurchaseId_; }

  engine::Task<bool> numberNeedsSlot(std::string purchaseId, std::string generation,
                                     bool cancellingSchedule = false);

  // The restore of a number in retention: true when the rental sheet should open (a slot is needed).
  engine::Task<bool> restoreNumber(ProfileRegisteredNumber number);

 private:
  engine::Task<bool> request(const std::string& purchaseId, const std::string& generation,
                             bool cancellingSchedule);
  void finish();

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  NumberRestoreHooks hooks_;
  std::optional<std::string> restoringPurchaseId_;
};

}  // namespace velmora
