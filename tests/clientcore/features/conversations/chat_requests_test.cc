// The assistant chat's requests against the fake service through the real ApiClient: the method, the URL,
// the body and the key of each as it left the client, the paging of the turns and of the chats, and the
// reading of a reply, also of one of another shape.

#include "clientcore/features/conversations/api/chat_requests.h"

#include <gtest/gtest.h>

#include <map>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/utils/uuid.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using conversations::ChatReply;
using engine::Task;
using nlohmann::json;

// Adds cursor paging to the endpoint fixture. Tests look at traffic from two sides: sent holds the
// requests as the client built them, service.requests() those the fake service received.
class ChatRequestsTest : public EndpointTest {
 protected:
  ChatRequestsTest() { signIn(); }

  // Answers GET `route` with the page registered for the request's cursor ("" for none); an unknown cursor
  // is a 404.
  void servePages(const std::string& route, std::map<std::string, json> pages) {
    // The handler owns the pages, so the caller's map may go away before the first request. A test
    // may register the same route twice and then relies on the later set of pages answering.
    service.onGet("/api/v1" + route,
                  [pages = std::move(pages)](const RecordedRequest& request, FakeReply& reply) {
                    // A request without a cursor leaves this empty, which is why the first page of
                    // a list is registered under the empty key.
                    std::string cursor;
                    for (const auto& [name, value] : request.query) {
                      if (name == "cursor") cursor = value;
                    }
                    const auto found = pages.find(cursor);
                    if (found == pages.end()) {
                      // The 404 makes a wrong cursor visible: the client's call fails with an
                      // HttpError instead of quietly ending the paging.
                      reply.json({{"error", "unknown cursor"}}, 404);
                    } else {
                      reply.json(found->second);
                    }
                  });
  }

  // The cursors the requests carried, in order ("-" for none).
  std::vector<std::string> sentCursors() const {
    // The dash keeps a request without a cursor apart from one that carries an empty cursor, which
    // would show up as an empty string.
    std::vector<std::string> cursors;
    // The list covers all requests since sent was last cleared, so a test with several phases has
    // to clear it between them.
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

// Absent optionals become null rather than missing members, so a row's expected result has to
// spell them out as null.
json toJson(const conversations::ChatTurnsPage& page) {
  json turns = json::array();
  for (const conversations::ChatTurn& turn : page.turns) {
    turns.push_back({{"message", turn.message},
                     {"reply", turn.reply},
                     {"partial", turn.partial},
                     {"stop_reason", turn.stopReason ? json(*turn.stopReason) : json(nullptr)}});
  }
  return {{"turns", turns}, {"next_cursor", page.nextCursor ? json(*page.nextCursor) : json(nullptr)}};
}

// Works like the page version: the three texts after partial and the chat id are null when the
// reply has none, so a comparison also notices a member that was filled by mistake.
json toJson(const ChatReply& reply) {
  const auto text = [](const std::optional<std::string>& value) { return value ? json(*value) : json(); };
  return {{"message", reply.message},
          {"chat_id", text(reply.chatId)},
          {"partial", reply.partial},
          {"stop_reason", text(reply.stopReason)},
          {"reservation_id", text(reply.reservationId)},
          {"billing_status", text(reply.billingStatus)}};
}

// The task is taken by value and so lives in this coroutine's frame until it has been awaited. A
// failure inside it passes through unchanged, which the failure cases further down depend on.
Task<json> turnsAsJson(Task<conversations::ChatTurnsPage> task) {
  co_return toJson(co_await std::move(task));
}
Task<json> replyAsJson(Task<ChatReply> task) { co_return toJson(co_await std::move(task)); }

// Hands the task on without awaiting it. The chat id and the request id are passed as given, so an
// empty text reaches sendChatMessage as an empty text and not as an absent value.
Task<json> send(ApiClient& api, std::string message, std::optional<std::string> chatId,
                std::optional<std::string> requestId) {
  return replyAsJson(conversations::sendChatMessage(unowned(api), std::move(message), std::move(chatId),
                                                    std::move(requestId)));
}

// Without a cursor the paging starts at the first page; with one it resumes there, as the row that
// asks for t1 shows.
Task<json> turns(ApiClient& api, std::string chatId, std::optional<std::string> cursor = std::nullopt) {
  return turnsAsJson(conversations::getChatTurns(unowned(api), std::move(chatId), std::move(cursor)));
}

// The latest chat's id, or null.
const EndpointCall kLatestChatId = [](ApiClient& api) -> Task<json> {
  Task<std::optional<std::string>> asking = conversations::getLatestChatId(unowned(api));
  const std::optional<std::string> id = co_await std::move(asking);
  // Null stands for no chat found, which lets the row without chats simply expect nullptr.
  co_return id ? json(*id) : json(nullptr);
};

TEST_F(ChatRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  // The service leaves out three members here, and the expected reply below has them as null: a
  // missing member is no error.
  const json answer{{"message", "Hello!"}, {"chat_id", "chat-1"}, {"partial", false}};
  const json reply{{"message", "Hello!"},    {"chat_id", "chat-1"},       {"partial", false},
                   {"stop_reason", nullptr}, {"reservation_id", nullptr}, {"billing_status", nullptr}};
  // The route is the decoded path and the url the one that left the client. For the chat id
  // "a/b?c+d" the url must end in "a%2Fb%3Fc%2Bd"; unescaped, the slash would start a new segment
  // and the question mark a query. The first row passes an empty chat id and expects a body
  // without chat_id. In the last getLatestChatId row the empty next_cursor ends the paging, so no
  // second request follows.
  const std::vector<EndpointCase> rows{
      {.name = "chat without a chat id and without a time zone",
       .call = [](ApiClient& api) { return send(api, "Hi", "", "key-1"); },
       .method = "POST",
       .route = "/me/chat",
       .url = "/me/chat",
       .reply = answer,
       .body = json{{"message", "Hi"}},
       .headers = {{"Idempotency-Key", "key-1"}},
       .result = reply},
      {.name = "chat in a known chat",
       .call = [](ApiClient& api) { return send(api, "And then?", "chat-1", "key-2"); },
       .method = "POST",
       .route = "/me/chat",
       .url = "/me/chat",
       .reply = answer,
       .body = json{{"chat_id", "chat-1"}, {"message", "And then?"}},
       .headers = {{"Idempotency-Key", "key-2"}},
       .result = reply},
      {.name = "getChatTurns from a cursor",
       .call = [](ApiClient& api) { return turns(api, "chat-1", "t1"); },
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
       .call = [](ApiClient& api) { return turns(api, "a/b?c+d"); },
       .method = "GET",
       .route = "/me/chats/a/b?c+d",
       .url = "/me/chats/a%2Fb%3Fc%2Bd",
       .reply = {{"turns", json::array({{{"message", "x"}}})}},
       .result = {{"turns",
                   json::array(
                       {{{"message", "x"}, {"reply", ""}, {"partial", false}, {"stop_reason", nullptr}}})},
                  {"next_cursor", nullptr}}},
      {.name = "getChatTurns with an empty answer is an empty last page",
       .call = [](ApiClient& api) { return turns(api, "chat-2"); },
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
       .call = [](ApiClient& api) { return noResult(conversations::deleteChat(unowned(api), "a/b")); },
       .method = "DELETE",
       .route = "/me/chats/a/b",
       .url = "/me/chats/a%2Fb",
       .answer = replyEmpty()},
  };
  for (const EndpointCase& row : rows) expectCase(row);
}

// A fixed zone name makes the expected body the same on every machine.
class FixedZone final : public engine::platform::LocalTimeZone {
 public:
  std::string ianaName() const override { return "Europe/Berlin"; }
};

TEST_F(ChatRequestsTest, AMessageCarriesTheDesktopsTimeZone) {
  // A second container with its own keyring talks to the same fake service, so the requests of
  // both clients end up in one list. The overrides point its client at the service and replace the
  // zone provider.
  AuthTestContainer zoned{
      service,
      {engine::overrideWithValue(
           apiClientSettingsProvider,
           std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
       engine::overrideWithValue(localTimeZoneProvider, std::shared_ptr<engine::platform::LocalTimeZone>(
                                                            std::make_shared<FixedZone>()))}};
  // This container needs its own access token, and it is stored before the client is read and
  // used.
  runUntilDone(zoned.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-2"));
  service.onPost("/api/v1/me/chat", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "ok"}, {"chat_id", "c"}});
  });
  const std::shared_ptr<ApiClient> zonedApi = zoned.container.read(apiClientProvider);
  // No request id is given, so the client makes up a key. The absent chat id must not show in the
  // body either, as the exact comparison below proves.
  EXPECT_EQ(runUntilDone(conversations::sendChatMessage(zonedApi, "Hi", std::nullopt, std::nullopt)).chatId,
            "c");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].json(), (json{{"message", "Hi"}, {"timezone", "Europe/Berlin"}}));

  // A zone given is sent whenever it is given, an empty one too.
  runUntilDone(conversations::sendChatMessageInZone(api, "Hi", std::nullopt, std::nullopt, ""));
  // An empty zone is sent as it is, unlike an empty chat id, which is left out of the body. The
  // last request is the one to look at, since the zoned client's message is already in the list.
  EXPECT_EQ(service.requests().back().json(), (json{{"message", "Hi"}, {"timezone", ""}}));
}

TEST_F(ChatRequestsTest, AMessageWithoutAKeyGetsAFreshOneAndABadKeyIsRefusedBeforeSending) {
  // An empty object is enough of an answer, because each member of a reply may be missing.
  service.onPost("/api/v1/me/chat",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  runUntilDone(conversations::sendChatMessage(api, "Hi", std::nullopt, std::nullopt));
  ASSERT_EQ(service.requests().size(), 1u);
  // If the header is missing this yields an empty text, so the check below fails with a clear
  // message instead of reading an absent value.
  const std::string key = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  EXPECT_TRUE(utils::isCanonicalUuidV4(key)) << key;

  // One character over the limit of 128, a space inside, and an empty key. An empty key is
  // refused, not replaced by a fresh one; that happens when the key is absent.
  for (const std::string& bad : {std::string(129, 'k'), std::string("two words"), std::string()}) {
    SCOPED_TRACE(bad);
    try {
      runUntilDone(conversations::sendChatMessage(api, "Hi", "chat-1", bad));
      // Without this line a call that wrongly succeeds would pass unnoticed. An exception of
      // another type is not caught and fails the test as well.
      ADD_FAILURE() << "chat did not fail";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid request ID");
    }
  }
  // Still the one request from above, so the three bad keys never reached the service. This has to
  // be checked before the next line, which does send.
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_NO_THROW(runUntilDone(conversations::sendChatMessage(api, "Hi", "chat-1", std::string(128, 'k'))));
}

TEST_F(ChatRequestsTest, TurnsSkipEmptyPagesForAtMostFiveRequests) {
  // The second reply is null and must read as an empty text, whereas a number in its place fails
  // the call.
  const json twoTurns =
      json::array({{{"message", "a"}, {"reply", "b"}}, {{"message", "c"}, {"reply", nullptr}}});
  // An empty list and a null both count as a page without turns, so the client goes on from the
  // first page to p2 and then p3. There the turns end the search, and the empty cursor means that
  // nothing older is left.
  servePages("/me/chats/skips", {{"", {{"turns", json::array()}, {"next_cursor", "p2"}}},
                                 {"p2", {{"turns", nullptr}, {"next_cursor", "p3"}}},
                                 {"p3", {{"turns", twoTurns}, {"next_cursor", ""}}}});
  const conversations::ChatTurnsPage page = runUntilDone(conversations::getChatTurns(api, "skips"));
  EXPECT_EQ(page.turns, (std::vector<conversations::ChatTurn>{{.message = "a", .reply = "b"},
                                                              {.message = "c", .reply = ""}}));
  EXPECT_EQ(page.nextCursor, std::nullopt);
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "p2", "p3"}));

  sent.clear();
  std::map<std::string, json> empties;
  // Six pages in a chain: the first points to e2, e2 to e3, and so on. The sixth is registered
  // too, so a client that asked once too often would get an answer and be caught by its cursors,
  // not by a 404.
  for (int i = 1; i <= 6; ++i) {
    empties[i == 1 ? "" : "e" + std::to_string(i)] = {{"turns", json::array()},
                                                      {"next_cursor", "e" + std::to_string(i + 1)}};
  }
  servePages("/me/chats/empty", empties);
  const conversations::ChatTurnsPage none = runUntilDone(conversations::getChatTurns(api, "empty"));
  EXPECT_TRUE(none.turns.empty());
  // The fifth request, for e5, is the last one. Its page names e6, and that cursor is returned
  // with the empty page so that the caller can carry on from there.
  EXPECT_EQ(none.nextCursor, "e6");
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "e2", "e3", "e4", "e5"}));

  // Only the page that ended the loop counts: turns of an earlier page are never merged in.
  sent.clear();
  // The cursor "older" has no page behind it, so a client that read on after finding turns would
  // run into the 404.
  servePages("/me/chats/one",
             {{"", {{"turns", json::array({{{"message", "first"}}})}, {"next_cursor", "older"}}}});
  EXPECT_EQ(runUntilDone(conversations::getChatTurns(api, "one")).turns.size(), 1u);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ChatRequestsTest, ATurnIsReadLeniently) {
  // Entries that are not objects are dropped, while an object is kept even if it has no text at
  // all. Partial is true for the JSON value true alone: the text "true" and the number 1 read as
  // false without an error. That makes three turns out of five entries.
  servePages("/me/chats/mixed", {{"",
                                  {{"turns", json::array({"text",
                                                          4,
                                                          {{"message", "m"},
                                                           {"reply", "r"},
                                                           {"partial", "true"},
                                                           {"stop_reason", "token_budget_exceeded"}},
                                                          {{"partial", true}},
                                                          {{"partial", 1}}})}}}});
  const conversations::ChatTurnsPage page = runUntilDone(conversations::getChatTurns(api, "mixed"));
  EXPECT_EQ(page.turns,
            (std::vector<conversations::ChatTurn>{
                {.message = "m", .reply = "r", .partial = false, .stopReason = "token_budget_exceeded"},
                {.partial = true},
                {.partial = false}}));
}

TEST_F(ChatRequestsTest, TheLatestChatIsTheFirstUsableEntryWithinFivePages) {
  // The first page has a text, an empty id and an entry without an id, none of them usable, so p2
  // is asked for. There the number 7 is passed over and chat-late wins over chat-later because it
  // comes first.
  servePages(
      "/me/chats",
      {{"",
        {{"chats", json::array({"text", {{"chat_id", ""}}, {{"title", "no id"}}})}, {"next_cursor", "p2"}}},
       {"p2",
        {{"chats",
          json::array({{{"chat_id", 7}}, {{"chat_id", "chat-late"}}, {{"chat_id", "chat-later"}}})}}}});
  EXPECT_EQ(runUntilDone(conversations::getLatestChatId(api)), "chat-late");
  EXPECT_EQ(sentCursors(), (std::vector<std::string>{"-", "p2"}));

  sent.clear();
  std::map<std::string, json> unusable;
  // The same chain as for the turns, with null ids. Here the client gives up after the fifth page
  // with no chat at all, and the caller gets no cursor to go on from.
  for (int i = 1; i <= 6; ++i) {
    unusable[i == 1 ? "" : "u" + std::to_string(i)] = {{"chats", json::array({{{"chat_id", nullptr}}})},
                                                       {"next_cursor", "u" + std::to_string(i + 1)}};
  }
  servePages("/me/chats", unusable);
  EXPECT_EQ(runUntilDone(conversations::getLatestChatId(api)), std::nullopt);
  EXPECT_EQ(sent.size(), 5u);
}

// An empty id would make the path the list of every chat.
TEST_F(ChatRequestsTest, AnEmptyChatIdIsRefusedBeforeSending) {
  // The refusal surfaces when the task is run, as the same ArgumentError that a bad request id
  // gives.
  EXPECT_THROW(runUntilDone(conversations::deleteChat(api, "")), ArgumentError);
  EXPECT_THROW(runUntilDone(conversations::getChatTurns(api, "")), ArgumentError);
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChatRequestsTest, AWrongTypeOrAFailedLaterPageFailsTheWholeCall) {
  // The inner function copies the id, since it is called after turnsOf has returned and its
  // parameter is gone.
  const auto turnsOf = [](std::string id) { return [id](ApiClient& api) { return turns(api, id); }; };
  // Leniency ends at the containers: a single odd entry in a list is skipped, but an answer that
  // is not an object, or a list that is not an array, fails the call. Null remains allowed for the
  // turns.
  const WrongAnswerCase cases[] = {
      {"a chat answer that is an array",
       [](ApiClient& api) { return send(api, "Hi", std::nullopt, std::nullopt); }, "POST", "/me/chat",
       replyJson(json::array()), kNotAnObject},
      {"turns answered with an array", turnsOf("c1"), "GET", "/me/chats/c1", replyJson(json::array()),
       kNotAnObject},
      {"turns that are an object", turnsOf("c2"), "GET", "/me/chats/c2", replyJson({{"turns", {{"a", 1}}}}),
       kNotAnArray},
      {"chats that are a text", kLatestChatId, "GET", "/me/chats", replyJson({{"chats", "chat-1"}}),
       kNotAnArray},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
  // A wrong type inside a turn is reported by another error type, which names the place. The index
  // counts from zero, so turns[1] is the second turn; the valid first one is not returned on its
  // own.
  expectFailure<engine::JsonDecodeError>(
      {"a turn with a number as its reply", turnsOf("c3"), "GET", "/me/chats/c3",
       replyJson({{"turns", json::array({{{"message", "ok"}}, {{"reply", 5}}})}}),
       "$.turns[1].reply: expected a string, found a number"});

  // The first page reads well but is empty, so the client follows "gone" and gets a 404. The error
  // must reach the caller, who would otherwise take the chat for an empty one.
  servePages("/me/chats/broken", {{"", {{"turns", json::array()}, {"next_cursor", "gone"}}}});
  EXPECT_THROW(runUntilDone(conversations::getChatTurns(api, "broken")), engine::http::HttpError);
  servePages("/me/chats", {{"", {{"chats", json::array()}, {"next_cursor", "gone"}}}});
  EXPECT_THROW(runUntilDone(conversations::getLatestChatId(api)), engine::http::HttpError);
}

// Reads the record without a service, so these rules hold for fromJson itself and not just for the
// request around it.
TEST(ChatReplyRecord, ReadsEachMemberByItsRule) {
  struct Case {
    const char* name;
    json answer;
    ChatReply read;
    // Defaults to false, so a row has to claim the limit explicitly.
    bool atLimit = false;
  } const cases[] = {
      {"an empty answer", json::object(), {}},
      {"nulls are absent members",
       {{"message", nullptr}, {"chat_id", nullptr}, {"partial", nullptr}, {"stop_reason", nullptr}},
       {}},
      {"an empty chat id names no chat", {{"message", "Hi"}, {"chat_id", ""}}, {.message = "Hi"}},
      {"only the value true is partial",
       {{"partial", "true"}, {"stop_reason", "token_budget_exceeded"}},
       {.stopReason = "token_budget_exceeded"}},
      {"a paid reply cut at the limit",
       {{"message", "Half"},
        {"chat_id", "c-1"},
        {"partial", true},
        {"stop_reason", "token_budget_exceeded"},
        {"reservation_id", "r-1"},
        {"billing_status", "pending"}},
       {.message = "Half",
        .chatId = "c-1",
        .partial = true,
        .stopReason = "token_budget_exceeded",
        .reservationId = "r-1",
        .billingStatus = "pending"},
       true},
      {"cut for another reason",
       {{"partial", true}, {"stop_reason", "length"}},
       {.partial = true, .stopReason = "length"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatReply read = ChatReply::fromJson(c.answer);
    EXPECT_EQ(read, c.read);
    // The limit takes both members: partial must be true and the stop reason
    // token_budget_exceeded. The row with partial as the text "true" has the right reason yet is
    // not at the limit, and neither is a partial reply that stopped for "length".
    EXPECT_EQ(read.reachedSpendingLimit(), c.atLimit);
  }
}

TEST(ChatReplyRecord, AMemberOfAnotherTypeFailsTheReading) {
  // Null is accepted for an absent member, but another type is an error. A numeric chat_id fails
  // here, while in the list of chats such an entry is merely passed over. The first case is a
  // valid record wrapped in an array, which is not unwrapped.
  const json cases[] = {
      json::array({{{"message", "Hi"}}}),
      {{"message", 5}},
      {{"message", "Hi"}, {"chat_id", 7}},
      {{"message", "Hi"}, {"stop_reason", {{"why", "limit"}}}},
      {{"message", "Hi"}, {"reservation_id", 12}},
      {{"message", "Hi"}, {"billing_status", json::array({"pending"})}},
  };
  for (const json& answer : cases) EXPECT_THROW(ChatReply::fromJson(answer), JsonTypeError) << answer.dump();
}

TEST_F(ChatRequestsTest, AReplyThatDoesNotReadFailsTheSend) {
  // The same reading error, now through the whole send: it must come out of the task with its
  // message intact, although the service answered and the chat_id is usable.
  expectFailure<JsonTypeError>({"a reply whose text is a number",
                                [](ApiClient& api) { return send(api, "Hi", std::nullopt, std::nullopt); },
                                "POST", "/me/chat", replyJson({{"message", 5}, {"chat_id", "c"}}),
                                "The answer is not \"message\" as text"});
}

}  // namespace
}  // namespace velmora::testing
