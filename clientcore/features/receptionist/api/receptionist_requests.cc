/*
 * Turns each receptionist operation into one ApiClient::send call and reads the answer into its
 * record. The coroutines take their arguments by value, build the path, hold the request in a
 * local task and await it; agentOf and inboundAgentTemplatesOf do the shared reading. Failures
 * travel as exceptions, and only the lookup by number turns one of them, a 404, into an ordinary
 * result.
 */
#include "clientcore/features/receptionist/api/receptionist_requests.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/http_error.h"

namespace velmora::receptionist {

namespace http = engine::http;

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (string
// literals taken as std::string, braced bodies) inside a co_await expression.

namespace {

// The shared stem of the paths for one receptionist; callers append suffixes such as "/enabled"
// after the encoded id. An id "a/b" becomes "/me/inbound-agents/a%2Fb", so it cannot shift the
// path's structure.
std::string agentPath(const std::string& agentId) {
  return "/me/inbound-agents/" + ApiClient::segment(agentId);
}

// The object is made and read within one expression, so the temporary it yields lives until
// fromJson has returned.
InboundAgent agentOf(const http::HttpResponse& response) {
  return InboundAgent::fromJson(engine::JsonReader(ApiClient::object(response)));
}

}  // namespace

engine::Task<InboundAgent> getInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId) {
  engine::Task<http::HttpResponse> sending = api->send("GET", agentPath(agentId));
  co_return agentOf(co_await std::move(sending));
}

engine::Task<std::optional<InboundAgent>> getInboundAgentByDID(std::shared_ptr<ApiClient> api,
                                                               std::string phoneNumber) {
  // Declared outside the try so that it outlives it: still empty afterwards means the 404 branch
  // ran. The body is also read after the try, which keeps the handler to failures of the request
  // itself.
  std::optional<http::HttpResponse> response;
  try {
    engine::Task<http::HttpResponse> sending =
        api->send("GET", "/me/inbound-agents/by-did/" + ApiClient::segment(phoneNumber));
    response = co_await std::move(sending);
  } catch (const http::HttpError& error) {
    // Only the service's "no agent for this number" is an answer; a failure without a response (a
    // cancellation, a lost connection) or any other status stays a failure.
    if (error.statusCode() != 404) throw;
  }
  if (!response) co_return std::nullopt;
  co_return agentOf(*response);
}

engine::Task<InboundAgent> updateInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId,
                                              InboundAgent agent) {
  engine::Task<http::HttpResponse> sending = api->send("PUT", agentPath(agentId), agent.toUpdateJson());
  co_return agentOf(co_await std::move(sending));
}

engine::Task<void> setInboundAgentEnabled(std::shared_ptr<ApiClient> api, std::string agentId, bool enabled) {
  // The body carries the one flag, so other fields of the receptionist are not sent along with a
  // switch.
  nlohmann::json body{{"enabled", enabled}};
  engine::Task<http::HttpResponse> sending =
      api->send("PATCH", agentPath(agentId) + "/enabled", std::move(body));
  // The answer is dropped, but the await is still needed: it runs the request and lets its failure
  // reach the caller.
  co_await std::move(sending);
}

engine::Task<void> deleteInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId) {
  engine::Task<http::HttpResponse> sending = api->send("DELETE", agentPath(agentId));
  co_await std::move(sending);
}

engine::Task<std::string> regenerateInboundAgentWebhookSecret(std::shared_ptr<ApiClient> api,
                                                              std::string agentId) {
  engine::Task<http::HttpResponse> sending =
      api->send("POST", agentPath(agentId) + "/regenerate-webhook-secret");
  const nlohmann::json answer = ApiClient::object(co_await std::move(sending));
  // The iterator points into answer, which therefore stays a named local until the text is copied
  // out. {"secret": null} and {} both give an empty string, while {"secret": 7} throws.
  const auto secret = answer.find("secret");
  if (secret == answer.end() || secret->is_null()) co_return std::string();
  if (!secret->is_string()) throw JsonTypeError("a JSON string");
  co_return secret->get<std::string>();
}

engine::Task<InboundAgent> cloneInboundAgentTemplate(std::shared_ptr<ApiClient> api, std::string templateId,
                                                     std::string businessName, std::string didPhoneE164) {
  nlohmann::json body{{"did_phone_e164", std::move(didPhoneE164)}};
  // An empty name leaves the key out of the body altogether instead of sending an empty text.
  if (!businessName.empty()) body["business_name"] = std::move(businessName);
  engine::Task<http::HttpResponse> sending = api->send(
      "POST", "/me/inbound-agent-templates/" + ApiClient::segment(templateId) + "/clone", std::move(body));
  co_return agentOf(co_await std::move(sending));
}

engine::Task<ActivationQuote> getReceptionistActivationQuote(std::shared_ptr<ApiClient> api,
                                                             std::string agentId) {
  http::HttpOptions options;
  // This rule accepts exactly two statuses. A 402 then comes back as a response whose body can be
  // read, and a 201 counts as a failure although it is in the success range.
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  engine::Task<http::HttpResponse> sending =
      api->send("GET", agentPath(agentId) + "/activation-quote", {}, std::move(options));
  co_return ActivationQuote::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<std::vector<InboundAgentTemplate>> listInboundAgentTemplates(
    std::shared_ptr<ApiClient> api, std::optional<std::string> category) {
  http::HttpOptions options;
  // The category travels as a query parameter, not as part of the path, so it is handed over
  // without ApiClient::segment.
  if (category) options.query.emplace_back("category", std::move(*category));
  engine::Task<http::HttpResponse> sending =
      api->send("GET", "/me/inbound-agent-templates", {}, std::move(options));
  co_return inboundAgentTemplatesOf(ApiClient::object(co_await std::move(sending)));
}

engine::Task<std::vector<RecordingOptOutEntry>> listRecordingOptOuts(std::shared_ptr<ApiClient> api) {
  engine::Task<http::HttpResponse> sending = api->send("GET", "/me/recording-optouts");
  const nlohmann::json entries = ApiClient::memberList(co_await std::move(sending), "entries");
  const engine::JsonReader list(entries, "$.entries");
  // A failure raised for one row costs that row only: from a list of one readable entry and the
  // number 5, the result holds one entry.
  co_return readPageElements(list, "recording-optouts", UnreadableItems::skip,
                             [](const engine::JsonReader& row) {
                               if (!row.isObject()) row.fail("expected an object");
                               return RecordingOptOutEntry::fromJson(row);
                             });
}

engine::Task<void> deleteRecordingOptOut(std::shared_ptr<ApiClient> api, std::string phone) {
  engine::Task<http::HttpResponse> sending =
      api->send("DELETE", "/me/recording-optouts/" + ApiClient::segment(phone));
  co_await std::move(sending);
}

// Reads a body already at hand, without a request. {"templates": null} gives an empty list, and
// {"templates": [5]} does too, since the one element is no object and is skipped.
std::vector<InboundAgentTemplate> inboundAgentTemplatesOf(const nlohmann::json& body) {
  return objectRowsOf(engine::JsonReader(body), "templates", "receptionist-templates",
                      [](const engine::JsonReader& row) { return InboundAgentTemplate::fromJson(row); });
}

}  // namespace velmora::receptionist
