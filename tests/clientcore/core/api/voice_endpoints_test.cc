/*
 * Runs the API client's voice and voicemail calls against a fake service and checks what is sent,
 * what comes back and which ids or answers are refused. Table rows go to helpers such as
 * expectCase and expectFailure; the other tests register a handler, run the call to its end and
 * look at the result or the recorded requests. Two identity rules run through the tests: a
 * generate answer is matched by its Idempotency-Key header, a status answer by the request_id in
 * its body. Every test signs in first, so that a failure concerns the endpoint and not a missing
 * session.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Both mismatches throw FormatError, so the exact text is what tells the header check of a
// generate answer from the body check of a status answer.
constexpr const char* kGreetingResponseMismatch = "Greeting response identity could not be verified.";
constexpr const char* kGreetingResultMismatch = "Greeting result identity could not be verified.";

bool isUuidV4(const std::string& text) {
  // The third group must start with 4 (the version) and the fourth with 8, 9, a or b (the
  // variant). Upper-case digits do not match.
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(text, pattern);
}

class VoiceEndpointsTest : public EndpointTest {
 protected:
  // Answers POST /me/voicemail/generate with `body` and, when given, the header "Idempotency-Key".
  void answerGenerate(json body, std::optional<std::string> key) {
    // The captures are copies because the handler runs after this function has returned. The loop
    // that calls it registers the same path once per row and counts on the latest handler
    // answering.
    service.onPost("/api/v1/me/voicemail/generate", [body, key](const RecordedRequest&, FakeReply& reply) {
      if (key) reply.header("Idempotency-Key", *key);
      reply.json(body);
    });
  }
};

TEST_F(VoiceEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  // The route is the path the service matches and the url is the one expected on the wire. They
  // differ for the id "...", whose dots each leave as %2E.
  const EndpointCase cases[] = {
      {.name = "generateVoicemailGreeting posts an empty object under the request id",
       .call = [](ApiClient& api) { return api.generateVoicemailGreeting("greet-1"); },
       .method = "POST",
       .route = "/me/voicemail/generate",
       .url = "/me/voicemail/generate",
       .reply = {{"state", "queued"}},
       .replyHeaders = {{"Idempotency-Key", "greet-1"}},
       .body = json::object(),
       .headers = {{"Idempotency-Key", "greet-1"}},
       .result = {{"state", "queued"}, {"request_id", "greet-1"}}},
      {.name = "generateVoicemailGreeting sets the request id over the service's",
       .call = [](ApiClient& api) { return api.generateVoicemailGreeting("greet-2"); },
       .method = "POST",
       .route = "/me/voicemail/generate",
       .url = "/me/voicemail/generate",
       .reply = {{"state", "queued"}, {"request_id", "other"}},
       .replyHeaders = {{"Idempotency-Key", "greet-2"}},
       .body = json::object(),
       .headers = {{"Idempotency-Key", "greet-2"}},
       .result = {{"state", "queued"}, {"request_id", "greet-2"}}},
      {.name = "getVoicemailGreetingRequest",
       .call = [](ApiClient& api) { return api.getVoicemailGreetingRequest("greet-1"); },
       .method = "GET",
       .route = "/me/voicemail/requests/greet-1",
       .url = "/me/voicemail/requests/greet-1",
       .reply = {{"request_id", "greet-1"}, {"state", "output_saved"}},
       .headers = {{"Idempotency-Key", "greet-1"}},
       .result = {{"request_id", "greet-1"}, {"state", "output_saved"}}},
      {.name = "getVoicemailGreetingRequest with an id of dots keeps it one segment",
       .call = [](ApiClient& api) { return api.getVoicemailGreetingRequest("..."); },
       .method = "GET",
       .route = "/me/voicemail/requests/...",
       .url = "/me/voicemail/requests/%2E%2E%2E",
       .reply = {{"request_id", "..."}},
       .headers = {{"Idempotency-Key", "..."}},
       .result = {{"request_id", "..."}}},
  };
  for (const EndpointCase& one : cases) expectCase(one);
}

// ".." is a valid request id; it must not climb out of "/requests/".
TEST_F(VoiceEndpointsTest, AnIdOfTwoDotsIsSentAsDataNotAsAParentFolder) {
  signIn();
  // A URL normaliser folds "/me/voicemail/requests/.." into "/me/voicemail/", which is a different
  // resource, so both dots have to leave encoded.
  expectSentAsData({"a request id that is ..",
                    [](ApiClient& api) { return api.getVoicemailGreetingRequest(".."); },
                    "/me/voicemail/requests/%2E%2E"});
}

TEST_F(VoiceEndpointsTest, UploadsSendTheFileAsTheFileField) {
  signIn();
  struct Case {
    std::string name;
    std::string route;
    std::function<engine::Task<json>(ApiClient&, std::string)> call;
  };
  const Case cases[] = {
      {"voice sample", "/me/voice-recognition/upload",
       [](ApiClient& api, std::string path) { return api.uploadVoiceRecognitionSample(std::move(path)); }},
      {"voicemail greeting", "/me/voicemail/upload",
       [](ApiClient& api, std::string path) { return api.uploadVoicemailGreeting(std::move(path)); }},
  };
  const std::string folder = makeTempDir("voice");
  // The explicit length keeps the NUL bytes: 4 for RIFF, 4 NULs and 8 for "WAVEfmt " make 16.
  // Without it the string would end at the first NUL and hold 4 bytes.
  const std::string bytes("RIFF\0\0\0\0WAVEfmt ", 16);
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    expectUpload(one.route, folder + "/greeting.wav", bytes, one.call, {{"status", "processing"}});
  }
}

TEST_F(VoiceEndpointsTest, AGenerateAnswerMustCarryItsOwnKey) {
  signIn();
  struct Case {
    std::string name;
    std::optional<std::string> key;
  };
  // The body names greet-1 in each row, so the header alone decides. The last row shows that the
  // comparison respects letter case.
  const Case cases[] = {
      {"no key header, though the body names the request", std::nullopt},
      {"another request's key", "greet-9"},
      {"the key in another letter case", "GREET-1"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    answerGenerate({{"request_id", "greet-1"}, {"state", "queued"}}, one.key);
    try {
      runUntilDone(api->generateVoicemailGreeting("greet-1"));
      ADD_FAILURE() << "the answer was taken for the request's own";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), kGreetingResponseMismatch);
    }
  }
}

TEST_F(VoiceEndpointsTest, GenerateWithoutAnIdUsesAFreshVersion4Key) {
  signIn();
  service.onPost("/api/v1/me/voicemail/generate", [](const RecordedRequest& request, FakeReply& reply) {
    // The key is made by the client and unknown beforehand, so the service echoes it; an answer
    // without the matching key would be refused.
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
    reply.json({{"state", "queued"}});
  });
  const json first = runUntilDone(api->generateVoicemailGreeting());
  const json second = runUntilDone(api->generateVoicemailGreeting());
  ASSERT_EQ(service.requests().size(), 2u);
  // The key on the wire must be the id handed to the caller, and the second call must get a
  // different one.
  const std::string key = service.requests()[0].headers.get("Idempotency-Key").value_or("");
  EXPECT_TRUE(isUuidV4(key)) << key;
  EXPECT_EQ(first.at("request_id"), key);
  EXPECT_NE(second.at("request_id"), key);
}

TEST_F(VoiceEndpointsTest, AStatusAnswerMustNameItsOwnRequest) {
  signIn();
  struct Case {
    std::string name;
    json reply;
  };
  // The numeric id must end in the same FormatError as the others. Reading it plainly as a string
  // would throw nlohmann's type_error, which the catch below does not take.
  const Case cases[] = {
      {"another letter case", {{"request_id", "Greet-1"}}},
      {"another request", {{"request_id", "greet-2"}}},
      {"no request id", {{"state", "queued"}}},
      {"a request id that is not a text", {{"request_id", 1}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const json reply = one.reply;
    service.onGet("/api/v1/me/voicemail/requests/greet-1",
                  [reply](const RecordedRequest&, FakeReply& answer) { answer.json(reply); });
    try {
      runUntilDone(api->getVoicemailGreetingRequest("greet-1"));
      ADD_FAILURE() << "the answer was taken for the request's own";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), kGreetingResultMismatch);
    }
  }
}

TEST_F(VoiceEndpointsTest, AnIdThatIsNoKeyNeverReachesThePath) {
  signIn();
  // The slash would add a path segment and the empty id would leave none, while the 129 letters
  // show that length counts as well as content.
  const std::string ids[] = {"a/b", "", "a b", "../x", std::string(129, 'k')};
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    // One operation puts the id in the path and the other in a header, yet both refuse it alike.
    // An empty id given to generate is an error and does not stand for a missing one.
    for (int operation = 0; operation < 2; ++operation) {
      try {
        if (operation == 0) {
          runUntilDone(api->getVoicemailGreetingRequest(id));
        } else {
          runUntilDone(api->generateVoicemailGreeting(id));
        }
        ADD_FAILURE() << "the id was accepted";
      } catch (const ArgumentError& error) {
        EXPECT_EQ(error.name(), "requestId");
        EXPECT_STREQ(error.what(), "Invalid request ID");
      }
    }
  }
  // Five ids by two operations make ten calls, and a single one that left the client would show
  // here.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(VoiceEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  const WrongAnswerCase cases[] = {
      {"a generated greeting answered with an array, under its own key",
       [](ApiClient& api) { return api.generateVoicemailGreeting("greet-1"); }, "POST",
       "/me/voicemail/generate",
       [](FakeReply& reply) {
         // The matching key keeps the identity check satisfied, so that the array is the only
         // thing left to fail on.
         reply.header("Idempotency-Key", "greet-1").json(json::array({{{"state", "queued"}}}));
       },
       kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
