// The requests only the conversations feature sends, against the fake service through the real ApiClient:
// the method and the URL of each as it left the client, and the record it reads from the answer (the live
// turns of a running call as the detail's buffer takes them).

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
  const conversations::LiveTranscript live = co_await std::move(reading);
  json chunks = json::array();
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

class ConversationsRequestsTest : public EndpointTest {};

TEST_F(ConversationsRequestsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  signIn();
  const json none = json::array();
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
             return noResult(conversations::deleteConversation(unowned(api), "a/b?c#d"));
           },
       .method = "DELETE",
       .route = "/me/conversations/a/b?c#d",
       .url = "/me/conversations/a%2Fb%3Fc%23d"},
  };
  for (const EndpointCase& one : cases) {
    if (one.route.find('?') != std::string::npos) {
      expectSentAsData({one.name, one.call, one.url});
    } else {
      expectCase(one);
    }
  }
}

TEST_F(ConversationsRequestsTest, LiveTurnsOfAnotherShapeFail) {
  signIn();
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
