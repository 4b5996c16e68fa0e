// The rules of the receptionist's business fields: the call languages' labels in English and other UIs, the
// picker's entries with a stored tag outside the table, the time zone's display and stored forms, the
// platform's zone list and the suggestions drawn from it.

#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::testing {
namespace {

using namespace receptionist::fields;

// The language's own name comes first. An English UI adds the English name unless both are the
// same. Other UIs add their own word only to English, as in "English · Englisch". A tag outside
// the table is shown as it is.
TEST(ReceptionistProfileFields, CallLanguagesAreLabelledInTheirOwnNameAndTheUisWhereItHelps) {
  struct Case {
    std::string ui;
    std::string tag;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"en", "en", "English"},
      {"en", "de", "Deutsch · German"},
      {"en", "pt-BR", "Português (Brasil) · Portuguese (Brazil)"},
      {"en", "zh-Hans", "简体中文 · Simplified Chinese"},
      {"en-GB", "fr", "Français · French"},
      {"de", "de", "Deutsch"},
      {"de", "fr", "Français"},
      {"de", "en", "English · Englisch"},
      {"pt-BR", "pt-BR", "Português (Brasil)"},
      {"pt-BR", "pt", "Português (Portugal)"},
      {"ja", "ja", "日本語"},
      {"en", "sv", "sv"},
      // A UI in a language the app lacks (shown in English): native names alone, English in English.
      {"sv", "sv", "sv"},
      {"sv", "de", "Deutsch"},
      {"sv", "en", "English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ui + " " + c.tag);
    const i18n::Locale ui = i18n::parseLocaleTag(c.ui);
    // The texts come from the nearest language the app has, but the UI's own locale is passed
    // along as well. Only that tells a Swedish UI shown in English from a real English one, so
    // "de" reads "Deutsch" there without "German".
    const auto texts = i18n::lookupAppLocalizations(i18n::nearestSupportedLocale(ui));
    EXPECT_EQ(callLanguageLabel(c.tag, *texts, ui), c.label);
  }
}

TEST(ReceptionistProfileFields, ThePickerListsTheDefaultThenAStoredTagOutsideTheTableThenTheTable) {
  const i18n::Locale ui = i18n::parseLocaleTag("en");
  const auto texts = i18n::lookupAppLocalizations(ui);
  // The three values are no choice, a tag in the table and a tag outside it. Only the last adds an
  // entry.
  for (const std::string current : {"", "de", "sv"}) {
    SCOPED_TRACE(current);
    const std::vector<LanguageEntry> entries = callLanguageEntries(current, *texts, ui);
    const bool extra = current == "sv";
    // The default and 14 languages make 15. "de" is already among them and must not appear twice,
    // while "sv" makes it 16.
    ASSERT_EQ(entries.size(), 15u + (extra ? 1 : 0));
    // The empty tag is the stored form of the default choice.
    EXPECT_EQ(entries[0].tag, "");
    EXPECT_EQ(entries[0].label, "Same as account language");
    if (extra) {
      EXPECT_EQ(entries[1].tag, "sv");
      EXPECT_EQ(entries[1].label, "sv");
    }
    // The table follows directly, so its first language moves from index 1 to 2 when a foreign tag
    // is listed.
    EXPECT_EQ(entries[extra ? 2 : 1].tag, "en");
    EXPECT_EQ(entries.back().tag, "ar");
    EXPECT_EQ(entries.back().label, "العربية · Arabic");
  }
}

TEST(ReceptionistProfileFields, ZonesShowWithBlanksAndStoreTypedTextTrimmedWithUnderscores) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // Blanks at the ends go, Unicode ones such as U+00A0 and U+3000 included, and blanks inside
  // become underscores. The case is kept: "europe/berlin" is not corrected to the platform's
  // spelling.
  for (const Case& c : std::vector<Case>{{"America/Los Angeles", "America/Los_Angeles"},
                                         {"  europe/berlin  ", "europe/berlin"},
                                         {"America/New York", "America/New_York"},
                                         {"", ""},
                                         {"   ", ""},
                                         {"\tAsia/Tokyo\n", "Asia/Tokyo"},
                                         {"\u00A0Asia/Tokyo\u3000", "Asia/Tokyo"},
                                         {"\u2003America/Los Angeles\u00A0", "America/Los_Angeles"},
                                         {"America/Port of Spain", "America/Port_of_Spain"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tzStored(c.text), c.stored);
  }
  EXPECT_EQ(tzDisplay("America/Port_of_Spain"), "America/Port of Spain");
  // Showing a zone and storing it again must give the same id, or opening and saving the field
  // would change it.
  EXPECT_EQ(tzStored(tzDisplay("America/Argentina/Buenos_Aires")), "America/Argentina/Buenos_Aires");
}

TEST(ReceptionistProfileFields, TheZoneListIsThePlatformsSortedAndSuggestionsAreCappedInListOrder) {
  const std::vector<std::string>& zones = availableTimezones();
  ASSERT_FALSE(zones.empty());
  EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end()));
  EXPECT_NE(std::find(zones.begin(), zones.end(), "America/Los_Angeles"), zones.end());
  // The addresses are compared, not the contents, because an equal copy would not show that the
  // list is shared.
  EXPECT_EQ(&availableTimezones(), &zones) << "read once for the process";

  const std::vector<std::string> initial = timezoneSuggestions(zones, "");
  // 20 is the cap when no other is given.
  ASSERT_EQ(initial.size(), 20u);
  // With nothing typed, only zones of these three regions are offered.
  for (const std::string& zone : initial)
    EXPECT_TRUE(zone.starts_with("America/") || zone.starts_with("Europe/") || zone.starts_with("Asia/"))
        << zone;
  EXPECT_TRUE(std::is_sorted(initial.begin(), initial.end()));

  // The typed text is trimmed and compared without case, and the suggestion has the platform's
  // spelling.
  EXPECT_EQ(timezoneSuggestions(zones, " europe/berlin "), std::vector<std::string>{"Europe/Berlin"});
  // A typed blank matches the underscore of the id, so a zone is found by the form in which it is
  // shown.
  EXPECT_EQ(timezoneSuggestions(zones, "los angeles"), std::vector<std::string>{"America/Los_Angeles"});
  EXPECT_TRUE(timezoneSuggestions(zones, "Nowhere/Atlantis").empty());
  // The last argument replaces the default cap.
  EXPECT_EQ(timezoneSuggestions(zones, "a", 5).size(), 5u);
  EXPECT_TRUE(timezoneSuggestions({}, "").empty()) << "no list, no suggestions";

  const std::vector<std::string> names =
      timezoneGenericNames({"America/Los_Angeles", "Nowhere/Atlantis"}, i18n::parseLocaleTag("en"));
  // One name for each zone, in the same order. An unknown zone gives an empty text and is not left
  // out, since that would shift the names after it to the wrong zones.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Pacific Time");
  EXPECT_EQ(names[1], "");
}

// A stored zone reads as its city and its offset at that instant (summer time included); text the platform
// does not know as a zone reads as typed.
TEST(ReceptionistTimezoneSummary, CityAndOffsetAtTheInstant) {
  // The two instants lie on either side of the change to summer time, so the same zone has to show
  // GMT-8 at one and GMT-7 at the other.
  const std::time_t january = 1767268800;  // 2026-01-01 12:00 UTC
  const std::time_t july = 1783080000;     // 2026-07-03 12:00 UTC
  const i18n::Locale en = i18n::parseLocaleTag("en");
  struct Case {
    const char* zone;
    std::time_t at;
    const char* shown;
  };
  // The city is the part after the last slash, which matters for a zone of three parts such as
  // Buenos Aires. Unknown text gets no offset and keeps its slash, and only its underscores turn
  // into blanks.
  for (const Case& c :
       {Case{"America/Los_Angeles", january, "Los Angeles · GMT-8"},
        Case{"America/Los_Angeles", july, "Los Angeles · GMT-7"}, Case{"Asia/Tokyo", july, "Tokyo · GMT+9"},
        Case{"America/Argentina/Buenos_Aires", january, "Buenos Aires · GMT-3"},
        Case{"Nowhere/Atlantis", january, "Nowhere/Atlantis"}, Case{"Our_office", january, "Our office"}}) {
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(timezoneSummary(c.zone, en, c.at), c.shown);
  }
  // Berlin is an hour ahead of UTC in January, and the German locale keeps the same form.
  EXPECT_EQ(timezoneSummary("Europe/Berlin", i18n::parseLocaleTag("de"), january), "Berlin · GMT+1");
}

}  // namespace
}  // namespace velmora::testing
