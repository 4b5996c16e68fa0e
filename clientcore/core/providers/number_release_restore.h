#pragma once

// NumberRestoreNotifier (numberRestoreProvider): keeping a rented number whose release is scheduled, and
// keeping or restoring one in retention, one request at a time for the whole account. While a request runs,
// the state's restoringPurchaseId names it: the numbers section disables every Keep and Restore button, and
// numberNeedsSlot() answers at once with nothing sent, also for the plan tab's phone-rental sheet, which asks
// it the same way.
//
// numberNeedsSlot() checks the request against the numbers loaded (the entry, its schedule's or retention's
// generation, that the service still lets it be kept), restores the generation, and answers whether the
// rental plans are to be offered (exactly when the service answered that a rental slot is needed and no
// scheduled release was being cancelled) and the neutral text the screen shows. An answer that arrives
// after the account changed has no text. The numbers are fetched again after every answer. Any other
// failure of the request is thrown.
//
// The request and the reload after it are the notifier's own work: they land when the screen that asked has
// gone; only the screen's text is lost with it.
//
//   NumberRestoreNotifier& restore = ref.read(numberRestoreProvider.notifier());
//   engine::JobOutcome<NumberRestoreAnswer> answer =
//       co_await engine::settle(restore.numberNeedsSlot(texts, purchaseId, generation));

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {

struct NumberRestoreState {
  std::optional<std::string> restoringPurchaseId;
  bool idle() const { return !restoringPurchaseId; }
  bool operator==(const NumberRestoreState&) const = default;
};

// What a keep or restore came to: whether the rental plans are to be offered, and the text to show.
struct NumberRestoreAnswer {
  bool needsSlot = false;
  std::optional<std::string> notice;
  bool operator==(const NumberRestoreAnswer&) const = default;
};

class NumberRestoreNotifier : public engine::Notifier<NumberRestoreState> {
 public:
  explicit NumberRestoreNotifier(engine::Ref ref);

  // `texts` are those of the screen that asks (its language for the answer's text).
  engine::Task<NumberRestoreAnswer> numberNeedsSlot(std::shared_ptr<const AppLocalizations> texts,
                                                    std::string purchaseId, std::string generation,
                                                    bool cancellingSchedule = false);

  // The restore of a number in retention; nothing is sent for a number that cannot be restored.
  engine::Task<NumberRestoreAnswer> restoreNumber(std::shared_ptr<const AppLocalizations> texts,
                                                  ProfileRegisteredNumber number);

 private:
  engine::Task<NumberRestoreAnswer> restoring(std::shared_ptr<const AppLocalizations> texts,
                                              std::string purchaseId, std::string generation,
                                              bool cancellingSchedule);
  engine::Task<NumberRestoreAnswer> request(const AppLocalizations& texts, const std::string& purchaseId,
                                            const std::string& generation, bool cancellingSchedule);
};

inline const engine::NotifierProvider<NumberRestoreNotifier> numberRestoreProvider{"numberRestoreProvider",
                                                                                   engine::autoDispose};

}  // namespace velmora
