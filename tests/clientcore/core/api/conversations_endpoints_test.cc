/*
 * Runs the client's conversation, actor and call recording operations against a fake service.
 * Tables of cases pair each call with the request it must send and the answer it must unwrap, and
 * the shared helpers of the fixture run them. The remaining tests cover what a plain row cannot
 * show: ids that could change the path, the key of a question, a refusal by the service and
 * answers of the wrong JSON type.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Adds nothing to its base, not even a sign-in, so each test calls signIn() itself before its
// first request.
class ConversationsEndpointsTest : public EndpointTest {};

TEST_F(ConversationsEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  const json page = {{"items", json::array({{{"id", "c-1"}}})}, {"next_cursor", "n2"}};
  // The hostile id shows the encoding rule: a/b?c+d#e has to go out as a%2Fb%3Fc%2Bd%23e. With a
  // bare slash, question mark or hash, part of the id would be read as another segment, the query
  // or the fragment.
  const EndpointCase cases[] = {
      {.name = "getConversation",
       .call = [](ApiClient& api) { return api.getConversation("c-1"); },
       .method = "GET",
       .route = "/me/conversations/c-1",
       .url = "/me/conversations/c-1",
       .reply = {{"id", "c-1"}},
       .result = {{"id", "c-1"}}},
      {.name = "getConversation keeps a hostile id inside its segment",
       .call = [](ApiClient& api) { return api.getConversation("a/b?c+d#e"); },
       .method = "GET",
       .route = "/me/conversations/a/b?c+d#e",
       .url = "/me/conversations/a%2Fb%3Fc%2Bd%23e",
       .reply = {{"id", "a/b?c+d#e"}},
       .result = {{"id", "a/b?c+d#e"}}},
      {.name = "askConversation asks under the caller's key",
       .call = [](ApiClient& api) { return api.askConversation("c-1", "What did they promise?", "ask-7"); },
       .method = "POST",
       .route = "/me/conversations/c-1/ask",
       .url = "/me/conversations/c-1/ask",
       .reply = {{"answer", "A callback on Monday."}},
       .body = json{{"question", "What did they promise?"}},
       .headers = {{"Idempotency-Key", "ask-7"}},
       .result = {{"answer", "A callback on Monday."}}},
      {.name = "getActors",
       .call = [](ApiClient& api) { return asJson(api.getActors("actions")); },
       .method = "GET",
       .route = "/me/actors",
       .url = "/me/actors?type=actions",
       .reply = {"Ann", "Bob"},
       .result = {"Ann", "Bob"}},
      {.name = "triggerRecording",
       .call = [](ApiClient& api) { return api.triggerRecording("CA-1"); },
       .method = "POST",
       .route = "/call/record",
       .url = "/call/record",
       .reply = {{"recording", true}},
       .body = json{{"callSid", "CA-1"}},
       .result = {{"recording", true}}},
      {.name = "pauseRecording",
       .call = [](ApiClient& api) { return api.pauseRecording("CA-1"); },
       .method = "POST",
       .route = "/call/record-pause",
       .url = "/call/record-pause",
       .reply = {{"paused", true}},
       .body = json{{"callSid", "CA-1"}},
       .result = {{"paused", true}}},
      {.name = "stopRecording",
       .call = [](ApiClient& api) { return api.stopRecording("CA-1"); },
       .method = "POST",
       .route = "/call/record-stop",
       .url = "/call/record-stop",
       .reply = {{"stopped", true}},
       .body = json{{"callSid", "CA-1"}},
       .result = {{"stopped", true}}},
  };
  for (const EndpointCase& one : cases) expectCase(one);
}

TEST_F(ConversationsEndpointsTest, AnIdOfTwoDotsIsSentAsDataNotAsAParentFolder) {
  signIn();
  // Left as it is, a segment of two dots could be resolved to the folder above, which would turn
  // the request into one for another path. Each dot is therefore expected as %2E.
  expectSentAsData({"a conversation id that is ..", [](ApiClient& api) { return api.getConversation(".."); },
                    "/me/conversations/%2E%2E"});
}

TEST_F(ConversationsEndpointsTest, AskWithoutAnIdUsesAFreshKeyAndRefusesAnInvalidOne) {
  signIn();
  service.onPost("/api/v1/me/conversations/c-1/ask", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"answer", "Yes."}});
  });
  runUntilDone(api->askConversation("c-1", "Did they agree?"));
  ASSERT_EQ(service.requests().size(), 1u);
  const std::string key = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  // Accepts only a lower-case UUID of version 4: the third group starts with 4, and the fourth
  // with 8, 9, a or b.
  static const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(key, v4)) << key;

  // The spaces make this key invalid. The exception is caught by hand because both its argument
  // name and its message are checked; ADD_FAILURE covers the case that nothing is thrown.
  try {
    runUntilDone(api->askConversation("c-1", "Did they agree?", "not a key"));
    ADD_FAILURE() << "the id was accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "requestId");
    EXPECT_STREQ(error.what(), "Invalid request ID");
  }
  // The count is unchanged since the first question, so the refused key never led to a request.
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(ConversationsEndpointsTest, ARecordingRefusalPassesOnWithTheServiceBody) {
  signIn();
  // A refusal has to stay useful to the caller: the message comes from the error field of the
  // body, and the body remains readable through the response, so the code can be told apart from
  // other 409 answers.
  const std::optional<engine::http::HttpError> error = httpErrorOf(
      "POST", "/call/record",
      replyJson({{"code", "recording_not_allowed"}, {"error", "Recording is off for this number"}}, 409),
      api->triggerRecording("CA-1"));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->statusCode(), 409);
  EXPECT_EQ(error->message(), "Recording is off for this number");
  ASSERT_TRUE(error->response().has_value());
  EXPECT_EQ(error->response()->json().at("code"), "recording_not_allowed");
}

TEST_F(ConversationsEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  // The list of actors is strict about its elements: the number 7 after a valid name fails the
  // whole answer instead of being skipped. An object that wraps the list under a key is refused as
  // well.
  const WrongAnswerCase cases[] = {
      {"object: an array", [](ApiClient& api) { return api.getConversation("c-1"); }, "GET",
       "/me/conversations/c-1", replyJson(json::array()), kNotAnObject},
      {"list: an object", [](ApiClient& api) { return asJson(api.getActors("events")); }, "GET", "/me/actors",
       replyJson({{"actors", {"Ann"}}}), kNotAnArray},
      {"list: an element that is not a text", [](ApiClient& api) { return asJson(api.getActors("events")); },
       "GET", "/me/actors", replyJson({"Ann", 7}), "The answer is not a JSON array of texts"},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
