#pragma once

// ConsentAcceptanceNotifier (consentAcceptanceProvider): the write of the mandatory consent gate. accept()
// records the five consents with the versions of the freshest profile there is (the current load, else the
// last value, else a new load, whose failure ends the accept), then reloads the profile. It runs as the
// notifier's own work, so a write that ends after the gate went still lands and reloads the profile; the
// state says that it runs, and a second accept meanwhile sends nothing. After a write that landed the state
// stays submitting: the gate is left for the start-up routing.
//
//   engine::Task<bool> accepting = ref.read(consentAcceptanceProvider.notifier()).accept();

#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::legal {

struct ConsentAcceptanceState {
  bool submitting = false;

  bool operator==(const ConsentAcceptanceState&) const = default;
};

class ConsentAcceptanceNotifier : public engine::Notifier<ConsentAcceptanceState> {
 public:
  static constexpr std::string_view kLogName = "ConsentAcceptance";

  explicit ConsentAcceptanceNotifier(engine::Ref ref);

  // True once the consents are recorded; false without sending while an accept runs or after one landed. A
  // failure is thrown, and the state is no longer submitting.
  engine::Task<bool> accept();

 private:
  engine::Task<void> write();
};

inline const engine::NotifierProvider<ConsentAcceptanceNotifier> consentAcceptanceProvider{
    "consentAcceptanceProvider", engine::autoDispose};

}  // namespace velmora::legal
