// The phone number rules views share: what reads as a number, what passes for a full international number,
// the display form, and the lookup answer and contact info built on them, with hostile input among the cases.
#include "clientcore/core/i18n/phone_number_service.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/contacts/contact_lookup.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"
#include "tests/support/thread_gate.h"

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
  for (std::string unreadable :
       {std::string("Dr. Patel"), std::string("+1"), std::string(), std::string(300, '5')}) {
    EXPECT_EQ(PhoneNumberService::formatForDisplay(unreadable), unreadable);
  }
}

// One form for a number wherever it is shown, however it was written or stored; what is no whole number of
// the region (a short code, a local number without its area code, a foreign national number) stays as
// written. The tests run in the C locale, whose region is the US.
TEST(PhoneNumberService, EveryWayOfWritingANumberShowsOneForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"+13125550186", "+1 312-555-0186"},
      {"+1 312 555 0186", "+1 312-555-0186"},
      {"+1 (312) 555-0186", "+1 312-555-0186"},
      {"(312) 555-0186", "+1 312-555-0186"},  // saved without the country code
      {"3125550186", "+1 312-555-0186"},
      {"312.555.0186", "+1 312-555-0186"},
      {"1 312 555 0186", "+1 312-555-0186"},  // the trunk prefix
      {"312-555-0186,,9#", "+1 312-555-0186,,9#"},
      {"+442079460958", "+44 20 7946 0958"},
      {"020 7946 0958", "020 7946 0958"},  // another country's national number
      {"5550186", "5550186"},              // no area code
      {"911", "911"},
      {"12", "12"},
      {"Front desk", "Front desk"},
  };
  for (const auto& [stored, shown] : cases)
    EXPECT_EQ(PhoneNumberService::formatForDisplay(stored), shown) << stored;
  // A name stays a name; a name that is a number is shown as the number.
  EXPECT_EQ(PhoneNumberService::nameOrNumberForDisplay("3125550186"), "\u2066+1 312-555-0186\u2069");
  EXPECT_EQ(PhoneNumberService::nameOrNumberForDisplay("Dr. Patel 2"), "Dr. Patel 2");
}

// Numbers inside free text (a usage row, a summary) take the same form, isolated left to right; other
// digits (times, rooms, amounts) and text that is not UTF-8 are left as they came.
TEST(PhoneNumberService, NumbersInsideTextTakeTheSameForm) {
  const std::string invalid = "Call from \xff +1 415 555 0101";
  const std::pair<std::string, std::string> cases[] = {
      {"Call from +1 415 555 0101", "Call from \u2066+1 415-555-0101\u2069"},
      {"Booking request from 312 555 0175", "Booking request from \u2066+1 312-555-0175\u2069"},
      {"Appel de é +44 20 7946 0958.", "Appel de é \u2066+44 20 7946 0958\u2069."},
      {"+13125550186 called back +14155550101",
       "\u2066+1 312-555-0186\u2069 called back \u2066+1 415-555-0101\u2069"},
      {"Room 1234567 at 10:30, 45 credits", "Room 1234567 at 10:30, 45 credits"},
      {"Text to Sam Rivera", "Text to Sam Rivera"},
      {"", ""},
      {invalid, invalid},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(PhoneNumberService::formatNumbersInText(text), shown) << text;
  const std::string huge = "Call +14155550101 " + std::string(5000, 'x');
  EXPECT_EQ(PhoneNumberService::formatNumbersInText(huge), huge)
      << "past the bound the text is shown as it came";
}

// The touch-tone tail is played after the call connects: it is shown as typed, never as an extension.
TEST(PhoneNumberService, DisplayFormKeepsTheToneTailAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"+442079460958,,42#", "+44 20 7946 0958,,42#"},
      {"+14155550134;123", "+1 415-555-0134;123"},
      {"+14155550134,1;2,3", "+1 415-555-0134,1;2,3"},
      {",,123", ",,123"},
      {";9", ";9"},
      {"12,345", "12,345"},
      {"4155550134,9", "+1 415-555-0134,9"},
  };
  for (const auto& [dialled, shown] : cases)
    EXPECT_EQ(PhoneNumberService::formatForDisplay(dialled), shown) << dialled;
}

// Display formatting never waits for the library's metadata: once the start-up has asked for the load, every
// number shows as typed until a load has completed; a failed load leaves it so until a later one succeeds.
TEST(PhoneNumberService, NumbersShowAsTypedUntilTheLibraryHasLoaded) {
  const auto showsAsTyped = [] {
    EXPECT_EQ(PhoneNumberService::formatForDisplay("+14155550134"), "+14155550134");
    EXPECT_EQ(PhoneNumberService::formatForDisplay("+442079460958,,42#"), "+442079460958,,42#");
    EXPECT_EQ(PhoneNumberService::formatAsTyped("4155550134", "US"), "(415) 555-0134") << "the plain layout";
  };

  {
    SCOPED_TRACE("a failed load");
    PhoneNumberService::setMetadataLoadForTesting([] { throw std::runtime_error("no metadata"); });
    std::exception_ptr failure;
    bool done = false;
    engine::spawn(
        [](std::exception_ptr& error, bool& finished) -> engine::Task<void> {
          try {
            co_await PhoneNumberService::init();
          } catch (...) {
            error = std::current_exception();
          }
          finished = true;
        }(failure, done),
        "init");
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return done; }));
    EXPECT_TRUE(failure) << "the failure reaches the caller";
    showsAsTyped();
  }
  {
    SCOPED_TRACE("a load in progress, then done");
    const auto gate = std::make_shared<testing::ThreadGate>();
    PhoneNumberService::setMetadataLoadForTesting([gate] {
      g_main_context_wakeup(nullptr);
      gate->wait();
    });
    bool done = false;
    engine::spawn(
        [](bool& finished) -> engine::Task<void> {
          co_await PhoneNumberService::init();
          finished = true;
        }(done),
        "init");
    gate->awaitReached();
    showsAsTyped();
    gate->open();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return done; }));
    PhoneNumberService::setMetadataLoadForTesting({});
    EXPECT_EQ(PhoneNumberService::formatForDisplay("+14155550134"), "+1 415-555-0134");
    EXPECT_EQ(PhoneNumberService::formatForDisplay("+442079460958,,42#"), "+44 20 7946 0958,,42#");
  }
}

TEST(PhoneNumberService, DialStringsSplitAtTheirFirstToneSeparator) {
  struct Case {
    std::string text;
    std::string number;
    std::string tail;
    std::string rateDigits;
  };
  const Case cases[] = {
      {"123,45;6", "123", ",45;6", "123"},
      {"123", "123", "", "123"},
      {"+1 (415) 555-0134;99#", "+1 (415) 555-0134", ";99#", "14155550134"},
      {",,123", "", ",,123", ""},
      {"", "", "", ""},
      {"\u2066+44 20\u2069,1", "\u2066+44 20\u2069", ",1", "4420"},
      {"1-800-FLOWERS", "1-800-FLOWERS", "", "1800"},
      {"\u0664\u0661\u0665", "\u0664\u0661\u0665", "", ""},  // only ASCII digits price a call
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhoneNumberService::splitDtmfExtension(c.text), std::make_pair(c.number, c.tail)) << c.text;
    EXPECT_EQ(PhoneNumberService::extractDigitsForRate(c.text), c.rateDigits) << c.text;
  }
}

TEST(PhoneNumberService, LtrIsolateWrapsOnceAndKeepsNoDirectionControlInside) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"+1 415", "\u2066+1 415\u2069"},
      {"\u2066+1 415\u2069", "\u2066+1 415\u2069"},  // already one clean isolate
      {"+1 415\u2069", "\u2066+1 415\u2069"},        // a lone closer is dropped, then the text is wrapped
      {"\u2066+1\u2069\u202E415\u2069", "\u2066+1415\u2069"},  // an isolate that closes early is no isolate
      {"+1\u202E415", "\u2066+1415\u2069"},
      {"\u200F5\u200E5\u061C5\u202A\u202B\u202C\u202D\u2067\u2068", "\u2066555\u2069"},
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneNumberService::ltrIsolate(c.text), c.expected) << c.text;
  EXPECT_EQ(PhoneNumberService::formatForDisplayLtr("+14155550134"), "\u2066+1 415-555-0134\u2069");
  EXPECT_EQ(PhoneNumberService::formatForDisplayLtr(""), "");
}

TEST(PhoneNumberService, DefaultRegionTakesTheOverrideThenTheLocale) {
  struct Case {
    std::optional<std::string> locale;
    std::optional<std::string> override;
    std::string expected;
  };
  const Case cases[] = {
      {"en-US", "gb", "GB"},
      {"en-US", "gbr", "US"},
      {"fr", "", "FR"},
      {"sv", std::nullopt, "US"},
      {"pt-BR", std::nullopt, "BR"},
      {"de_AT", "1x", "AT"},
      {"es-419", std::nullopt, "ES"},
      {"ja", "", "JP"},
      {"zh-Hans-TW", std::nullopt, "TW"},
      {"ar", std::nullopt, "SA"},
      {"", std::nullopt, "US"},
      {"iw", std::nullopt, "US"},
      {"en-ZR", std::nullopt, "CD"},  // the region's current code
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> locale =
        c.locale ? std::optional<std::string_view>(*c.locale) : std::nullopt;
    const std::optional<std::string_view> override =
        c.override ? std::optional<std::string_view>(*c.override) : std::nullopt;
    EXPECT_EQ(PhoneNumberService::defaultRegion(locale, override), c.expected)
        << c.locale.value_or("(none)") << " " << c.override.value_or("(none)");
  }
}

TEST(PhoneNumberService, E164ReadsTheNumberPartInItsRegion) {
  struct Case {
    std::string text;
    std::string region;
    bool strict;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"(415) 555-0134", "US", false, "+14155550134"},
      {"+44 20 7946 0958", "US", true, "+442079460958"},
      {"020 7946 0958", "GB", true, "+442079460958"},
      {"+1 415 555 0134,,99", "US", false, "+14155550134"},  // the tail never reaches the result
      {"\u2066+1 415 555 0134\u2069", "US", false, "+14155550134"},
      // Without a region libphonenumber cannot read a national number: the fallback decides.
      {"4155550134", "", false, "+4155550134"},
      {"4155550134", "", true, std::nullopt},
      {"555-0134", "", false, std::nullopt},
      {"+", "US", false, std::nullopt},
      {"", "US", false, std::nullopt},
      {"Alice", "US", false, std::nullopt},
      {std::string(300, '5'), "US", false, std::nullopt},  // over-long
      {"+" + std::string(40, '5'), "", false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhoneNumberService::e164Of(c.text, c.region, c.strict), c.expected)
        << c.text << " in " << c.region;
}

TEST(PhoneNumberService, DialIdentityKeepsSpecialDestinationsAndCleansNumbers) {
  struct Case {
    std::optional<std::string> text;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"ai", "ai"},
      {"inbound_agent_test", "inbound_agent_test"},
      {"(415) 555-0134", "+4155550134"},
      {"555-0134", "5550134"},
      {"+44 20 7946 0958", "+442079460958"},
      {"\u2066+1 415\u202E555 0134\u2069", "+14155550134"},  // direction controls never reach the service
      {"\u0664\u0661\u0665", ""},
      {std::string(251, '5'), ""},  // over-long: no identity
      {std::string(250, '5'), "+" + std::string(250, '5')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhoneNumberService::webRTCDialIdentity(c.text), c.expected) << c.text.value_or("(none)");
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
