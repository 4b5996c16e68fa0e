#pragma once

// KeypadNotifier (keypadProvider): the keypad's work with the service and the stores: the rate per minute of
// the number typed (a later ask wins over an earlier one still on its way), the call quote's loader and
// target for a prepaid wallet, and the caller id the user picks, which is kept as the preferred caller id,
// handed to the softphone and made the primary number on the service. That last request runs as this
// notifier's own work: it lands even when the keypad went before the answer; its failure is only logged.
//
//   KeypadNotifier& keypad = ref.read(keypadProvider.notifier());
//   keypad.loadRate("+4930123456", callerId);          // state().ratePerMinute once answered
//   keypad.chooseCallerId("+15551234567");

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/views/state/call_quote_preview_controller.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::phone {

struct KeypadState {
  // The rate of a call to the number typed, in credits per minute; nothing before an answer and when the
  // service has none.
  std::optional<double> ratePerMinute;
  bool rateLoading = false;
  // The primary-number requests still on their way.
  int primaryNumberSyncs = 0;

  bool operator==(const KeypadState&) const = default;
};

class KeypadNotifier : public engine::Notifier<KeypadState> {
 public:
  static constexpr std::string_view kLogName = "KeypadView";

  explicit KeypadNotifier(engine::Ref ref);

  // Asks the rate of a call to `number` from `callerId`; a number of fewer than 7 digits has none. The
  // answer of an earlier ask that lands later is dropped.
  engine::Task<void> loadRate(std::string number, std::optional<std::string> callerId);
  // Forgets the rate shown, and the answer of any ask still on its way.
  void clearRate();

  // The quote of a call to `number` from `callerId`: the AI or recording line for one of the AI numbers
  // (once it has 7 digits), else the number as dialled; nothing when the number cannot be dialled.
  std::optional<CallQuoteTarget> quoteTarget(const std::string& number,
                                             const std::optional<std::string>& callerId,
                                             const std::string& region);
  CallQuoteLoader quoteLoader() const;

  // The preferred caller id kept on this desktop; never a generated credential.
  std::optional<std::string> preferredCallerId();
  // Keeps `number` as the preferred caller id, tells the softphone and makes it the primary number on the
  // service (a generated credential is never kept nor sent).
  void chooseCallerId(const std::string& number);

 private:
  engine::Task<void> syncPrimaryNumber(std::string number);
  void countSync(int change);

  std::shared_ptr<ApiClient> api_;
  engine::LatestWins rates_;
};

inline const engine::NotifierProvider<KeypadNotifier> keypadProvider{"keypadProvider", engine::autoDispose};

}  // namespace velmora::phone
