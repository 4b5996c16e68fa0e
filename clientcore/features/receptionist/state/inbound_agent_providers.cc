/*
 * Turns the service's answers about receptionists into the values the providers publish. Each
 * loader watches the API client, starts one request and returns its result, so a changed client
 * runs the load again. The list load goes through inboundAgentsOf, which turns the JSON body into
 * records; the others get typed records from the request functions. The reset registration at the
 * end ties these reads and the editor to the signed-in user.
 */
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"

namespace velmora::receptionist {

std::vector<InboundAgent> inboundAgentsOf(const nlohmann::json& body) {
  return objectRowsOf(engine::JsonReader(body), "agents", "receptionists",
                      [](const engine::JsonReader& row) { return InboundAgent::fromJson(row); });
}

namespace detail {

engine::Task<std::vector<InboundAgent>> loadInboundAgents(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->listInboundAgents();
  // The body is a local of the coroutine, so it outlives the reader that inboundAgentsOf puts over
  // it.
  const nlohmann::json body = co_await std::move(fetching);
  co_return inboundAgentsOf(body);
}

engine::Task<std::optional<InboundAgent>> loadInboundAgent(engine::Ref& ref, const std::string& id) {
  // Watched before the empty check: a run that ends early for an empty id still depends on the
  // client, like one that sent a request.
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  if (id.empty()) co_return std::nullopt;
  engine::Task<InboundAgent> fetching = getInboundAgent(api, id);
  co_return co_await std::move(fetching);
}

engine::Task<std::optional<InboundAgent>> loadInboundAgentByDID(engine::Ref& ref, const std::string& number) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  if (number.empty()) co_return std::nullopt;
  engine::Task<std::optional<InboundAgent>> fetching = getInboundAgentByDID(api, number);
  co_return co_await std::move(fetching);
}

engine::Task<std::vector<RecordingOptOutEntry>> loadRecordingOptOuts(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<RecordingOptOutEntry>> fetching = listRecordingOptOuts(api);
  co_return co_await std::move(fetching);
}

engine::Task<std::vector<InboundAgentTemplate>> loadInboundAgentTemplates(
    engine::Ref& ref, const std::optional<std::string>& category) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<InboundAgentTemplate>> fetching = listInboundAgentTemplates(api, category);
  co_return co_await std::move(fetching);
}

}  // namespace detail

// The editor is listed with the reads because its working copy is account data too, unsaved edits
// included.
void registerInboundAgentResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::receptionists,
             {inboundAgentsProvider, inboundAgentProvider, inboundAgentByDIDProvider,
              recordingOptOutsProvider, inboundAgentTemplatesProvider, inboundAgentEditorProvider});
}

}  // namespace velmora::receptionist
