// The avatar, the phone number texts and the provider glyphs in real widgets: what
// an avatar shows for names, numbers, saved contacts and glyphs, the initials rule, numbers kept left to
// right in a right-to-left screen, and the provider ids.
#include <gtest/gtest.h>

#include <string>

#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "tests/clientcore/core/widgets/accessible_states.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using Shows = ContactAvatar::Shows;

// A contacts cache with Maria Gómez at +1 415 555 0134, counting its lookups.
struct SampleCache {
  // Counts every call of the resolver, fallback answers included. The table test sets it back to
  // zero for each case.
  int lookups = 0;
  // The returned function captures this, so the cache must outlive each avatar that holds the
  // resolver.
  ContactNameResolver resolver() {
    return [this](std::string_view number) {
      ++lookups;
      // Compares the exact text: the same number written with spaces or brackets falls through to
      // the fallback below.
      if (number == "+14155550134")
        return ContactLookupResult{"Maria Gómez", "+1 415-555-0134", "c-1", false};
      // This answer carries a name, yet its last field is true. The table expects the person glyph
      // for it, not a "U" taken from "Unknown".
      if (number == "+15550000000") return ContactLookupResult{"Unknown", "", std::nullopt, true};
      return resolveWithoutContacts(number, "Unknown");
    };
  }
};

TEST(ContactAvatar, ShowsTheGlyphTheInitialsOrThePerson) {
  struct Case {
    const char* label;
    ContactAvatar::Options options;
    Shows shows;
    std::string initials;
    int lookups;
  };
  SampleCache cache;
  // The lookup count is as much the point as the picture. A plain name, symbols, blanks and an
  // explicit glyph must cost no lookup, while a display name still costs one although it wins over
  // the contact's name. "Northwind Dental Care" gives NC because the middle word is left out.
  const Case cases[] = {
      {"saved contact's number", {.nameOrNumber = "+14155550134"}, Shows::initials, "MG", 1},
      {"number without a contact", {.nameOrNumber = "+14155559999"}, Shows::person, "", 1},
      {"number the cache calls unknown", {.nameOrNumber = "+15550000000"}, Shows::person, "", 1},
      {"a name", {.nameOrNumber = "Northwind Dental Care"}, Shows::initials, "NC", 0},
      {"a name and a full number", {.nameOrNumber = "Anna +14155550134"}, Shows::person, "", 1},
      {"digits and symbols only", {.nameOrNumber = "#42 (555)"}, Shows::person, "", 0},
      {"blank", {.nameOrNumber = "   "}, Shows::person, "", 0},
      {"a glyph means no lookup", {.nameOrNumber = "+14155550134", .icon = Glyph::user}, Shows::icon, "", 0},
      {"display name over the contact",
       {.nameOrNumber = "+14155550134", .displayName = "Front desk"},
       Shows::initials,
       "FD",
       1},
  };
  // Taken by copy, since the table is const and the resolver and size are filled in for each run.
  for (Case c : cases) {
    SCOPED_TRACE(c.label);
    // Reset before the avatar is built, because construction already looks the number up.
    cache.lookups = 0;
    c.options.resolver = cache.resolver();
    c.options.size = 36;
    ContactAvatar avatar(c.options);
    EXPECT_EQ(avatar.shows(), c.shows);
    EXPECT_EQ(avatar.initials(), c.initials);
    // Read after shows() and initials(), so a getter that resolved the number again would be
    // counted here.
    EXPECT_EQ(cache.lookups, c.lookups);
    EXPECT_EQ(avatar.diameter(), 36);
  }
}

TEST(ContactAvatar, InitialsTakeTheFirstLetterOfTheFirstAndLastWord) {
  struct Case {
    std::string label;
    std::string initials;
  };
  // One word gives one letter, not two. Letters are whole characters rather than bytes and are
  // capitalised, so "gómez" gives G and "Ōkubo" keeps its Ō. Leading brackets and emoji are
  // skipped, tabs and no-break spaces part words, and "42 7" leaves nothing.
  const Case cases[] = {
      {"Sam", "S"},
      {"maria gómez", "MG"},
      {"Anna Maria Lopez", "AL"},
      {"(Ops) team", "OT"},
      {"\xF0\x9F\x98\x80smile face", "SF"},  // an emoji before the first letter
      {"  Ōkubo\t\u00A0hiro  ", "ŌH"},
      {"Дмитрий Иванов", "ДИ"},
      {"42 7", ""},
      {"", ""},
      {"R2 D2", "RD"},
      {"#1 fan", "F"},  // a word without a letter does not count
  };
  for (const Case& c : cases) EXPECT_EQ(contactInitials(c.label), c.initials) << c.label;
}

TEST(ContactAvatar, ANewNumberStartsAgain) {
  SampleCache cache;
  // The number without a contact costs the first lookup here; the change below costs the second,
  // which makes the two expected at the end.
  ContactAvatar avatar({.nameOrNumber = "+14155559999", .size = 28, .resolver = cache.resolver()});
  EXPECT_EQ(avatar.shows(), Shows::person);
  avatar.setNameOrNumber("+14155550134");
  EXPECT_EQ(avatar.shows(), Shows::initials);
  EXPECT_EQ(avatar.label(), "Maria Gómez");
  // The accessible name has to move with the label, or a screen reader would go on announcing the
  // earlier number.
  EXPECT_EQ(testing::accessibleName(avatar), "Maria Gómez");
  EXPECT_EQ(cache.lookups, 2);
}

// An avatar shown for another contact takes that contact's name, and without one goes back to the name the
// number is known by.
TEST(ContactAvatar, AnotherContactTakesItsOwnNameOrTheNumbersAgain) {
  SampleCache cache;
  // The display name hides the contact's: the number alone would read "Maria Gómez".
  ContactAvatar avatar(
      {.nameOrNumber = "+14155550134", .displayName = "Ana Ruiz", .size = 40, .resolver = cache.resolver()});
  EXPECT_EQ(avatar.label(), "Ana Ruiz");
  // Number and name change in one call, so "Ana Ruiz" must not survive beside the new number.
  avatar.setNameOrNumber("+14155559999", std::string("Bo Chen"));
  EXPECT_EQ(avatar.shows(), Shows::initials);
  EXPECT_EQ(avatar.initials(), "BC");
  EXPECT_EQ(testing::accessibleName(avatar), "Bo Chen");
  // With nullopt the display name is dropped, not kept: the label comes from the resolver again,
  // and neither "Bo Chen" nor "Ana Ruiz" may remain.
  avatar.setNameOrNumber("+14155550134", std::nullopt);
  EXPECT_EQ(avatar.label(), "Maria Gómez");
  EXPECT_EQ(testing::accessibleName(avatar), "Maria Gómez");
}

TEST(PhoneNumberText, ANumberReadsLeftToRightOnTheSideStartAndEndMean) {
  // The screen's direction and the requested alignment go in; the physical side and the matching
  // xalign are expected out.
  struct Case {
    Gtk::TextDirection screen;
    std::optional<TextAlign> align;
    TextAlign placed;
    float xalign;
  };
  testing::KitTestWindow window(800, 400);
  auto& page = dynamic_cast<Gtk::Box&>(window.page());
  // Without an alignment the number goes to the start side: left at 0.0 in a left-to-right screen,
  // right at 1.0 in a right-to-left one. An explicit end is the mirror of that, and centre is 0.5
  // in either.
  for (const Case& c : {Case{Gtk::TEXT_DIR_LTR, std::nullopt, TextAlign::left, 0.0f},
                        Case{Gtk::TEXT_DIR_RTL, std::nullopt, TextAlign::right, 1.0f},
                        Case{Gtk::TEXT_DIR_RTL, TextAlign::end, TextAlign::left, 0.0f},
                        Case{Gtk::TEXT_DIR_LTR, TextAlign::end, TextAlign::right, 1.0f},
                        Case{Gtk::TEXT_DIR_RTL, TextAlign::center, TextAlign::center, 0.5f}}) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    // Only the row gets the screen's direction. The number has to take its side from there while
    // its own direction stays left to right.
    row->set_direction(c.screen);
    auto* number =
        Gtk::make_managed<PhoneNumberText>("+1 (415) 555-0134", PhoneNumberText::Options{.align = c.align});
    row->pack_start(*number, Gtk::PACK_EXPAND_WIDGET);
    page.pack_start(*row, Gtk::PACK_SHRINK);
    row->show_all();
    window.settle();
    EXPECT_EQ(number->get_direction(), Gtk::TEXT_DIR_LTR);
    EXPECT_EQ(number->resolvedAlign(), c.placed);
    EXPECT_FLOAT_EQ(number->get_xalign(), c.xalign);
    // The digits keep their order: the layout runs left to right, "+1" first and the last digit last.
    const Pango::Rectangle first = number->get_layout()->index_to_pos(0);
    // Index 16 is the last digit: "+1 (415) 555-0134" has 17 single-byte characters, counted from
    // 0. A layout reordered for right-to-left text would put it left of index 0.
    const Pango::Rectangle last = number->get_layout()->index_to_pos(16);
    EXPECT_LT(first.get_x(), last.get_x());
    // The row leaves before the next case, so each one is laid out alone in the page.
    page.remove(*row);
  }
}

TEST(PhoneNumberText, NameOrNumberPicksTheNumberTextOnlyForNumbers) {
  // A leading star code still counts as a number, while the empty text gets the plain label.
  for (const auto& [text, number] : {std::pair{"+44 20 7946 0958", true}, std::pair{"*67 (415) 555", true},
                                     std::pair{"Dr. Patel’s office", false}, std::pair{"", false}}) {
    Gtk::Label* label = makeNameOrNumberText(text, 1);
    EXPECT_EQ(dynamic_cast<PhoneNumberText*>(label) != nullptr, number) << text;
    EXPECT_EQ(label->get_ellipsize(), Pango::ELLIPSIZE_END) << text;
    EXPECT_EQ(label->get_lines(), 1) << text;
    // The label was never put into a container, so no parent frees it and the test has to.
    delete label;
  }
}

TEST(ProviderGlyph, IdsNameTheirProviderInAnyCaseAndSpacing) {
  struct Case {
    const char* id;
    std::optional<AppProvider> provider;
  };
  // Case and surrounding white space are ignored, but white space inside is not: "google_calendar"
  // is known and "google calendar" is not. Unknown and empty ids give no provider.
  for (const Case& c :
       {Case{"google", AppProvider::google}, Case{"GMAIL", AppProvider::google},
        Case{"google_calendar", AppProvider::google}, Case{"gcal", AppProvider::google},
        Case{"  Outlook \n", AppProvider::microsoft}, Case{"office365", AppProvider::microsoft},
        Case{"microsoft_todo", AppProvider::microsoft}, Case{"OneNote", AppProvider::microsoft},
        Case{"Microsoft", AppProvider::microsoft}, Case{"notion", AppProvider::notion},
        Case{"apple", AppProvider::apple}, Case{"google calendar", std::nullopt}, Case{"", std::nullopt},
        Case{"zapier", std::nullopt}}) {
    EXPECT_EQ(appProviderFromId(c.id), c.provider) << c.id;
    ProviderGlyph glyph(c.id);
    EXPECT_EQ(glyph.provider(), c.provider) << c.id;
    // Holds for unknown ids too: whichever glyph is drawn, assistive technology is told that it
    // repeats something else.
    EXPECT_EQ(testing::roleOf(glyph), ATK_ROLE_REDUNDANT_OBJECT) << c.id;
  }
}

}  // namespace
}  // namespace velmora::widgets
