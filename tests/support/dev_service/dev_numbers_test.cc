// The demo account's numbers through the real REST client, on the fake service: every verification and
// retention state is there, a caller-id number is verified with the code the service prints, and a rented
// number's release is scheduled and its retention restored.
#include "tests/support/dev_service/dev_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"

namespace velmora {
namespace {

using testing::DevAccount;
using testing::runUntilDone;

constexpr const char* kPassword = "correct horse battery";

class DevNumbersTest : public testing::ApiClientTest {
 protected:
  DevNumbersTest() {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", kPassword));
  }

  RegisteredNumbersData numbers() {
    return RegisteredNumbersData::fromJson(runUntilDone(api->getRegisteredNumbers()));
  }
  const ProfileRegisteredNumber& entry(const RegisteredNumbersData& data, const std::string& number) {
    for (const ProfileRegisteredNumber& one : data.registeredNumbers) {
      if (one.number == number) return one;
    }
    throw std::runtime_error("no " + number);
  }
  // The last code the service printed for `phone`.
  std::string printedCode(const std::string& phone) {
    for (auto line = announced.rbegin(); line != announced.rend(); ++line) {
      if (line->find(phone) != std::string::npos) return line->substr(line->size() - 6);
    }
    return "";
  }

  std::vector<std::string> announced;
  DevAccount account{service, {.password = kPassword, .announce = [this](const std::string& line) {
                                 announced.push_back(line);
                               }}};
};

TEST_F(DevNumbersTest, EveryVerificationAndRetentionStateAndBothAINumberTypesAreThere) {
  const RegisteredNumbersData data = numbers();
  std::vector<std::string> outbound, retention;
  for (const ProfileRegisteredNumber& one : data.registeredNumbers) {
    if (!one.isPurchasedDid) outbound.push_back(one.status + "/" + one.outboundStatus);
    if (one.rentalRetention) retention.push_back(std::string(wire(one.rentalRetention->state())));
  }
  EXPECT_EQ(outbound, (std::vector<std::string>{"verified/verified", "verified/none", "verified/pending",
                                                "pending/none"}));
  EXPECT_EQ(retention, (std::vector<std::string>{"scheduled", "reserved", "reserved", "restoring",
                                                 "awaiting_activation"}));
  EXPECT_TRUE(entry(data, "+13125550195").isReleasing());
  EXPECT_TRUE(entry(data, "+13125550190").releaseSchedule.has_value()) << "a release to schedule";
  const AINumbersData ai = AINumbersData::fromJson(runUntilDone(api->getAINumbers()));
  int assistants = 0, recorders = 0;
  for (const AINumberEntry& one : ai.numbers) {
    assistants += one.type == "SPEAK_WITH_AI";
    recorders += one.type == "RECORDING";
  }
  EXPECT_GT(assistants, 1);
  EXPECT_GT(recorders, 1);
}

TEST_F(DevNumbersTest, ACallerIdIsVerifiedWithThePrintedCodeOnly) {
  runUntilDone(numbers::requestOutboundVerification(api, "+13125550162"));
  const std::string code = printedCode("+13125550162");
  ASSERT_EQ(code.size(), 6u);
  const std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_THROW(runUntilDone(numbers::completeOutboundVerification(api, "+13125550162", wrong)),
               engine::http::HttpError);
  EXPECT_EQ(entry(numbers(), "+13125550162").outboundStatus, "pending");
  runUntilDone(numbers::completeOutboundVerification(api, "+13125550162", code));
  EXPECT_EQ(entry(numbers(), "+13125550162").outboundStatus, "verified");
}

TEST_F(DevNumbersTest, ARentedNumbersReleaseIsScheduledAndItsRetentionRestored) {
  const NumberReleaseTarget target = NumberReleaseTarget::create("+13125550190", "pur_demo_active");
  const NumberReleaseSchedule preview = runUntilDone(numbers::numberReleaseSchedule(api, target));
  EXPECT_FALSE(preview.generation());
  const NumberReleaseSchedule confirmed =
      runUntilDone(numbers::scheduleNumberRelease(api, target, preview, "req-1"));
  ASSERT_TRUE(confirmed.generation());
  const ProfileRegisteredNumber scheduled = entry(numbers(), "+13125550190");
  ASSERT_TRUE(scheduled.rentalRetention);
  EXPECT_EQ(runUntilDone(api->restoreRentedNumber("pur_demo_active", *confirmed.generation())),
            NumberRestoreStatus::restored);
  EXPECT_FALSE(entry(numbers(), "+13125550190").rentalRetention);
  // The reserved number is restored under its own generation.
  EXPECT_EQ(runUntilDone(api->restoreRentedNumber("pur_demo_reserved", "gen-reserved-3")),
            NumberRestoreStatus::restored);
  // The backup line comes back only into a free number slot, which the demo account has none of: the restore
  // says so every time and the number stays in retention, so the app offers the larger number plans.
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(runUntilDone(api->restoreRentedNumber("pur_demo_backup", "gen-backup-1")),
              NumberRestoreStatus::slotRequired);
  EXPECT_TRUE(entry(numbers(), "+13125550196").rentalRetention);
  // The release in progress is followed, never started.
  const std::optional<NumberRelease> release = runUntilDone(
      numbers::numberRelease(api, NumberReleaseTarget::create("+13125550195", "pur_demo_releasing")));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->status(), NumberReleasePhase::draining);
}

}  // namespace
}  // namespace velmora
