// Whether number rental plans are offered while numbers cannot be provisioned, and the refusal that says
// so, from real HTTP errors of the fake service.
#include "clientcore/features/billing/records/phone_rental_offer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/async/errors.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Registered numbers of which `rented` are rented numbers the user still holds.
RegisteredNumbersData holding(int rented) {
  // The index becomes the last digit of the phone number, so the numbers keep one length for
  // counts up to 10; the tests ask for 1 and 3.
  json numbers = json::array();
  for (int i = 0; i < rented; ++i)
    numbers.push_back({{"id", "n" + std::to_string(i)},
                       {"phone_number", "+1312555010" + std::to_string(i)},
                       {"is_purchased_did", true},
                       {"status", "verified"}});
  return RegisteredNumbersData::fromJson({{"registered_numbers", numbers}});
}

// Spaces around the id and its case do not matter, and a bare rental id means one number. A suffix
// that is not a number gives no count, just like an id of another plan.
TEST(PhoneRentalOffer, rentalCountsOfPlanIds) {
  struct Case {
    std::string id;
    std::optional<std::int64_t> count;
  };
  const std::vector<Case> cases{
      {" PHONE_RENTAL ", 1}, {"phone_rental_3", 3}, {"phone_rental_x", std::nullopt}, {"pro", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(phoneRentalCountOf(c.id), c.count) << c.id;
}

TEST(PhoneRentalOffer, aPlanThatNeedsNoNewNumberIsStillOffered) {
  const ServiceAvailability down = ServiceAvailability::fromJson({{"number_provision", false}});
  const ServiceAvailability up = ServiceAvailability::fromJson({{"number_provision", true}});
  const RegisteredNumbersData three = holding(3);
  // The rows below rest on this count, so the test stops here if the parser does not take the
  // fixture's numbers as held.
  ASSERT_EQ(three.heldRentedNumberCount(), 3) << "the fixture holds three rented numbers";
  struct Case {
    const ServiceAvailability* services;
    const RegisteredNumbersData* numbers;
    // The number count of the present plan, and the count of the plan being looked at.
    std::int64_t current, count;
    bool offered;
  };
  // Nothing has been reported about provisioning; the last row shows that this counts as
  // available.
  const ServiceAvailability unknown;
  // While provisioning is down, a plan may cover the numbers already held: with three held, 3 is
  // offered and 4 is not, although the present plan has 2. Without number data the present plan's
  // count is the limit, so 2 is offered and 3 is not.
  const std::vector<Case> cases{
      {&down, &three, 2, 3, true},   {&down, &three, 2, 4, false}, {&down, nullptr, 2, 2, true},
      {&down, nullptr, 2, 3, false}, {&up, nullptr, 0, 10, true},  {&unknown, nullptr, 0, 10, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phoneRentalCountOffered(*c.services, c.numbers, c.current, c.count), c.offered)
        << c.current << " -> " << c.count;
  }
}

TEST(PhoneRentalOffer, afterARefusalTheCardWaitsForProvisioning) {
  const ServiceAvailability down = ServiceAvailability::fromJson({{"number_provision", false}});
  const ServiceAvailability up = ServiceAvailability::fromJson({{"number_provision", true}});
  const ServiceAvailability unknown;
  const RegisteredNumbersData owner = holding(1);
  struct Case {
    const ServiceAvailability* services;
    const RegisteredNumbersData* numbers;
    bool refused;
    bool offered;
  };
  // After a refusal an unreported state no longer suffices and a held number does not help:
  // provisioning must be reported as up. Without a refusal, one held number keeps the card while
  // provisioning is down, and no number data withdraws it.
  const std::vector<Case> cases{
      {&down, &owner, true, false},     {&unknown, &owner, true, false}, {&up, nullptr, true, true},
      {&unknown, nullptr, false, true}, {&down, &owner, false, true},    {&down, nullptr, false, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(phoneRentalOffered(*c.services, c.numbers, c.refused), c.offered) << "case " << i;
  }
}

TEST(PhoneRentalOffer, theUnavailableRefusalIsA409WithItsCode) {
  testing::FakeService service;
  // Makes a real request and hands back what it threw, so that the checks see the exception the
  // client itself builds from the status and body.
  const auto failure = [&](int status, json body) -> std::exception_ptr {
    // The status and body are captured by value because the handler runs later, when the request
    // arrives at the service.
    service.onGet("/checkout", [status, body](const testing::RecordedRequest&, testing::FakeReply& reply) {
      reply.json(body, status);
    });
    engine::http::HttpClient client({.baseUrl = service.baseUrl()});
    try {
      testing::runUntilDone(client.get("/checkout"));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  };
  // Status and code must both match. The right code with 503 does not count, nor does 409 with
  // another code, nor a 409 whose body is an array that merely contains the word. A timeout
  // carries no answer to look into.
  EXPECT_TRUE(isPhoneRentalUnavailable(failure(409, {{"code", "phone_rental_unavailable"}})));
  EXPECT_FALSE(isPhoneRentalUnavailable(failure(503, {{"code", "phone_rental_unavailable"}})));
  EXPECT_FALSE(isPhoneRentalUnavailable(failure(409, {{"code", "conflict"}})));
  EXPECT_FALSE(isPhoneRentalUnavailable(failure(409, json::array({"phone_rental_unavailable"}))));
  EXPECT_FALSE(isPhoneRentalUnavailable(std::make_exception_ptr(engine::TimeoutError())));
}

}  // namespace
}  // namespace velmora::billing
