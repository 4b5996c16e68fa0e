// The receptionist record read from the service and written back: which spelling wins, what each lenient
// reader gives, which values fail the whole read, what the update body holds, and that members this client
// does not know survive an edit.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "engine/json/json_reader.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;

// The reader wraps the body as it stands, so a row's spelling and types reach fromJson unchanged.
InboundAgent read(const json& body) { return InboundAgent::fromJson(engine::JsonReader(body)); }

// One read: the body and what must hold of the record.
struct ReadCase {
  const char* name;
  json body;
  // Looks only at what the row is about, so new members of the record do not disturb the other
  // rows.
  std::function<bool(const InboundAgent&)> holds;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

using std::chrono::seconds;
// Accepts an instant from the last minute and up to one second ahead. The fallback to the current
// time cannot be compared exactly, but a fixed default such as 1970 falls outside the window.
bool recent(utils::UtcInstant at) {
  const auto now = std::chrono::system_clock::now();
  return at > now - seconds(60) && at <= now + seconds(1);
}

// The Pascal spelling is tried first and gives way only when it is null. A Pascal value of the
// wrong type still hides the snake one, which leaves objects absent and lists empty. The model
// goes the other way round, ai_model before Model. Counts are cut toward zero, so 4.9 gives 4 and
// -2.7 gives -2. Whole-number dates are seconds since 1970: 86400 is the start of 2 January, the
// same instant as 01:00 at +01:00 that day.
const ReadCase kReads[] = {
    {"pascal null falls back to snake",
     {{"AgentId", nullptr}, {"agent_id", "a1"}},
     [](const InboundAgent& a) { return a.agentId == "a1"; }},
    {"pascal wins over snake",
     {{"AgentId", "A"}, {"agent_id", "b"}},
     [](const InboundAgent& a) { return a.agentId == "A"; }},
    {"ai_model wins over Model",
     {{"ai_model", "m1"}, {"Model", "m2"}},
     [](const InboundAgent& a) { return a.aiModel == "m1"; }},
    {"Model alone", {{"Model", "m2"}}, [](const InboundAgent& a) { return a.aiModel == "m2"; }},
    {"usage count truncated", {{"UsageCount", 4.9}}, [](const InboundAgent& a) { return a.usageCount == 4; }},
    {"negative fraction truncated toward zero",
     {{"usage_count", -2.7}},
     [](const InboundAgent& a) { return a.usageCount == -2; }},
    {"no usage count", json::object(), [](const InboundAgent& a) { return a.usageCount == 0; }},
    {"integer date is seconds",
     {{"created_at", 86400}},
     [](const InboundAgent& a) { return a.createdAt == utils::UtcInstant(seconds(86400)); }},
    {"iso date with zone",
     {{"UpdatedAt", "1970-01-02T01:00:00+01:00"}},
     [](const InboundAgent& a) { return a.updatedAt == utils::UtcInstant(seconds(86400)); }},
    {"fractional date is now",
     {{"created_at", 86400.5}},
     [](const InboundAgent& a) { return recent(a.createdAt); }},
    {"no date is now, no last use is absent", json::object(),
     [](const InboundAgent& a) { return recent(a.createdAt) && recent(a.updatedAt) && !a.lastUsedAt; }},
    {"last use of a boolean is absent",
     {{"last_used_at", true}},
     [](const InboundAgent& a) { return !a.lastUsedAt; }},
    {"profile as text is absent",
     {{"business_profile", "Acme"}},
     [](const InboundAgent& a) { return !a.businessProfile; }},
    {"pascal text hides snake object",
     {{"BusinessProfile", "Acme"}, {"business_profile", {{"name", "Acme"}}}},
     [](const InboundAgent& a) { return !a.businessProfile; }},
    {"pascal text hides snake list",
     {{"BusinessHours", "mon"}, {"business_hours", {{{"day", "mon"}}}}},
     [](const InboundAgent& a) { return a.businessHours.empty(); }},
    {"non-object hours rows skipped",
     {{"business_hours", {{{"day", "mon"}}, 3, nullptr}}},
     [](const InboundAgent& a) {
       // The 3 and the null are skipped without an error. Texts missing from the remaining row
       // read as empty and closed reads as false.
       return a.businessHours.size() == 1 && a.businessHours[0] == DayHours{"mon", "", "", false};
     }},
    {"calendar slot defaults to 30",
     {{"calendar_bindings", json::object()}},
     [](const InboundAgent& a) {
       // An empty object still creates the bindings, and only then does the default of 30 minutes
       // apply; without the member there would be no bindings at all.
       return a.calendarBindings && a.calendarBindings->slotDurationMinutes == 30;
     }},
    {"text list that is no list reads empty",
     {{"escalation_rules", {{"vip_numbers", "+1555"}}}},
     [](const InboundAgent& a) { return a.escalationRules && a.escalationRules->vipNumbers.empty(); }},
    {"record calls absent", json::object(), [](const InboundAgent& a) { return !a.recordCalls; }},
    {"record calls false",
     {{"RecordCalls", false}},
     [](const InboundAgent& a) { return a.recordCalls == std::optional<bool>(false); }},
    {"template id kept",
     {{"TemplateId", "t1"}},
     [](const InboundAgent& a) { return a.templateId == std::optional<std::string>("t1"); }},
    {"tool selection",
     {{"tool_selection", {{"built_in", {"end_call"}}, {"mcp", {{{"server_id", "s1"}}, 4}}}}},
     [](const InboundAgent& a) {
       // The row 4 in the mcp list is dropped in the same way as a business-hours row that is no
       // object.
       return a.toolSelection && a.toolSelection->builtIn == std::vector<std::string>{"end_call"} &&
              a.toolSelection->mcp.size() == 1 && a.toolSelection->mcp[0].serverId == "s1";
     }},
};

class InboundAgentRead : public ::testing::TestWithParam<ReadCase> {};

// The record is read inside the test body, so an unexpected exception fails just the row that
// caused it.
TEST_P(InboundAgentRead, Reads) { EXPECT_TRUE(GetParam().holds(read(GetParam().body))); }

INSTANTIATE_TEST_SUITE_P(Cases, InboundAgentRead, ::testing::ValuesIn(kReads));

// A body that must fail the whole read, and with which kind of error.
enum class Failure { type, format };
struct FailCase {
  const char* name;
  json body;
  Failure failure;
};
void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

// These values are refused where others are forgiven. A last use given as a boolean reads as
// absent, but a text that is no date, such as month 13, fails. Rows that are no objects are
// skipped in the business hours, yet they fail the read inside a service's working hours. A wrong
// Pascal value is an error even when a correct snake one stands beside it.
const FailCase kFailures[] = {
    {"enabled as text", {{"Enabled", "yes"}}, Failure::type},
    {"wrong pascal type not rescued by snake", {{"Enabled", "yes"}, {"enabled", true}}, Failure::type},
    {"usage count as text", {{"usage_count", "4"}}, Failure::type},
    {"greeting as number", {{"greeting", 4}}, Failure::type},
    {"malformed date text", {{"created_at", "soon"}}, Failure::format},
    {"malformed last use", {{"LastUsedAt", "2025-13-01"}}, Failure::format},
    {"service hours as object", {{"service_catalog", {{{"working_hours", json::object()}}}}}, Failure::type},
    {"service hours row not object", {{"service_catalog", {{{"working_hours", {3}}}}}}, Failure::type},
    {"employee buffer as text", {{"employees", {{{"buffer_before_minutes", "5"}}}}}, Failure::type},
    {"profile name as number", {{"business_profile", {{"name", 1}}}}, Failure::type},
    {"text list element not text", {{"constraints", {{"do_not_share", {"a", 2}}}}}, Failure::type},
    {"routing seconds as flag", {{"routing", {{"no_answer_seconds", true}}}}, Failure::type},
    {"webhook as list", {{"outcome_wiring", {{"webhook", json::array()}}}}, Failure::type},
    {"record calls as text", {{"record_calls", "on"}}, Failure::type},
    {"body not an object", json::array(), Failure::type},
};

class InboundAgentReadFails : public ::testing::TestWithParam<FailCase> {};

// A single bad member anywhere in the body throws instead of giving a partly filled record, so an
// incomplete record cannot be edited and written back over the full one.
TEST_P(InboundAgentReadFails, FailsWhole) {
  if (GetParam().failure == Failure::type) {
    EXPECT_THROW(read(GetParam().body), engine::JsonDecodeError);
  } else {
    EXPECT_THROW(read(GetParam().body), FormatError);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InboundAgentReadFails, ::testing::ValuesIn(kFailures));

// What the update body of a record read from `body` holds.
struct WriteCase {
  const char* name;
  json body;
  // The complete body, compared for equality, so a member written without need fails the row just
  // as a missing one does.
  json expected;
};
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

// The phone number and the switch are written even when empty or false, while most other empty
// values are left out. Exceptions matter to the service's view: an FAQ entry keeps both keys, a
// day keeps its name, and listed callers are written even as an empty list. In other modes the
// callers are dropped. A closed value of false is omitted, but record_calls false is written,
// because there absent and false differ.
const WriteCase kWrites[] = {
    {"bare record", json::object(), {{"did_phone_e164", ""}, {"enabled", false}}},
    {"read-only members never written",
     {{"AgentId", "a1"}, {"UserId", "u1"}, {"CreatedAt", 1}, {"usage_count", 3}, {"last_used_at", 2}},
     {{"did_phone_e164", ""}, {"enabled", false}}},
    {"empty template id left out", {{"template_id", ""}}, {{"did_phone_e164", ""}, {"enabled", false}}},
    {"record calls false written",
     {{"record_calls", false}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"record_calls", false}}},
    {"listed callers with no callers",
     {{"routing", {{"mode", "listed_callers_ai"}}}},
     {{"did_phone_e164", ""},
      {"enabled", false},
      {"routing", {{"mode", "listed_callers_ai"}, {"ai_caller_phones", json::array()}}}}},
    {"callers dropped in another mode",
     {{"routing", {{"mode", "time_based"}, {"ai_caller_phones", {"+15550100"}}}}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"routing", {{"mode", "time_based"}}}}},
    {"calendar default slot written",
     {{"calendar_bindings", json::object()}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"calendar_bindings", {{"slot_duration_minutes", 30}}}}},
    {"empty faq entry keeps both keys",
     {{"knowledge_base", {json::object()}}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"knowledge_base", {{{"question", ""}, {"answer", ""}}}}}},
    {"day without closed",
     {{"business_hours", {{{"open", "09:00"}, {"closed", false}}}}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"business_hours", {{{"day", ""}, {"open", "09:00"}}}}}},
    {"empty nested record still written",
     {{"escalation_rules", json::object()}},
     {{"did_phone_e164", ""}, {"enabled", false}, {"escalation_rules", json::object()}}},
    {"unknown members kept, known pascal spelling not repeated",
     {{"Greeting", "Hi"}, {"voicemail_policy", {{"keep", true}}}, {"enabled", true}},
     {{"did_phone_e164", ""}, {"enabled", true}, {"greeting", "Hi"}, {"voicemail_policy", {{"keep", true}}}}},
};

class InboundAgentWrite : public ::testing::TestWithParam<WriteCase> {};

// Comparing JSON objects ignores the order of their members, so the rows fix the content and not
// the sequence of writing.
TEST_P(InboundAgentWrite, Writes) { EXPECT_EQ(read(GetParam().body).toUpdateJson(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, InboundAgentWrite, ::testing::ValuesIn(kWrites));

// A full record in snake case comes back unchanged from its own update body, and survives an edit.
TEST(InboundAgentRoundTrip, FullRecordAndAnEdit) {
  // An open day has no closed member and a closed day has no times, as the writer leaves out a
  // false flag and empty texts; otherwise the exact comparison below would fail.
  const json hours = {{{"day", "mon"}, {"open", "09:00"}, {"close", "17:00"}},
                      {{"day", "sun"}, {"closed", true}}};
  // The members carry values that are neither empty nor false, because those could be left out on
  // writing and the body would not come back equal. The routing has no ai_caller_phones for the
  // same reason: they are not written in this mode.
  const json body = {
      {"did_phone_e164", "+14155550100"},
      {"enabled", true},
      {"template_id", "salon"},
      {"business_profile",
       {{"name", "Acme Salon"},
        {"type", "salon"},
        {"address", "1 Main St"},
        {"timezone", "America/Los_Angeles"},
        {"email", "hi@acme.test"},
        {"website", "https://acme.test"}}},
      {"business_hours", hours},
      {"voice", "alloy"},
      {"locale", "en-US"},
      {"ai_model", "m1"},
      {"greeting", "Hello"},
      {"persona", "Friendly"},
      {"tone", "warm"},
      {"objective", "Book"},
      {"knowledge_base", {{{"question", "Parking?"}, {"answer", "Yes"}}}},
      {"service_catalog",
       {{{"name", "Cut"},
         {"duration_minutes", 30},
         {"price", "$40"},
         {"notes", "n"},
         {"working_hours", hours},
         {"assigned_employee_ids", {"emp_maria"}}}}},
      {"employees",
       {{{"employee_id", "emp_maria"},
         {"display_name", "Maria"},
         {"calendar_id", "c1"},
         {"calendar_name", "Maria's"},
         {"working_hours", hours},
         {"buffer_before_minutes", 5},
         {"buffer_after_minutes", 10},
         {"active", true}}}},
      {"constraints",
       {{"do_not_share", {"home"}}, {"do_not_discuss", {"law"}}, {"max_duration_seconds", 600}}},
      {"escalation_rules",
       {{"urgent_keywords", {"leak"}}, {"vip_numbers", {"+14155550101"}}, {"escalate_on_request", true}}},
      {"tool_selection", {{"built_in", {"end_call"}}, {"mcp", {{{"server_id", "s1"}}}}}},
      {"mcp_server_selections", {{{"server_id", "s1"}, {"enabled_tool_names", {"*"}}}}},
      {"routing",
       {{"mode", "no_answer_fallback"},
        {"answer_window", "always"},
        {"no_answer_seconds", 20},
        {"whitelist_phones", {"+14155550102"}},
        {"blacklist_phones", {"+14155550103"}}}},
      {"outcome_wiring",
       {{"notify_owner_sms", true},
        {"notify_owner_sms_phone", "+14155550104"},
        {"create_action_item", true},
        {"webhook", "https://hooks.test/x"},
        {"webhook_secret", "whsec_1"}}},
      {"calendar_bindings",
       {{"provider", "internal"},
        {"calendar_id", "c1"},
        {"calendar_name", "Main"},
        {"auto_create", true},
        {"working_hours", hours},
        {"slot_duration_minutes", 45},
        {"buffer_before_minutes", 5},
        {"buffer_after_minutes", 5},
        {"use_internal_store", true}}},
      {"record_calls", true},
      {"future_member", {1, 2, 3}},
  };
  const InboundAgent agent = read(body);
  EXPECT_EQ(agent.toUpdateJson(), body);
  // Reading the written body once more must give the same result, so repeated saves do not slowly
  // change the record.
  EXPECT_EQ(read(agent.toUpdateJson()).toUpdateJson(), agent.toUpdateJson());

  InboundAgent edited = agent;
  edited.greeting = "Welcome";
  // This removes the only entry. An empty knowledge base is left out of the update altogether
  // instead of being written as an empty list, hence the erase in the expected body.
  edited.knowledgeBase.erase(edited.knowledgeBase.begin());
  json expected = body;
  expected["greeting"] = "Welcome";
  expected.erase("knowledge_base");
  EXPECT_EQ(edited.toUpdateJson(), expected);
  // The member unknown to the client travels with the copied record, so an edit elsewhere does not
  // delete it on the service.
  EXPECT_EQ(edited.toUpdateJson()["future_member"], json({1, 2, 3}));
}

// What a newer service adds inside a part (a service, a staff member, their hours, the calendar, the rules)
// comes back from an edit of that part, after the members the client knows and never over them.
TEST(InboundAgentRoundTrip, UnknownMembersInsidePartsSurviveAnEdit) {
  // A nested object with a list inside shows that unknown values are kept whole, not only as plain
  // texts.
  const json extra = {{"colour", "teal"}, {"tags", {"a", "b"}}};
  // The unknown lunch member sits in a row that is used both at the top level and inside a
  // service, so keeping it has to work at both depths.
  const json hours = {{{"day", "mon"}, {"open", "09:00"}, {"close", "17:00"}, {"lunch", "12:00"}}};
  const json body = {
      {"did_phone_e164", ""},
      {"enabled", false},
      {"business_profile", {{"name", "Acme"}, {"vat_id", "GB1"}}},
      {"business_hours", hours},
      {"knowledge_base", {{{"question", "Q"}, {"answer", "A"}, {"source", "faq.md"}}}},
      {"service_catalog", {{{"name", "Cut"}, {"working_hours", hours}, {"extra", extra}}}},
      {"employees", {{{"employee_id", "e1"}, {"pronouns", "she"}}}},
      {"constraints", {{"max_duration_seconds", 60}, {"max_transfers", 2}}},
      {"escalation_rules", {{"escalate_on_request", true}, {"quiet_hours", true}}},
      {"routing", {{"mode", "always_ai"}, {"ring_group", "front"}}},
      {"outcome_wiring", {{"create_action_item", true}, {"email_digest", "daily"}}},
      {"calendar_bindings", {{"provider", "internal"}, {"slot_duration_minutes", 30}, {"color_id", 7}}},
  };
  const InboundAgent agent = read(body);
  // Before any edit, so that a loss found further down can be put down to the edit and not to the
  // reading.
  EXPECT_EQ(agent.toUpdateJson(), body);

  InboundAgent edited = agent;
  edited.serviceCatalog[0].name = "Colour";
  // Changes one member two levels down; the row's lunch and the service's extra must both survive
  // it.
  edited.serviceCatalog[0].workingHours[0].close = "18:00";
  edited.employees[0].displayName = "Maria";
  edited.knowledgeBase[0].answer = "B";
  edited.routing->mode = "time_based";
  const json written = edited.toUpdateJson();
  // The edited name and closing time replace the old ones, and the unknown members stay beside
  // them in the row they came from.
  EXPECT_EQ(
      written["service_catalog"][0],
      json({{"name", "Colour"},
            {"working_hours", {{{"day", "mon"}, {"open", "09:00"}, {"close", "18:00"}, {"lunch", "12:00"}}}},
            {"extra", extra}}));
  // display_name was not in the body that was read. Filling it in adds it without pushing out the
  // unknown pronouns.
  EXPECT_EQ(written["employees"][0],
            json({{"employee_id", "e1"}, {"display_name", "Maria"}, {"pronouns", "she"}}));
  EXPECT_EQ(written["knowledge_base"][0], json({{"question", "Q"}, {"answer", "B"}, {"source", "faq.md"}}));
  // ring_group stays although the mode it came with has changed: the client does not judge whether
  // an unknown member still fits.
  EXPECT_EQ(written["routing"], json({{"mode", "time_based"}, {"ring_group", "front"}}));
  EXPECT_EQ(written["business_profile"]["vat_id"], "GB1");
  EXPECT_EQ(written["calendar_bindings"]["color_id"], 7);

  // A member the client knows is never taken from what it kept: an emptied price stays out.
  InboundAgent cleared = read({{"service_catalog", {{{"name", "Cut"}, {"price", "$5"}}}}});
  // After clearing, the price is empty and so is not written. If the kept copy of the original
  // also held known members, "$5" would come back from there and the user could never remove a
  // price.
  cleared.serviceCatalog[0].price.clear();
  EXPECT_FALSE(cleared.toUpdateJson()["service_catalog"][0].contains("price"));
}

}  // namespace
}  // namespace velmora::receptionist
