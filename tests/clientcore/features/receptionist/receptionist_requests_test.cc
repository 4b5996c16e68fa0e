// The requests only the receptionist feature sends, against the fake service through the real ApiClient:
// the method, the URL as it left the client (each identifier one encoded segment), the body of each, and the
// record it reads from the answer; the one 404 that is an answer; the webhook secret's reading; and that a
// new secret never reaches a log line.

#include "clientcore/features/receptionist/api/receptionist_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using engine::http::HttpError;
using nlohmann::json;
using receptionist::InboundAgent;

// What the test compares of a receptionist read: its id and business name.
Task<json> agentJson(Task<InboundAgent> reading) {
  // The task is taken by value, so it lives in this coroutine's frame until the await ends, and a
  // failure of the read is rethrown here to whoever awaits the JSON.
  const InboundAgent agent = co_await std::move(reading);
  co_return json{{"agent_id", agent.agentId}, {"business_name", agent.businessName()}};
}
// An empty optional becomes the JSON text "nothing", which no agent object can equal, so a row can
// tell a missing receptionist from one with an empty id.
Task<json> agentOrNothing(Task<std::optional<InboundAgent>> reading) {
  const std::optional<InboundAgent> agent = co_await std::move(reading);
  co_return agent ? json{{"agent_id", agent->agentId}} : json("nothing");
}
// The update row calls this twice, once for the agent it sends and once for the body it expects,
// so it has to build the same agent at each call.
InboundAgent deskAgent() {
  return InboundAgent::fromJson(engine::JsonReader(json{{"agent_id", "a1"}, {"greeting", "Hello"}}));
}

class ReceptionistRequestsTest : public EndpointTest {};

// The service nests the business name under business_profile.name, while kRead holds it flat as
// agentJson returns it. A row that expects kRead therefore also checks that businessName() finds
// the nested value.
const json kAgent{{"agent_id", "a1"}, {"business_profile", {{"name", "Front desk"}}}};
const json kRead{{"agent_id", "a1"}, {"business_name", "Front desk"}};

// In each row `route` is the path with its identifiers decoded and `url` is the same path as it
// was sent. They differ only where an identifier needs encoding: "x/y?z+w#v" goes out as
// "x%2Fy%3Fz%2Bw%23v", so the slash, the question mark and the hash can't split the path or start
// a query or fragment.
TEST_F(ReceptionistRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  const json ignored{{"ok", true}};
  const std::vector<EndpointCase> rows{
      {.name = "one receptionist",
       .call = [](ApiClient& a) { return agentJson(receptionist::getInboundAgent(unowned(a), "a1")); },
       .method = "GET",
       .route = "/me/inbound-agents/a1",
       .url = "/me/inbound-agents/a1",
       .reply = kAgent,
       .result = kRead},
      {.name = "a hostile id stays in its segment",
       .call = [](ApiClient& a) { return agentJson(receptionist::getInboundAgent(unowned(a), "x/y?z+w#v")); },
       .method = "GET",
       .route = "/me/inbound-agents/x/y?z+w#v",
       .url = "/me/inbound-agents/x%2Fy%3Fz%2Bw%23v",
       .reply = kAgent,
       .result = kRead},
      {.name = "the receptionist of a number encodes the number",
       .call =
           [](ApiClient& a) {
             // This read may find no receptionist, so it goes through agentOrNothing. The leading
             // plus of the number must leave as %2B.
             return agentOrNothing(receptionist::getInboundAgentByDID(unowned(a), "+15551234567"));
           },
       .method = "GET",
       .route = "/me/inbound-agents/by-did/+15551234567",
       .url = "/me/inbound-agents/by-did/%2B15551234567",
       .reply = kAgent,
       .result = json{{"agent_id", "a1"}}},
      {.name = "a write sends the update body and reads what was stored",
       .call =
           [](ApiClient& a) {
             // The agent sent has a greeting and no business name, while the reply names "Front
             // desk". Getting kRead back shows that the result is read from the answer and isn't
             // the agent that was passed in. The body is compared with toUpdateJson() itself, so
             // this row doesn't pin the fields which that method writes.
             return agentJson(receptionist::updateInboundAgent(unowned(a), "a1", deskAgent()));
           },
       .method = "PUT",
       .route = "/me/inbound-agents/a1",
       .url = "/me/inbound-agents/a1",
       .reply = kAgent,
       .body = deskAgent().toUpdateJson(),
       .result = kRead},
      {.name = "the switch",
       .call =
           [](ApiClient& a) {
             // Switching off is the telling case, since the body must carry an explicit false and
             // not leave the key out. The reply is an arbitrary object, as this call returns
             // nothing from it.
             return noResult(receptionist::setInboundAgentEnabled(unowned(a), "a1", false));
           },
       .method = "PATCH",
       .route = "/me/inbound-agents/a1/enabled",
       .url = "/me/inbound-agents/a1/enabled",
       .reply = ignored,
       .body = json{{"enabled", false}}},
      {.name = "a removal",
       .call = [](ApiClient& a) { return noResult(receptionist::deleteInboundAgent(unowned(a), "a1")); },
       .method = "DELETE",
       .route = "/me/inbound-agents/a1",
       .url = "/me/inbound-agents/a1",
       .reply = ignored},
      {.name = "a new webhook secret",
       .call =
           [](ApiClient& a) {
             // The expected result is the bare text "whsec_1", so the request has to unwrap it
             // from the object {"secret": ...}.
             return asJson(receptionist::regenerateInboundAgentWebhookSecret(unowned(a), "a1"));
           },
       .method = "POST",
       .route = "/me/inbound-agents/a1/regenerate-webhook-secret",
       .url = "/me/inbound-agents/a1/regenerate-webhook-secret",
       .reply = json{{"secret", "whsec_1"}},
       .result = "whsec_1"},
      {.name = "a receptionist made from a template",
       .call =
           [](ApiClient& a) {
             // The arguments run template id, business name, number. The id goes into the path,
             // and the expected body ties the other two to their keys.
             return agentJson(
                 receptionist::cloneInboundAgentTemplate(unowned(a), "t1", "Acme Dental", "+15551234567"));
           },
       .method = "POST",
       .route = "/me/inbound-agent-templates/t1/clone",
       .url = "/me/inbound-agent-templates/t1/clone",
       .reply = kAgent,
       .body = json{{"did_phone_e164", "+15551234567"}, {"business_name", "Acme Dental"}},
       .result = kRead},
      {.name = "a clone leaves out an empty business name",
       .call =
           [](ApiClient& a) {
             // The whole body is compared, so sending "business_name" as an empty text would fail
             // this row just as a wrong number would.
             return agentJson(receptionist::cloneInboundAgentTemplate(unowned(a), "t1", "", "+15551234567"));
           },
       .method = "POST",
       .route = "/me/inbound-agent-templates/t1/clone",
       .url = "/me/inbound-agent-templates/t1/clone",
       .reply = kAgent,
       .body = json{{"did_phone_e164", "+15551234567"}},
       .result = kRead},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E".
TEST_F(ReceptionistRequestsTest, ADotDotIdentifierLeavesTheClientAsData) {
  signIn();
  // Sent bare, the last segment would be folded away by path normalisation:
  // "/me/inbound-agents/.." becomes "/me/", which is another resource.
  const SentUrlCase cases[] = {
      {"an agent id that is ..",
       [](ApiClient& a) { return agentJson(receptionist::getInboundAgent(unowned(a), "..")); },
       "/me/inbound-agents/%2E%2E"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

// A 404 becomes an empty optional; every other failure in the table must still reach the caller as
// an HttpError, so that an outage is not taken for a number without a receptionist.
TEST_F(ReceptionistRequestsTest, TheReceptionistOfANumberIsNothingOnlyWhenTheServiceAnswers404) {
  signIn();
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    bool nothing;
    // Read only when `nothing` is false. There nullopt means an HttpError that carries no status,
    // as after a dropped connection.
    std::optional<int> failureStatus;
  };
  // The two 404 rows differ in their body, which shows that the status alone decides. The 410 row
  // keeps the rule from widening to other "gone" answers.
  const std::vector<Case> cases{
      {"404 is no agent",
       [](FakeReply& r) {
         r.json({{"code", "not_found"}, {"error", "No agent"}}, 404);
       },
       true, std::nullopt},
      {"404 without a body is no agent", [](FakeReply& r) { r.status(404); }, true, std::nullopt},
      {"500 stays a failure",
       [](FakeReply& r) {
         r.json({{"error", "Broken"}}, 500);
       },
       false, 500},
      {"410 stays a failure", [](FakeReply& r) { r.status(410); }, false, 410},
      {"a dropped connection has no response and stays a failure", [](FakeReply& r) { r.drop(); }, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler is registered again for each row on the same path, written decoded and with the
    // /api/v1 prefix. It may hold `c` by reference because `cases` outlives the loop.
    service.onGet("/api/v1/me/inbound-agents/by-did/+15551234567",
                  [&c](const RecordedRequest&, FakeReply& reply) { c.reply(reply); });
    if (c.nothing) {
      EXPECT_EQ(runUntilDone(receptionist::getInboundAgentByDID(api, "+15551234567")), std::nullopt);
      continue;
    }
    // A try block instead of EXPECT_THROW, because the status inside the error is checked too. An
    // exception of another type passes this catch and fails the test.
    try {
      (void)runUntilDone(receptionist::getInboundAgentByDID(api, "+15551234567"));
      ADD_FAILURE() << "no failure";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), c.failureStatus);
    }
  }
}

TEST_F(ReceptionistRequestsTest, TheWebhookSecretIsEmptyWhenAbsentAndATextOtherwise) {
  signIn();
  struct Case {
    const char* name;
    json answer;
    std::optional<std::string> secret;  // nullopt: JsonTypeError
  };
  const std::vector<Case> cases{
      {"absent", json{{"other", 1}}, ""},
      {"null", json{{"secret", nullptr}}, ""},
      {"empty", json{{"secret", ""}}, ""},
      {"a text", json{{"secret", "whsec_9"}}, "whsec_9"},
      {"a number", json{{"secret", 9}}, std::nullopt},
      {"an object", json{{"secret", {{"value", "x"}}}}, std::nullopt},
      {"not an object", json::array({"whsec_9"}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = c.answer;
    service.onPost("/api/v1/me/inbound-agents/a1/regenerate-webhook-secret",
                   [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
    // This asks whether the row expects a text at all, not whether the text is empty: the first
    // three rows hold "" and take this branch.
    if (c.secret) {
      EXPECT_EQ(runUntilDone(receptionist::regenerateInboundAgentWebhookSecret(api, "a1")), *c.secret);
    } else {
      // A secret of another type must not be converted: the number 9 is an error and never the
      // text "9".
      EXPECT_THROW((void)runUntilDone(receptionist::regenerateInboundAgentWebhookSecret(api, "a1")),
                   JsonTypeError);
    }
  }
}

TEST_F(ReceptionistRequestsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"an object or nothing answered with an array",
       [](ApiClient& a) {
         // An array is a malformed answer and must not pass for "nothing", which is kept for the
         // 404. The number has no plus here, so nothing in its path needs encoding.
         return agentOrNothing(receptionist::getInboundAgentByDID(unowned(a), "5551234567"));
       },
       "GET", "/me/inbound-agents/by-did/5551234567", replyRaw("[1]"), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

TEST_F(ReceptionistRequestsTest, ANewWebhookSecretNeverReachesALogLine) {
  signIn();
  const std::string secret = "whsec_1a2b3c4d5e6f";
  service.onPost("/api/v1/me/inbound-agents/a1/regenerate-webhook-secret",
                 [&](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"secret", secret}});
                 });
  // The secret has to arrive in full first; otherwise its absence from the log would prove
  // nothing.
  EXPECT_EQ(runUntilDone(receptionist::regenerateInboundAgentWebhookSecret(api, "a1")), secret);
  // This shows that the request was logged and the log captured. Without it the next check would
  // also pass on an empty log.
  ASSERT_TRUE(logged("API Request"));
  EXPECT_FALSE(logged(secret));
}

}  // namespace
}  // namespace velmora::testing
