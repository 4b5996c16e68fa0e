// Which registered numbers may receive the receptionist's text summaries: the owner's verified phones only,
// in their order, each E.164 number once; and the exact match that decides whether a stored number is one.

#include "clientcore/features/receptionist/state/owner_text_numbers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;

// Starts from a minimal body and lays the case's members over it, so each entry names only what
// decides its outcome.
ProfileRegisteredNumber number(json extra) {
  json body = {{"number", "x"}};
  body.update(extra);
  return ProfileRegisteredNumber::fromJson(engine::JsonReader(body));
}

TEST(OwnerTextNumbers, OnlyTheOwnersVerifiedPhonesCountEachOnceInOrder) {
  // Only 0101 and 0107 remain. A missing status counts as verified, but "pending", "releasing" and
  // the capitalised "Verified" do not. A release_status rules a number out even when empty, while
  // a rental retention does so in the state "releasing" but not in "reserved". Entries with a
  // missing or empty phone are dropped.
  const std::vector<ProfileRegisteredNumber> numbers = {
      number({{"phone_e164", "+14155550101"}, {"label", "first"}}),
      number({{"phone_e164", "+14155550102"}, {"status", "pending"}}),
      number({{"phone_e164", "+14155550103"}, {"is_purchased_did", true}}),
      number({{"phone_e164", "+14155550104"}, {"release_status", ""}}),
      number({{"phone_e164", "+14155550105"}, {"status", "releasing"}}),
      number({{"phone_e164", "+14155550106"}, {"rental_retention", {{"state", "releasing"}}}}),
      number(json::object()),
      number({{"phone_e164", ""}}),
      number({{"phone_e164", "+14155550101"}, {"label", "second"}}),
      number({{"phone_e164", "+14155550107"}, {"rental_retention", {{"state", "reserved"}}}}),
      number({{"phone_e164", "+14155550108"}, {"status", "Verified"}}),
  };
  std::vector<std::string> kept;
  // The dereference relies on ownerTextNumbers having dropped the entries without a phone.
  for (const ProfileRegisteredNumber& owner : ownerTextNumbers(numbers)) kept.push_back(*owner.phoneE164);
  EXPECT_EQ(kept, (std::vector<std::string>{"+14155550101", "+14155550107"}));
  EXPECT_EQ(ownerTextNumbers(numbers).front().label, "first") << "the first of two entries wins";

  struct Case {
    std::string phone;
    bool owner;
  };
  // The comparison is by exact text: 0101 written with spaces or without its plus sign is not
  // recognised, and neither is 0103, which is registered but purchased.
  for (const Case& c : std::vector<Case>{{"+14155550101", true},
                                         {"+14155550107", true},
                                         {"+14155550103", false},
                                         {"+1 415 555 0101", false},
                                         {"14155550101", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.phone);
    EXPECT_EQ(isOwnerTextNumber(numbers, c.phone), c.owner);
  }
  EXPECT_TRUE(ownerTextNumbers({}).empty());
}

}  // namespace
}  // namespace velmora::receptionist
