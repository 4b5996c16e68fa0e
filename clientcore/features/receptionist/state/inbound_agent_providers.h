#pragma once

// The receptionist feature's reads of the service, each a provider kept for the process and re-run when it is
// invalidated or the API client changes:
//
//   inboundAgentsProvider               every receptionist of the account, in the service's order
//   inboundAgentProvider(id)            one receptionist; nothing (and no request) for an empty id
//   inboundAgentByDIDProvider(number)   the receptionist on a number; nothing for 404 or an empty number
//   recordingOptOutsProvider            the callers who asked not to be recorded
//   inboundAgentTemplatesProvider(cat)  the templates to clone from, of one category or (nothing) all
//
// A list must be a JSON list (or null: empty) of objects; any other element, or a record that does not read
// (InboundAgent::fromJson), fails the whole load, so a screen never shows a partial list as if it were all.
// They hold account data: registerInboundAgentResets puts them into the reset at sign-in.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/records/recording_opt_out.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider_family.h"

namespace velmora::receptionist {

namespace detail {
engine::Task<std::vector<InboundAgent>> loadInboundAgents(engine::Ref& ref);
engine::Task<std::optional<InboundAgent>> loadInboundAgent(engine::Ref& ref, const std::string& id);
engine::Task<std::optional<InboundAgent>> loadInboundAgentByDID(engine::Ref& ref, const std::string& number);
engine::Task<std::vector<RecordingOptOutEntry>> loadRecordingOptOuts(engine::Ref& ref);
engine::Task<std::vector<InboundAgentTemplate>> loadInboundAgentTemplates(
    engine::Ref& ref, const std::optional<std::string>& category);
}  // namespace detail

// The receptionists of the list answer's "agents" (objectRowsOf: one that does not read is left out).
std::vector<InboundAgent> inboundAgentsOf(const nlohmann::json& body);

inline const engine::FutureProvider<std::vector<InboundAgent>> inboundAgentsProvider{
    "inboundAgentsProvider", detail::loadInboundAgents};
inline const engine::FutureProviderFamily<std::optional<InboundAgent>, std::string> inboundAgentProvider{
    "inboundAgentProvider", detail::loadInboundAgent};
inline const engine::FutureProviderFamily<std::optional<InboundAgent>, std::string> inboundAgentByDIDProvider{
    "inboundAgentByDIDProvider", detail::loadInboundAgentByDID};
inline const engine::FutureProvider<std::vector<RecordingOptOutEntry>> recordingOptOutsProvider{
    "recordingOptOutsProvider", detail::loadRecordingOptOuts};
inline const engine::FutureProviderFamily<std::vector<InboundAgentTemplate>, std::optional<std::string>>
    inboundAgentTemplatesProvider{"inboundAgentTemplatesProvider", detail::loadInboundAgentTemplates};

// The receptionist share of the reset at sign-in, in its own slot after the shell's and the features' lists.
void registerInboundAgentResets(UserScopedResets& resets);

}  // namespace velmora::receptionist
