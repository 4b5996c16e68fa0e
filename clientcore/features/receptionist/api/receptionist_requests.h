#pragma once

// The requests only the receptionist feature sends, on ApiClient's generic operations, each answer read into
// its record: one receptionist read, written, switched, deleted, given a new webhook secret, made from a
// template, and the price of switching it on; the templates to make one from; the callers who asked not to
// be recorded. Each identifier in a path is one percent-encoded segment. The list of receptionists stays an
// operation of ApiClient (the Build tab reads it too); the reading of a billing hold is
// billing_reservation_request.h's.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/features/receptionist/records/activation_quote.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/records/recording_opt_out.h"
#include "engine/async/task.h"
#include "engine/json/json_reader.h"

namespace velmora::receptionist {

// GET "/me/inbound-agents/{id}".
engine::Task<InboundAgent> getInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId);
// GET "/me/inbound-agents/by-did/{number}"; nothing only when the service answers 404 (any other failure,
// and a failure without an answer, is thrown).
engine::Task<std::optional<InboundAgent>> getInboundAgentByDID(std::shared_ptr<ApiClient> api,
                                                               std::string phoneNumber);
// PUT "/me/inbound-agents/{id}" with agent.toUpdateJson(); the receptionist as the service stored it. The
// agent is taken by value: the request starts when it is awaited.
engine::Task<InboundAgent> updateInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId,
                                              InboundAgent agent);
// PATCH "/me/inbound-agents/{id}/enabled" with {"enabled": enabled}; the answer is not read.
engine::Task<void> setInboundAgentEnabled(std::shared_ptr<ApiClient> api, std::string agentId, bool enabled);
// DELETE "/me/inbound-agents/{id}".
engine::Task<void> deleteInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId);
// POST "/me/inbound-agents/{id}/regenerate-webhook-secret"; the new secret, empty when the answer has none
// (JsonTypeError when it is no text).
engine::Task<std::string> regenerateInboundAgentWebhookSecret(std::shared_ptr<ApiClient> api,
                                                              std::string agentId);
// POST "/me/inbound-agent-templates/{id}/clone" with the number and, when given, the business name; the new
// receptionist.
engine::Task<InboundAgent> cloneInboundAgentTemplate(std::shared_ptr<ApiClient> api, std::string templateId,
                                                     std::string businessName, std::string didPhoneE164);
// GET "/me/inbound-agents/{id}/activation-quote": a 402 (credits short) is a quote too. The answer must be
// an object (JsonTypeError) with both counts (ActivationQuote::fromJson); no cache rule, the client's
// time-outs.
engine::Task<ActivationQuote> getReceptionistActivationQuote(std::shared_ptr<ApiClient> api,
                                                             std::string agentId);

// GET "/me/inbound-agent-templates", with "category" whenever one is given (also empty): the templates
// (inboundAgentTemplatesOf).
engine::Task<std::vector<InboundAgentTemplate>> listInboundAgentTemplates(
    std::shared_ptr<ApiClient> api, std::optional<std::string> category = std::nullopt);

// GET "/me/recording-optouts": the callers of "entries" (absent or null: none). An answer that is not an
// object or an "entries" that is not a list is a JsonTypeError; an element that is not an object, or an
// entry that does not read (RecordingOptOutEntry::fromJson), is left out.
engine::Task<std::vector<RecordingOptOutEntry>> listRecordingOptOuts(std::shared_ptr<ApiClient> api);
// DELETE "/me/recording-optouts/{phone}"; the answer is not read.
engine::Task<void> deleteRecordingOptOut(std::shared_ptr<ApiClient> api, std::string phone);

// The readers of the list answers. The records of the list member `name` of `body` (a list, or null or
// absent: none), each element read by `read`, up to the page bound (page_reader.h); a body that is not an
// object or a member of another value fails with engine::JsonDecodeError, and an element that is not an
// object or does not read is left out. `list` names the list in the log line.
template <typename Read>
auto objectRowsOf(const engine::JsonReader& body, std::string_view name, std::string_view list, Read read) {
  using Record = std::decay_t<std::invoke_result_t<Read&, const engine::JsonReader&>>;
  if (!body.isObject())
    body.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(body.raw()));
  const std::optional<engine::JsonReader> rows = body.optional<engine::JsonReader>(name);
  if (!rows) return std::vector<Record>{};
  if (!rows->isArray())
    rows->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(rows->raw()));
  return readPageElements(*rows, list, UnreadableItems::skip, [&read](const engine::JsonReader& row) {
    if (!row.isObject())
      row.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(row.raw()));
    return read(row);
  });
}
// The templates of the list answer's "templates" (objectRowsOf).
std::vector<InboundAgentTemplate> inboundAgentTemplatesOf(const nlohmann::json& body);

}  // namespace velmora::receptionist
