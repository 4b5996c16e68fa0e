// A credit-pack checkout that the app is stopped in is resumed by the next process without a second
// checkout. A child process journals the checkout and dies either before the purchase request left it or
// after the service took the request but before the answer came back; this process then plays the restarted
// client with the real API client on the same journal file: the repeated purchase goes out under the same
// idempotency key, the service (which makes one checkout per key) answers the same page, the page opens and
// the record is gone.

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/test_environment.h"

// A child process under the sanitizers on a busy machine is slow to start; each wait ends as soon as what it
// waits for happens.
constexpr std::chrono::seconds kChildWait{120};

namespace velmora::billing {
namespace {

using nlohmann::json;

constexpr const char* kJournalFile = "velmora_stripe_pack_checkout_v1.db";
constexpr const char* kUser = "user_1";
constexpr const char* kPack = "pack_100";
constexpr const char* kBack =
    "https://app.velmora.example/desktop-return.html?scheme=velmora&route=%2Fprofile";
// How long the service holds its answer while the child waits; the test kills the child long before.
constexpr std::chrono::minutes kHeldAnswer{10};

using velmora::testing::ChildProcess;

enum class Crash { beforeSend, afterSend };

struct CrashCase {
  const char* name;
  Crash crash;
  // Purchase requests the service takes from both processes together.
  std::size_t purchases;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

const CrashCase kCrashCases[] = {
    {"beforeSend", Crash::beforeSend, 1},
    {"afterSend", Crash::afterSend, 2},
};

class PackCheckoutRestartTest : public testing::ApiClientTest,
                                public ::testing::WithParamInterface<CrashCase> {
 protected:
  PackCheckoutRestartTest() {
    signIn();
    service.onPost("/api/v1/me/purchases/stripe/credit-pack", [this](const testing::RecordedRequest& request,
                                                                     testing::FakeReply& reply) {
      const std::string key = request.json().value("idempotency_key", "");
      keys.push_back(key);
      // One checkout per idempotency key: a repeated key gets the same page.
      if (!checkouts.count(key))
        checkouts[key] = "https://checkout.stripe.com/c/pay/cs_" + std::to_string(checkouts.size() + 1);
      reply.json({{"checkout_url", checkouts[key]}});
      if (holding) reply.delay(kHeldAnswer);
    });
  }

  void crashChild() {
    const bool afterSend = GetParam().crash == Crash::afterSend;
    ChildProcess child(PACK_CHECKOUT_CHILD, {dir, kJournalFile, kUser, kPack, apiUrl(""), kBack,
                                             afterSend ? "after-send" : "before-send"});
    if (afterSend) {
      ASSERT_TRUE(testing::runMainLoopUntil([&] { return keys.size() == 1 || child.ended(); }, kChildWait));
      ASSERT_EQ(keys.size(), 1u) << "the child ended first: " << child.exitText();
      child.kill();
      EXPECT_TRUE(testing::runMainLoopUntil([&] { return service.abortedCount() == 1; }, kChildWait))
          << "the answer was read";
    } else {
      ASSERT_TRUE(testing::runMainLoopUntil([&] { return child.ended(); }, kChildWait));
      EXPECT_TRUE(keys.empty());
    }
    EXPECT_TRUE(child.crashed()) << child.exitText();
    holding = false;
  }

  std::string dir = testing::makeTempDir("pack-restart");
  std::vector<std::string> keys;
  std::map<std::string, std::string> checkouts;
  bool holding = true;
};

INSTANTIATE_TEST_SUITE_P(CrashPoints, PackCheckoutRestartTest, ::testing::ValuesIn(kCrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PackCheckoutRestartTest, resumesTheJournaledCheckoutWithoutASecondOne) {
  crashChild();
  if (HasFatalFailure()) return;

  auto storage =
      std::make_shared<SQLiteRecordStorage>(kJournalFile, SQLiteRecordStorage::Options{.directory = dir});
  StripeCreditPackCheckoutStore journal(storage, api->baseUrl());
  const std::optional<PendingStripeCreditPackCheckout> journaled =
      testing::runUntilDone(journal.read(kUser, kPack));
  ASSERT_TRUE(journaled.has_value()) << "the checkout was not on record before the request";

  testing::RecordingUrlLauncher launcher;
  const PackCheckoutSteps steps{
      .purchase =
          [this](std::string pack, std::string success, std::string cancel, std::string key) {
            return billing::purchaseStripeCreditPack(api, std::move(pack), std::move(success),
                                                     std::move(cancel), std::move(key));
          },
      .open = [&launcher](std::string url) { return launchHostedBillingLink(launcher, std::move(url)); }};
  EXPECT_TRUE(testing::runUntilDone(runPackCheckout(journal, kUser, kPack, kBack, steps)));

  EXPECT_EQ(keys.size(), GetParam().purchases);
  for (const std::string& key : keys) EXPECT_EQ(key, journaled->requestId);
  EXPECT_EQ(checkouts.size(), 1u) << "the service made a second checkout";
  EXPECT_EQ(launcher.launched(), std::vector<std::string>{"https://checkout.stripe.com/c/pay/cs_1"});
  EXPECT_EQ(testing::runUntilDone(journal.read(kUser, kPack)), std::nullopt);
}

}  // namespace
}  // namespace velmora::billing
