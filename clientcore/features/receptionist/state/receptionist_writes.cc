/*
 * Sends the writes of the receptionist lists and keeps in the shared state which ones are running.
 * Each public method first refuses a write that is already under way, then hands a private send
 * method to runOwnWork and waits for it. The send method marks the write, waits for the service,
 * clears the mark, and only then either throws the failure or invalidates the list that changed.
 */
#include "clientcore/features/receptionist/state/receptionist_writes.h"

#include <exception>
#include <memory>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "engine/async/settle.h"

namespace velmora::receptionist {

ReceptionistWritesNotifier::ReceptionistWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ReceptionistWritesState{}) {}

// The member pointer chooses the set, so both kinds of write share this code. The state is copied,
// changed and set as a whole, starting from the current one, so marks of other running writes are
// kept.
void ReceptionistWritesNotifier::mark(std::set<std::string> ReceptionistWritesState::*which,
                                      const std::string& key, bool on) {
  ReceptionistWritesState next = state();
  if (on) {
    (next.*which).insert(key);
  } else {
    (next.*which).erase(key);
  }
  setState(std::move(next));
}

engine::Task<bool> ReceptionistWritesNotifier::switchOff(std::string agentId) {
  // Only the same id is refused; different receptionists can be switched off at the same time. The
  // check comes before the id is moved into the work below.
  if (state().switchingOff.contains(agentId)) co_return false;
  engine::Task<void> sending = runOwnWork(sendSwitchOff(std::move(agentId)), "switch receptionist off");
  co_await std::move(sending);
  co_return true;
}

engine::Task<void> ReceptionistWritesNotifier::sendSwitchOff(std::string agentId) {
  mark(&ReceptionistWritesState::switchingOff, agentId, true);
  engine::Task<void> sending = setInboundAgentEnabled(ref().read(apiClientProvider), agentId, false);
  // settle hands a failure back as a value, so the line that clears the mark runs either way.
  // Awaiting the request directly would throw past it, and later calls for this id would keep
  // returning false.
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  mark(&ReceptionistWritesState::switchingOff, agentId, false);
  if (sent.failed()) std::rethrow_exception(sent.error());
  ref().invalidate(inboundAgentsProvider);
}

engine::Task<bool> ReceptionistWritesNotifier::removeOptOut(std::string phone) {
  if (state().removingOptOuts.contains(phone)) co_return false;
  engine::Task<void> removing = runOwnWork(sendRemoveOptOut(std::move(phone)), "remove recording opt-out");
  co_await std::move(removing);
  co_return true;
}

engine::Task<void> ReceptionistWritesNotifier::sendRemoveOptOut(std::string phone) {
  mark(&ReceptionistWritesState::removingOptOuts, phone, true);
  // The number is passed on without a move because it is needed again to clear the mark.
  engine::Task<void> removing = deleteRecordingOptOut(ref().read(apiClientProvider), phone);
  const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
  mark(&ReceptionistWritesState::removingOptOuts, phone, false);
  if (removed.failed()) std::rethrow_exception(removed.error());
  ref().invalidate(recordingOptOutsProvider);
}

engine::Task<std::optional<InboundAgent>> ReceptionistWritesNotifier::cloneTemplate(
    std::string templateId, std::string businessName, std::string didPhoneE164) {
  // One flag covers every template, so a clone of another template is refused as well while one
  // runs.
  if (state().cloning) co_return std::nullopt;
  engine::Task<std::optional<InboundAgent>> cloning =
      runOwnWork(sendClone(std::move(templateId), std::move(businessName), std::move(didPhoneE164)),
                 "clone receptionist template");
  co_return co_await std::move(cloning);
}

engine::Task<std::optional<InboundAgent>> ReceptionistWritesNotifier::sendClone(std::string templateId,
                                                                                std::string businessName,
                                                                                std::string didPhoneE164) {
  ReceptionistWritesState started = state();
  started.cloning = true;
  setState(std::move(started));
  engine::Task<InboundAgent> cloning = cloneInboundAgentTemplate(
      ref().read(apiClientProvider), std::move(templateId), std::move(businessName), std::move(didPhoneE164));
  const engine::JobOutcome<InboundAgent> answer = co_await engine::settle(std::move(cloning));
  // The state is read again after the wait; setting the earlier copy would undo marks that other
  // writes set or cleared in the meantime.
  ReceptionistWritesState ended = state();
  ended.cloning = false;
  setState(std::move(ended));
  // The failure must be thrown before value() is read, since only a successful outcome holds a
  // receptionist.
  if (answer.failed()) std::rethrow_exception(answer.error());
  ref().invalidate(inboundAgentsProvider);
  co_return answer.value();
}

}  // namespace velmora::receptionist
