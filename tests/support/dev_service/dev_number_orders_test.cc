// The demo account's number shop through the real REST client: the searchable stock of two countries, the
// requirements of one, and an order that the carrier answers only on its second attempt, under the same
// request id, through the app's own order protocol.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"

namespace velmora {
namespace {

using testing::runUntilDone;

constexpr const char* kPassword = "correct horse battery";

class DevNumberOrdersTest : public testing::ApiClientTest {
 protected:
  // The member account is constructed before this body runs, so the demo account is already there
  // when the sign-in reaches the service. The password has to be the one that account was given.
  DevNumberOrdersTest() {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", kPassword));
  }

  // The empty announce keeps the service's messages, such as the one about the lost order answer,
  // out of the test output.
  testing::DevAccount account{service, {.password = kPassword, .announce = [](const std::string&) {}}};
};

TEST_F(DevNumberOrdersTest, TwoCountriesAreSearchableAndOneNeedsDocuments) {
  // The prefix is compared without the country code: 4155550123 and 4155550188 start with 415, and
  // no other US number in stock does.
  const numbers::AvailableNumbersResponse us =
      runUntilDone(numbers::searchNumbers(api, "US", {.startsWith = "415"}));
  EXPECT_EQ(us.numbers.size(), 2u);
  EXPECT_FALSE(us.requiresDocuments);
  // 2071838750 and 2071838888 contain 838, while the Manchester number 1614960123 does not.
  const numbers::AvailableNumbersResponse gb =
      runUntilDone(numbers::searchNumbers(api, "GB", {.contains = "838"}));
  EXPECT_EQ(gb.numbers.size(), 2u);
  EXPECT_TRUE(gb.requiresDocuments);
  EXPECT_EQ(runUntilDone(numbers::numberRequirements(api, "GB")).size(), 3u);
  EXPECT_TRUE(runUntilDone(numbers::numberRequirements(api, "US")).empty());
}

TEST_F(DevNumberOrdersTest, AnOrderIsAnsweredOnlyOnItsSecondAttempt) {
  const NumberOrderRequest order = NumberOrderRequest::create(api->baseUrl(), account.userId(),
                                                              utils::uuidV7(), "+14155550123", 1700000000000);
  // The first post of an order id is answered 504, which the client raises as HttpError.
  EXPECT_THROW(runUntilDone(numbers::placeNumberOrder(api, order.starting())), engine::http::HttpError);
  // The service has counted that post but acquired nothing, so its 404 for the id arrives here as
  // nullopt.
  EXPECT_EQ(runUntilDone(numbers::numberOrderStatus(api, order)), std::nullopt);
  // The same order is sent again, with starting() applied once more than for the first attempt.
  // Its request id is unchanged, and that is what lets the service see a second post.
  const NumberOrderResult result = runUntilDone(numbers::placeNumberOrder(api, order.starting().starting()));
  EXPECT_TRUE(result.isAcquired());
  ASSERT_TRUE(runUntilDone(numbers::numberOrderStatus(api, order)).has_value());
}

TEST_F(DevNumberOrdersTest, DocumentsAreSentForReviewAndDecidedLater) {
  const std::vector<nlohmann::json> values{{{"requirement_id", "rq_company"}, {"field_value", "01234567"}}};
  const RegulatoryRequest submission =
      RegulatoryRequest::create(api->baseUrl(), account.userId(), utils::uuidV7(), "GB",
                                numbers::regulatoryInputDigest("GB", values), 1700000000000);
  // Read right after sending, within the six seconds of review, so the service still answers
  // accepted/unknown. The next check depends on the same window: later the country's status would
  // be "approved".
  const RegulatoryResult sent =
      runUntilDone(numbers::createRequirementGroup(api, submission.starting(), values));
  EXPECT_FALSE(sent.isTerminal());
  EXPECT_EQ(runUntilDone(numbers::requirementGroupStatus(api, "GB")).status, "pending-approval");
}

// A submission that never arrived cancels into nothing; one sent for review is past cancelling.
TEST_F(DevNumberOrdersTest, OnlyADocumentSubmissionNeverReceivedCancelsIntoNothing) {
  const std::vector<nlohmann::json> values{{{"requirement_id", "rq_company"}, {"field_value", "01234567"}}};
  // Each call makes a submission with a new id, so the first one cancelled below is unknown to the
  // service.
  const auto submission = [&] {
    return RegulatoryRequest::create(api->baseUrl(), account.userId(), utils::uuidV7(), "GB",
                                     numbers::regulatoryInputDigest("GB", values), 1700000000000);
  };
  EXPECT_EQ(runUntilDone(numbers::cancelRegulatorySubmission(api, submission())), std::nullopt);
  // Kept in a variable because the cancel has to name the very id that was sent.
  const RegulatoryRequest sent = submission();
  runUntilDone(numbers::createRequirementGroup(api, sent.starting(), values));
  // The service has the submission and answers with its current state instead of not found, which
  // the client reports as a StateError.
  EXPECT_THROW(runUntilDone(numbers::cancelRegulatorySubmission(api, sent)), StateError);
}

}  // namespace
}  // namespace velmora
