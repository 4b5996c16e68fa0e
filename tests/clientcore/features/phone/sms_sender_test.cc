// The sender of a text and when a send goes through texting's set-up, from the readiness the send reads.

#include "clientcore/features/phone/state/sms_sender.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::phone {
namespace {

using nlohmann::json;

// Checks which number a text is sent from and whether the send goes through set-up first. Each row
// of the table names the account's numbers, the picked one and how texting stands; these become a
// JSON readiness, parsed by the same type the send reads. The number found from that readiness is
// then passed on to the set-up question, so the two answers are tested as a chain, while the
// blocked answer is taken from the readiness alone.
json number(const std::string& phone) {
  return {
      {"phone", phone}, {"label", "Line"}, {"purchased", true}, {"caller_ready", true}, {"did_ready", true}};
}

// How the account's texting stands: ready, still being decided (not eligible for a reason not known yet), or
// not available.
enum class Texting { ready, deciding, unavailable };

// Every service starts out available and eligible, and only the sms entry is then changed, so a
// difference between rows can't come from another service.
onboarding::WorkflowReadiness readiness(const std::vector<std::string>& phones, Texting texting) {
  json availability = json::object();
  json eligibility = json::object();
  for (const char* service :
       {"receptionist", "ai_live", "recording", "job_call", "pstn_outbound", "sms", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  // Deciding keeps sms available but not eligible, and its row expects the set-up detour without
  // the block; unavailable keeps it eligible, and its row expects both.
  if (texting == Texting::deciding) eligibility["sms"] = {{"eligible", false}, {"reason", "sms_review"}};
  if (texting == Texting::unavailable) availability["sms"] = false;
  json numbers = json::array();
  for (const std::string& phone : phones) numbers.push_back(number(phone));
  return onboarding::WorkflowReadiness::fromJson({{"user_id", "user-1"},
                                                  {"checked_at", "2031-01-05T10:00:00Z"},
                                                  {"available_credits", 5},
                                                  {"reserved_credits", 0},
                                                  {"did_capacity", 2},
                                                  {"numbers", numbers},
                                                  {"service_availability", availability},
                                                  {"service_eligibility", eligibility},
                                                  {"number_countries", json::array({"US"})}},
                                                 false);
}

constexpr const char* kMain = "+14155550100";
constexpr const char* kSecond = "+14155550101";

struct SenderCase {
  const char* name;
  std::vector<std::string> numbers;
  std::optional<std::string> picked;
  Texting texting;
  std::optional<std::string> sender;
  bool needsSetup;
  bool blocked;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SenderCase for a failing row to print its name.
void PrintTo(const SenderCase& c, std::ostream* out) { *out << c.name; }

// A stale pick is replaced only when one number is left: kSecond with just kMain gives kMain, but
// an unlisted pick beside two numbers gives no sender and a detour.
const SenderCase kSenders[] = {
    // name, numbers able to text, the pick, texting, the sender, to set-up, the notice instead of the
    // composer
    {"the only number", {kMain}, std::nullopt, Texting::ready, kMain, false, false},
    {"a stale pick falls back to the only number", {kMain}, kSecond, Texting::ready, kMain, false, false},
    {"two numbers, no pick", {kMain, kSecond}, std::nullopt, Texting::ready, std::nullopt, true, false},
    {"two numbers and a pick", {kMain, kSecond}, kSecond, Texting::ready, kSecond, false, false},
    {"a pick no longer there", {kMain, kSecond}, "+14155550199", Texting::ready, std::nullopt, true, false},
    {"no number", {}, std::nullopt, Texting::ready, std::nullopt, true, true},
    {"texting still decided", {kMain}, std::nullopt, Texting::deciding, kMain, true, false},
    {"texting not available", {kMain}, std::nullopt, Texting::unavailable, kMain, true, true},
};

class SmsSender : public ::testing::TestWithParam<SenderCase> {};

TEST_P(SmsSender, PickedOrOnlyNumberAndTheSetUpDetour) {
  const SenderCase& row = GetParam();
  const onboarding::WorkflowReadiness ready = readiness(row.numbers, row.texting);
  const std::optional<std::string> sender = smsSender(ready, row.picked);
  EXPECT_EQ(sender, row.sender);
  // The sender just computed goes in, not the row's expected one, so a wrong sender can show up
  // here as well.
  EXPECT_EQ(smsSendNeedsSetup(ready, sender), row.needsSetup);
  EXPECT_EQ(smsSendingBlocked(ready), row.blocked);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmsSender, ::testing::ValuesIn(kSenders));

}  // namespace
}  // namespace velmora::phone
