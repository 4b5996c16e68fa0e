// The account integration, API key, OAuth grant and tool choice requests only the integrations send, against
// the fake service through the real ApiClient: the method, the URL as it left the client and the body of
// each, the records read from the answer, the answers refused, and that the secrets these requests carry
// never reach a log line.

#include "clientcore/features/integrations/api/integrations_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;
using Integration = integrations::AccountIntegration;
using Setting = integrations::IntegrationSetting;

// The records as the rows compare them.
Task<json> started(Task<integrations::SignInStart> starting) {
  // A failed request throws out of this co_await and on through the coroutine, which is how the
  // rows on wrong answers can check the type of the exception.
  const integrations::SignInStart start = co_await std::move(starting);
  co_return json{{"url", start.url}, {"state", start.state}};
}

// Reduces the created key to the two fields a row states, so that it can be compared as plain
// JSON. When the creation fails, the co_await throws before any JSON is built.
Task<json> revealed(Task<integrations::RevealedKey> creating) {
  const integrations::RevealedKey key = co_await std::move(creating);
  co_return json{{"key", key.key}, {"name", key.name}};
}

// Begins with an explicit array, so that no selections give [] and not null, which the rows with
// an empty or null answer compare with. The selections go back to JSON through their own toJson,
// so what the parsing dropped does not show up again.
Task<json> choice(Task<std::vector<MCPServerSelection>> saving) {
  json out = json::array();
  for (const MCPServerSelection& one : co_await std::move(saving)) out.push_back(one.toJson());
  co_return out;
}

// Takes the change by value and moves it on, so a row can write its settings as plain braces.
// noResult drops what the answer held, which is why the settings rows give a reply but no result.
Task<json> settingsOf(ApiClient& api, Integration integration,
                      integrations::IntegrationSettingsUpdate change) {
  return noResult(integrations::updateIntegrationSettings(unowned(api), integration, std::move(change)));
}

class IntegrationsRequestsTest : public EndpointTest {
 protected:
  // Signing in here means that each test starts with a signed-in client, before it builds a row or
  // registers an answer.
  IntegrationsRequestsTest() { signIn(); }
};

// Each row states one call and what must be seen of it on both sides: route is the path the fake
// service answers on, url is the path as the client sent it, and the two differ only where an id
// had to be encoded. A row without a body expects none, and one without a result has a call whose
// answer is not handed back.
TEST_F(IntegrationsRequestsTest, EachAccountIntegrationRequestSendsItsRouteAndReadsItsRecord) {
  // Shared by the Google and Notion rows. The Outlook row brings its own answer, since it needs a
  // member of the wrong type.
  const json link{{"auth_url", "https://accounts.example.com/o"}, {"state", "s1"}};
  // The answer to disconnections and settings changes alike. It must be an object, because these
  // calls refuse any other type, but nothing inside it is compared.
  const json settings{{"connected", true}};
  const std::string state(43, 'Z');
  const EndpointCase rows[] = {
      {.name = "the Google sign-in's address and state",
       .call =
           [](ApiClient& a) {
             // Rows get the client by reference, and unowned turns that into the handle the
             // request functions take. The client has to outlive the task made here, which holds
             // because the fixture keeps it for the whole test.
             return started(integrations::integrationAuthorizationStart(unowned(a), Integration::google));
           },
       .method = "GET",
       .route = "/me/google/auth",
       .url = "/me/google/auth",
       .reply = link,
       .result = {{"url", "https://accounts.example.com/o"}, {"state", "s1"}}},
      {.name = "an Outlook sign-in without an address reads as empty",
       .call =
           [](ApiClient& a) {
             // A member of the wrong type does not fail the sign-in's start: auth_url is the
             // number 7 and reads as "", while the state beside it still comes through as "s2". A
             // caller therefore has to expect an empty address from a request that succeeded.
             return started(integrations::integrationAuthorizationStart(unowned(a), Integration::outlook));
           },
       .method = "GET",
       .route = "/me/outlook/auth",
       .url = "/me/outlook/auth",
       .reply = {{"auth_url", 7}, {"state", "s2"}},
       .result = {{"url", ""}, {"state", "s2"}}},
      {.name = "the Notion sign-in",
       .call =
           [](ApiClient& a) {
             return started(integrations::integrationAuthorizationStart(unowned(a), Integration::notion));
           },
       .method = "GET",
       .route = "/me/notion/auth",
       .url = "/me/notion/auth",
       .reply = link,
       .result = {{"url", "https://accounts.example.com/o"}, {"state", "s1"}}},
      {.name = "a Google disconnection sends no body",
       .call =
           [](ApiClient& a) {
             // The missing body in this row stands for no body at all, which is not the same as
             // the json::object() that an empty settings change sends further down.
             return noResult(integrations::disconnectIntegration(unowned(a), Integration::google));
           },
       .method = "POST",
       .route = "/me/google/disconnect",
       .url = "/me/google/disconnect",
       .reply = settings},
      {.name = "an Outlook disconnection",
       .call =
           [](ApiClient& a) {
             return noResult(integrations::disconnectIntegration(unowned(a), Integration::outlook));
           },
       .method = "POST",
       .route = "/me/outlook/disconnect",
       .url = "/me/outlook/disconnect",
       .reply = settings},
      {.name = "a Notion disconnection",
       .call =
           [](ApiClient& a) {
             return noResult(integrations::disconnectIntegration(unowned(a), Integration::notion));
           },
       .method = "POST",
       .route = "/me/notion/disconnect",
       .url = "/me/notion/disconnect",
       .reply = settings},
      {.name = "every Google setting under its key",
       .call =
           [](ApiClient& a) {
             // Within each pair (read and send, from and to Google) one flag is true and the other
             // false, so two keys swapped inside a pair change the body and fail the row. The
             // order of the settings here differs from the order in the expected body, which does
             // not matter, as JSON objects compare by key.
             return settingsOf(a, Integration::google,
                               {{Setting::gmailRead, true},
                                {Setting::gmailSend, false},
                                {Setting::syncCalendarFromGoogle, true},
                                {Setting::syncCalendarToGoogle, false},
                                {Setting::syncGoogleTasksToVelmora, true},
                                {Setting::syncVelmoraToGoogleTasks, false}});
           },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json{{"sync_google_calendar_to_velmora", true},
                    {"sync_velmora_calendar_to_google", false},
                    {"gmail_read_enabled", true},
                    {"gmail_send_enabled", false},
                    {"sync_google_tasks_to_velmora", true},
                    {"sync_velmora_to_google_tasks", false}}},
      {.name = "one Google setting alone",
       .call =
           [](ApiClient& a) {
             // A setting that is not given must stay out of the body. Filling in the other five as
             // false would overwrite choices that the caller never mentioned.
             return settingsOf(a, Integration::google, {{Setting::gmailSend, true}});
           },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json{{"gmail_send_enabled", true}}},
      {.name = "no Google setting sends an empty object",
       .call = [](ApiClient& a) { return settingsOf(a, Integration::google, {}); },
       .method = "PUT",
       .route = "/me/google/settings",
       .url = "/me/google/settings",
       .reply = settings,
       .body = json::object()},
      {.name = "every Outlook setting under its key",
       .call =
           [](ApiClient& a) {
             // Outlook's mail settings are enumerators of their own, mailRead and mailSend, with
             // keys that lack the "g" of Google's gmail_read_enabled. The calendar, OneNote and To
             // Do pairs each hold opposite values, so swapped directions or swapped OneNote keys
             // show up in the body.
             return settingsOf(a, Integration::outlook,
                               {{Setting::mailRead, true},
                                {Setting::mailSend, true},
                                {Setting::oneNoteReadEnabled, false},
                                {Setting::oneNoteSaveConversationsEnabled, true},
                                {Setting::syncCalendarFromOutlook, false},
                                {Setting::syncCalendarToOutlook, true},
                                {Setting::syncVelmoraToTodo, false},
                                {Setting::syncTodoToVelmora, true}});
           },
       .method = "PUT",
       .route = "/me/outlook/settings",
       .url = "/me/outlook/settings",
       .reply = settings,
       .body = json{{"sync_outlook_calendar_to_velmora", false},
                    {"sync_velmora_calendar_to_outlook", true},
                    {"mail_read_enabled", true},
                    {"mail_send_enabled", true},
                    {"sync_todo_to_velmora", true},
                    {"sync_velmora_to_todo", false},
                    {"onenote_save_conversations_enabled", true},
                    {"onenote_read_enabled", false}}},
      {.name = "an Outlook setting sent as a given false",
       .call =
           [](ApiClient& a) {
             // Being given is what counts, not being true: the body is {"sync_todo_to_velmora":
             // false} and not {}. Dropping false as if it were a default would make it impossible
             // to switch a setting off.
             return settingsOf(a, Integration::outlook, {{Setting::syncTodoToVelmora, false}});
           },
       .method = "PUT",
       .route = "/me/outlook/settings",
       .url = "/me/outlook/settings",
       .reply = settings,
       .body = json{{"sync_todo_to_velmora", false}}},
      {.name = "the Notion settings",
       .call =
           [](ApiClient& a) {
             // Notion's keys carry no prefix: read_enabled here stands against
             // onenote_read_enabled for Outlook. The two come from separate enumerators,
             // readEnabled and oneNoteReadEnabled, so neither can be used in place of the other.
             return settingsOf(a, Integration::notion,
                               {{Setting::readEnabled, false}, {Setting::saveConversationsEnabled, true}});
           },
       .method = "PUT",
       .route = "/me/notion/settings",
       .url = "/me/notion/settings",
       .reply = settings,
       .body = json{{"save_conversations_enabled", true}, {"read_enabled", false}}},
      {.name = "the return of a sign-in with its state and code",
       .call =
           [state](ApiClient& a) {
             // The state and the code travel in the body, and the expected URL is the bare route,
             // so neither of them ends up in an address.
             return noResult(integrations::completeIntegrationOAuth(unowned(a), state, "code-1"));
           },
       .method = "POST",
       .route = "/me/integrations/oauth/complete",
       .url = "/me/integrations/oauth/complete",
       .reply = {{"ok", true}},
       .body = json{{"state", state}, {"code", "code-1"}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// The key of a setting belongs to one integration, so an update that mixes integrations is an
// error of the caller and not something for the service to answer.
TEST_F(IntegrationsRequestsTest, ASettingOfAnotherIntegrationIsRefusedBeforeSending) {
  // The call is made and run inside the macro, so the exception counts whether it is thrown while
  // the task is being made or only once it runs.
  EXPECT_THROW(runUntilDone(settingsOf(*api, Integration::notion, {{Setting::gmailRead, true}})),
               std::invalid_argument);
  // One fitting setting does not carry the other through: gmailRead is Google's and mailSend is
  // Outlook's, so the update is refused as a whole and its valid half is not sent either.
  EXPECT_THROW(runUntilDone(settingsOf(*api, Integration::google,
                                       {{Setting::gmailRead, true}, {Setting::mailSend, true}})),
               std::invalid_argument);
  // Signing in leaves nothing in this list, so an empty list means that neither refused change
  // reached the service.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(IntegrationsRequestsTest, EachKeyGrantAndToolChoiceRequestSendsItsRouteAndReadsItsRecord) {
  // The answer to all three creations. The body they send differs by row, while the record read
  // back stays the same.
  const json key{{"key", "vk_1"}, {"name", "CI"}};
  const json ignored{{"ok", true}};
  const EndpointCase rows[] = {
      {.name = "a new key without an expiry",
       .call =
           [](ApiClient& a) {
             // An expiry of 0 leaves expires_in_days out of the body altogether, and so does -1
             // two rows below, while 30 is sent as 30. In the expected body {"calls:read"} is a
             // list of one text: nlohmann takes braces for an object only when every member is
             // itself a pair that starts with a string.
             return revealed(integrations::createApiKey(unowned(a), 0, "CI", {"calls:read"}));
           },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", {"calls:read"}}},
       .result = {{"key", "vk_1"}, {"name", "CI"}}},
      {.name = "a new key with an expiry",
       .call = [](ApiClient& a) { return revealed(integrations::createApiKey(unowned(a), 30, "CI", {})); },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", json::array()}, {"expires_in_days", 30}},
       .result = {{"key", "vk_1"}, {"name", "CI"}}},
      {.name = "a new key leaves out a negative expiry",
       .call = [](ApiClient& a) { return revealed(integrations::createApiKey(unowned(a), -1, "CI", {})); },
       .method = "POST",
       .route = "/auth/api-keys",
       .url = "/auth/api-keys",
       .reply = key,
       .body = json{{"name", "CI"}, {"scopes", json::array()}},
       .result = {{"key", "vk_1"}, {"name", "CI"}}},
      {.name = "a scope edit with the scopes expected",
       .call =
           [](ApiClient& a) {
             // Both lists go inside scope_edit: expected holds the scopes the key is taken to have
             // now, and scopes holds the full new set, with calls:read repeated because it stays.
             // The vector's type is spelled out since the parameter also accepts nullopt, and no
             // expected list is a different request from an empty one.
             return noResult(integrations::updateApiKeyScopes(
                 unowned(a), "k1", std::vector<std::string>{"calls:read"}, {"calls:read", "jobs:write"}));
           },
       .method = "PATCH",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = json{{"id", "k1"}},
       .body =
           json{{"scope_edit", {{"expected", {"calls:read"}}, {"scopes", {"calls:read", "jobs:write"}}}}}},
      {.name = "a scope edit without expected scopes sends null",
       .call =
           [](ApiClient& a) {
             // Here the absent value is sent as an explicit null, unlike an absent expiry, which
             // is left out. The empty set of new scopes goes as [], so the member is still there
             // and takes every scope away.
             return noResult(integrations::updateApiKeyScopes(unowned(a), "k1", std::nullopt, {}));
           },
       .method = "PATCH",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = json{{"id", "k1"}},
       .body = json{{"scope_edit", {{"expected", nullptr}, {"scopes", json::array()}}}}},
      {.name = "a key's removal",
       .call = [](ApiClient& a) { return noResult(integrations::deleteApiKey(unowned(a), "k1")); },
       .method = "DELETE",
       .route = "/auth/api-keys/k1",
       .url = "/auth/api-keys/k1",
       .reply = ignored},
      {.name = "a grant's revocation encodes the client id",
       .call =
           [](ApiClient& a) {
             // The id has a slash in it. Encoded as %2F it stays a single path segment, where a
             // plain slash would address something below "app.example.com". The route above the
             // URL has the slash decoded, as that is the form in which the fake service matches
             // it.
             return noResult(integrations::revokeOAuthGrant(unowned(a), "app.example.com/1"));
           },
       .method = "DELETE",
       .route = "/auth/oauth-grants/app.example.com/1",
       .url = "/auth/oauth-grants/app.example.com%2F1",
       .reply = ignored},
      {.name = "the tool choice sends each selection's JSON and reads what the answer holds",
       .call =
           [](ApiClient& a) {
             // The second selection sets just its server, and the expected body shows what that
             // means: the empty tool names and instructions are left out and not sent as [] and
             // {}.
             std::vector<MCPServerSelection> selections{{.serverId = "s1",
                                                         .enabledToolNames = {"lookup"},
                                                         .toolInstructions = {{"lookup", "for orders"}}},
                                                        {.serverId = "s2"}};
             // The result follows the answer and not what was sent. The answer lists an object, a
             // text and a null; only the object is read as a selection, so s2 comes back alone, s1
             // is gone although it was sent, and the two odd members do not fail the request.
             return choice(integrations::saveAssistantToolChoice(unowned(a), std::move(selections)));
           },
       .method = "PUT",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .reply = {{"mcp_server_selections", json::array({{{"server_id", "s2"}}, "not an object", nullptr})}},
       .body =
           json{{"mcp_server_selections", json::array({{{"server_id", "s1"},
                                                        {"enabled_tool_names", {"lookup"}},
                                                        {"tool_instructions", {{"lookup", "for orders"}}}},
                                                       {{"server_id", "s2"}}})}},
       .result = json::array({{{"server_id", "s2"}}})},
      {.name = "an empty tool choice with an empty answer",
       .call = [](ApiClient& a) { return choice(integrations::saveAssistantToolChoice(unowned(a), {})); },
       .method = "PUT",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .answer = replyEmpty(),
       .body = json{{"mcp_server_selections", json::array()}},
       .result = json::array()},
      {.name = "a tool choice answered with a null member",
       .call = [](ApiClient& a) { return choice(integrations::saveAssistantToolChoice(unowned(a), {})); },
       .method = "PUT",
       .route = "/me/assistant/mcp-tools",
       .url = "/me/assistant/mcp-tools",
       .reply = {{"mcp_server_selections", nullptr}},
       .body = json{{"mcp_server_selections", json::array()}},
       .result = json::array()},
  };
  // The rows run one after another against the same service. The three tool choice rows share a
  // route but expect different answers, so each row's answer has to take the place of the one
  // before it.
  for (const EndpointCase& row : rows) expectCase(row);
}

// A lone ".." goes as "%2E%2E": an id never climbs out of its collection.
TEST_F(IntegrationsRequestsTest, ADotDotIdentifierLeavesTheClientAsData) {
  // Dots are unreserved characters, which ordinary percent-encoding leaves as they are, so this
  // segment needs a treatment of its own. Sent plainly, "/auth/api-keys/.." would be resolved to
  // "/auth/", and a DELETE would go to the parent path.
  const SentUrlCase cases[] = {
      {"an API key id that is ..",
       [](ApiClient& a) { return noResult(integrations::deleteApiKey(unowned(a), "..")); },
       "/auth/api-keys/%2E%2E"},
      {"a grant's client id that is ..",
       [](ApiClient& a) { return noResult(integrations::revokeOAuthGrant(unowned(a), "..")); },
       "/auth/oauth-grants/%2E%2E"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

TEST_F(IntegrationsRequestsTest, AnAnswerOfAnotherTypeIsRefused) {
  // The tool choice is the lenient one in this table: an empty answer and a null member mean no
  // selections in the rows further up, but an array in place of the object, or the text "all" in
  // place of the list, is refused. Each row names which of the two type messages it expects.
  const WrongAnswerCase typeErrors[] = {
      {"a sign-in answered with an array",
       [](ApiClient& a) {
         // An array is refused where an object belongs, although a wrong member inside the object
         // is tolerated: the auth_url of 7 in the table above gave an empty address and no
         // failure.
         return started(integrations::integrationAuthorizationStart(unowned(a), Integration::google));
       },
       "GET", "/me/google/auth", replyJson(json::array()), kNotAnObject},
      {"a disconnection answered with a text",
       [](ApiClient& a) {
         // Callers get nothing from this answer, and still its type is checked: the text "done" is
         // valid JSON and fails for not being an object.
         return noResult(integrations::disconnectIntegration(unowned(a), Integration::notion));
       },
       "POST", "/me/notion/disconnect", replyJson("done"), kNotAnObject},
      {"a settings change answered with an empty body",
       [](ApiClient& a) {
         // An empty body counts as no object here. The same empty body is accepted from a tool
         // choice and from a completed sign-in, so leniency is decided request by request.
         return settingsOf(a, Integration::outlook, {{Setting::mailRead, true}});
       },
       "PUT", "/me/outlook/settings", replyEmpty(), kNotAnObject},
      {"a new key answered with an array",
       [](ApiClient& a) { return revealed(integrations::createApiKey(unowned(a), 0, "CI", {})); }, "POST",
       "/auth/api-keys", replyJson(json::array()), kNotAnObject},
      {"a scope edit answered with a number",
       [](ApiClient& a) {
         // The number 7 parses without trouble, so this failure comes from the check of the type
         // and not from the parser.
         return noResult(integrations::updateApiKeyScopes(unowned(a), "k1", std::nullopt, {"a"}));
       },
       "PATCH", "/auth/api-keys/k1", replyJson(7), kNotAnObject},
      {"a tool choice answered with an array",
       [](ApiClient& a) { return choice(integrations::saveAssistantToolChoice(unowned(a), {})); }, "PUT",
       "/me/assistant/mcp-tools", replyJson(json::array()), kNotAnObject},
      {"a tool choice whose member is no list",
       [](ApiClient& a) { return choice(integrations::saveAssistantToolChoice(unowned(a), {})); }, "PUT",
       "/me/assistant/mcp-tools", replyJson({{"mcp_server_selections", "all"}}), kNotAnArray},
  };
  // Asks for JsonTypeError itself, so a row that failed for another reason, such as a refused
  // status, would not pass.
  for (const WrongAnswerCase& one : typeErrors) expectFailure<JsonTypeError>(one);
  // The key's secret is the one thing the create answer is for: without it the create fails.
  EXPECT_NE(failureOf("POST", "/auth/api-keys", replyJson({{"name", "CI"}}),
                      revealed(integrations::createApiKey(api, 0, "CI", {}))),
            nullptr);
  // The answers of a removal, a revocation and a completed sign-in are not read.
  const EndpointCase unread[] = {
      {.name = "a removal answered with a list",
       .call = [](ApiClient& a) { return noResult(integrations::deleteApiKey(unowned(a), "k2")); },
       .method = "DELETE",
       .route = "/auth/api-keys/k2",
       .url = "/auth/api-keys/k2",
       .answer = replyRaw("[1, 2]")},
      {.name = "a completed sign-in answered with nothing",
       .call =
           [](ApiClient& a) {
             // Success depends on the status alone. The empty answer given here is the one that
             // makes a settings change fail, because that request reads its answer and this one
             // does not.
             return noResult(integrations::completeIntegrationOAuth(unowned(a), "s", "c"));
           },
       .method = "POST",
       .route = "/me/integrations/oauth/complete",
       .url = "/me/integrations/oauth/complete",
       .answer = replyEmpty(),
       .body = json{{"state", "s"}, {"code", "c"}}},
  };
  for (const EndpointCase& row : unread) expectCase(row);
}

TEST_F(IntegrationsRequestsTest, ARefusedRequestFailsWithTheServicesStatus) {
  // States the request twice, as a call and as a method with its route, because the refusal has to
  // be set up on the route before the call is made.
  struct Refusal {
    std::string name;
    // A function and not a finished task, so the request is made in the loop, when its turn comes,
    // and not while the table is being built.
    EndpointCall call;
    std::string method;
    std::string route;
  };
  const Refusal rows[] = {
      {"a new key over the quota",
       [](ApiClient& a) { return revealed(integrations::createApiKey(unowned(a), 0, "CI", {})); }, "POST",
       "/auth/api-keys"},
      {"a scope edit of a key changed meanwhile",
       [](ApiClient& a) {
         return noResult(integrations::updateApiKeyScopes(unowned(a), "k1", std::nullopt, {"a"}));
       },
       "PATCH", "/auth/api-keys/k1"},
      {"a sign-in's return with a used state",
       [](ApiClient& a) { return noResult(integrations::completeIntegrationOAuth(unowned(a), "s", "c")); },
       "POST", "/me/integrations/oauth/complete"},
      {"a disconnection of an account not linked",
       [](ApiClient& a) {
         return noResult(integrations::disconnectIntegration(unowned(a), Integration::google));
       },
       "POST", "/me/google/disconnect"},
  };
  // The names tell in what situation a service would refuse, but the fake one does not act it out:
  // every row gets the same {"code": "refused"} with status 409. What is checked is that the
  // status reaches the caller whichever request was refused.
  for (const Refusal& row : rows) {
    // The assertions below are the same lines for all rows, so without the name a failure would
    // not say which request it belongs to.
    SCOPED_TRACE(row.name);
    const std::optional<engine::http::HttpError> error =
        httpErrorOf(row.method, row.route, replyJson({{"code", "refused"}}, 409), row.call(*api));
    // Has to stop the test, since reading the status from an empty optional is undefined. The rows
    // after a failing one are then not run.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->statusCode(), 409);
  }
}

TEST_F(IntegrationsRequestsTest, ANewKeysSecretNeverReachesALogLine) {
  // Distinctive enough that finding it in the log can only mean that the key itself was written
  // there.
  const std::string secret = "vk_live_9f8e7d6c5b4a";
  // Registered directly on the service, so the path needs the /api/v1 prefix that the rows in the
  // tables leave out. The lambda refers to the local secret, which lives until the request below
  // is done.
  service.onPost("/api/v1/auth/api-keys", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"key", secret}, {"name", "CI"}});
  });
  // Comparing the key first proves that the secret really passed through the client. After a
  // failed request its absence from the log would mean nothing.
  EXPECT_EQ(runUntilDone(integrations::createApiKey(api, 30, "CI", {"calls:read"})).key, secret);
  // Shows that logging was on and that the request was logged. With an empty log the next check
  // would pass without having tested anything.
  ASSERT_TRUE(logged("API Request"));
  EXPECT_FALSE(logged(secret));
}

}  // namespace
}  // namespace velmora::testing
