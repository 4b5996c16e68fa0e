#pragma once

// ReceptionistWritesNotifier (receptionistWritesProvider): the writes of the receptionist lists: a
// receptionist turned off from its row, a caller taken off the recording opt-outs, and a receptionist made
// from a template. Each runs as this notifier's own work, so that once sent it lands, and the list it changed
// is read again, even when the screen that asked has closed; the state says which run, and a second press
// meanwhile sends nothing.
//
//   engine::Task<bool> off = ref.read(receptionistWritesProvider.notifier()).switchOff(agent.agentId);

#include <optional>
#include <set>
#include <string>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::receptionist {

struct ReceptionistWritesState {
  // The receptionists being turned off, by id.
  std::set<std::string> switchingOff;
  // The opt-outs being removed, by number.
  std::set<std::string> removingOptOuts;
  bool cloning = false;

  bool operator==(const ReceptionistWritesState&) const = default;
};

class ReceptionistWritesNotifier : public engine::Notifier<ReceptionistWritesState> {
 public:
  explicit ReceptionistWritesNotifier(engine::Ref ref);

  // Turns the receptionist off and reads the receptionists again; false without sending while that one is
  // on its way. A failure is thrown and reads nothing again.
  engine::Task<bool> switchOff(std::string agentId);
  // Takes the number off the recording opt-outs and reads them again; false without sending while that one
  // is on its way. A failure is thrown.
  engine::Task<bool> removeOptOut(std::string phone);
  // The receptionist made from the template (the receptionists are read again); nothing without sending
  // while a clone runs: the service's clone has no idempotency key, so a double click makes one. The
  // service's failure, and an answer that does not read as a receptionist, are thrown.
  engine::Task<std::optional<InboundAgent>> cloneTemplate(std::string templateId, std::string businessName,
                                                          std::string didPhoneE164);

 private:
  engine::Task<void> sendSwitchOff(std::string agentId);
  engine::Task<void> sendRemoveOptOut(std::string phone);
  engine::Task<std::optional<InboundAgent>> sendClone(std::string templateId, std::string businessName,
                                                      std::string didPhoneE164);
  void mark(std::set<std::string> ReceptionistWritesState::*which, const std::string& key, bool on);
};

inline const engine::NotifierProvider<ReceptionistWritesNotifier> receptionistWritesProvider{
    "receptionistWritesProvider", engine::autoDispose};

}  // namespace velmora::receptionist
