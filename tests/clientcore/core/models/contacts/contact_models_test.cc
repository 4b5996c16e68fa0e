/*
 * Pins down how a contact is read from the service's JSON, written back and described as text.
 * Tables pair JSON text with the record it must give or with a refusal by JsonTypeError, and a
 * failure prints the row's name or its JSON. Absent and null members fall back to defaults, while
 * a member of the wrong type is refused. Deletion times become UTC instants, so one test sets the
 * TZ variable for its own duration to read a time that names no zone.
 */
#include "clientcore/core/models/contacts/contact_models.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Counts from midnight UTC of the day, so an expected instant does not pass through the date
// parser under test.
utils::UtcInstant at(sys_days day, std::chrono::microseconds time) { return utils::UtcInstant(day) + time; }

TEST(ServerContact, readsWhatTheServiceSends) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    std::string json;
    ServerContact expected;
  };
  // One JSON number fills both the normalized and the entered number of a phone entry, and an
  // email entry {} is kept with two empty texts. In the zone row, 05:06:07.250 at +02:00 is
  // 03:06:07.250 UTC. A text that cannot be read as a date-time leaves the contact undeleted
  // instead of failing the whole record.
  const std::vector<Case> cases{
      {"an empty object takes every default", "{}",
       ServerContact("", "", {}, {}, std::nullopt, "device_sync")},
      {"nulls take the defaults too",
       R"({"contact_id":null,"display_name":null,"phone_numbers":null,"emails":null,"avatar_url":null,
           "source":null,"deleted_at":null})",
       ServerContact("", "", {}, {}, std::nullopt, "device_sync")},
      {"every member",
       R"({"contact_id":"c-1","display_name":"Ada Lovelace","avatar_url":"https://x.test/a.png","source":"manual",
           "phone_numbers":[{"number":"+4930123456","label":"mobile"},{"number":"+4930999"}],
           "emails":[{"address":"ada@example.org","label":"work"},{}],
           "created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-02T00:00:00Z"})",
       ServerContact("c-1", "Ada Lovelace",
                     {ContactPhoneNumber("+4930123456", "+4930123456", "mobile"),
                      ContactPhoneNumber("+4930999", "+4930999", "")},
                     {ContactEmail("ada@example.org", "work"), ContactEmail("", "")}, "https://x.test/a.png",
                     "manual")},
      {"a deletion time with a zone", R"({"contact_id":"c-2","deleted_at":"2025-03-04T05:06:07.250+02:00"})",
       ServerContact("c-2", "", {}, {}, std::nullopt, "device_sync",
                     at(sys_days(2025y / March / 4), 3h + 6min + 7s + 250ms))},
      {"a deletion text that is no date-time is not a deletion", R"({"deleted_at":"yesterday"})",
       ServerContact("", "", {}, {}, std::nullopt, "device_sync")},
      {"an empty deletion text is not a deletion", R"({"deleted_at":""})",
       ServerContact("", "", {}, {}, std::nullopt, "device_sync")},
      {"PascalCase spellings are not read",
       R"({"ContactId":"c-3","DisplayName":"X","PhoneNumbers":[1],"Source":"manual"})",
       ServerContact("", "", {}, {}, std::nullopt, "device_sync")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerContact::fromJson(testing::parseJson(c.json)), c.expected) << c.name;
  }
}

// The local time zone for one test, as a POSIX rule that needs no zone database.
class ScopedTimeZone {
 public:
  // g_getenv returns null for an unset variable, and a std::string must not be built from null,
  // hence the empty text. The value is copied before g_setenv runs because the pointer may not
  // outlast a change to the environment.
  explicit ScopedTimeZone(const char* rule) : saved_(g_getenv("TZ") ? g_getenv("TZ") : "") {
    g_setenv("TZ", rule, TRUE);
  }
  // Empty text stands for no TZ at all, so the variable is removed rather than set to an empty
  // value, and later tests in the process see the zone they started with.
  ~ScopedTimeZone() {
    if (saved_.empty()) {
      g_unsetenv("TZ");
    } else {
      g_setenv("TZ", saved_.c_str(), TRUE);
    }
  }

 private:
  std::string saved_;
};

TEST(ServerContact, readsADeletionTimeWithoutAZoneInLocalTime) {
  using namespace std::chrono;
  // POSIX offsets count west of UTC, so -2 means two hours east: 05:06:07 local is 03:06:07 UTC.
  // The object must live until the reading below is done, as its destructor puts the old zone
  // back.
  const ScopedTimeZone twoHoursEast("VLM-2");
  EXPECT_EQ(
      ServerContact::fromJson(testing::parseJson(R"({"deleted_at":"2025-03-04T05:06:07"})")).deletedAt(),
      at(sys_days(2025y / March / 4), 3h + 6min + 7s));
}

// Null is a default for a member but not for a list element: "phone_numbers":null reads as an
// empty list, while [null] is refused.
TEST(ServerContact, refusesMembersOfAnotherType) {
  for (const char* json : {
           R"([])",
           R"("contact")",
           R"({"contact_id":7})",
           R"({"display_name":true})",
           R"({"avatar_url":{}})",
           R"({"source":["manual"]})",
           R"({"deleted_at":20250101})",
           R"({"phone_numbers":{}})",
           R"({"phone_numbers":"+4930123456"})",
           R"({"phone_numbers":["+4930123456"]})",
           R"({"phone_numbers":[null]})",
           R"({"phone_numbers":[{"number":4930123456}]})",
           R"({"phone_numbers":[{"number":"+1","label":1}]})",
           R"({"emails":[{"address":["a@b.c"]}]})",
           R"({"emails":[{"label":false}]})",
           R"({"emails":"a@b.c"})",
       }) {
    EXPECT_THROW(ServerContact::fromJson(testing::parseJson(json)), JsonTypeError) << json;
  }
}

TEST(ServerContact, derivedValuesAndTexts) {
  const ServerContact emailsOnly("c", "Bo", {}, {ContactEmail("bo@x.test", "personal")}, std::nullopt,
                                 "manual");
  EXPECT_EQ(emailsOnly.primaryPhone(), std::nullopt);
  EXPECT_EQ(emailsOnly.primaryEmail(), "bo@x.test");

  const ServerContact twoPhones(
      "c-9", "Cy", {ContactPhoneNumber("4930", "+49 30", "mobile"), ContactPhoneNumber("", "+1", "")}, {},
      std::nullopt, "device_sync");
  // The primary phone is the first entry's number as entered, the second constructor argument,
  // whereas its toString() shows the normalized 4930.
  EXPECT_EQ(twoPhones.primaryPhone(), "+49 30");
  EXPECT_EQ(twoPhones.primaryEmail(), std::nullopt);
  EXPECT_EQ(twoPhones.toString(),
            "ServerContact(id: c-9, name: Cy, source: device_sync, phones: 2, emails: 0)");
  EXPECT_EQ(twoPhones.phoneNumbers()[0].toString(), "ContactPhoneNumber(number: 4930, label: mobile)");
  EXPECT_EQ(ContactEmail("bo@x.test", "work").toString(), "ContactEmail(email: bo@x.test, label: work)");
}

TEST(ServerContact, writesWhatItReads) {
  const ContactPhoneNumber onlyNumber =
      ContactPhoneNumber::fromJson(testing::parseJson(R"({"number":"+4930123456"})"));
  EXPECT_EQ(onlyNumber.normalizedNumber(), "+4930123456");
  EXPECT_EQ(onlyNumber.number(), "+4930123456");
  EXPECT_EQ(onlyNumber.toJson(), testing::parseJson(R"({"number":"+4930123456","label":""})"));
  // A number built from the cache writes the number as entered, never the digits-only form.
  EXPECT_EQ(ContactPhoneNumber("4930", "+49 30", "mobile").toJson(),
            testing::parseJson(R"({"number":"+49 30","label":"mobile"})"));
  EXPECT_EQ(ContactEmail("a@b.c", "").toJson(), testing::parseJson(R"({"address":"a@b.c","label":""})"));

  // Compares records rather than JSON, since writing may add defaults that the input left out. The
  // deletion time, 06:36:07.000123 in UTC, would come back changed if microseconds or the offset
  // were lost.
  for (const char* json : {
           "{}",
           R"({"contact_id":"c-1","display_name":"Ada","avatar_url":"https://x.test/a.png","source":"manual",
               "phone_numbers":[{"number":"+4930123456","label":"mobile"}],"emails":[{"address":"a@b.c"}],
               "deleted_at":"2025-03-04T05:06:07.000123-01:30"})",
       }) {
    const ServerContact read = ServerContact::fromJson(testing::parseJson(json));
    EXPECT_EQ(ServerContact::fromJson(read.toJson()), read) << json;
  }
  // Written times are in UTC with six fraction digits, so .5 becomes .500000.
  EXPECT_EQ(ServerContact::fromJson(testing::parseJson(R"({"deleted_at":"2025-03-04T05:06:07.5Z"})"))
                .toJson()["deleted_at"],
            "2025-03-04T05:06:07.500000Z");
}

}  // namespace
}  // namespace velmora
