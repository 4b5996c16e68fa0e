// The receptionist list, MCP tool, API key and OAuth grant list operations of ApiClient against the fake
// service: what each one sends (method, the full URL with its encoded segments, query, body) and how it
// unwraps the answer (the receptionists' own requests are tested with the receptionist feature:
// receptionist_requests_test.cc and receptionist_lists_test.cc; the integrations' own with the integrations
// feature: integrations_requests_test.cc and mcp_requests_test.cc).

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

class ReceptionistEndpointsTest : public EndpointTest {};

const json kAgent{{"id", "a1"}, {"name", "Front desk"}};

TEST_F(ReceptionistEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  const json agents{{"agents", json::array({kAgent})}};
  const json tools{{"tools", json::array({{{"name", "search"}}})}};
  const json keys{{"keys", json::array({{{"id", "k1"}}})}};
  const json grants{{"grants", json::array({{{"client_id", "c1"}}})}};

  const std::vector<EndpointCase> rows{
      // Receptionist agents.
      {.name = "listInboundAgents",
       .call = [](ApiClient& a) { return a.listInboundAgents(); },
       .method = "GET",
       .route = "/me/inbound-agents",
       .url = "/me/inbound-agents",
       .reply = agents,
       .result = agents},
      {.name = "getMcpTools",
       .call = [](ApiClient& a) { return a.getMcpTools(); },
       .method = "GET",
       .route = "/me/mcp-tools",
       .url = "/me/mcp-tools",
       .reply = tools,
       .result = tools},
      // API keys and OAuth grants.
      {.name = "listAPIKeys",
       .call = [](ApiClient& a) { return a.listAPIKeys(); },
       .method = "GET",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = keys,
       .result = keys},
      {.name = "listOAuthGrants",
       .call = [](ApiClient& a) { return a.listOAuthGrants(); },
       .method = "GET",
       .route = "/auth/oauth-grants",
       .url = "/auth/oauth-grants",
       .reply = grants,
       .result = grants},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

TEST_F(ReceptionistEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"an object answered with an array", [](ApiClient& a) { return a.listInboundAgents(); }, "GET",
       "/me/inbound-agents", replyRaw("[]"), kNotAnObject},
      {"an object answered with a text", [](ApiClient& a) { return a.getMcpTools(); }, "GET", "/me/mcp-tools",
       replyRaw("\"tools\""), kNotAnObject},
      {"an object answered with an empty body", [](ApiClient& a) { return a.listAPIKeys(); }, "GET",
       "/auth/api-keys", replyRaw(""), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
