// Whether the AI number is saved among the contacts: the digit match rule as a table (with and without the
// country code, the 7-digit floor for a number that ends the other), and the search over the device contacts
// and then the server contacts.

#include "clientcore/features/conversations/state/contact_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::conversations {
namespace {

CachedContact contact(const std::string& id, std::vector<std::string> numbers, bool server) {
  return CachedContact(id, "Name " + id, numbers, numbers, {}, std::nullopt, server, "");
}

TEST(ContactCheck, DigitsMatchByEqualityOrBySuffixOfAtLeastSevenDigits) {
  const struct {
    const char* ai;
    const char* contact;
    bool match;
  } cases[] = {
      {"+1 (415) 555-0100", "14155550100", true},  // the same digits, written differently
      {"+14155550100", "(415) 555-0100", true},    // the contact without the country code
      {"4155550100", "+1 415 555 0100", true},     // the AI number without it
      {"+14155550100", "5550100", true},           // seven digits ending the AI number
      {"+14155550100", "550100", false},           // six are too few
      {"+14155550100", "0100", false},             // an extension-like four digits
      {"0100", "+14155550100", false},             // an AI number too short to be a suffix
      {"+14155550100", "+14155550199", false},
      {"+14155550100", "", false},
      {"+14155550100", "ext.", false},
      {"", "14155550100", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(phoneDigitsMatch(c.ai, c.contact), c.match) << c.ai << " / " << c.contact;
}

TEST(ContactCheck, LooksAtTheDeviceAndTheServerContacts) {
  using List = ContactsCacheState::ContactList;
  const auto device = std::make_shared<const List>(List{contact("d1", {"14085550111"}, false)});
  const auto server = std::make_shared<const List>(
      List{contact("s1", {"16505550122"}, true), contact("s2", {"12125550133", "4155550100"}, true)});
  const ContactsCacheState both =
      ContactsCacheState::withDeviceContacts(device, std::nullopt).copyWith({.serverContacts = server});
  EXPECT_TRUE(aiNumberIsSaved("+1 408 555 0111", both));
  EXPECT_TRUE(aiNumberIsSaved("+14155550100", both)) << "the second number of a server contact";
  EXPECT_FALSE(aiNumberIsSaved("+13105550144", both));
  EXPECT_FALSE(aiNumberIsSaved("", both));
  EXPECT_FALSE(aiNumberIsSaved("+14155550100", ContactsCacheState()));
}

}  // namespace
}  // namespace velmora::conversations
