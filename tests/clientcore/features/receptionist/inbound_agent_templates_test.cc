// The templates a receptionist is cloned from: reading the service's records (both spellings, the type
// checks of the members that are not kept), the display copy of the presets, the three sections, the numbers
// a receptionist may be made on, the sheet's first choice, the editor's location and the service lines.

#include "clientcore/features/receptionist/state/inbound_agent_templates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_setup.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;

// Wraps the body in a JsonReader and lets fromJson do the work. A member of a wrong type comes out
// as an exception, which the type checks below count on.
InboundAgentTemplate read(const json& body) {
  return InboundAgentTemplate::fromJson(engine::JsonReader(body));
}

TEST(InboundAgentTemplateJson, ReadsPascalCaseFirstAndSnakeCaseWhenThatIsAbsentOrNull) {
  // TemplateId is present but null, so template_id supplies the value. UserId and Tags come in
  // both spellings with different values, which shows that the PascalCase one wins when it holds
  // something.
  const InboundAgentTemplate one = read({{"TemplateId", nullptr},
                                         {"template_id", "sys_inbound_salon_v1"},
                                         {"UserId", "SYSTEM"},
                                         {"user_id", "someone"},
                                         {"Name", "Salon"},
                                         {"description", "Book cuts"},
                                         {"icon", "scissors"},
                                         {"Objective", "book"},
                                         {"service_catalog", {{{"name", "Cut"}, {"duration_minutes", 45}}}},
                                         {"Tags", {"common_request"}},
                                         {"tags", {"ignored"}}});
  EXPECT_EQ(one.templateId, "sys_inbound_salon_v1");
  EXPECT_EQ(one.userId, "SYSTEM");
  EXPECT_TRUE(one.isSystem());
  EXPECT_EQ(one.name, "Salon");
  EXPECT_EQ(one.description, "Book cuts");
  EXPECT_EQ(one.icon, "scissors");
  EXPECT_EQ(one.objective, "book");
  // Asserted rather than expected, since the next line indexes the first entry.
  ASSERT_EQ(one.serviceCatalog.size(), 1u);
  EXPECT_EQ(one.serviceCatalog[0].durationMinutes, 45);
  EXPECT_EQ(one.tags, std::vector<std::string>{"common_request"});

  // A body without members reads without failing: the id becomes an empty text, and a template
  // with no user id does not count as a system one.
  const InboundAgentTemplate empty = read(json::object());
  EXPECT_EQ(empty.templateId, "");
  EXPECT_FALSE(empty.isSystem());
  EXPECT_FALSE(read({{"user_id", "system"}}).isSystem()) << "the system mark is case-sensitive";
}

// Two rules meet here. A scalar of the wrong type, or a wrong element inside a list or object of
// the right kind, fails the read. A list or object member that is of another kind altogether does
// not. So tags holding "a" and 2 throw, while an object in place of the tags is let through.
TEST(InboundAgentTemplateJson, ChecksTheTypesOfEveryMemberAndReadsOtherListsLeniently) {
  struct Case {
    const char* name;
    json body;
    bool fails;
  };
  // Each failing body holds one wrong value, so the exception can come from nothing else. The
  // usage count takes a fraction such as 2.5 but not the text "7": the check is for a number, not
  // for a whole one.
  const std::vector<Case> cases{
      {"a number as category, which is never shown", {{"Category", 3}}, true},
      {"a list as greeting", {{"greeting", json::array()}}, true},
      {"a text as usage count", {{"usage_count", "7"}}, true},
      {"a number as name", {{"name", 1}}, true},
      {"a flag as template id", {{"template_id", true}}, true},
      {"a tag that is no text", {{"tags", {"a", 2}}}, true},
      {"a knowledge entry with a number as question", {{"knowledge_base", {{{"question", 5}}}}}, true},
      {"routing defaults with a number as mode", {{"routing_defaults", {{"mode", 1}}}}, true},
      {"a fraction as usage count", {{"UsageCount", 2.5}}, false},
      {"an object as tags", {{"tags", json::object()}}, false},
      {"a text as service catalog", {{"service_catalog", "none"}}, false},
      {"a list as routing defaults", {{"routing_defaults", json::array()}}, false},
      {"nulls everywhere", {{"Name", nullptr}, {"Category", nullptr}, {"Tags", nullptr}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails) {
      EXPECT_ANY_THROW(read(c.body));
    } else {
      EXPECT_NO_THROW(read(c.body));
    }
  }
  // The loop shows only that a text here does not throw; this shows that it leaves the catalog
  // empty.
  EXPECT_TRUE(read({{"service_catalog", "none"}}).serviceCatalog.empty());
}

// A list of another type fails; an element that is no template, or does not read, costs that element only.
TEST(InboundAgentTemplateJson, TheListKeepsOnlyTheTemplatesThatRead) {
  // A missing list and a null one both count as no templates.
  EXPECT_TRUE(inboundAgentTemplatesOf(json::object()).empty());
  EXPECT_TRUE(inboundAgentTemplatesOf({{"templates", nullptr}}).empty());
  EXPECT_EQ(inboundAgentTemplatesOf({{"templates", {{{"template_id", "a"}}, {{"template_id", "b"}}}}}).size(),
            2u);
  // The 7 is dropped and the template before it stays, so the size is 1 and not 2.
  EXPECT_EQ(inboundAgentTemplatesOf({{"templates", {{{"template_id", "a"}}, 7}}}).size(), 1u);
  // The number as Category makes this template fail to read, as in the test above. The failure
  // stays inside the element, so the list comes back empty instead of throwing.
  EXPECT_TRUE(inboundAgentTemplatesOf({{"templates", {{{"template_id", "a"}, {"Category", 1}}}}}).empty());
  // A text as service_catalog reads as an empty catalog, but a text in place of the whole template
  // list throws.
  EXPECT_ANY_THROW(inboundAgentTemplatesOf({{"templates", "all"}}));
}

// Holds the catalog for the tests that compare shown words, the setup summaries further down
// included.
class TemplateTexts : public ::testing::Test {
 protected:
  // The locale is fixed to English because the expected words are written out in English; the
  // machine's own locale must not decide them.
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

TEST_F(TemplateTexts, PresetsShowTheCatalogsWordsAndEverythingElseItsOwn) {
  struct Case {
    const char* userId;
    const char* templateId;
    TemplateDisplayCopy expected;
  };
  // The first two pair the SYSTEM owner with a preset id the catalog has words for. The other
  // three keep the stored copy: a v1 restaurant id, a v2 salon id, and a preset's id under a
  // user's ownership. The version suffix and the owner are therefore both part of the match.
  const std::vector<Case> cases{
      {"SYSTEM",
       "sys_inbound_restaurant_v2",
       {"Share a restaurant reservation link",
        "Send guests your booking page and answer questions about the restaurant."}},
      {"SYSTEM",
       "sys_inbound_generic_v1",
       {"Take messages", "Get the caller’s name, number and message for your team."}},
      {"SYSTEM", "sys_inbound_restaurant_v1", {"Stored name", "Stored text"}},
      {"SYSTEM", "sys_inbound_salon_v2", {"Stored name", "Stored text"}},
      {"user-1", "sys_inbound_salon_v1", {"Stored name", "Stored text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    InboundAgentTemplate one;
    one.userId = c.userId;
    one.templateId = c.templateId;
    // Stored words that differ from the catalog's, so the result shows which source was used.
    one.name = "Stored name";
    one.description = "Stored text";
    EXPECT_EQ(InboundAgentTemplateLabels::displayCopy(one, *texts), c.expected);
  }
}

TEST_F(TemplateTexts, ServiceLinesLeaveOutZeroMinutesAndAnEmptyPrice) {
  // Name, minutes and price are joined by a middle dot in this order. In the two lines below a
  // part that is missing takes its dot with it.
  EXPECT_EQ(templateServiceLine({.name = "Cut", .durationMinutes = 45, .price = "$65"}, *texts),
            "Cut · 45 min · $65");
  EXPECT_EQ(templateServiceLine({.name = "Consult", .durationMinutes = 0}, *texts), "Consult");
  // No duration is given here, so a service's default minutes must count as none.
  EXPECT_EQ(templateServiceLine({.name = "Colour", .price = "from $90"}, *texts), "Colour · from $90");
}

// Fills in just what the sections are formed from, the owner and the tags, plus the id by which
// the test recognises a template.
InboundAgentTemplate made(const char* id, const char* user, std::vector<std::string> tags = {}) {
  InboundAgentTemplate one;
  one.templateId = id;
  one.userId = user;
  one.tags = std::move(tags);
  return one;
}

TEST(TemplateSections, CommonRequestsThenTheUsersOwnThenTheRestInTheOrderReceived) {
  // The groups are interleaved so that the result shows both the grouping and the order kept
  // within a group. "mine-tagged" carries the common tag but belongs to a user, and ownership
  // decides. "common-1" has the tag in second place, so a look at the first tag alone would miss
  // it.
  const std::vector<InboundAgentTemplate> list{
      made("more-1", "SYSTEM"),
      made("mine-tagged", "user-1", {"common_request"}),
      made("common-1", "SYSTEM", {"x", "common_request"}),
      made("mine", "user-1"),
      made("common-2", "SYSTEM", {"common_request"}),
  };
  const std::vector<TemplateSection> sections = templateSections(list);
  // The indexes below need three sections, so a wrong count has to end the test here.
  ASSERT_EQ(sections.size(), 3u);
  const auto ids = [](const TemplateSection& section) {
    std::vector<std::string> out;
    for (const InboundAgentTemplate& one : section.templates) out.push_back(one.templateId);
    return out;
  };
  EXPECT_EQ(sections[0].kind, TemplateSectionKind::commonRequests);
  EXPECT_EQ(ids(sections[0]), (std::vector<std::string>{"common-1", "common-2"}));
  EXPECT_EQ(sections[1].kind, TemplateSectionKind::yours);
  EXPECT_EQ(ids(sections[1]), (std::vector<std::string>{"mine-tagged", "mine"}));
  EXPECT_EQ(ids(sections[2]), std::vector<std::string>{"more-1"});

  // A section without templates is left out rather than returned empty: one untagged system
  // template gives a single section, and no templates give none.
  const std::vector<TemplateSection> onlyMore = templateSections({made("a", "SYSTEM")});
  ASSERT_EQ(onlyMore.size(), 1u);
  EXPECT_EQ(onlyMore[0].kind, TemplateSectionKind::more);
  EXPECT_TRUE(templateSections({}).empty());
}

// One entry of the readiness numbers. Only did_ready varies; caller_ready stays false throughout,
// so a number can be offered for a receptionist without being ready as a caller.
json readyNumber(const char* phone, bool didReady) {
  return {
      {"phone", phone}, {"label", ""}, {"purchased", true}, {"caller_ready", false}, {"did_ready", didReady}};
}

// Everything available and eligible, with the numbers given.
onboarding::WorkflowReadiness readiness(json numbers, bool receptionistAvailable = true) {
  json availability = json::object();
  json eligibility = json::object();
  // The services share the same two entries, so a test changes one condition at a time against a
  // readiness where nothing else stands in the way.
  for (const char* service :
       {"receptionist", "ai_live", "recording", "job_call", "pstn_outbound", "sms", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  // Has to come after the loop, which sets this entry to true. The eligibility is left as it is,
  // so passing false tests the availability alone.
  availability["receptionist"] = receptionistAvailable;
  return onboarding::WorkflowReadiness::fromJson({{"user_id", "user-1"},
                                                  {"checked_at", "2031-01-05T10:00:00Z"},
                                                  {"available_credits", 5},
                                                  {"reserved_credits", 0},
                                                  {"did_capacity", 1},
                                                  {"numbers", std::move(numbers)},
                                                  {"service_availability", availability},
                                                  {"service_eligibility", eligibility}},
                                                 false);
}

TEST(TemplateCloneNumbers, OffersTheReadyNumbersOrSendsTheUserToSetUp) {
  using Numbers = std::optional<std::vector<std::string>>;
  // Despite the name there are three numbers; two of them are ready, with the one that is not in
  // the middle.
  const json two = json::array({readyNumber("+14155550101", true), readyNumber("+14155550102", false),
                                readyNumber("+14155550103", true)});
  EXPECT_EQ(cloneNumbersFrom(readiness(two), ""), (Numbers{{"+14155550101", "+14155550103"}}));
  // A given number that is ready does not narrow the offer: both ready numbers come back, and the
  // choice between them is left to initialCloneSelection.
  EXPECT_EQ(cloneNumbersFrom(readiness(two), "+14155550103"), (Numbers{{"+14155550101", "+14155550103"}}));
  // The two other numbers are ready, yet the result is nullopt. A given number that cannot be used
  // sends the user to set up instead of falling back to another.
  EXPECT_EQ(cloneNumbersFrom(readiness(two), "+14155550102"), std::nullopt) << "a number that is not ready";
  EXPECT_EQ(cloneNumbersFrom(readiness(two, false), ""), std::nullopt) << "the service is not available";
  EXPECT_EQ(cloneNumbersFrom(readiness(json::array()), ""), std::nullopt) << "no number at all";
}

TEST(TemplateCloneNumbers, TheSheetStartsOnTheGivenOrOnlyNumber) {
  struct Case {
    std::vector<std::string> numbers;
    std::string initial;
    std::string selected;
    bool fixed;
  };
  // A given number is selected and fixed, even with others to choose from. Without one, a single
  // number is selected and fixed, and two leave the selection empty and open. With no numbers the
  // selection is empty but still fixed, as there is nothing to choose.
  const std::vector<Case> cases{
      {{"+1a", "+1b"}, "+1b", "+1b", true},
      {{"+1a"}, "", "+1a", true},
      {{"+1a", "+1b"}, "", "", false},
      {{}, "", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initialCloneSelection(c.numbers, c.initial), c.selected);
    EXPECT_EQ(cloneNumberIsFixed(c.numbers, c.initial), c.fixed);
  }
}

TEST(TemplateCloneNumbers, TheEditorOpensWithTheFlowsFlagAndAFirstRunWins) {
  // The second argument asks for first_run and the third for preview. When both are set only
  // first_run is written, so the location carries at most one flag.
  EXPECT_EQ(templateAgentRoute("rcp_1", false, false), "/inbound-agents/rcp_1");
  EXPECT_EQ(templateAgentRoute("rcp_1", false, true), "/inbound-agents/rcp_1?preview=1");
  EXPECT_EQ(templateAgentRoute("rcp_1", true, true), "/inbound-agents/rcp_1?first_run=1");
  // The slash in the id is percent-encoded, which keeps the id a single path segment.
  EXPECT_EQ(templateAgentRoute("a/b", false, false), "/inbound-agents/a%2Fb");
}

}  // namespace
}  // namespace velmora::receptionist

namespace velmora::receptionist {
namespace {

using S = SetupSection;

// Sets the tools and the routing only when they are given, so withTools({}) is a receptionist with
// nothing but a template id. That id is the same in each case, which leaves tools, mode, keywords
// and answers to explain the differing priorities.
InboundAgent withTools(std::vector<std::string> tools, std::string mode = "") {
  InboundAgent agent;
  agent.templateId = "sys_inbound_salon_v1";
  if (!tools.empty()) agent.toolSelection = ToolSelection{.builtIn = std::move(tools)};
  if (!mode.empty()) agent.routing = InboundAgentRouting{.mode = mode};
  return agent;
}

TEST(ReceptionistSetup, PrioritiesFollowWhatTheReceptionistDoes) {
  // Urgent keywords and answers are not covered by withTools, so these two are prepared ahead of
  // the table.
  InboundAgent urgent = withTools({});
  urgent.escalationRules = EscalationRules{.urgentKeywords = {"flood"}};
  InboundAgent answers = withTools({});
  answers.knowledgeBase = {{"Parking?", "Behind the shop."}};
  struct Case {
    const char* name;
    InboundAgent agent;
    std::vector<S> priorities;
    std::vector<S> preview;
  };
  // Booking leads with services, hours, staff and calendar, and routing by time then adds routing
  // as a fifth. The previews fit one running order of routing, transfers, tools, limits and
  // business: the priorities are taken out and the first three of the rest are shown. With hours,
  // routing and transfers as priorities, that leaves tools, limits and business.
  const std::vector<Case> cases{
      {"books and routes by time",
       withTools({"book_appointment"}, "time_based"),
       {S::services, S::hours, S::staff, S::calendar, S::routing},
       {S::transfers, S::tools, S::limits}},
      {"books",
       withTools({"book_appointment"}),
       {S::services, S::hours, S::staff, S::calendar},
       {S::routing, S::transfers, S::tools}},
      {"routes by time",
       withTools({}, "time_based"),
       {S::hours, S::routing, S::transfers},
       {S::tools, S::limits, S::business}},
      {"urgent keywords",
       urgent,
       {S::instructions, S::transfers, S::outcomes},
       {S::routing, S::tools, S::limits}},
      {"nothing yet",
       withTools({}),
       {S::instructions, S::outcomes, S::routing},
       {S::transfers, S::tools, S::limits}},
      {"answers", answers, {S::answers, S::hours, S::business}, {S::routing, S::transfers, S::tools}},
      {"text follow-ups without answers",
       withTools({"send_sms_followup"}),
       {S::answers, S::hours, S::business},
       {S::routing, S::transfers, S::tools}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<S> priorities = setupPriorities(c.agent);
    EXPECT_EQ(priorities, c.priorities);
    const std::vector<S> others = otherSections(priorities);
    // The sizes have to add up to the full set, so a section left out of both lists, or put in
    // both, changes the sum.
    EXPECT_EQ(others.size() + priorities.size(), allSetupSections().size());
    EXPECT_EQ(morePreview(others), c.preview);
  }
  // The text form is compared exactly, with its leading underscore and type name.
  EXPECT_EQ(toString(S::transfers), "_SetupSection.transfers");
  EXPECT_EQ(setupSectionOfField("greeting"), S::instructions);
  EXPECT_EQ(setupSectionOfField("webhook"), S::outcomes);
  EXPECT_EQ(setupSectionOfField("whitelist"), S::routing);
  // A field can belong to no section: business_name gives nullopt although there is a business
  // section.
  EXPECT_EQ(setupSectionOfField("business_name"), std::nullopt);
}

TEST_F(TemplateTexts, SummariesShowTheWorkingCopy) {
  InboundAgent agent;
  agent.templateId = "sys_inbound_restaurant_v2";
  agent.objective = "book tables";
  // The blank question is there to be skipped. The third entry asks for the reservation link and
  // has only a space as its answer; it must stay at index 2, where the test fills the answer in
  // below.
  agent.knowledgeBase = {{"  ", "ignored"}, {"Parking?", "Yes"}, {"Where can I reserve a table?", " "}};
  agent.serviceCatalog = {{.name = "Tasting menu"}, {.name = " "}, {.name = "Lunch", .durationMinutes = 30}};
  agent.outcomeWiring = OutcomeWiring{.notifyOwnerSMS = true, .createActionItem = true};
  // While the link's answer is blank, the prompt for it takes the place of the questions, even
  // though "Parking?" is already answered.
  EXPECT_EQ(setupSummary(S::answers, agent, *texts, std::nullopt), "Add your reservation link");
  agent.knowledgeBase[2].answer = "https://book.example/table";
  EXPECT_EQ(setupSummary(S::answers, agent, *texts, std::nullopt), "Parking? · Where can I reserve a table?");
  // The service with a blank name is dropped, and the others read as service lines, without
  // minutes where none are set.
  EXPECT_EQ(setupSummary(S::services, agent, *texts, std::nullopt), "Tasting menu   /   Lunch · 30 min");
  EXPECT_EQ(setupSummary(S::services, InboundAgent{}, *texts, std::nullopt), "Add service");
  // The business hours' zone by its city and offset, never the raw identifier.
  agent.businessProfile = BusinessProfile{};
  agent.businessProfile->timezone = "America/Los_Angeles";
  // Only the start is compared, because the offset of this zone changes with daylight saving time
  // between eight and seven hours behind GMT.
  EXPECT_TRUE(setupSummary(S::hours, agent, *texts, std::nullopt).starts_with("Los Angeles · GMT-"))
      << setupSummary(S::hours, agent, *texts, std::nullopt);
  EXPECT_EQ(setupSummary(S::staff, InboundAgent{}, *texts, std::nullopt),
            "Add staff so callers can book with a specific person.");
  EXPECT_EQ(setupSummary(S::calendar, InboundAgent{}, *texts, std::nullopt),
            "Appointments are booked on your Velmora calendar.");
  EXPECT_EQ(setupSummary(S::outcomes, agent, *texts, std::nullopt), "Text me a summary · Create action item");
  EXPECT_EQ(setupSummary(S::routing, agent, *texts, std::nullopt), "Call handling not set");
  // Routing that is not set has words of its own, but limits give an empty text.
  EXPECT_EQ(setupSummary(S::limits, agent, *texts, std::nullopt), "");

  // A preset's objective left as it was shows the preset's words; a changed one shows itself.
  InboundAgentTemplate preset;
  preset.templateId = "sys_inbound_restaurant_v2";
  preset.userId = "SYSTEM";
  preset.objective = "book tables";
  // The receptionist's objective equals the preset's, so the words come from the catalog, the same
  // ones displayCopy gives for this id and owner.
  EXPECT_EQ(setupSummary(S::instructions, agent, *texts, preset),
            "Send guests your booking page and answer questions about the restaurant.");
  // Without the preset there is nothing to compare with, so the same objective is shown as it
  // stands.
  EXPECT_EQ(setupSummary(S::instructions, agent, *texts, std::nullopt), "book tables");
  agent.objective = "take orders";
  EXPECT_EQ(setupSummary(S::instructions, agent, *texts, preset), "take orders");

  FAQEntry link{"Where can I reserve a table?", ""};
  // The question must match in its exact case and the template must be the v2 restaurant one. An
  // empty answer does not matter, since the entry is recognised before the link is filled in.
  EXPECT_TRUE(isReservationLink(agent, link));
  EXPECT_FALSE(isReservationLink(agent, {"where can I reserve a table?", ""}));
  agent.templateId = "sys_inbound_restaurant_v1";
  EXPECT_FALSE(isReservationLink(agent, link));
}

}  // namespace
}  // namespace velmora::receptionist
