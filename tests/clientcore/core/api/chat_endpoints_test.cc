// The assistant chat operations of ApiClient and the ChatApi they delegate to, against the fake service.

#include <gtest/gtest.h>

#include <map>

#include "clientcore/core/api/chat_api.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/utils/uuid.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

// Signs in for each test and adds two helpers that work as a pair: servePages answers by cursor,
// and sentCursors afterwards shows which pages the client walked through and in what order.
class ChatEndpointsTest : public EndpointTest {
 protected:
  ChatEndpointsTest() { signIn(); }

  // Answers GET `route` with the page registered for the request's cursor ("" for none); an unknown cursor
  // is a 404.
  void servePages(const std::string& route, std::map<std::string, json> pages) {
    // The handler owns its copy of the pages, so it can go on answering after servePages has
    // returned. Serving the same route again is how a test swaps in another set of pages.
    service.onGet("/api/v1" + route,
                  [pages = std::move(pages)](const RecordedRequest& request, FakeReply& reply) {
                    std::string cursor;
                    for (const auto& [name, value] : request.query) {
                      if (name == "cursor") cursor = value;
                    }
                    const auto found = pages.find(cursor);
                    // The 404 makes a wrong step visible: a client that follows a cursor no page
                    // was registered for fails with an HTTP error instead of getting an empty
                    // page. The last test uses this on purpose with the cursor "gone".
                    if (found == pages.end()) {
                      reply.json({{"error", "unknown cursor"}}, 404);
                    } else {
                      reply.json(found->second);
                    }
                  });
  }

  // The cursors the requests carried, in order ("-" for none).
  std::vector<std::string> sentCursors() const {
    // Reads every request since sent was last cleared, so a test with several parts has to clear
    // sent between them or the earlier cursors show up again.
    std::vector<std::string> cursors;
    for (const engine::http::HttpRequest& request : sent) {
      std::string cursor = "-";
      for (const auto& [name, value] : request.query) {
        if (name == "cursor") cursor = value;
      }
      cursors.push_back(cursor);
    }
    return cursors;
  }
};

// Writes out every field, with null for an absent stop reason or cursor. An expected result
// therefore has to name partial, stop_reason and next_cursor even where the service's answer left
// them out.
json toJson(const ChatTurnsPage& page) {
  json turns = json::array();
  for (const ChatTurn& turn : page.turns) {
    turns.push_back({{"message", turn.message},
                     {"reply", turn.reply},
                     {"partial", turn.partial},
                     {"stop_reason", turn.stopReason ? json(*turn.stopReason) : json(nullptr)}});
  }
  return {{"turns", turns}, {"next_cursor", page.nextCursor ? json(*page.nextCursor) : json(nullptr)}};
}

// Takes the task by value, so the coroutine itself owns it while awaiting it and the caller may
// pass a temporary.
Task<json> turnsAsJson(Task<ChatTurnsPage> task) { co_return toJson(co_await std::move(task)); }

// The latest chat's id, or null.
const EndpointCall kLatestChatId = [](ApiClient& api) -> Task<json> {
  // An absent id has to become a JSON null here, because a row compares its result as JSON.
  const std::optional<std::string> id = co_await api.getLatestChatId();
  co_return id ? json(*id) : json(nullptr);
};

TEST_F(ChatEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  const json answer{{"message", "Hello!"}, {"chat_id", "chat-1"}, {"partial", false}};
  // In a row, route holds an id as plain text while url holds it percent-encoded, as the client
  // must send it. The id a/b?c+d becomes a%2Fb%3Fc%2Bd: left bare, the slash would start a new
  // segment and the question mark would start the query. Body and headers are given where the
  // request has to carry them; the first chat row expects a body with the message alone, so
  // neither a chat id nor a time zone may appear.
  const std::vector<EndpointCase> rows{
      {.name = "chat without a chat id and without a time zone",
       .call = [](ApiClient& api) -> Task<json> { co_return co_await api.chat("Hi", "", "key-1"); },
       .method = "POST",
       .route = "/me/chat",
       .url = "/me/chat",
       .reply = answer,
       .body = json{{"message", "Hi"}},
       .headers = {{"Idempotency-Key", "key-1"}},
       .result = answer},
      {.name = "chat in a known chat",
       .call = [](ApiClient& api) -> Task<json> {
         co_return co_await api.chat("And then?", "chat-1", "key-2");
       },
       .method = "POST",
       .route = "/me/chat",
       .url = "/me/chat",
       .reply = answer,
       .body = json{{"chat_id", "chat-1"}, {"message", "And then?"}},
       .headers = {{"Idempotency-Key", "key-2"}},
       .result = answer},
      {.name = "getChatTurns from a cursor",
       .call = [](ApiClient& api) -> Task<json> {
         co_return toJson(co_await api.getChatTurns("chat-1", "t1"));
       },
       .method = "GET",
       .route = "/me/chats/chat-1",
       .url = "/me/chats/chat-1?cursor=t1",
       .reply = {{"turns", json::array({{{"message", "Hi"}, {"reply", "Hello"}}})}, {"next_cursor", "t0"}},
       .result = {{"turns", json::array({{{"message", "Hi"},
                                          {"reply", "Hello"},
                                          {"partial", false},
                                          {"stop_reason", nullptr}}})},
                  {"next_cursor", "t0"}}},
      {.name = "getChatTurns keeps a chat id with a slash inside its one segment",
       .call = [](ApiClient& api) -> Task<json> { co_return toJson(co_await api.getChatTurns("a/b?c+d")); },
       .method = "GET",
       .route = "/me/chats/a/b?c+d",
       .url = "/me/chats/a%2Fb%3Fc%2Bd",
       .reply = {{"turns", json::array({{{"message", "x"}}})}},
       .result = {{"turns",
                   json::array(
                       {{{"message", "x"}, {"reply", ""}, {"partial", false}, {"stop_reason", nullptr}}})},
                  {"next_cursor", nullptr}}},
      {.name = "getChatTurns with an empty answer is an empty last page",
       .call = [](ApiClient& api) -> Task<json> { co_return toJson(co_await api.getChatTurns("chat-2")); },
       .method = "GET",
       .route = "/me/chats/chat-2",
       .url = "/me/chats/chat-2",
       .answer = replyEmpty(),
       .result = {{"turns", json::array()}, {"next_cursor", nullptr}}},
      {.name = "getLatestChatId",
       .call = kLatestChatId,
       .method = "GET",
       .route = "/me/chats",
       .url = "/me/chats",
       .reply = {{"chats", json::array({{{"chat_id", "chat-9"}}})}},
       .result = "chat-9"},
      {.name = "getLatestChatId without chats asks once",
       .call = kLatestChatId,
       .method = "GET",
       .route = "/me/chats",
       .url = "/me/chats",
       .reply = {{"chats", json::array()}, {"next_cursor", ""}},
       .result = nullptr},
      {.name = "deleteChat encodes the chat id",
       .call = [](ApiClient& api) -> Task<json> {
         co_await api.deleteChat("a/b");
         // Deleting yields no value, so a null stands in for the JSON the row's call has to
         // return.
         co_return nullptr;
       },
       .method = "DELETE",
       .route = "/me/chats/a/b",
       .url = "/me/chats/a%2Fb",
       .answer = replyEmpty()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// Reports a fixed zone, so the expected body does not depend on the machine the test runs on.
class FixedZone final : public engine::platform::LocalTimeZone {
 public:
  std::string ianaName() const override { return "Europe/Berlin"; }
};

TEST_F(ChatEndpointsTest, AMessageCarriesTheDesktopsTimeZone) {
  // The zone is chosen by a provider override, which needs a container of its own. It talks to the
  // same fake service, so its requests can be read from service.requests() as usual.
  AuthTestContainer zoned{
      service,
      {engine::overrideWithValue(
           apiClientSettingsProvider,
           std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
       engine::overrideWithValue(localTimeZoneProvider, std::shared_ptr<engine::platform::LocalTimeZone>(
                                                            std::make_shared<FixedZone>()))}};
  // This container has its own keyring, so the access token is stored there before the client is
  // read and used.
  runUntilDone(zoned.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-2"));
  service.onPost("/api/v1/me/chat", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "ok"}, {"chat_id", "c"}});
  });
  const std::shared_ptr<ApiClient> zonedApi = zoned.container.read(apiClientProvider);
  EXPECT_EQ(runUntilDone(zonedApi->chat("Hi", std::nullopt, std::nullopt)).at("chat_id"), "c");
  ASSERT_EQ(service.requests().size(), 1u);
  // The whole body is compared, which also shows that a missing chat id adds no key.
  EXPECT_EQ(service.requests()[0].json(), (json{{"message", "Hi"}, {"timezone", "Europe/Berlin"}}));

  // ChatApi itself sends a zone whenever one is given.
  ChatApi chat(api->httpClient());
  runUntilDone(chat.send("Hi", std::nullopt, std::nullopt, ""));
  // An empty zone still counts as given and is sent as an empty text; only a missing one would
  // leave the key out.
  EXPECT_EQ(service.requests().back().json(), (json{{"message", "Hi"}, {"timezone", ""}}));
}

TEST_F(ChatEndpointsTest, AMessageWithoutAKeyGetsAFreshOneAndABadKeyIsRefusedBeforeSending) {
  service.onPost("/api/v1/me/chat",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  runUntilDone(api->chat("Hi", std::nullopt, std::nullopt));
  ASSERT_EQ(service.requests().size(), 1u);
  // A missing header turns into an empty text, which then fails the UUID check below with a
  // readable message.
  const std::string key = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  EXPECT_TRUE(utils::isCanonicalUuidV4(key)) << key;

  // One character over the limit of 128, a key with a space, and an empty key. The empty one is
  // refused as well; it is not taken as a request for a fresh key, which is what std::nullopt asks
  // for.
  for (const std::string& bad : {std::string(129, 'k'), std::string("two words"), std::string()}) {
    SCOPED_TRACE(bad);
    try {
      runUntilDone(api->chat("Hi", "chat-1", bad));
      ADD_FAILURE() << "chat did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid request ID");
    }
  }
  // Still the one request from the first part, so no refused key reached the service. The check
  // has to come before the next line, which sends a request of its own with the longest key
  // allowed.
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_NO_THROW(runUntilDone(api->chat("Hi", "chat-1", std::string(128, 'k'))));
}

TEST_F(ChatEndpointsTest, TurnsSkipEmptyPagesForAtMostFiveRequests) {
  // The null reply of the second turn is read as an empty text, as the expected turns below show.
  const json twoTurns =
      json::array({{{"message", "a"}, {"reply", "b"}}, {{"message", "c"}, {"reply", nullptr}}});
  // The first page is empty and leads to p2, whose null turns count as empty too and lead to p3,
  // which has turns and ends the walk. The empty next_cursor there has to come back as no cursor
  // at all.
  servePages("/me/chats/skips", {{"", {{"turns", json::array()}, {"next_cursor", "p2"}}},
                                 {"p2", {{"turns", nullptr}, {"next_cursor", "p3"}}},
                                 {"p3", {{"turns", twoTurns}, {"next_cursor", ""}}}});
  const ChatTurnsPage page = runUntilDone(api->getChatTurns("skips"));
  EXPECT_EQ(page.turns,
            (std::vector<ChatTurn>{{.message = "a", .reply = "b"}, {.message = "c", .reply = ""}}));
  EXPECT_EQ(page.nextCursor, std::nullopt);
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "p2", "p3"}));

  sent.clear();
  std::map<std::string, json> empties;
  // Builds six empty pages, each pointing to the next: the first to e2, e2 to e3, and so on up to
  // e6, which points to e7. The sixth page exists so that a client asking once too often would get
  // an answer and be caught by the cursor list, not by a 404.
  for (int i = 1; i <= 6; ++i) {
    empties[i == 1 ? "" : "e" + std::to_string(i)] = {{"turns", json::array()},
                                                      {"next_cursor", "e" + std::to_string(i + 1)}};
  }
  servePages("/me/chats/empty", empties);
  const ChatTurnsPage none = runUntilDone(api->getChatTurns("empty"));
  EXPECT_TRUE(none.turns.empty());
  // The fifth request carried e5, and that page points to e6. The cursor is returned with the
  // empty result, so a caller can go on from there.
  EXPECT_EQ(none.nextCursor, "e6");
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "e2", "e3", "e4", "e5"}));

  // Only the page that ended the loop counts: turns of an earlier page are never merged in.
  sent.clear();
  // The cursor "older" has no page, so following it although this page already has a turn would
  // end in a 404.
  servePages("/me/chats/one",
             {{"", {{"turns", json::array({{{"message", "first"}}})}, {"next_cursor", "older"}}}});
  EXPECT_EQ(runUntilDone(api->getChatTurns("one")).turns.size(), 1u);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ChatEndpointsTest, ATurnIsReadLeniently) {
  // Five entries give three turns. The text and the number 4 are dropped because they are no
  // objects, and missing texts are read as empty. Only a JSON true sets partial: the text "true"
  // and the number 1 both leave it false.
  servePages("/me/chats/mixed", {{"",
                                  {{"turns", json::array({"text",
                                                          4,
                                                          {{"message", "m"},
                                                           {"reply", "r"},
                                                           {"partial", "true"},
                                                           {"stop_reason", "token_budget_exceeded"}},
                                                          {{"partial", true}},
                                                          {{"partial", 1}}})}}}});
  const ChatTurnsPage page = runUntilDone(api->getChatTurns("mixed"));
  EXPECT_EQ(page.turns,
            (std::vector<ChatTurn>{
                {.message = "m", .reply = "r", .partial = false, .stopReason = "token_budget_exceeded"},
                {.partial = true},
                {.partial = false}}));
}

TEST_F(ChatEndpointsTest, TheLatestChatIsTheFirstUsableEntryWithinFivePages) {
  // No entry of the first page is usable: a plain text, an empty id and an object without an id.
  // The client moves on to p2, skips the numeric id 7 and takes chat-late, leaving the later
  // chat-later alone.
  servePages(
      "/me/chats",
      {{"",
        {{"chats", json::array({"text", {{"chat_id", ""}}, {{"title", "no id"}}})}, {"next_cursor", "p2"}}},
       {"p2",
        {{"chats",
          json::array({{{"chat_id", 7}}, {{"chat_id", "chat-late"}}, {{"chat_id", "chat-later"}}})}}}});
  EXPECT_EQ(runUntilDone(api->getLatestChatId()), "chat-late");
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "p2"}));

  sent.clear();
  std::map<std::string, json> unusable;
  // Six linked pages whose ids are all null. The client stops after five requests and reports no
  // chat, although the fifth page still names a next cursor.
  for (int i = 1; i <= 6; ++i) {
    unusable[i == 1 ? "" : "u" + std::to_string(i)] = {{"chats", json::array({{{"chat_id", nullptr}}})},
                                                       {"next_cursor", "u" + std::to_string(i + 1)}};
  }
  servePages("/me/chats", unusable);
  EXPECT_EQ(runUntilDone(api->getLatestChatId()), std::nullopt);
  EXPECT_EQ(sent.size(), 5u);
}

// An empty id would make the path the list of every chat.
TEST_F(ChatEndpointsTest, AnEmptyChatIdIsRefusedBeforeSending) {
  EXPECT_THROW(runUntilDone(api->deleteChat("")), ArgumentError);
  EXPECT_THROW(runUntilDone(api->getChatTurns("")), ArgumentError);
  // Checked on the client's side, so the refusal came before any request was made, not from an
  // answer of the service.
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChatEndpointsTest, AWrongTypeOrAFailedLaterPageFailsTheWholeCall) {
  // The id is captured by copy, because the returned callable runs after this lambda's own
  // parameter is gone.
  const auto turns = [](std::string id) {
    return [id](ApiClient& api) { return turnsAsJson(api.getChatTurns(id)); };
  };
  const WrongAnswerCase cases[] = {
      {"a chat answer that is an array",
       [](ApiClient& api) { return api.chat("Hi", std::nullopt, std::nullopt); }, "POST", "/me/chat",
       replyJson(json::array()), kNotAnObject},
      {"turns answered with an array", turns("c1"), "GET", "/me/chats/c1", replyJson(json::array()),
       kNotAnObject},
      {"turns that are an object", turns("c2"), "GET", "/me/chats/c2", replyJson({{"turns", {{"a", 1}}}}),
       kNotAnArray},
      {"chats that are a text", kLatestChatId, "GET", "/me/chats", replyJson({{"chats", "chat-1"}}),
       kNotAnArray},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  // Leniency ends at a wrongly typed reply: a number there fails the whole call, and the valid
  // first turn is not returned. The index in the message counts from zero, so turns[1] is the
  // second entry.
  expectFailure<engine::JsonDecodeError>(
      {"a turn with a number as its reply", turns("c3"), "GET", "/me/chats/c3",
       replyJson({{"turns", json::array({{{"message", "ok"}}, {{"reply", 5}}})}}),
       "$.turns[1].reply: expected a string, found a number"});

  // The first page is fine but empty, so the client follows "gone" and meets the 404. The error
  // has to reach the caller instead of passing for an empty result; the latest chat is held to the
  // same rule below.
  servePages("/me/chats/broken", {{"", {{"turns", json::array()}, {"next_cursor", "gone"}}}});
  EXPECT_THROW(runUntilDone(api->getChatTurns("broken")), engine::http::HttpError);
  servePages("/me/chats", {{"", {{"chats", json::array()}, {"next_cursor", "gone"}}}});
  EXPECT_THROW(runUntilDone(api->getLatestChatId()), engine::http::HttpError);
}

}  // namespace
}  // namespace velmora::testing
