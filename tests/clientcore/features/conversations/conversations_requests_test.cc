// The requests only the conversations feature sends, against the fake service through the real ApiClient:
// the method and the URL of each as it left the client, and the record it reads from the answer (a page of
// the feed, a page of the search, the live turns of a running call as the detail's buffer takes them), and
// answers of another shape.

#include "clientcore/features/conversations/api/conversations_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The live turns as the test compares them.
engine::Task<json> liveJson(engine::Task<conversations::LiveTranscript> reading) {
  // The task is taken by value, so it lives in this coroutine's frame until the co_await has
  // finished with it. The three helpers here share that pattern: await the typed record, then
  // flatten it to json, so one table can compare records of different types with a plain equality.
  const conversations::LiveTranscript live = co_await std::move(reading);
  json chunks = json::array();
  // A chunk without a turn order becomes a json null rather than 0, so a missing order and a real
  // order of 0 stay different in the comparison. The other fields are plain values and are copied
  // as they were read.
  for (const conversations::LiveChunk& chunk : live.finalChunks)
    chunks.push_back({{"text", chunk.text},
                      {"order", chunk.turnOrder ? json(*chunk.turnOrder) : json()},
                      {"seq", chunk.seq},
                      {"speaker", chunk.speaker},
                      {"start", chunk.startMs}});
  co_return json{{"active", live.active},
                 {"chunks", chunks},
                 {"latest", live.latestSeq ? json(*live.latestSeq) : json()}};
}

// A page of the feed as the test compares it.
engine::Task<json> feedJson(engine::Task<conversations::FeedPage> reading) {
  const conversations::FeedPage page = co_await std::move(reading);
  // An absent cursor is written as null, which is how the expected results below spell the end of
  // the feed.
  co_return json{{"items", page.items}, {"next", page.next ? json(*page.next) : json()}};
}

// A page of the search as the test compares it: each hit's id and title.
engine::Task<json> searchJson(engine::Task<conversations::ConversationSearchPage> reading) {
  const conversations::ConversationSearchPage page = co_await std::move(reading);
  // Starts as an explicit empty array: a default json is null, and a search without hits would
  // then not equal the expected empty list.
  json hits = json::array();
  for (const conversations::ConversationSearchResult& hit : page.hits)
    hits.push_back({{"id", hit.conversationId}, {"title", hit.title ? json(*hit.title) : json()}});
  co_return json{{"hits", hits}, {"next", page.next ? json(*page.next) : json()}, {"total", page.totalHits}};
}

// The client is passed by reference, so it must outlive the returned task. A default query sets no
// filter and no cursor, yet the URL expected for it still carries limit=20, which therefore comes
// from the request itself.
engine::Task<json> feed(ApiClient& api, conversations::FeedPageQuery query = {}) {
  return feedJson(conversations::getConversations(unowned(api), std::move(query)));
}

engine::Task<json> search(ApiClient& api, conversations::ConversationSearchQuery query = {}) {
  return searchJson(conversations::searchConversations(unowned(api), std::move(query)));
}

class ConversationsRequestsTest : public EndpointTest {};

// All the cases run one after another in the same signed-in fixture, so signIn is called once,
// before the table.
TEST_F(ConversationsRequestsTest, TheFeedAndTheSearchSendTheirFiltersAndReadTheirPages) {
  signIn();
  // The feed hands its records on as they came: the same record stands in the reply and in the
  // expected result, with its keys untouched. Only the cursor changes its name, from nextCursor in
  // the reply to next in the test's own json.
  const json record = {{"ConversationId", "c-1"}, {"Title", "Dentist"}};
  const json page = {{"items", json::array({record})}, {"nextCursor", "n2"}};
  const json read = {{"items", json::array({record})}, {"next", "n2"}};
  // The hit carries more fields than the test compares. They have to be readable all the same,
  // because a hit with a bad date or bad topics is dropped, as a later test shows, and this one
  // would then be missing from the result.
  const json hits = {{"items", json::array({{{"conversation_id", "c-1"},
                                             {"title", "Dentist"},
                                             {"created_at", "2026-01-05T10:00:00Z"},
                                             {"topics", {"health"}},
                                             {"score", 0.5}}})},
                     {"next_cursor", "n3"},
                     {"total_hits", 41}};
  const json found = {
      {"hits", json::array({{{"id", "c-1"}, {"title", "Dentist"}}})}, {"next", "n3"}, {"total", 41}};
  // In these cases the route is the path without the query, while the url is the whole target with
  // its query percent-encoded. In the second case "c+1/2" must leave as c%2B1%2F2 and the spaces
  // around the ampersand as %20, and the empty type still appears as "type=".
  const EndpointCase cases[] = {
      {.name = "getConversations, first page",
       .call = [](ApiClient& api) { return feed(api); },
       .method = "GET",
       .route = "/me/conversations",
       .url = "/me/conversations?limit=20",
       .reply = page,
       .result = read},
      {.name = "getConversations sends each given filter, an empty one too",
       .call =
           [](ApiClient& api) { return feed(api, {.actor = "Ann & Bob", .cursor = "c+1/2", .type = ""}); },
       .method = "GET",
       .route = "/me/conversations",
       .url = "/me/conversations?limit=20&cursor=c%2B1%2F2&type=&actor=Ann%20%26%20Bob",
       .reply = page,
       .result = read},
      {.name = "the last page of the feed: an empty cursor, and no items",
       .call = [](ApiClient& api) { return feed(api); },
       .method = "GET",
       .route = "/me/conversations",
       .url = "/me/conversations?limit=20",
       .reply = {{"items", json::array()}, {"nextCursor", ""}},
       .result = {{"items", json::array()}, {"next", nullptr}}},
      {.name = "searchConversations sends every filter in its order",
       .call =
           [](ApiClient& api) {
             // Designated initializers must follow the declaration order of the struct, which is
             // not the order in the URL: actor stands first here, but q and type precede it in the
             // expected query. The query order is thus the request's own.
             return search(api, {.actor = "Ann",
                                 .dateFrom = "2026-01-01",
                                 .dateTo = "2026-01-31",
                                 .query = "invoice?",
                                 .sentiment = "positive",
                                 .topic = "billing",
                                 .type = "inbound_call",
                                 .cursor = "n2"});
           },
       .method = "GET",
       .route = "/me/conversations/search",
       .url = "/me/conversations/search?q=invoice%3F&type=inbound_call&actor=Ann&topic=billing"
              "&sentiment=positive&date_from=2026-01-01&date_to=2026-01-31&limit=20&cursor=n2",
       .reply = hits,
       .result = found},
      {.name = "searchConversations with every filter empty sends only the limit",
       .call =
           [](ApiClient& api) {
             // An empty string counts as not given here, for the cursor as well. The feed differs:
             // there an empty type that was given is still sent, so the two requests cannot share
             // one rule for empty values.
             return search(api, {.actor = "",
                                 .dateFrom = "",
                                 .dateTo = "",
                                 .query = "",
                                 .sentiment = "",
                                 .topic = "",
                                 .type = "",
                                 .cursor = ""});
           },
       .method = "GET",
       .route = "/me/conversations/search",
       .url = "/me/conversations/search?limit=20",
       .reply = hits,
       .result = found},
      {.name = "a search without hits",
       .call = [](ApiClient& api) { return search(api, {.query = "x"}); },
       .method = "GET",
       .route = "/me/conversations/search",
       .url = "/me/conversations/search?q=x&limit=20",
       .reply = {{"items", nullptr}},
       .result = {{"hits", json::array()}, {"next", nullptr}, {"total", 0}}},
  };
  for (const EndpointCase& one : cases) expectCase(one);
}

TEST_F(ConversationsRequestsTest, PagesOfAnotherShapeFail) {
  signIn();
  // The smallest hit the test relies on being readable: an id and a creation date, without title,
  // topics or score.
  const json hit = {{"conversation_id", "c-1"}, {"created_at", "2026-01-05T10:00:00Z"}};
  // Works on a copy, so the shared hit stays intact; it is needed unchanged later as the good
  // neighbour of each bad hit.
  const auto withHit = [&hit](const char* key, json value) {
    json changed = hit;
    changed[key] = std::move(value);
    return json{{"items", json::array({changed})}};
  };
  // The flag picks which of the two requests receives the reply. In the replies, a braced list
  // whose elements are all pairs starting with a string becomes a json object, so
  // {{"ConversationId", "c-1"}} is an object and not a list holding one record, which is what that
  // case needs.
  struct Case {
    const char* what;
    bool search;
    json reply;
  } const cases[] = {
      {"a feed answer that is no object", false, json::array()},
      {"a feed page without items", false, {{"nextCursor", "n2"}}},
      {"feed items that are no list", false, {{"items", {{"ConversationId", "c-1"}}}}},
      {"feed items that are no list", false, {{"items", "c-1"}}},
      {"a feed cursor that is a number", false, {{"items", json::array()}, {"nextCursor", 2}}},
      {"a search answer that is no object", true, json::array()},
      {"search items that are no list", true, {{"items", "c-1"}}},
      {"a search cursor that is a number", true, {{"items", json::array()}, {"next_cursor", 3}}},
      {"a total that is a text", true, {{"items", json::array()}, {"total_hits", "many"}}},
  };
  // The loop asks only that reading fails, not with which error; the description is streamed into
  // the message because a bare null pointer would not tell which reply was accepted.
  for (const Case& c : cases) {
    const std::exception_ptr failure =
        c.search
            ? failureOf("GET", "/me/conversations/search", replyJson(c.reply),
                        conversations::searchConversations(api, {.query = "x"}))
            : failureOf("GET", "/me/conversations", replyJson(c.reply), conversations::getConversations(api));
    EXPECT_NE(failure, nullptr) << c.what;
  }
  // One case is pinned down further: a top-level array must fail as a JsonTypeError with the
  // message kNotAnObject, so the kind of the error is held fixed as well as the failure.
  EXPECT_EQ(messageIf<JsonTypeError>(failureOf("GET", "/me/conversations", replyJson(json::array()),
                                               conversations::getConversations(api))),
            kNotAnObject);
  // A hit that does not read costs that hit only.
  const json badHits[] = {
      {{"items", {7}}},
      {{"items", {{{"created_at", "2026-01-05T10:00:00Z"}}}}},
      withHit("created_at", "tomorrow"),
      withHit("title", 3),
      withHit("topics", "health"),
  };
  // The bodies hold, in turn, a number in place of a hit, a hit without an id, an unreadable date,
  // a title that is a number and topics that are a text. The good hit is appended after the bad
  // one, so reading has to go on past the failure to find it.
  for (const json& body : badHits) {
    json page = body;
    page["items"].push_back(hit);
    answer("GET", "/me/conversations/search", page);
    const conversations::ConversationSearchPage read =
        runUntilDone(conversations::searchConversations(api, {.query = "x"}));
    // An assertion rather than an expectation, because the next line indexes the first hit and
    // must not run on an empty list.
    ASSERT_EQ(read.hits.size(), 1u) << body.dump();
    EXPECT_EQ(read.hits[0].conversationId, "c-1");
  }
}

TEST_F(ConversationsRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  const json none = json::array();
  // In the second case seq 6.9 is read as 6, so fractions are cut and not rounded. Chunk 7 has a
  // number as its text but is not final, so it is left out without failing the read. Chunk 8 lacks
  // an order, a speaker and a start, which become null, an empty text and 0. A reply without
  // "active", as in the first case, reads as not running. Both 0 and -3 leave "since" out of the
  // URL.
  const EndpointCase cases[] = {
      {.name = "the live turns from the start send no query",
       .call =
           [](ApiClient& api) { return liveJson(conversations::getLiveTranscript(unowned(api), "c-1", 0)); },
       .method = "GET",
       .route = "/me/conversations/c-1/live-transcript",
       .url = "/me/conversations/c-1/live-transcript",
       .reply = {{"chunks", json::array()}},
       .result = {{"active", false}, {"chunks", none}, {"latest", nullptr}}},
      {.name = "the live turns after a sequence number, the final ones read",
       .call =
           [](ApiClient& api) { return liveJson(conversations::getLiveTranscript(unowned(api), "c-1", 5)); },
       .method = "GET",
       .route = "/me/conversations/c-1/live-transcript",
       .url = "/me/conversations/c-1/live-transcript?since=5",
       .reply = {{"active", true},
                 {"chunks",
                  {{{"seq", 6.9},
                    {"turn_order", 2},
                    {"text", "Hi"},
                    {"speaker", "1"},
                    {"start_ms", 1200},
                    {"is_final", true}},
                   {{"seq", 7}, {"text", 4}, {"is_final", false}},
                   {{"seq", 8}, {"text", "no order"}, {"is_final", true}}}},
                 {"latest_seq", 8}},
       .result = {{"active", true},
                  {"chunks",
                   {{{"text", "Hi"}, {"order", 2}, {"seq", 6}, {"speaker", "1"}, {"start", 1200}},
                    {{"text", "no order"}, {"order", nullptr}, {"seq", 8}, {"speaker", ""}, {"start", 0}}}},
                  {"latest", 8}}},
      {.name = "the live turns with a negative sequence number send no query",
       .call =
           [](ApiClient& api) { return liveJson(conversations::getLiveTranscript(unowned(api), "c-1", -3)); },
       .method = "GET",
       .route = "/me/conversations/c-1/live-transcript",
       .url = "/me/conversations/c-1/live-transcript",
       .reply = {{"active", true}, {"chunks", nullptr}, {"latest_seq", nullptr}},
       .result = {{"active", true}, {"chunks", none}, {"latest", nullptr}}},
      {.name = "the chunks of a call no longer running are not read",
       .call =
           [](ApiClient& api) { return liveJson(conversations::getLiveTranscript(unowned(api), "c-1", 0)); },
       .method = "GET",
       .route = "/me/conversations/c-1/live-transcript",
       .url = "/me/conversations/c-1/live-transcript",
       .reply = {{"active", false}, {"chunks", "not a list"}},
       .result = {{"active", false}, {"chunks", none}, {"latest", nullptr}}},
      {.name = "deleting a conversation ignores the answer",
       .call =
           [](ApiClient& api) { return noResult(conversations::deleteConversation(unowned(api), "c-1")); },
       .method = "DELETE",
       .route = "/me/conversations/c-1",
       .url = "/me/conversations/c-1",
       .reply = "gone"},
      {.name = "a hostile id stays inside its segment",
       .call =
           [](ApiClient& api) {
             // The id holds the characters that would end a path segment, start a query and start
             // a fragment. They must leave as %2F, %3F and %23, or the DELETE would address
             // another resource than the conversation with that id.
             return noResult(conversations::deleteConversation(unowned(api), "a/b?c#d"));
           },
       .method = "DELETE",
       .route = "/me/conversations/a/b?c#d",
       .url = "/me/conversations/a%2Fb%3Fc%23d"},
  };
  for (const EndpointCase& one : cases) {
    // The hostile id is the one case whose route contains a question mark. It goes to a check that
    // takes just the name, the call and the expected URL, so its route and reply play no part
    // there.
    if (one.route.find('?') != std::string::npos) {
      expectSentAsData({one.name, one.call, one.url});
    } else {
      expectCase(one);
    }
  }
}

// Unlike a bad search hit, which costs that hit alone, one bad chunk here fails the whole answer.
TEST_F(ConversationsRequestsTest, LiveTurnsOfAnotherShapeFail) {
  signIn();
  // The replies with bad chunks set "active" to true, since the chunks of a call that is not
  // running are not read and would hide the fault. For the same reason the chunk with the wrong
  // order is marked final: chunks that are not final are skipped.
  struct Case {
    const char* what;
    json reply;
  } const cases[] = {
      {"an answer that is no object", json::array({1})},
      {"chunks that are no list", {{"active", true}, {"chunks", "x"}}},
      {"a chunk that is no object", {{"active", true}, {"chunks", {1}}}},
      {"an order that is no number",
       {{"active", true}, {"chunks", {{{"is_final", true}, {"turn_order", "two"}}}}}},
      {"an activity that is no truth value", {{"active", "yes"}}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(failureOf("GET", "/me/conversations/c-1/live-transcript", replyJson(c.reply),
                        conversations::getLiveTranscript(api, "c-1", 0)),
              nullptr)
        << c.what;
  }
}

}  // namespace
}  // namespace velmora::testing
