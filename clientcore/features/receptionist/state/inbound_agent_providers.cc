#include "clientcore/features/receptionist/state/inbound_agent_providers.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"

namespace velmora::receptionist {
namespace {

// The object elements of a list member; a list that is absent or null is empty, any other value or element
// fails the load.
std::vector<engine::JsonReader> strictRows(const engine::JsonReader& body, std::string_view name) {
  if (!body.isObject())
    body.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(body.raw()));
  const std::optional<engine::JsonReader> list = body.optional<engine::JsonReader>(name);
  if (!list) return {};
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  return list->elements();
}

}  // namespace

std::vector<InboundAgent> inboundAgentsOf(const nlohmann::json& body) {
  std::vector<InboundAgent> agents;
  for (const engine::JsonReader& row : strictRows(engine::JsonReader(body), "agents"))
    agents.push_back(InboundAgent::fromJson(row));
  return agents;
}

std::vector<InboundAgentTemplate> inboundAgentTemplatesOf(const nlohmann::json& body) {
  std::vector<InboundAgentTemplate> templates;
  for (const engine::JsonReader& row : strictRows(engine::JsonReader(body), "templates"))
    templates.push_back(InboundAgentTemplate::fromJson(row));
  return templates;
}

namespace detail {

engine::Task<std::vector<InboundAgent>> loadInboundAgents(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->listInboundAgents();
  const nlohmann::json body = co_await std::move(fetching);
  co_return inboundAgentsOf(body);
}

engine::Task<std::optional<InboundAgent>> loadInboundAgent(engine::Ref& ref, const std::string& id) {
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
  engine::Task<nlohmann::json> fetching = api->listRecordingOptOuts();
  const nlohmann::json entries = co_await std::move(fetching);
  const engine::JsonReader list(entries, "$.entries");
  std::vector<RecordingOptOutEntry> out;
  if (list.isNull()) co_return out;
  if (!list.isArray()) list.fail("expected a list");
  for (const engine::JsonReader& row : list.elements()) {
    if (!row.isObject()) row.fail("expected an object");
    out.push_back(RecordingOptOutEntry::fromJson(row));
  }
  co_return out;
}

engine::Task<std::vector<InboundAgentTemplate>> loadInboundAgentTemplates(
    engine::Ref& ref, const std::optional<std::string>& category) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->listInboundAgentTemplates(category);
  const nlohmann::json body = co_await std::move(fetching);
  co_return inboundAgentTemplatesOf(body);
}

}  // namespace detail

void registerInboundAgentResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::receptionists,
             {inboundAgentsProvider, inboundAgentProvider, inboundAgentByDIDProvider,
              recordingOptOutsProvider, inboundAgentTemplatesProvider, inboundAgentEditorProvider});
}

}  // namespace velmora::receptionist
