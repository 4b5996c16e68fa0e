// The rules of a recipient search over sources built in the test: what it offers with nothing typed, for a
// name or a number, when a typed number joins, what a submitted text selects, what a job's recipients page
// lists under an empty field and which rows are recipients already.

#include "clientcore/core/views/state/recipient_suggestions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/phone_number_service.h"

namespace velmora {
namespace {

// Each number goes through contactDigits for the digits list and is passed on unchanged as the
// typed form, so both lists have the same length and order. A test that needs a contact without
// typed forms has to call the constructor itself.
CachedContact contact(const std::string& id, const std::string& name, std::vector<std::string> numbers) {
  std::vector<std::string> digits;
  for (const std::string& number : numbers) digits.push_back(contactDigits(number));
  return CachedContact(id, name, digits, numbers, {}, std::nullopt, true, "");
}

class RecipientSuggestionsTest : public ::testing::Test {
 protected:
  // Builds new sources from the fixture's lists on each call, so a test fills conversations,
  // calls, found and address first and then asks. Two calls in one test see the same data and can
  // differ only in query and purpose.
  std::vector<RecipientSuggestion> suggest(const std::string& query,
                                           RecipientPurpose purpose = RecipientPurpose::message) {
    RecipientSources sources;
    sources.conversations = conversations;
    sources.recentCalls = calls;
    // The typed text is ignored and the whole of found comes back, in its order. Finding contacts
    // is therefore not under test here; ordering, merging, limits and match types are.
    sources.searchContacts = [this](std::string_view) { return found; };
    // Both sides are reduced to their key before comparing, so "+14155550102" finds a contact
    // stored as "+1 415-555-0102": both give 4155550102. The first contact in address with such a
    // number wins, and an unknown number gives none.
    sources.contactForNumber = [this](std::string_view number) -> std::optional<CachedContact> {
      for (const CachedContact& known : address)
        for (const std::string& own : known.phoneNumbers())
          if (recipientNumberKey(own) == recipientNumberKey(number)) return known;
      return std::nullopt;
    };
    return recipientSuggestions(sources, *texts, query, purpose);
  }
  static std::vector<std::string> values(const std::vector<RecipientSuggestion>& list) {
    std::vector<std::string> out;
    for (const RecipientSuggestion& s : list) out.push_back(s.value);
    return out;
  }

  // Expected labels are read from this same object, so most checks hold whatever the English
  // wording is.
  std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::Locale{"en"});
  std::vector<std::string> conversations;
  std::vector<std::string> calls;
  // Answers searchContacts, while address below answers contactForNumber. The two are independent:
  // a contact put in one is not known to the other.
  std::vector<CachedContact> found;
  std::vector<CachedContact> address;
};

TEST_F(RecipientSuggestionsTest, NothingTypedOffersFiveTextsThenCallsTenInAllEachNumberOnce) {
  // Seven texted numbers, ending in 0100 to 0106, of which only the first five may appear.
  for (int i = 0; i < 7; ++i) conversations.push_back("+1415555010" + std::to_string(i));
  // The first call is a number also texted (another form of it): listed once, as a recent message.
  calls = {"4155550100",   "",
           "+12125550101", "+12125550101",
           "+12125550102", "+12125550103",
           "+12125550104", "+12125550105",
           "+12125550106"};
  address = {contact("c-1", "Ana María López", {"+1 415-555-0102"})};
  // After the five texts, the empty call and the second 0101 take no place, so the calls 0101 to
  // 0105 fill places six to ten. The call from 0106 is past the limit of ten and drops out.
  const std::vector<RecipientSuggestion> list = suggest("");
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(values(list),
            (std::vector<std::string>{"+14155550100", "+14155550101", "+14155550102", "+14155550103",
                                      "+14155550104", "+12125550101", "+12125550102", "+12125550103",
                                      "+12125550104", "+12125550105"}));
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].matchType, RecipientMatchType::recent);
    EXPECT_EQ(list[i].detail, i < 5 ? texts->recipientRecentMessage() : texts->recipientRecentCall()) << i;
  }
  EXPECT_EQ(list[2].displayName, "Ana María López") << "a known number shows its contact";
  EXPECT_EQ(list[2].contactId, "c-1");
  // No contact in address has this number, so the formatted number stands in for the name and
  // there is no contact id.
  EXPECT_EQ(list[0].displayName, PhoneNumberService::formatForDisplay("+14155550100"));
  EXPECT_FALSE(list[0].contactId);
}

TEST_F(RecipientSuggestionsTest, ATypedTextOffersEightContactsOncePerNumberNameMatchesWithTheirNumber) {
  found = {contact("c-1", "Bo Chen", {"+1 (650) 555-0199", "+1 650 555 0100"}),
           contact("c-2", "Bo Chen (work)", {"650-555-0199"}),  // the same number: the first contact wins
           contact("c-3", "Nobody", {}),                        // no number: left out
           contact("c-4", "Dana", {"+1 212 555 0104"})};        // found by number
  // Nine more contacts, each with its own number, so that only the limit and not the merging of
  // equal numbers can shorten the list.
  for (int i = 5; i < 14; ++i)
    found.push_back(
        contact("c-" + std::to_string(i), "Bob " + std::to_string(i), {"+1 303 555 01" + std::to_string(i)}));
  const std::vector<RecipientSuggestion> list = suggest("bo");
  // Bo Chen and Dana take two of the eight places, Bob 5 to Bob 10 take the other six, and Bob 11
  // to Bob 13 are cut. The query has no digits, so no typed number joins.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].displayName, "Bo Chen");
  EXPECT_EQ(list[0].value, "+1 (650) 555-0199") << "the number as the contact stores it";
  EXPECT_EQ(list[0].phoneNumbers, (std::vector<std::string>{"+1 (650) 555-0199", "+1 650 555 0100"}));
  EXPECT_EQ(list[0].matchType, RecipientMatchType::name);
  EXPECT_EQ(list[0].detail,
            PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay("+1 (650) 555-0199")));
  EXPECT_EQ(list[1].displayName, "Dana");
  // "Dana" does not contain "bo", so the row counts as matched by its number. Such a row has no
  // detail, whereas a name match shows its number there.
  EXPECT_EQ(list[1].matchType, RecipientMatchType::phone);
  EXPECT_FALSE(list[1].detail);
  EXPECT_EQ(list[7].displayName, "Bob 10");
}

TEST_F(RecipientSuggestionsTest, ATypedNumberJoinsLastFromSevenDigits) {
  found = {contact("c-1", "Ana", {"+1 415 555 0134"})};
  struct Case {
    const char* query;
    std::optional<std::string> direct;
  };
  // "415555" has six digits and offers nothing direct; "4155550" has seven and does. A leading
  // plus sign is kept, while letters, spaces and punctuation go, so "call 555 0134!" becomes
  // 5550134.
  for (const Case& c : {Case{"415555", std::nullopt}, Case{"4155550", "4155550"},
                        Case{"+1 (415) 555-0134", "+14155550134"}, Case{"call 555 0134!", "5550134"}}) {
    const std::vector<RecipientSuggestion> list = suggest(c.query);
    ASSERT_FALSE(list.empty()) << c.query;
    // The contact stays in front and the typed number goes to the back, whatever the query.
    EXPECT_EQ(list.front().displayName, "Ana") << c.query;
    if (!c.direct) {
      EXPECT_EQ(list.size(), 1u) << c.query;
      continue;
    }
    ASSERT_EQ(list.size(), 2u) << "the typed number is offered even beside a contact with it: " << c.query;
    EXPECT_EQ(list.back().matchType, RecipientMatchType::directNumber);
    EXPECT_EQ(list.back().value, *c.direct);
    EXPECT_EQ(list.back().displayName,
              texts->recipientSendToNumber(PhoneNumberService::formatForDisplayLtr(*c.direct)));
    EXPECT_FALSE(list.back().detail);
  }
}

TEST_F(RecipientSuggestionsTest, AJobUsesATypedNumberAndFallsBackToTheNormalisedNumbers) {
  // Stored without the typed forms: a job still lists both numbers, a text conversation none.
  found = {CachedContact("c-1", "Ana", {"4155550134", "4155550135"}, {}, {}, std::nullopt, true, "")};
  // The letters drop out of the query and leave 4155550134, which is enough digits to join as a
  // second row. The purpose decides that row's label: use the number for a job, send to it for a
  // message.
  const std::vector<RecipientSuggestion> job = suggest("ana 415 555 0134", RecipientPurpose::job);
  ASSERT_EQ(job.size(), 2u);
  EXPECT_EQ(job[0].phoneNumbers, (std::vector<std::string>{"4155550134", "4155550135"}));
  EXPECT_EQ(job[1].displayName,
            texts->recipientUseNumber(PhoneNumberService::formatForDisplayLtr("4155550134")));
  const std::vector<RecipientSuggestion> message = suggest("ana 415 555 0134");
  ASSERT_EQ(message.size(), 2u);
  // The contact keeps its row although its list of numbers is empty, because it still has
  // normalised digits. A contact without any number, as in the test before, gets no row.
  EXPECT_TRUE(message[0].phoneNumbers.empty());
  EXPECT_EQ(message[1].displayName,
            texts->recipientSendToNumber(PhoneNumberService::formatForDisplayLtr("4155550134")));
}

TEST(RecipientContactChoices, TheAddressBookOncePerIdWithNumbersAtMostTwelveThenTheRecentRows) {
  std::vector<CachedContact> book = {
      contact("d-1", "Ana (device)", {"+1 415 555 0101"}), contact("d-2", "No number", {}),
      contact("d-3", "Bo", {"+1 415 555 0103", "+1 415 555 0104"}),
      contact("d-1", "Ana (server)", {"+1 415 555 0199"}),  // the same id: replaces the first, in its place
  };
  // Fifteen contacts, C 10 to C 24, more than the limit leaves room for.
  for (int i = 10; i < 25; ++i)
    book.push_back(
        contact("s-" + std::to_string(i), "C " + std::to_string(i), {"+1 303 555 01" + std::to_string(i)}));
  // Only "Texted" is carried over. It leaves matchType out and so relies on the default counting
  // as recent, while "Found" is a name match and is left behind.
  const std::vector<RecipientSuggestion> recent = {
      {.displayName = "Texted", .phone = "+12125550100", .value = "+12125550100"},
      {.displayName = "Found",
       .phone = "+12125550101",
       .value = "+12125550101",
       .matchType = RecipientMatchType::name},
  };
  const std::vector<RecipientSuggestion> list = recipientContactChoices(book, recent);
  // Ana and Bo take two of the twelve contact places and C 10 to C 19 the other ten, which puts C
  // 19 at index 11. The recent row comes after that limit and does not count towards it.
  ASSERT_EQ(list.size(), 13u) << "12 contacts and the one recent row";
  EXPECT_EQ(list[0].displayName, "Ana (server)");
  EXPECT_EQ(list[0].value, "+1 415 555 0199");
  EXPECT_EQ(list[1].displayName, "Bo");
  EXPECT_EQ(list[1].phoneNumbers.size(), 2u);
  EXPECT_EQ(list[1].matchType, RecipientMatchType::name);
  EXPECT_EQ(list[11].displayName, "C 19");
  EXPECT_EQ(list[12].displayName, "Texted");
  EXPECT_TRUE(recipientContactChoices({}, {}).empty());
}

// A row counts as added only when all its numbers are recipients: with two numbers, one of them
// present is not enough.
TEST(RecipientAlreadyAdded, EveryNumberOfTheRowComparedByDigits) {
  const RecipientSuggestion two{.phone = "+1 (415) 555-0103",
                                .value = "+1 (415) 555-0103",
                                .phoneNumbers = {"+1 (415) 555-0103", "+1 415 555 0104"}};
  // Has no phoneNumbers list, so its single number has to be taken from the row itself.
  const RecipientSuggestion one{.phone = "+1 415 555 0103", .value = "+1 415 555 0103"};
  const struct {
    std::vector<std::string> recipients;
    bool two;
    bool one;
  } cases[] = {
      {{}, false, false},
      {{"+14155550103"}, false, true},
      {{"+14155550103", "+14155550104"}, true, true},
      {{"4155550103"}, false, false},  // other digits: a number of another country
  };
  // All digits are compared here, not just the last ten as in recipientNumberKey: 14155550103 and
  // 4155550103 differ although their keys are equal.
  for (const auto& c : cases) {
    EXPECT_EQ(recipientAlreadyAdded(two, c.recipients), c.two) << c.recipients.size();
    EXPECT_EQ(recipientAlreadyAdded(one, c.recipients), c.one) << c.recipients.size();
  }
}

// "555-014" has six digits and selects nothing, as does an empty text. The direction marks around
// the last number are dropped like any other character that is neither a digit nor a plus sign.
TEST(RecipientSubmittedText, SelectsDigitsAndPlusSignsFromSevenDigits) {
  const struct {
    const char* text;
    std::optional<std::string> selected;
  } cases[] = {
      {"+1 (212) 555-0147", "+12125550147"},
      {"tel 555-0147 ext", "5550147"},
      {"555-014", std::nullopt},
      {"", std::nullopt},
      {"\u2066+44 20 7946 0958\u2069", "+442079460958"},
  };
  for (const auto& c : cases) EXPECT_EQ(recipientFromSubmittedText(c.text), c.selected) << c.text;
}

// Longer numbers lose their leading digits: 442079460958 has twelve and keeps 2079460958. Shorter
// ones stay whole, so 5550134 does not equal the key of the same number with its area code.
TEST(RecipientNumberKey, LastTenDigitsTellNumbersApart) {
  EXPECT_EQ(recipientNumberKey("+1 (415) 555-0134"), "4155550134");
  EXPECT_EQ(recipientNumberKey("4155550134"), "4155550134");
  EXPECT_EQ(recipientNumberKey("555-0134"), "5550134");
  EXPECT_EQ(recipientNumberKey("+44 20 7946 0958"), "2079460958");
}

}  // namespace
}  // namespace velmora
