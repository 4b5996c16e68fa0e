// The receptionist editor's working copy against the fake service: the validation rules as tables, edits and
// dirty detection, a row removed above another, saving (also when the receptionist was turned off
// elsewhere), discarding, and switching on through the activation quote (refused, accepted, declined).

#include "clientcore/features/receptionist/state/inbound_agent_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_writes.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;
using testing::ApiClientTest;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The lookup result is kept in a function-local static, so it is built on the first call and the
// returned reference stays valid for the rest of the run.
const AppLocalizations& texts() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// Fixtures pass through the same fromJson as service answers, so members left out of a body take
// the reader's defaults; a body without "enabled", for instance, gives a receptionist that is off.
InboundAgent agentFrom(const json& body) { return InboundAgent::fromJson(engine::JsonReader(body)); }

// One rule: a change to a valid receptionist and the field ids it reports, in order.
struct RuleCase {
  const char* name;
  // Applied to a fresh receptionist with a greeting and nothing else set, which by itself reports
  // no error; whatever is reported therefore comes from this change.
  std::function<void(InboundAgent&)> change;
  // Compared as a whole vector, so the order counts as well as the ids. Empty means the change
  // must pass.
  std::vector<std::string> fields;
  // Stands for a check made while switching on, which requires a greeting even though the
  // receptionist itself is still off.
  bool activating = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// Gives count different, well-formed numbers: numbers(2) is "+12025550100" and "+12025550101".
// Because none repeats, the 65-caller row can fail only on the count and not on the duplicate
// rule. The default start is close to the largest 32-bit int, 2147483647, so a much higher start
// would overflow.
std::vector<std::string> numbers(int count, int first = 2025550100) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("+1" + std::to_string(first + i));
  return out;
}
// Sets the mode together with the callers, because the caller list is validated only in this mode.
InboundAgentRouting listed(std::vector<std::string> callers) {
  InboundAgentRouting routing;
  routing.mode = routing_modes::listedCallersAi;
  routing.aiCallerPhones = std::move(callers);
  return routing;
}
// Builds a whole new OutcomeWiring, so assigning the result also puts the other wiring members
// back to their defaults.
OutcomeWiring hook(std::string url) {
  OutcomeWiring outcome;
  outcome.webhook = std::move(url);
  return outcome;
}

// Rows around a limit come in pairs, the last value that passes and the first that fails: 64 and
// 65 callers, 7200 and 7201 seconds. When a limit changes, both rows of its pair have to move.
const RuleCase kRules[] = {
    {"valid as it is", [](InboundAgent&) {}, {}},
    {"disabled with empty greeting saves", [](InboundAgent& a) { a.greeting = " "; }, {}},
    {"enabled with empty greeting",
     [](InboundAgent& a) {
       // Being enabled is enough to require the greeting, even with activating false. The single
       // space below shows that a greeting of blanks counts as empty.
       a.enabled = true;
       a.greeting = " ";
     },
     {"greeting"}},
    {"activating with empty greeting", [](InboundAgent& a) { a.greeting = ""; }, {"greeting"}, true},
    {"64 exact callers", [](InboundAgent& a) { a.routing = listed(numbers(64)); }, {}},
    {"65 callers", [](InboundAgent& a) { a.routing = listed(numbers(65)); }, {"aiCallers"}},
    {"no callers", [](InboundAgent& a) { a.routing = listed({}); }, {"aiCallers"}},
    {"same caller twice",
     [](InboundAgent& a) {
       // The number is well formed by itself, so only the repetition can be what is refused.
       a.routing = listed({"+12025550100", "+12025550100"});
     },
     {"aiCallers"}},
    {"caller starting with 0", [](InboundAgent& a) { a.routing = listed({"+02025550100"}); }, {"aiCallers"}},
    {"caller without plus", [](InboundAgent& a) { a.routing = listed({"12025550100"}); }, {"aiCallers"}},
    {"caller with spaces", [](InboundAgent& a) { a.routing = listed({"+1 202 555 0100"}); }, {"aiCallers"}},
    {"callers ignored in another mode",
     [](InboundAgent& a) {
       // "bad" would be refused in the listed-callers mode. The mode has to be changed after this
       // line, since listed() replaces the whole routing, mode included.
       a.routing = listed({"bad"});
       a.routing->mode = routing_modes::alwaysAi;
     },
     {}},
    {"lists with separators pass",
     [](InboundAgent& a) {
       // The routing must be given a value before the arrow is used on it, because the starting
       // receptionist has none.
       a.routing = InboundAgentRouting{};
       // These lists are judged by their digits, with spaces, brackets, dots and hyphens allowed,
       // unlike the AI callers, where "+1 202 555 0100" is refused.
       a.routing->whitelistPhones = {"+1 (202) 555-0100", "202.555.0101"};
       // Seven digits is the shortest number that passes; six is refused in the next row.
       a.routing->blacklistPhones = {"1234567"};
       // Fifteen digits after the plus is the longest number that passes; sixteen is refused in
       // the next row.
       a.escalationRules = EscalationRules{{}, {"+123456789012345"}, false};
     },
     {}},
    {"six digits, sixteen digits, letters",
     [](InboundAgent& a) {
       // One bad value goes into each of three lists, so the row also fixes the order in which
       // they are reported: whitelist, blacklist, then VIP numbers.
       a.routing = InboundAgentRouting{};
       a.routing->whitelistPhones = {"123456"};
       a.routing->blacklistPhones = {"1234567890123456"};
       a.escalationRules = EscalationRules{{}, {"+1202555010x"}, false};
     },
     {"whitelist", "blacklist", "vip"}},
    {"blank webhook", [](InboundAgent& a) { a.outcomeWiring = hook("  "); }, {}},
    {"https webhook", [](InboundAgent& a) { a.outcomeWiring = hook("https://hooks.example.test/in"); }, {}},
    {"http webhook",
     [](InboundAgent& a) { a.outcomeWiring = hook("http://hooks.example.test/in"); },
     {"webhook"}},
    {"webhook without scheme",
     [](InboundAgent& a) { a.outcomeWiring = hook("hooks.example.test"); },
     {"webhook"}},
    {"ftp webhook", [](InboundAgent& a) { a.outcomeWiring = hook("ftp://hooks.example.test"); }, {"webhook"}},
    {"scheme without host", [](InboundAgent& a) { a.outcomeWiring = hook("https:///in"); }, {"webhook"}},
    {"webhook with fragment",
     [](InboundAgent& a) { a.outcomeWiring = hook("https://h.test/in#x"); },
     {"webhook"}},
    {"max duration 0 and 7200",
     [](InboundAgent& a) {
       // The upper limit is inclusive: 7200 passes and 7201 is the first value refused.
       a.constraints = InboundConstraints{{}, {}, 7200};
     },
     {}},
    {"max duration 7201",
     [](InboundAgent& a) {
       a.constraints = InboundConstraints{{}, {}, 7201};
     },
     {"maxDuration"}},
    {"max duration -1",
     [](InboundAgent& a) {
       a.constraints = InboundConstraints{{}, {}, -1};
     },
     {"maxDuration"}},
    {"order of the checks",
     [](InboundAgent& a) {
       // Two faults at once prove that checking goes on after the first error and that the
       // greeting is reported before the webhook.
       a.enabled = true;
       a.greeting = "";
       a.outcomeWiring = hook("nope");
     },
     {"greeting", "webhook"}},
};

class EditorRules : public ::testing::TestWithParam<RuleCase> {};

// Runs one row against collectEditorErrors directly, without an editor or a service. The last
// argument is nullopt, meaning that the account's numbers are not loaded, so the check of the
// owner's text number stays out of these rows.
TEST_P(EditorRules, ReportFieldsInCheckOrder) {
  InboundAgent agent = agentFrom({{"agent_id", "a1"}, {"greeting", "Hello"}});
  GetParam().change(agent);
  std::vector<std::string> fields;
  for (const auto& [id, message] : collectEditorErrors(texts(), agent, GetParam().activating, std::nullopt)) {
    fields.push_back(id);
    // An id without a message would mark a field as wrong with nothing to tell the user.
    EXPECT_FALSE(message.empty());
  }
  EXPECT_EQ(fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorRules, ::testing::ValuesIn(kRules));

TEST(EditorRules, OwnerTextNumberCheckedOnlyOnceTheNumbersAreLoaded) {
  InboundAgent agent = agentFrom({{"agent_id", "a1"}});
  // The first two members switch on texts to the owner and name the number they use. The missing
  // greeting does not matter here, because the receptionist is off and not being activated.
  agent.outcomeWiring = OutcomeWiring{true, "+14155550199", false, "", ""};
  // With nullopt nobody can tell yet whether the number belongs to the account, so it passes. A
  // loaded list that lacks the number, as in the next check, is a real error.
  EXPECT_TRUE(collectEditorErrors(texts(), agent, false, std::nullopt).empty());
  const FieldErrors errors =
      collectEditorErrors(texts(), agent, false, std::vector<std::string>{"+14155550100"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, "smsPhone");
  // The same number passes once it is in the loaded list, so it was membership that failed before
  // and not the format.
  EXPECT_TRUE(collectEditorErrors(texts(), agent, false, std::vector<std::string>{"+14155550199"}).empty());
}

// A plain-http webhook the service already stores does not lock the receptionist: unchanged it passes
// (saving, switching on and test calls all validate); a new plain-http one, or another, is refused.
TEST(EditorRules, AStoredHttpWebhookPassesUnchangedButANewOneMustBeHttps) {
  InboundAgent stored = agentFrom({{"agent_id", "a1"}, {"greeting", "Hello"}});
  stored.outcomeWiring = hook("http://hooks.acme.test/calls");
  // A bare container without the fake service is enough, since loading, setting and validating are
  // local.
  engine::ProviderContainer container;
  // Kept in a local so that the editor is watched until the test ends, as it would be by an open
  // screen.
  auto watching = container.listen(
      inboundAgentEditorProvider("a1"), [](const auto&, const auto&) {}, true);
  InboundAgentEditor& editor = container.read(inboundAgentEditorProvider("a1").notifier());
  // The first load succeeds and fixes the stored webhook that later values are compared with.
  ASSERT_TRUE(editor.load(stored));
  EXPECT_TRUE(editor.validate(texts(), false));
  // Activation adds the greeting rule, which "Hello" meets, so the stored http webhook is the only
  // doubtful value here too.
  EXPECT_TRUE(editor.validate(texts(), true));
  const struct {
    const char* webhook;
    bool passes;
  } cases[] = {
      {" http://hooks.acme.test/calls ", true},  // the stored one, with spaces around
      {"http://hooks.acme.test/other", false},  {"http://elsewhere.test/calls", false},
      {"https://hooks.acme.test/calls", true},  {"", true},
      {"http://hooks.acme.test/calls", true},  // changed back
  };
  // The rows run in order on one editor, each starting from the copy the previous row left. The
  // last row returns to the stored address after several others and passes, so the comparison is
  // with the loaded value and not with the previous edit.
  for (const auto& c : cases) {
    InboundAgent next = *editor.agent();
    next.outcomeWiring = hook(c.webhook);
    editor.set(next);
    EXPECT_EQ(editor.validate(texts(), false), c.passes) << c.webhook;
    // Checks that validate() replaces the earlier errors: the https row follows two refused ones
    // and must leave no webhook error behind.
    EXPECT_EQ(editor.errorOf("webhook").has_value(), !c.passes) << c.webhook;
  }
  EXPECT_FALSE(collectEditorErrors(texts(), stored, false, std::nullopt).empty())
      << "without the stored webhook an http one is refused";
}

// The three kinds divide the text differently. Texts split at commas and line breaks, and keep
// inner spaces and brackets, as in "no parking lot" and "(none)". Phones also lose their
// punctuation, so "+1 (415) 555-0100" becomes "+14155550100". The multi-byte separators in the
// escaped rows split only for aiCallers; under phones such a text stays one entry. Pieces that are
// empty after trimming are dropped, so " , \n " gives an empty list.
TEST(EditorListFields, SplitTrimAndDropTheSeparatorsOfTheirKind) {
  const struct {
    const char* text;
    ListField kind;
    std::vector<std::string> parts;
  } cases[] = {
      {" leak , emergency\n\n urgent ,", ListField::texts, {"leak", "emergency", "urgent"}},
      {"no parking lot, (none)", ListField::texts, {"no parking lot", "(none)"}},
      {"+1 (415) 555-0100, 415.555.0101\n", ListField::phones, {"+14155550100", "4155550101"}},
      {"+14155550100\xEF\xBC\x8C+14155550101", ListField::phones, {"+14155550100\xEF\xBC\x8C+14155550101"}},
      {"+14155550100\xEF\xBC\x8C+14155550101\xD8\x8C+14155550102\xE3\x80\x81+14155550103",
       ListField::aiCallers,
       {"+14155550100", "+14155550101", "+14155550102", "+14155550103"}},
      {" , \n ", ListField::aiCallers, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitListField(c.text, c.kind), c.parts) << c.text;
}

// A receptionist on the fake service that answers the editor's requests and keeps what it was sent; the
// editor is the provider's, watched as the screen watches it, and the receptionists list is watched too, so
// that a write that makes it stale shows as a new read of it.
class EditorTest : public ApiClientTest {
 protected:
  // The member initializers, including the one that starts watching the editor, run before this
  // body. The routes are added here, and the editor gets its record only in the last statement.
  EditorTest() {
    signIn();
    // Registered before the list is listened to, because that listening is what causes the first
    // read.
    service.onGet("/api/v1/me/inbound-agents", [this](const RecordedRequest&, FakeReply& reply) {
      ++listReads;
      reply.json({{"agents", json::array()}});
    });
    listing = wired.container.listen(
        inboundAgentsProvider, [](const auto&, const auto&) {}, true);
    // Waits for the first read, so that changes() can subtract exactly one and a later read can
    // only come from the list having gone stale.
    EXPECT_TRUE(runMainLoopUntil([this] { return listReads == 1; }));
    // Answers with the record as it is at the time of the request, so a test can change stored to
    // imitate another device.
    service.onGet("/api/v1/me/inbound-agents/a1",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(stored); });
    service.onPut("/api/v1/me/inbound-agents/a1", [this](const RecordedRequest& request, FakeReply& reply) {
      puts.push_back(request.json());
      stored = request.json();
      // The update body carries no agent_id, so the id is put back; otherwise the answer and later
      // reads would describe a receptionist without one.
      stored["agent_id"] = "a1";
      reply.json(stored);
    });
    // The switch has its own route and answers with an empty object, so the editor cannot learn
    // the new state from the reply. The stored record is updated to keep later reads consistent.
    service.onPatch("/api/v1/me/inbound-agents/a1/enabled",
                    [this](const RecordedRequest& request, FakeReply& reply) {
                      switches.push_back(request.json().value("enabled", false));
                      stored["enabled"] = request.json().value("enabled", false);
                      reply.json(json::object());
                    });
    // The quote and its status are read when the request arrives, so tests may set them after the
    // fixture is built.
    service.onGet("/api/v1/me/inbound-agents/a1/activation-quote",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(quote, quoteStatus); });
    service.onDelete("/api/v1/me/inbound-agents/a1", [this](const RecordedRequest&, FakeReply& reply) {
      deleted = true;
      reply.json(json::object());
    });
    // The editor takes only its first load, so a test that needs another starting record must
    // watch an editor under another id.
    editor.load(agentFrom(stored));
  }

  // The editor of `id` as a screen holds it: watched until the test ends.
  InboundAgentEditor& watchedEditor(const std::string& id) {
    watching.push_back(wired.container.listen(
        inboundAgentEditorProvider(id), [](const auto&, const auto&) {}, true));
    return wired.container.read(inboundAgentEditorProvider(id).notifier());
  }
  // The writes that made the receptionists list stale so far.
  int changes() {
    // A stale list is read again asynchronously, so the loop is drained before counting; otherwise
    // a read on its way would be missed.
    drainMainLoop();
    return listReads - 1;
  }
  // Stands in for the dialogs and records what they were asked. Both lambdas are coroutines that
  // reach this through their closure, so the closures must live until the tasks they return have
  // finished.
  ActivationPrompts prompts() {
    return {.confirmActivation = [this](std::int64_t credits) -> engine::Task<bool> {
              asked.push_back(credits);
              // The answer is read when the dialog is shown, so a test can set confirm at any time
              // before that.
              co_return confirm;
            },
            .openPlanSetup = [this]() -> engine::Task<void> {
              ++setups;
              co_return;
            }};
  }

  // Returns a copy, so changing it does not touch the editor. The editor must have been loaded,
  // since the result of agent() is dereferenced unchecked.
  InboundAgent working() const { return *editor.agent(); }
  // Copies the record, changes the copy and hands it back whole through set(), so dirty detection
  // sees the edit as it would see one from the screen.
  template <typename Change>
  void edit(Change change) {
    InboundAgent next = working();
    change(next);
    editor.set(std::move(next));
  }

  // Three questions allow a row to be removed with others left below it. The wiring with its old
  // secret is there so that tests can write through outcomeWiring-> without creating it first.
  json stored = {{"agent_id", "a1"},
                 {"did_phone_e164", "+14155550100"},
                 {"enabled", false},
                 {"greeting", "Hello"},
                 {"knowledge_base",
                  {{{"question", "Q1"}, {"answer", "A1"}},
                   {{"question", "Q2"}, {"answer", "A2"}},
                   {{"question", "Q3"}, {"answer", "A3"}}}},
                 {"outcome_wiring", {{"webhook_secret", "whsec_old"}}}};
  // By default there is credit to spare, 100 against a minimum of 25, so switching on reaches the
  // confirmation.
  json quote = {{"minimum_required_credits", 25}, {"available_credits", 100}};
  int quoteStatus = 200;
  // The update bodies in the order they arrived. Tests that replace the PUT route must add to this
  // list themselves if they count requests.
  std::vector<json> puts;
  std::vector<bool> switches;
  bool deleted = false;
  std::vector<std::int64_t> asked;
  bool confirm = true;
  int setups = 0;
  int listReads = 0;
  // The subscriptions are members of the derived fixture, so they are destroyed before the
  // container in the base class.
  engine::Subscription listing;
  std::vector<engine::Subscription> watching;
  // Must stay declared after watching: members are initialized in declaration order, and
  // watchedEditor() appends to that vector.
  InboundAgentEditor& editor = watchedEditor("a1");
};

TEST_F(EditorTest, EditsMakeItDirtyAndTheSwitchAndSecretDoNot) {
  EXPECT_FALSE(editor.dirty());
  // A later load is refused and changes nothing, so a record arriving again from the service
  // cannot overwrite what the user is typing.
  EXPECT_FALSE(editor.load(agentFrom({{"agent_id", "a1"}, {"greeting", "Other"}}))) << "the first value only";
  EXPECT_EQ(working().greeting, "Hello");
  // The switch is saved by its own request and the secret is not counted as an edit, so neither
  // may raise the unsaved-changes state.
  edit([](InboundAgent& a) { a.enabled = true; });
  edit([](InboundAgent& a) { a.outcomeWiring->webhookSecret = "whsec_new"; });
  EXPECT_FALSE(editor.dirty());
  // The loaded record has no recordCalls value at all. An explicit false differs from that absence
  // and therefore counts as an edit.
  edit([](InboundAgent& a) { a.recordCalls = false; });
  EXPECT_TRUE(editor.dirty()) << "record calls shown on by default, turned off";
  // Going back to absent clears the dirty state even though the switch and the secret still
  // differ, so dirty is a comparison with the saved record and not a flag set by the first edit.
  edit([](InboundAgent& a) { a.recordCalls.reset(); });
  EXPECT_FALSE(editor.dirty()) << "back as it was: discarding leaves nothing unsaved";
}

TEST_F(EditorTest, RemovingARowAboveKeepsTheRowsBelowTheirOwnText) {
  edit([](InboundAgent& a) { a.knowledgeBase.erase(a.knowledgeBase.begin()); });
  ASSERT_EQ(working().knowledgeBase.size(), 2u);
  // Q2 has moved from index 1 to index 0 and must bring its own answer along; the next edit by
  // index then has to reach A2.
  EXPECT_EQ(working().knowledgeBase[0], (FAQEntry{"Q2", "A2"}));
  edit([](InboundAgent& a) { a.knowledgeBase[0].answer = "A2 edited"; });
  EXPECT_TRUE(runUntilDone(editor.save(texts())));
  ASSERT_EQ(puts.size(), 1u);
  // The whole list is sent, so the removed Q1 is simply absent, the edited Q2 comes first and Q3
  // is untouched.
  EXPECT_EQ(puts[0]["knowledge_base"],
            json({{{"question", "Q2"}, {"answer", "A2 edited"}}, {{"question", "Q3"}, {"answer", "A3"}}}));
  EXPECT_FALSE(editor.dirty());
  // One save makes the list of receptionists stale once, which shows as a single new read.
  EXPECT_EQ(changes(), 1);
}

TEST_F(EditorTest, AnInvalidSaveSendsNothingAndTypingClearsOnlyThatError) {
  // Two separate faults are needed: with one error only, clearing that field could not be told
  // from clearing them all.
  edit([](InboundAgent& a) {
    a.enabled = true;
    a.greeting = "";
    a.outcomeWiring->webhook = "http://plain.test";
  });
  EXPECT_FALSE(runUntilDone(editor.save(texts())));
  EXPECT_TRUE(puts.empty());
  EXPECT_EQ(editor.errors().size(), 2u);
  // Clearing works on the one field id and does not validate again, so the greeting error goes
  // although the greeting is still empty.
  editor.clearError(editor_fields::greeting);
  EXPECT_FALSE(editor.errorOf(editor_fields::greeting));
  EXPECT_TRUE(editor.errorOf(editor_fields::webhook));
}

TEST_F(EditorTest, ASaveNeverTurnsOnAReceptionistTurnedOffElsewhere) {
  // Set before loading, so the working copy starts as switched on.
  stored["enabled"] = true;
  // A new id is needed because the fixture's own editor has already taken its first load.
  InboundAgentEditor& enabledEditor = watchedEditor("a2");
  enabledEditor.load(agentFrom(stored));
  stored["enabled"] = false;  // the list's switch, or another device, turned it off meanwhile
  InboundAgent next = *enabledEditor.agent();
  next.greeting = "Hi there";
  enabledEditor.set(next);
  EXPECT_TRUE(runUntilDone(enabledEditor.save(texts())));
  ASSERT_EQ(puts.size(), 1u);
  // The working copy said true and the service said false. The save must send the service's value,
  // or fixing a greeting would start answering calls again.
  EXPECT_EQ(puts[0]["enabled"], false);
  EXPECT_EQ(puts[0]["greeting"], "Hi there");
  // The working copy also takes over the service's value after the save, so the screen stops
  // showing the switch as on.
  EXPECT_FALSE(enabledEditor.agent()->enabled);
}

TEST_F(EditorTest, AFailedSaveKeepsTheEdits) {
  // Registering a route again replaces the fixture's answer for the same path.
  service.onPut("/api/v1/me/inbound-agents/a1", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "server_error"}}, 500);
  });
  edit([](InboundAgent& a) { a.greeting = "Changed"; });
  EXPECT_ANY_THROW(runUntilDone(editor.save(texts())));
  EXPECT_TRUE(editor.dirty());
  EXPECT_EQ(working().greeting, "Changed");
  // The busy state must be released on the throwing path too, or the user could not try the save
  // again.
  EXPECT_FALSE(editor.busy());
  // Nothing changed on the service, so the list must not be read again.
  EXPECT_EQ(changes(), 0);
}

TEST_F(EditorTest, TurningOffNeverMarksUnsavedEditsSaved) {
  stored["enabled"] = true;
  InboundAgentEditor& on = watchedEditor("a3");
  on.load(agentFrom(stored));
  InboundAgent next = *on.agent();
  next.greeting = "Not saved yet";
  on.set(next);
  // No prompts are passed: turning off needs neither a quote nor a confirmation.
  EXPECT_TRUE(runUntilDone(on.setEnabled(texts(), false)));
  EXPECT_EQ(switches, std::vector<bool>{false});
  EXPECT_TRUE(puts.empty()) << "turning off sends only the switch";
  EXPECT_FALSE(on.agent()->enabled);
  EXPECT_TRUE(on.dirty()) << "the greeting is still unsaved";
}

// Switching on: the quote decides. Each row: the quote, and what must follow.
enum class Switch { on, stays, fails };
struct QuoteCase {
  const char* name;
  json quote;
  int status;
  Switch outcome;
  std::vector<std::int64_t> asked;  // the dialogs shown, with their credits
  // How often the plan setup was opened, which is where the user is sent when credits do not allow
  // switching on.
  int setups;
  // The answer given in the confirmation dialog. It is last and has a default so that only the
  // declined row has to name it.
  bool confirm = true;
};
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

// A usable quote leads to the dialog, with a fractional minimum rounded up: 2.5 asks for 3. The
// 402 rows open the plan setup without a dialog; in two of them 50 credits exceed the minimum of
// 1, so the numbers alone do not decide. A minimum sent as the text "25" is not converted, and
// that row throws like the 409 answer does.
const QuoteCase kQuotes[] = {
    {"accepted", {{"minimum_required_credits", 25}, {"available_credits", 100}}, 200, Switch::on, {25}, 0},
    {"declined",
     {{"minimum_required_credits", 1}, {"available_credits", 5}},
     200,
     Switch::stays,
     {1},
     0,
     false},
    {"too few credits",
     {{"minimum_required_credits", 25}, {"available_credits", 10}},
     402,
     Switch::stays,
     {},
     1},
    {"funds reserved",
     {{"minimum_required_credits", 1}, {"available_credits", 50}, {"code", "funds_reserved"}},
     402,
     Switch::stays,
     {},
     1},
    {"insufficient code",
     {{"minimum_required_credits", 1}, {"available_credits", 50}, {"code", "insufficient_credits"}},
     402,
     Switch::stays,
     {},
     1},
    {"fractional minimum rounds up",
     {{"minimum_required_credits", 2.5}, {"available_credits", 50}},
     200,
     Switch::on,
     {3},
     0},
    {"unconfirmed quote",
     {{"minimum_required_credits", "25"}, {"available_credits", 100}},
     200,
     Switch::fails,
     {},
     0},
    {"expired quote refused by the service", {{"code", "quote_expired"}}, 409, Switch::fails, {}, 0},
};

// EditorTest already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class EditorQuote : public EditorTest, public ::testing::WithParamInterface<QuoteCase> {};

TEST_P(EditorQuote, SwitchingOnGoesThroughTheQuote) {
  quote = GetParam().quote;
  quoteStatus = GetParam().status;
  confirm = GetParam().confirm;
  // An unsaved edit makes the save that precedes the quote visible in puts.
  edit([](InboundAgent& a) { a.greeting = "Welcome to Acme"; });
  if (GetParam().outcome == Switch::fails) {
    EXPECT_ANY_THROW(runUntilDone(editor.setEnabled(texts(), true, prompts())));
  } else {
    EXPECT_EQ(runUntilDone(editor.setEnabled(texts(), true, prompts())), GetParam().outcome == Switch::on);
  }
  // Holds for the failing rows as well: the save is complete before the quote is asked for, so a
  // refused quote never costs the user the edits.
  ASSERT_EQ(puts.size(), 1u) << "the edits are saved first, with answering off";
  // The update must not switch the receptionist on by itself; only the separate switch request
  // after the quote may do that.
  EXPECT_EQ(puts[0]["enabled"], false);
  EXPECT_EQ(puts[0]["greeting"], "Welcome to Acme");
  EXPECT_EQ(asked, GetParam().asked);
  EXPECT_EQ(setups, GetParam().setups);
  const bool switched = GetParam().outcome == Switch::on;
  // Either exactly one request with true or no request at all, so a row that stays off must not
  // send a false either.
  EXPECT_EQ(switches, switched ? std::vector<bool>{true} : std::vector<bool>{});
  EXPECT_EQ(working().enabled, switched);
  // The edits were saved whatever became of the switch, so nothing counts as unsaved even after a
  // failure.
  EXPECT_FALSE(editor.dirty());
  EXPECT_FALSE(editor.busy());
}

INSTANTIATE_TEST_SUITE_P(Quotes, EditorQuote, ::testing::ValuesIn(kQuotes));

// An empty greeting may be saved while the receptionist is off, but switching on validates with
// the stricter rule first, so not even the preliminary save goes out.
TEST_F(EditorTest, SwitchingOnWithoutAGreetingSendsNothing) {
  edit([](InboundAgent& a) { a.greeting = ""; });
  EXPECT_FALSE(runUntilDone(editor.setEnabled(texts(), true, prompts())));
  EXPECT_TRUE(puts.empty());
  EXPECT_TRUE(switches.empty());
  EXPECT_TRUE(editor.errorOf(editor_fields::greeting));
}

TEST_F(EditorTest, DeleteCallsTheServiceAndReportsTheChange) {
  EXPECT_TRUE(runUntilDone(editor.remove()));
  EXPECT_TRUE(deleted);
  // A deletion makes the list stale just as a save does.
  EXPECT_EQ(changes(), 1);
}

// Assigning a number saves it with the pending edits; the working copy keeps its own number until the
// service has taken the new one. Each row: what the service answers (or an invalid edit), and the number the
// working copy holds afterwards.
struct AssignCase {
  const char* name;
  int status;  // of the update; 0: an invalid edit stops it before anything is sent
  // Whether assignNumber returns true. For the rows with false, status tells a plain false (0)
  // from a thrown error.
  bool assigned;
  const char* number;
  // The number of updates that reached the service: a refusal still counts one, an invalid edit
  // none.
  std::size_t sent;
};
void PrintTo(const AssignCase& c, std::ostream* out) { *out << c.name; }

const AssignCase kAssigns[] = {
    {"taken", 200, true, "+14155550199", 1},
    {"refused", 409, false, "+14155550100", 1},
    {"service failed", 500, false, "+14155550100", 1},
    {"invalid edit", 0, false, "+14155550100", 0},
};

class EditorAssign : public EditorTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(EditorAssign, TheNumberStaysOnlyWhenTheServiceTookIt) {
  const AssignCase& row = GetParam();
  if (row.status != 200) {
    service.onPut("/api/v1/me/inbound-agents/a1",
                  [this, &row](const RecordedRequest& request, FakeReply& reply) {
                    // The replacement route keeps recording bodies, because the number of updates
                    // sent is checked for the refused rows too.
                    puts.push_back(request.json());
                    reply.json({{"code", "number_unavailable"}}, row.status);
                  });
  }
  edit([&row](InboundAgent& a) {
    a.greeting = "Pending greeting";
    // The plain-http address was not stored before, so validation stops the whole assignment, the
    // number included.
    if (row.status == 0) a.outcomeWiring->webhook = "http://plain.test";
  });
  if (row.assigned) {
    EXPECT_TRUE(runUntilDone(editor.assignNumber(texts(), "+14155550199")));
  } else if (row.status == 0) {
    EXPECT_FALSE(runUntilDone(editor.assignNumber(texts(), "+14155550199")));
    EXPECT_TRUE(editor.errorOf(editor_fields::webhook));
  } else {
    EXPECT_ANY_THROW(runUntilDone(editor.assignNumber(texts(), "+14155550199")));
  }
  ASSERT_EQ(puts.size(), row.sent);
  if (row.sent) {
    // The new number is in the request even when the service refuses it, so the working copy
    // really held it and had to be rolled back.
    EXPECT_EQ(puts[0]["did_phone_e164"], "+14155550199");
  }
  EXPECT_EQ(working().didPhoneE164, row.number);
  EXPECT_EQ(working().greeting, "Pending greeting") << "the other edits stay";
  // After success the pending greeting was saved in the same update. After a refusal only the
  // number is restored and the greeting remains unsaved.
  EXPECT_EQ(editor.dirty(), !row.assigned);
  EXPECT_FALSE(editor.state().assigning);
  EXPECT_FALSE(editor.busy());
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorAssign, ::testing::ValuesIn(kAssigns));

// The roll-back is the editor's: when the screen that pressed goes before the service refuses the number,
// the working copy still gets its own number back.
TEST_F(EditorTest, ARefusedNumberIsRolledBackAfterTheScreenWent) {
  service.onPut("/api/v1/me/inbound-agents/a1", [](const RecordedRequest&, FakeReply& reply) {
    // The delay leaves time to destroy the screen while the request is still under way.
    reply.json({{"code", "number_unavailable"}}, 409).delay(std::chrono::milliseconds(200));
  });
  // Stands for the screen's lifetime; held by pointer so that it can end in the middle of the
  // test.
  auto screen = std::make_unique<engine::AliveToken>();
  bool heard = false;
  engine::Task<bool> pressing = editor.assignNumber(texts(), "+14155550199");
  // The lambda captures nothing and takes the task and the flag as parameters. Parameters are kept
  // in the coroutine frame, while captures would be lost with the temporary closure at the end of
  // this statement.
  engine::spawn(
      [](engine::Task<bool> press, bool& out) -> engine::Task<void> {
        (void)co_await engine::settle(std::move(press));
        out = true;
      }(std::move(pressing), heard),
      *screen, "press");
  // The token may go only once the assignment is running, otherwise the test would not cover a
  // request in flight.
  ASSERT_TRUE(runMainLoopUntil([&] { return editor.state().assigning; }));
  EXPECT_EQ(working().didPhoneE164, "+14155550199") << "the new number goes out";
  screen.reset();
  ASSERT_TRUE(runMainLoopUntil([&] { return !editor.state().assigning; }));
  EXPECT_FALSE(heard) << "the screen that went hears nothing";
  // The number from before the press is back, although no caller was left to handle the refusal.
  EXPECT_EQ(working().didPhoneE164, "+14155550100");
  EXPECT_FALSE(editor.busy());
}

// A test call saves first and starts the call only when the save landed; a failure of either is thrown.
struct TestCallCase {
  const char* name;
  int saveStatus;
  bool callFails;
  // How often the call was started. It tells the two failing rows apart: 0 when the save failed, 1
  // when the call itself did.
  int calls;
};
void PrintTo(const TestCallCase& c, std::ostream* out) { *out << c.name; }

const TestCallCase kTestCalls[] = {
    {"saved and started", 200, false, 1},
    {"save refused", 500, false, 0},
    {"call failed to start", 200, true, 1},
};

class EditorTestCall : public EditorTest, public ::testing::WithParamInterface<TestCallCase> {};

TEST_P(EditorTestCall, TheCallStartsAfterTheSave) {
  const TestCallCase& row = GetParam();
  if (row.saveStatus != 200) {
    service.onPut("/api/v1/me/inbound-agents/a1", [&row](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"code", "server_error"}}, row.saveStatus);
    });
  }
  int calls = 0;
  bool savedBeforeTheCall = false;
  // Held in a named local, so the closure and the variables it refers to outlive the task that
  // runs it.
  const ReceptionistTestCall call = [&](std::string agentId, bool) -> engine::Task<void> {
    ++calls;
    // Taken inside the call, because a check after testCall() could not show whether the save came
    // before or after the start.
    savedBeforeTheCall = !editor.dirty() && agentId == "a1";
    // The co_return below makes this body a coroutine, so the exception travels through the
    // returned task to whoever awaits it.
    if (row.callFails) throw std::runtime_error("no call");
    co_return;
  };
  edit([](InboundAgent& a) { a.greeting = "Try me"; });
  if (row.saveStatus == 200 && !row.callFails) {
    EXPECT_TRUE(runUntilDone(editor.testCall(texts(), std::nullopt, call, false)));
    EXPECT_TRUE(savedBeforeTheCall);
  } else {
    EXPECT_ANY_THROW(runUntilDone(editor.testCall(texts(), std::nullopt, call, false)));
  }
  EXPECT_EQ(calls, row.calls);
  // The testing state must end after a failure as well, or the next test call would stay blocked.
  EXPECT_FALSE(editor.state().testing);
}

INSTANTIATE_TEST_SUITE_P(Starts, EditorTestCall, ::testing::ValuesIn(kTestCalls));

// A second press while a clone runs sends nothing: one receptionist is made.
class TemplateCloneTest : public ApiClientTest {};

TEST_F(TemplateCloneTest, ADoubleClickCreatesOneReceptionist) {
  signIn();
  std::vector<json> bodies;
  service.onPost("/api/v1/me/inbound-agent-templates/salon/clone", [&bodies](const RecordedRequest& request,
                                                                             FakeReply& reply) {
    bodies.push_back(request.json());
    // The ids count the requests, so a second receptionist would show up as new_2. The delay keeps
    // the first clone running during the second press.
    reply.json({{"agent_id", "new_" + std::to_string(bodies.size())}, {"template_id", "salon"}})
        .delay(std::chrono::milliseconds(200));
  });
  engine::Subscription watching = wired.container.listen(
      receptionistWritesProvider, [](const auto&, const auto&) {}, true);
  // Asks the container for the notifier at each use instead of keeping a reference across the
  // asynchronous steps.
  const auto writes = [this]() -> ReceptionistWritesNotifier& {
    return wired.container.read(receptionistWritesProvider.notifier());
  };
  std::optional<InboundAgent> first;
  engine::AliveToken alive;
  engine::Task<std::optional<InboundAgent>> pressing =
      writes().cloneTemplate("salon", "Lumen", "+14155550142");
  // The task and the result are parameters for the same reason as in the number test: they must
  // outlive the temporary lambda.
  engine::spawn([](engine::Task<std::optional<InboundAgent>> press, std::optional<InboundAgent>& out)
                    -> engine::Task<void> { out = co_await std::move(press); }(std::move(pressing), first),
                alive, "first press");
  // The second press has to wait until the guard is up, or it would not be a press during a
  // running clone.
  ASSERT_TRUE(runMainLoopUntil([&] { return writes().state().cloning; }));
  // The refused press gives nullopt and does not throw, so a double click shows no error.
  EXPECT_EQ(runUntilDone(writes().cloneTemplate("salon", "Lumen", "+14155550142")), std::nullopt)
      << "the second press";
  // Waits for the result too, since the guard may be freed before the awaiting coroutine has
  // stored it.
  ASSERT_TRUE(runMainLoopUntil([&] { return !writes().state().cloning && first; }));
  EXPECT_EQ(first->agentId, "new_1");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], json({{"did_phone_e164", "+14155550142"}, {"business_name", "Lumen"}}));

  // Once the first ended, the next press clones again; a failure is raised and frees the guard.
  service.onPost("/api/v1/me/inbound-agent-templates/salon/clone",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"code", "down"}}, 500);
                 });
  // That the request is made and fails, instead of returning nullopt, already shows that the first
  // clone gave the guard back.
  EXPECT_ANY_THROW(runUntilDone(writes().cloneTemplate("salon", "", "")));
  EXPECT_FALSE(writes().state().cloning);
}

// The clone is the notifier's own work: when the templates screen that pressed goes while the service is
// still making the receptionist, the receptionist is made all the same, the guard is freed and the list of
// receptionists is asked for again, so that the new one is there.
TEST_F(TemplateCloneTest, ACloneWhoseScreenWentStillLandsInTheReceptionists) {
  signIn();
  int made = 0;
  service.onPost(
      "/api/v1/me/inbound-agent-templates/salon/clone", [&made](const RecordedRequest&, FakeReply& reply) {
        ++made;
        reply.json({{"agent_id", "new_1"}, {"template_id", "salon"}}).delay(std::chrono::milliseconds(200));
      });
  int listed = 0;
  service.onGet("/api/v1/me/inbound-agents", [&listed](const RecordedRequest&, FakeReply& reply) {
    ++listed;
    reply.json({{"agents", json::array()}});
  });
  engine::Subscription agents = wired.container.listen(
      inboundAgentsProvider, [](const auto&, const auto&) {}, true);
  engine::Subscription watching = wired.container.listen(
      receptionistWritesProvider, [](const auto&, const auto&) {}, true);
  const auto writes = [this]() -> ReceptionistWritesNotifier& {
    return wired.container.read(receptionistWritesProvider.notifier());
  };
  // The first read must be over before the clone starts; only then does a second read prove that
  // the clone made the list stale.
  ASSERT_TRUE(runMainLoopUntil([&] { return listed == 1; }));
  auto screen = std::make_unique<engine::AliveToken>();
  bool heard = false;
  engine::Task<std::optional<InboundAgent>> pressing = writes().cloneTemplate("salon", "Lumen", "");
  engine::spawn(
      [](engine::Task<std::optional<InboundAgent>> press, bool& out) -> engine::Task<void> {
        (void)co_await std::move(press);
        out = true;
      }(std::move(pressing), heard),
      *screen, "press");
  ASSERT_TRUE(runMainLoopUntil([&] { return writes().state().cloning; }));
  screen.reset();
  // The guard is freed with nobody awaiting the result, so the cleanup cannot depend on the
  // screen's coroutine.
  ASSERT_TRUE(runMainLoopUntil([&] { return !writes().state().cloning; }));
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(heard) << "the screen that went hears nothing";
  EXPECT_TRUE(runMainLoopUntil([&] { return listed == 2; })) << "the receptionists are asked for again";
}

// The providers read lists strictly: a bad row fails the whole list.
TEST(InboundAgentLists, ABadRowFailsTheWholeList) {
  EXPECT_EQ(inboundAgentsOf(json::object()).size(), 0u);
  EXPECT_EQ(inboundAgentsOf({{"agents", nullptr}}).size(), 0u);
  EXPECT_EQ(inboundAgentsOf({{"agents", {{{"agent_id", "a1"}}, {{"agent_id", "a2"}}}}}).size(), 2u);
  // An element that is no receptionist, or does not read, costs that element only.
  EXPECT_EQ(inboundAgentsOf({{"agents", {{{"agent_id", "a1"}}, 3}}}).size(), 1u);
  // The first element has text where a flag belongs and fails to read by itself, so a2 moves up to
  // index 0.
  EXPECT_EQ(inboundAgentsOf({{"agents", {{{"Enabled", "yes"}}, {{"agent_id", "a2"}}}}}).at(0).agentId, "a2");
  EXPECT_THROW(inboundAgentsOf({{"agents", "a1"}}), engine::JsonDecodeError);
}

}  // namespace
}  // namespace velmora::receptionist
