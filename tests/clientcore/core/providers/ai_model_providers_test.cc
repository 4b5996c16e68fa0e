// The AI model catalogue providers with the real API client against the fake service: one member per
// service, sent with the service's name, an answer that does not read as the member's error, and a refused
// selection reloading every member while other failures reload none.
#include "clientcore/core/providers/ai_model_providers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/http/http_error.h"
#include "engine/json/json_reader.h"
#include "engine/state/ref.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

class AIModelProvidersTest : public testing::ApiClientTest {
 protected:
  AIModelProvidersTest() {
    signIn();
    service.onGet("/api/v1/me/ai-models", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string serviceName = request.rawQuery.substr(request.rawQuery.find('=') + 1);
      reply.json({{"selected", "model-" + serviceName},
                  {"options", {{{"model", "model-" + serviceName}, {"default", true}}}}});
    });
  }

  std::size_t loadsOf(const std::string& serviceName) const {
    std::size_t count = 0;
    for (const RecordedRequest& request : service.requests()) {
      count += request.path == "/api/v1/me/ai-models" && request.rawQuery == "service=" + serviceName ? 1 : 0;
    }
    return count;
  }

  std::exception_ptr httpFailure(int status, json body) {
    service.onPost("/api/v1/me/profile",
                   [status, body](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
    try {
      runUntilDone(wired.container.read(apiClientProvider)->updateProfile(ProfileUpdate{.aiModel = "x"}));
    } catch (...) {
      return std::current_exception();
    }
    ADD_FAILURE() << "the update did not fail";
    return nullptr;
  }
};

TEST_F(AIModelProvidersTest, EachServiceHasItsOwnCatalogue) {
  engine::Ref ref(wired.container);
  engine::Subscription live = ref.listen(aiModelOptionsProvider("ai_live"), [](const auto&, const auto&) {});
  engine::Subscription jobs = ref.listen(aiModelOptionsProvider("job_call"), [](const auto&, const auto&) {});
  EXPECT_EQ(runUntilDone(wired.container.future(aiModelOptionsProvider("ai_live"))).selected,
            "model-ai_live");
  EXPECT_EQ(runUntilDone(wired.container.future(aiModelOptionsProvider("job_call"))).selected,
            "model-job_call");
  EXPECT_EQ(loadsOf("ai_live"), 1u);
  EXPECT_EQ(loadsOf("job_call"), 1u);
}

TEST_F(AIModelProvidersTest, AnAnswerThatDoesNotReadIsTheError) {
  service.onGet("/api/v1/me/ai-models", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"options", {{{"model", "m"}, {"voices", "none"}}}}});
  });
  engine::Ref ref(wired.container);
  engine::Subscription live = ref.listen(aiModelOptionsProvider("ai_live"), [](const auto&, const auto&) {});
  EXPECT_THROW(runUntilDone(wired.container.future(aiModelOptionsProvider("ai_live"))),
               engine::JsonDecodeError);
  EXPECT_TRUE(wired.container.read(aiModelOptionsProvider("ai_live")).hasError());

  service.onGet("/api/v1/me/ai-models", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 503);
  });
  wired.container.invalidate(aiModelOptionsProvider("ai_live"));
  EXPECT_THROW(runUntilDone(wired.container.future(aiModelOptionsProvider("ai_live"))),
               engine::http::HttpError);
}

TEST_F(AIModelProvidersTest, ARefusedSelectionReloadsEveryServiceAndOtherFailuresNone) {
  engine::Ref ref(wired.container);
  engine::Subscription live = ref.listen(aiModelOptionsProvider("ai_live"), [](const auto&, const auto&) {});
  engine::Subscription agents =
      ref.listen(aiModelOptionsProvider("receptionist"), [](const auto&, const auto&) {});
  runUntilDone(wired.container.future(aiModelOptionsProvider("ai_live")));
  runUntilDone(wired.container.future(aiModelOptionsProvider("receptionist")));

  struct Case {
    int status;
    json body;
    bool refusal;
  };
  std::size_t expected = 1;
  for (const Case& c :
       {Case{400, {{"code", "ai_model_not_offered"}}, true},
        Case{400, {{"code", "ai_voice_not_offered"}}, true},
        Case{503, {{"code", "ai_model_unavailable"}}, true}, Case{400, {{"code", "invalid_name"}}, false},
        Case{500, {{"error", "down"}}, false}}) {
    SCOPED_TRACE(c.body.dump());
    const std::exception_ptr error = httpFailure(c.status, c.body);
    EXPECT_EQ(invalidateAIModelOptionsOnRefusal(wired.container, error), c.refusal);
    if (c.refusal) ++expected;
    ASSERT_TRUE(runMainLoopUntil([&] {
      return loadsOf("ai_live") == expected && loadsOf("receptionist") == expected &&
             !wired.container.read(aiModelOptionsProvider("ai_live")).isLoading() &&
             !wired.container.read(aiModelOptionsProvider("receptionist")).isLoading();
    }));
  }
  EXPECT_FALSE(invalidateAIModelOptionsOnRefusal(wired.container, nullptr));
}

}  // namespace
}  // namespace velmora
