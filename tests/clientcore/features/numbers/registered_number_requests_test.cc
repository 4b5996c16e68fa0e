// The registered numbers' requests without a display, against the fake service through the real ApiClient:
// each sends its one request, the writes that change the list reload it (and the code steps do not), and
// a refusal is the request's own failure with nothing reloaded.

#include "clientcore/features/numbers/state/registered_number_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::numbers {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

// Signs in, then answers the list's GET with an empty array while counting loads, and the write
// routes through one shared handler that logs each method and path. The constructor returns only
// after the first load, so cases start from a known count.
class RegisteredNumberRequestsTest : public testing::ApiClientTest {
 protected:
  RegisteredNumberRequestsTest() {
    signIn();
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      ++listLoads;
      reply.json({{"registered_numbers", nlohmann::json::array()}});
    });
    // The handler reads status when a request arrives, so a test changes the answer between cases
    // without registering the routes again.
    const auto write = [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request.method + " " + request.path);
      reply.json(nlohmann::json::object(), status);
    };
    for (const char* path :
         {"/api/v1/me/numbers/verify", "/api/v1/me/numbers/add", "/api/v1/me/numbers/verify-outbound",
          "/api/v1/me/numbers/verify-outbound-complete"})
      service.onPost(path, write);
    service.onDelete("/api/v1/me/numbers/:number", write);
    // The section's list, listened to as the section does, so that a reload shows.
    list_ = wired.container.listen(
        registeredNumbersProvider, [](const auto&, const auto&) {}, true);
    // Waiting here keeps the first load from being taken for a reload in the first case. It is an
    // EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(runMainLoopUntil([&] { return listLoads == 1; }));
  }

  int status = 200;
  int listLoads = 0;
  std::vector<std::string> sent;
  engine::Subscription list_;
};

TEST_F(RegisteredNumberRequestsTest, EachSendsItsRequestAndTheListChangesReloadIt) {
  using Run = std::function<engine::Task<void>(engine::ProviderContainer&)>;
  struct Case {
    const char* name;
    Run run;
    const char* request;
    bool reloads;
  };
  const Case cases[] = {
      {"the code by text", [](auto& c) { return sendNumberCode(c, "+14155550123"); },
       "POST /api/v1/me/numbers/verify", false},
      {"the addition", [](auto& c) { return addRegisteredNumber(c, "123456", "US", "Desk", "+14155550123"); },
       "POST /api/v1/me/numbers/add", true},
      {"the code by a call", [](auto& c) { return startCallerIdVerification(c, "+14155550123"); },
       "POST /api/v1/me/numbers/verify-outbound", false},
      {"the verification", [](auto& c) { return completeCallerIdVerification(c, "+14155550123", "123456"); },
       "POST /api/v1/me/numbers/verify-outbound-complete", false},
      {"the removal", [](auto& c) { return removeRegisteredNumber(c, "+14155550123"); },
       "DELETE /api/v1/me/numbers/+14155550123", true},
  };
  // Zero stands for no refusal: all five requests run accepted first, then all five again answered
  // with 422.
  for (int refusal : {0, 422}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (refusal ? ", refused" : ""));
      status = refusal ? refusal : 200;
      sent.clear();
      const int before = listLoads;
      const engine::JobOutcome<void> outcome = testing::runUntilDone(engine::settle(c.run(wired.container)));
      // Stops the test on a wrong count, because the next line indexes sent[0].
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.request);
      EXPECT_EQ(outcome.failed(), refusal != 0);
      if (outcome.failed()) {
        EXPECT_THROW(std::rethrow_exception(outcome.error()), engine::http::HttpError);
      }
      const bool reloads = c.reloads && !refusal;
      // The write may finish before the list's own GET does, so the reload is waited for.
      if (reloads) {
        EXPECT_TRUE(runMainLoopUntil([&] { return listLoads == before + 1; }));
      }
      // Draining gives an unwanted load the chance to show before the count is compared. From a
      // count of 1, the accepted addition must end at exactly 2, and the same addition refused
      // must leave the count as it was.
      testing::drainMainLoop();
      EXPECT_EQ(listLoads, before + (reloads ? 1 : 0));
    }
  }
}

}  // namespace
}  // namespace velmora::numbers
