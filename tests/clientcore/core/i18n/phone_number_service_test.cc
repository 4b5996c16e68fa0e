// The phone number rules views share: what reads as a number, what passes for a full international number,
// the display form, and the lookup answer and contact info built on them, with hostile input among the cases.
#include "clientcore/core/i18n/phone_number_service.h"

#include <gtest/gtest.h>

#include <string>

#include "clientcore/core/contacts/contact_lookup.h"

namespace velmora {
namespace {

TEST(PhoneNumberService, NumberLikeTextIsPhonePunctuationAroundADigit) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] = {
      {"+1 (415) 555-0134", true},
      {"0049 30 1234567", true},
      {"*67#", true},
      {"12/34; 5,6.7", true},
      {"415\u2013555\u20110134", true},  // en dash and non-breaking hyphen
      {"415\u00A0555\u30000134", true},  // no-break and ideographic spaces
      {"7", true},
      {"", false},
      {"  -- ()", false},             // punctuation without a digit
      {"Call 415", false},            // letters
      {"\u0664\u0661\u0665", false},  // Arabic-Indic digits are not the pattern's digits
      {"415\u202E555", false},        // a bidi override is not phone punctuation
      {std::string("41\xFF"
                   "5"),
       false},  // not UTF-8
      {std::string(5000, '5'), true},
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneNumberService::isNumberLike(c.text), c.expected) << c.text;
}

TEST(PhoneNumberService, E164LikeCountsOnlyDigitsAndPlusSigns) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] = {
      {"+14155550134", true},
      {"+1 (415) 555-0134", true},
      {"1234567", true},  // seven digits: the shortest
      {"123456", false},
      {"+123456789012345", true},  // fifteen digits: the longest
      {"+1234567890123456", false},
      {"+04155550134", false},      // no leading zero
      {"1+4155550134", false},      // a plus sign only in front
      {"Anna +14155550134", true},  // a name followed by a full number
      {"Dr. Patel", false},
      {"", false},
      {std::string(10000, '9'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneNumberService::isE164Like(c.text), c.expected) << c.text;
}

TEST(PhoneNumberService, DisplayFormIsInternationalWhenTheNumberReads) {
  EXPECT_EQ(PhoneNumberService::formatForDisplay("+14155550134"), "+1 415-555-0134");
  EXPECT_EQ(PhoneNumberService::formatForDisplay("+442079460958"), "+44 20 7946 0958");
  for (std::string unreadable : {std::string("4155550134"), std::string("Dr. Patel"), std::string("+1"),
                                 std::string(), std::string(300, '5')}) {
    EXPECT_EQ(PhoneNumberService::formatForDisplay(unreadable), unreadable);
  }
}

TEST(ContactLookup, WithoutContactsANumberIsItsDisplayFormAndEmptyIsUnknown) {
  EXPECT_EQ(resolveWithoutContacts("+14155550134", "Unknown"),
            (ContactLookupResult{"+1 415-555-0134", "+1 415-555-0134", std::nullopt, false}));
  EXPECT_EQ(resolveWithoutContacts("", "Unknown"), (ContactLookupResult{"Unknown", "", std::nullopt, true}));
}

TEST(ContactLookup, ContactInfoAsksTheResolverOnlyForFullNumbers) {
  int asked = 0;
  ContactNameResolver cache = [&](std::string_view number) {
    ++asked;
    if (number == "+14155550134") return ContactLookupResult{"Maria Gómez", "+1 415-555-0134", "c-1", false};
    return resolveWithoutContacts(number, "Unknown");
  };
  EXPECT_EQ(getContactInfo("+14155550134", cache), (ContactInfo{"Maria Gómez", "+1 415-555-0134", true}));
  EXPECT_EQ(getContactInfo("+14155559999", cache),
            (ContactInfo{"+1 415-555-9999", "+1 415-555-9999", false}));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(getContactInfo("Maria", cache), (ContactInfo{"Maria", std::nullopt, false}));
  EXPECT_EQ(getContactInfo("555", cache), (ContactInfo{"555", std::nullopt, false}));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(getContactInfo("+14155550134", nullptr),
            (ContactInfo{"+1 415-555-0134", "+1 415-555-0134", false}));
}

}  // namespace
}  // namespace velmora
