/*
 * Loads single items and lists of items through the API client from a fake service and checks what
 * is read from each kind of record. An entity name selects the collection to ask, the id selects
 * the record, and the answer becomes a title with an optional date, subtitle and contact. Ids are
 * checked before anything is sent, a missing record becomes an empty result, and other failures
 * reach the caller as exceptions. Each test fills the table of answers first and then loads,
 * because the fake service looks the answer up when the request arrives.
 */
#include "clientcore/core/views/state/tool_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using Time = std::chrono::system_clock::time_point;

// One handler per collection serves all tests from the answers table, so a test describes the
// service only by filling that table.
class ToolItemTest : public ApiClientTest {
 protected:
  ToolItemTest() {
    signIn();
    for (const char* collection :
         {"events", "actions", "contacts", "conversations", "jobs", "job-templates"}) {
      // The collection is captured by value, because the loop variable is gone when a request
      // comes in; the string literal it points to lives on. The table is reached through this, so
      // answers added or changed after construction are seen.
      service.onGet(std::string("/api/v1/me/") + collection + "/:id",
                    [this, collection](const RecordedRequest& request, FakeReply& reply) {
                      const std::string key = std::string(collection) + "/" + request.params.at("id");
                      const auto found = answers.find(key);
                      // An id without an entry is answered with 404, which lets a test ask for a
                      // missing item without preparing anything.
                      if (found == answers.end()) {
                        reply.json({{"error", "not found"}}, 404);
                      } else if (found->second.is_number_integer()) {
                        // A bare integer in the table is a status to fail with, so
                        // answers["events/broken"] = 500 gives a 500 reply.
                        reply.json({{"error", "status"}}, found->second.get<int>());
                      } else {
                        reply.json(found->second);
                      }
                    });
    }
  }

  // Runs the load to its end and hands back its result; an exception from the load comes out here,
  // which the EXPECT_THROW checks rely on.
  std::optional<ToolItem> load(const std::string& entity, const std::string& id) {
    return runUntilDone(loadToolItem(api, entity, id));
  }

  // Keyed by collection and id, such as "events/e1". The collection is the name used in the route,
  // so the entity job_template is found under "job-templates".
  std::map<std::string, json> answers;
};

TEST_F(ToolItemTest, EachKindReadsItsTitleDateAndSubtitle) {
  // The event and the action also have a created_at that differs from their own time, so a date
  // taken from the wrong field would fail.
  answers["events/e1"] = parseJson(R"({"type":"event","id":"e1","title":"Dentist","category":"health",
      "created_at":"2025-01-01T00:00:00Z","event_time":1767268800,"all_day":true})");
  answers["actions/a1"] = parseJson(R"({"type":"action","id":"a1","title":"Call back","category":"work",
      "created_at":"2025-01-01T00:00:00Z","due_date":1767268800})");
  // A contact's subtitle is its phone number if there is one, then its email address, then
  // nothing; the three contacts take one step each.
  answers["contacts/c1"] = parseJson(R"({"contact_id":"c1","display_name":"Maria Gómez",
      "phone_numbers":[{"number":"+14155550134"}],"emails":[{"address":"maria@example.com"}]})");
  answers["contacts/c2"] = parseJson(R"({"contact_id":"c2","display_name":"Mail only",
      "phone_numbers":[],"emails":[{"address":"only@example.com"}]})");
  answers["contacts/c3"] = parseJson(R"({"contact_id":"c3","display_name":"Name only"})");
  answers["conversations/v1"] =
      parseJson(R"({"Title":"  Booking call  ","CreatedAt":"2025-05-01T09:30:00Z"})");
  // Neither a missing title nor an unreadable time is an error here: the title is empty and there
  // is no date.
  answers["conversations/v2"] = parseJson(R"({"CreatedAt":"not a time"})");
  // A job is titled by its trimmed objective, then by the target's name, then by its phone. j2 has
  // an empty objective and an unnamed target and so shows the phone. Both spellings of the keys
  // are read, and the creation time may be a number or a text.
  answers["jobs/j1"] = parseJson(R"({"job_id":"j1","mission":{"objective":"  Confirm delivery "},
      "targets":[{"phone":"+15550100","name":"Ann"}],"created_at":1767268800})");
  answers["jobs/j2"] = parseJson(R"({"JobId":"j2","Mission":{"Objective":""},
      "Targets":[{"Phone":"+15550100"}],"CreatedAt":"2025-05-01T09:30:00Z"})");
  answers["jobs/j3"] = parseJson(R"({"job_id":"j3","targets":[{"phone":"+15550100","name":"Bo"}]})");
  answers["job-templates/t1"] = parseJson(R"({"template_id":"t1","name":"Survey"})");
  answers["job-templates/t2"] = parseJson(R"({"TemplateId":"t2","Name":"Pascal"})");
  answers["job-templates/t3"] = parseJson(R"({"template_id":"t3"})");

  const Time day(std::chrono::seconds(1767268800));
  // Cast to the system clock's own duration, so that it has the type the cases store.
  const Time may =
      std::chrono::time_point_cast<Time::duration>(*utils::parseUtcInstant("2025-05-01T09:30:00Z"));
  struct Case {
    std::string entity;
    std::string id;
    std::string title;
    std::optional<Time> date;
    bool allDay;
    std::optional<std::string> subtitle;
  };
  const std::vector<Case> cases{
      {"event", "e1", "Dentist", day, true, std::nullopt},
      {"action", "a1", "Call back", day, false, std::nullopt},
      {"contact", "c1", "Maria Gómez", std::nullopt, false, "+14155550134"},
      {"contact", "c2", "Mail only", std::nullopt, false, "only@example.com"},
      {"contact", "c3", "Name only", std::nullopt, false, std::nullopt},
      {"conversation", "v1", "Booking call", may, false, std::nullopt},
      {"conversation", "v2", "", std::nullopt, false, std::nullopt},
      {"job", "j1", "Confirm delivery", day, false, std::nullopt},
      {"job", "j2", "+15550100", may, false, std::nullopt},
      {"job", "j3", "Bo", std::nullopt, false, std::nullopt},
      {"job_template", "t1", "Survey", std::nullopt, false, std::nullopt},
      {"job_template", "t2", "Pascal", std::nullopt, false, std::nullopt},
      {"job_template", "t3", "", std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ToolItem> item = load(c.entity, c.id);
    ASSERT_TRUE(item) << c.entity << " " << c.id;
    EXPECT_EQ(item->entity, c.entity);
    EXPECT_EQ(item->id, c.id);
    EXPECT_EQ(item->title, c.title) << c.id;
    if (c.entity == "job" && c.id == "j3") {
      // This date depends on the moment of the test, so only its presence is checked and the empty
      // date in the table is not used.
      EXPECT_TRUE(item->date) << "a job without a creation time is created now";
    } else {
      EXPECT_EQ(item->date, c.date) << c.id;
    }
    EXPECT_EQ(item->allDay, c.allDay) << c.id;
    EXPECT_EQ(item->subtitle, c.subtitle) << c.id;
    // The full contact comes along for contacts and for no other kind.
    EXPECT_EQ(item->contact.has_value(), c.entity == "contact") << c.id;
  }
}

TEST_F(ToolItemTest, TimesOfZeroOrBelowShowNoDate) {
  // The third value is far in the future and is refused too, so the range has an upper end as well
  // as a lower one.
  for (const json& time : {json(0), json(-5), json(253402300800)}) {
    answers["events/e1"] = {{"type", "event"},
                            {"id", "e1"},
                            {"title", "t"},
                            {"category", "c"},
                            {"created_at", "2025-01-01T00:00:00Z"},
                            {"event_time", time}};
    EXPECT_FALSE(load("event", "e1")->date) << time;
  }
  // toolItemUnixTime takes whole numbers only. Digits in a string and a fraction give no time
  // rather than an exception, and 1 is the smallest value that counts.
  EXPECT_FALSE(toolItemUnixTime(json("1767268800")));
  EXPECT_FALSE(toolItemUnixTime(json(1.5)));
  EXPECT_EQ(toolItemUnixTime(json(1)), Time(std::chrono::seconds(1)));
}

TEST_F(ToolItemTest, GoneItemsAreNoneAndOtherFailuresPassOn) {
  // Each entry fails in its own way: a status, a title of the wrong type, a text for a time, an
  // object where a list of targets belongs, and a fraction type where a whole number belongs.
  answers["events/broken"] = 500;
  answers["actions/typed"] = parseJson(R"({"title":42})");
  answers["events/late"] = parseJson(R"({"title":"x","event_time":"soon"})");
  answers["jobs/bad"] = parseJson(R"({"job_id":"bad","targets":{"phone":"x"}})");
  answers["job-templates/bad"] = parseJson(R"({"template_id":"bad","target_schema":{"max_targets":3.0}})");
  EXPECT_FALSE(load("event", "missing"));
  EXPECT_FALSE(load("contact", "missing"));
  // A kind that is not known gives none, just like an item that is gone.
  EXPECT_FALSE(load("unknown_kind", "x1"));
  EXPECT_THROW(load("event", "broken"), engine::http::HttpError);
  EXPECT_THROW(load("action", "typed"), JsonTypeError);
  EXPECT_THROW(load("event", "late"), JsonTypeError);
  EXPECT_THROW(load("job", "bad"), engine::JsonDecodeError);
  EXPECT_THROW(load("job_template", "bad"), engine::JsonDecodeError)
      << "a template reads whole or not at all";
}

TEST_F(ToolItemTest, IdsThatCouldSteerARouteAreRefusedBeforeAnyRequest) {
  struct Case {
    std::string id;
    bool plain;
  };
  // Letters, digits and the marks _ : ~ . - may appear, but not a dot in front, and 128 characters
  // is the longest. A percent sign is refused as such, so an escaped slash does not get through
  // either.
  for (const Case& c : std::vector<Case>{{"e1", true},
                                         {"evt_01:abc~x.y-z", true},
                                         {std::string(128, 'a'), true},
                                         {std::string(129, 'a'), false},
                                         {".hidden", false},
                                         {"..", false},
                                         {"a/b", false},
                                         {"a?b", false},
                                         {"a#b", false},
                                         {"a b", false},
                                         {"%2F", false},
                                         {"é", false},
                                         {"", false}}) {
    EXPECT_EQ(isToolItemId(c.id), c.plain) << c.id;
    if (!c.plain) {
      EXPECT_THROW(load("event", c.id), FormatError) << c.id;
    }
  }
  // Covers all refused ids at once: the accepted ones are only passed to isToolItemId and never
  // loaded, so one recorded request would mean that a check came too late.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(ToolItemTest, AListKeepsTheOrderOfItsIdsAndFailsOnlyAfterEveryLoadEnded) {
  answers["contacts/c1"] = {{"contact_id", "c1"}, {"display_name", "One"}};
  answers["contacts/c3"] = {{"contact_id", "c3"}, {"display_name", "Three"}};
  // c2 has no entry and is answered with 404. It keeps its place as an empty result, so positions
  // still match the ids asked for.
  const std::vector<std::optional<ToolItem>> items =
      runUntilDone(loadToolItems(api, "contact", {"c1", "c2", "c3"}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->title, "One");
  EXPECT_FALSE(items[1]);
  EXPECT_EQ(items[2]->title, "Three");

  // Forgets the three requests made so far, so the count below is that of the failing list alone.
  service.clearRequests();
  answers["contacts/c2"] = 500;
  EXPECT_THROW(runUntilDone(loadToolItems(api, "contact", {"c1", "c2", "c3"})), engine::http::HttpError);
  // Three requests and none aborted: the failure of c2 neither stops c3 from being asked nor cuts
  // off a load under way.
  EXPECT_EQ(service.requests().size(), 3u);
  EXPECT_EQ(service.abortedCount(), 0u);
}

}  // namespace
}  // namespace velmora::testing
