// The connected-tools catalog as it reads the service's answer, the rules that clean, count and measure a
// tool choice, the texts and warning of the integration tools row, the picker's working choice, and the two
// providers against the fake service.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/agents/connected_tools_models.h"
#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/core/views/state/connected_tools_choice.h"
#include "clientcore/core/views/state/integration_tools_texts.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The English texts are loaded on first use and kept until the program ends, so the returned
// reference stays valid in every test.
const AppLocalizations& texts() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// A malformed body throws out of this helper, which the cases with wrong types below depend on.
ConnectedToolsCatalog catalogOf(const json& body) {
  return ConnectedToolsCatalog::fromJson(engine::JsonReader(body));
}

// Sets only the id and the tools; the alias prefix and the instructions keep their defaults.
MCPServerSelection pick(std::string id, std::vector<std::string> tools) {
  return {.serverId = std::move(id), .enabledToolNames = std::move(tools)};
}

TEST(ConnectedToolsCatalog, ReadsAccountsToolsAndLimits) {
  const ConnectedToolsCatalog catalog = catalogOf(
      {{"accounts",
        json::array({{{"server_id", ""}},
                     7,
                     {{"server_id", "crm"},
                      {"catalog_id", "hubspot"},
                      {"last_discovered_at", "yesterday"},
                      {"tools", json::array({{{"name", "find"}}, {{"description", "nameless"}}, 3})}}})}});
  // Of three entries only "crm" remains: the one with an empty server_id and the bare 7 are
  // skipped without an error.
  ASSERT_EQ(catalog.accounts.size(), 1u);
  const ConnectedToolsAccount& crm = catalog.accounts[0];
  // The body gives neither status nor refreshing, so these are the defaults. A date that cannot be
  // read, "yesterday", does not fail the account.
  EXPECT_EQ(crm.status, "connected");
  EXPECT_FALSE(crm.refreshing);
  // The same leniency holds for tools: one without a name and the bare 3 are left out.
  ASSERT_EQ(crm.tools.size(), 1u);
  EXPECT_EQ(crm.tools[0], (ConnectedTool{"find", ""}));
  EXPECT_EQ(catalog.limits, kDefaultConnectedToolsLimits);
  // The lookup returns a pointer into the catalog's own list, so it is good only as long as that
  // catalog is. Ids match case-sensitively, and an account without a name is labelled by its
  // server id, not its catalog id.
  EXPECT_EQ(catalog.account("crm"), &catalog.accounts[0]);
  EXPECT_EQ(catalog.account("CRM"), nullptr);
  EXPECT_EQ(crm.label(), "crm");

  const ConnectedToolsLimits limits =
      catalogOf({{"limits", {{"instruction_chars", 300.9}, {"accounts", nullptr}, {"tools_per_call", -2.5}}}})
          .limits;
  // Fractions are cut towards zero, so 300.9 becomes 300 and -2.5 becomes -2. A null limit counts
  // as missing and takes the default of 32, just as the absent total takes 4000.
  EXPECT_EQ(limits.instructionChars, 300);
  EXPECT_EQ(limits.accounts, 32);
  EXPECT_EQ(limits.toolsPerCall, -2);
  EXPECT_EQ(limits.instructionsTotalChars, 4000);

  // Limits larger than an int holds stand at its largest value: 3000000000 once wrapped into a negative
  // budget that refused every save.
  const ConnectedToolsLimits large = catalogOf({{"limits",
                                                 {{"instructions_total_chars", 3000000000},
                                                  {"instruction_chars", 1e30},
                                                  {"accounts", std::numeric_limits<std::uint64_t>::max()},
                                                  {"tools_per_call", -3000000000.0}}}})
                                         .limits;
  // The four values cover an integer, a float, an unsigned 64-bit number and a negative float,
  // since each kind must be held to the range before it is narrowed to int.
  EXPECT_EQ(large.instructionsTotalChars, std::numeric_limits<int>::max());
  EXPECT_EQ(large.instructionChars, std::numeric_limits<int>::max());
  EXPECT_EQ(large.accounts, std::numeric_limits<int>::max());
  EXPECT_EQ(large.toolsPerCall, std::numeric_limits<int>::min());

  // A member of the wrong type fails the whole catalog.
  for (const json& bad :
       {json{{"accounts", "none"}}, json{{"limits", json::array()}}, json{{"limits", {{"accounts", "many"}}}},
        json{{"accounts", {{{"server_id", 3}}}}},
        json{{"accounts", {{{"server_id", "a"}, {"refreshing", "yes"}}}}},
        json{{"accounts", {{{"server_id", "a"}, {"catalog_id", 4}}}}},
        json{{"accounts", {{{"server_id", "a"}, {"tools", {{{"name", 1}}}}}}}}, json::array()}) {
    // This is the line between skipping and failing: a list entry that is no object is passed
    // over, but an object with a member of the wrong type is an error, and so is a body that is
    // not an object.
    EXPECT_ANY_THROW(catalogOf(bad)) << bad.dump();
  }
}

TEST(ConnectedToolsCatalog, ToolsNamedByFindsWholeNamesOfOtherTools) {
  const ConnectedToolsAccount account =
      catalogOf({{"accounts",
                  {{{"server_id", "s"},
                    {"tools",
                     {{{"name", "create_order"},
                       {"description", "Use find_order first; do research, not Search. Then get."}},
                      {{"name", "find_order"}},
                      {{"name", "search"}},
                      {{"name", "Search"}},
                      {{"name", "get"}},
                      {{"name", "create_order2"}},
                      {{"name", "quiet"}}}}}}}})
          .accounts[0];
  // "search" is not found inside "research", and "Search" matches only the tool spelled the same
  // way. Standing as a whole word is not enough on its own: "get" does so at the end of the text
  // and is still left out. The result follows the order of the tools.
  EXPECT_EQ(account.toolsNamedBy("create_order"), (std::vector<std::string>{"find_order", "Search"}));
  // A tool without a description and a tool the account does not have both give an empty list, so
  // callers need no check first.
  EXPECT_TRUE(account.toolsNamedBy("quiet").empty());
  EXPECT_TRUE(account.toolsNamedBy("missing").empty());
  EXPECT_TRUE(account.offers("get"));
  EXPECT_FALSE(account.offers("GET"));
}

TEST(ToolChoiceRules, CleanCountAndMeasure) {
  // Each entry breaks a different rule: ids and prefixes with spaces, repeated and empty tool
  // names, instructions that are blank or belong to a tool not chosen, a server listed twice, "*"
  // among other names, and a blank id.
  const std::vector<MCPServerSelection> raw = {
      {.serverId = "  crm ",
       .enabledToolNames = {"find", "", "find", "create"},
       .aliasPrefix = " crm_ ",
       .toolInstructions = {{"find", "  when asked  "}, {"delete", "never chosen"}, {"create", "   "}}},
      {.serverId = "crm", .enabledToolNames = {"*"}},
      {.serverId = "mail", .enabledToolNames = {"send", "*"}, .toolInstructions = {{"unknown", "kept"}}},
      {.serverId = "empty", .enabledToolNames = {}},
      {.serverId = "empty", .enabledToolNames = {"late"}},
      {.serverId = "   ", .enabledToolNames = {"x"}},
  };
  // The first entry for a server wins after trimming, so the later "crm" with "*" is dropped. That
  // holds even when the first is dropped itself: "empty" has no tools, and its second entry with
  // "late" does not come back in.
  const std::vector<MCPServerSelection> clean = cleanToolChoice(raw);
  ASSERT_EQ(clean.size(), 2u);
  EXPECT_EQ(clean[0], (MCPServerSelection{.serverId = "crm",
                                          .enabledToolNames = {"find", "create"},
                                          .aliasPrefix = "crm_",
                                          .toolInstructions = {{"find", "when asked"}}}));
  // "*" absorbs the names beside it. Since every tool is then allowed, an instruction for a tool
  // not named in the list is kept, unlike the one for "delete" above.
  EXPECT_EQ(clean[1],
            (MCPServerSelection{
                .serverId = "mail", .enabledToolNames = {"*"}, .toolInstructions = {{"unknown", "kept"}}}));
  // Counting works on the raw list and gives the cleaned numbers: crm with its two tools, and mail
  // counted as a server allowing all tools, not as chosen ones.
  EXPECT_EQ(toolChoiceCounts(raw), (ToolChoiceCounts{.servers = 2, .allToolServers = 1, .chosenTools = 2}));
  // "when asked" is 10 characters and "kept" is 4, which makes 14.
  EXPECT_EQ(toolInstructionChars(clean), 14);
  // Code points, not bytes or UTF-16 units: four characters outside the basic plane count four.
  EXPECT_EQ(
      toolInstructionChars(
          {{.serverId = "s", .toolInstructions = {{"t", " \U0001F600\U0001F600\U0001F600\U0001F600 "}}}}),
      4);
}

TEST(IntegrationToolsTexts, SummaryStatusAndWarning) {
  const AppLocalizations& t = texts();
  // The accounts cover a healthy one, one without a name that needs reconnecting, and two statuses
  // that must not raise the warning.
  const ConnectedToolsCatalog catalog =
      catalogOf({{"accounts",
                  {{{"server_id", "crm"}, {"name", "CRM"}},
                   {{"server_id", "mail"}, {"status", "reconnect"}},
                   {{"server_id", "calm"}, {"name", "Calm"}, {"status", "unreachable"}},
                   {{"server_id", "offline"}, {"name", "Offline"}, {"status", "off"}}}}});
  struct Case {
    const char* name;
    std::vector<MCPServerSelection> choice;
    bool withCatalog;
    std::string status;
    bool warn;
  };
  // The line follows the choice except that removed servers come last: "gone" is chosen before
  // "crm" but shown after it. Without a catalog there is only a count and no warning, as it cannot
  // yet be told whether a server was removed.
  const std::vector<Case> cases = {
      {"nothing", {}, true, "None", false},
      {"a server without tools", {pick("crm", {})}, true, "None", false},
      {"three servers while the catalog loads",
       {pick("a", {"*"}), pick("b", {"x"}), pick("c", {"y"})},
       false,
       "Tools from 3 integrations",
       false},
      {"one server without catalog", {pick("gone", {"x"})}, false, "Tools from 1 integration", false},
      {"a removed server after a healthy one",
       {pick("gone", {"x"}), pick("crm", {"a", "b"})},
       true,
       "CRM · 2 tools, Integration removed",
       true},
      {"reconnect wins over all tools", {pick("mail", {"*"})}, true, "mail · reconnect needed", true},
      {"unreachable and off are no warning",
       {pick("calm", {"*"}), pick("offline", {"a"})},
       true,
       "Calm · All tools allowed, Offline · 1 tool",
       false},
  };
  for (const Case& c : cases) {
    // A null catalog stands for one that has not loaded, which differs from a loaded catalog that
    // lacks the server.
    const ConnectedToolsCatalog* given = c.withCatalog ? &catalog : nullptr;
    EXPECT_EQ(integrationToolsStatus(t, c.choice, given), c.status) << c.name;
    EXPECT_EQ(integrationToolsNeedAttention(c.choice, given), c.warn) << c.name;
  }
  // The count text has its own singular form, and an empty choice reads "None" here as well.
  EXPECT_EQ(integrationToolsSummary(t, {pick("a", {"*"})}), "Tools from 1 integration");
  EXPECT_EQ(integrationToolsSummary(t, {}), "None");
}

TEST(ConnectedToolsChoice, ModesTicksInstructionsAndRemovals) {
  const ConnectedToolsAccount crm{.serverId = "crm", .tools = {{"find", ""}, {"create", ""}}};
  ConnectedToolsChoice choice({{.serverId = "crm",
                                .enabledToolNames = {"*"},
                                .aliasPrefix = "c_",
                                .toolInstructions = {{"find", "x"}}}});
  EXPECT_EQ(choice.mode("crm"), ToolMode::all);
  // With "*" any name is enabled, including one the account does not offer.
  EXPECT_TRUE(choice.enables("crm", "anything"));

  // All to choose ticks what the account offers now; back to all keeps the prefix and instructions.
  choice.setMode(crm, ToolMode::choose);
  EXPECT_EQ(choice.selection("crm")->enabledToolNames, (std::vector<std::string>{"find", "create"}));
  choice.setMode(crm, ToolMode::all);
  EXPECT_EQ(choice.selection("crm")->enabledToolNames, (std::vector<std::string>{"*"}));
  EXPECT_EQ(choice.selection("crm")->aliasPrefix, "c_");
  EXPECT_EQ(choice.selection("crm")->toolInstructions.at("find"), "x");

  // Off and back loses them.
  choice.setMode(crm, ToolMode::off);
  EXPECT_EQ(choice.mode("crm"), ToolMode::off);
  choice.setMode(crm, ToolMode::all);
  EXPECT_TRUE(choice.selection("crm")->aliasPrefix.empty());
  EXPECT_TRUE(choice.selection("crm")->toolInstructions.empty());

  // Choose with nothing ticked stays in choose, and cleaning drops the server.
  const ConnectedToolsAccount mail{.serverId = "mail", .tools = {{"send", ""}}};
  choice.setMode(mail, ToolMode::choose);
  // An empty tool list alone would read as off, as the reset at the end shows for "b". The choice
  // therefore has to remember that choose was picked, or the card would switch itself off before
  // the first tick.
  EXPECT_EQ(choice.mode("mail"), ToolMode::choose);
  EXPECT_EQ(cleanToolChoice(choice.selections()).size(), 1u);

  choice.tick("mail", "send", true);
  // Ticking takes ids rather than an account, so a tool that mail does not offer can be ticked.
  // The line stands for a saved tool that has since disappeared.
  choice.tick("mail", "gone", true);
  choice.setInstruction("mail", "send", "  as typed ");
  choice.setInstruction("mail", "gone", "old");
  // The working choice keeps the text as typed, so spaces are not taken away while someone is
  // writing; trimming is left to cleanToolChoice. Text of spaces alone removes the entry.
  EXPECT_EQ(choice.selection("mail")->toolInstructions.at("send"), "  as typed ");
  choice.setInstruction("mail", "send", "   ");
  EXPECT_FALSE(choice.selection("mail")->toolInstructions.contains("send"));
  choice.removeTool("mail", "gone");
  // Removing a tool takes away its tick and its instruction together, so no text is left behind
  // for a tool that is gone.
  EXPECT_EQ(choice.selection("mail")->enabledToolNames, (std::vector<std::string>{"send"}));
  EXPECT_TRUE(choice.selection("mail")->toolInstructions.empty());
  choice.tick("mail", "send", false);
  // Unticking the last tool leaves the server in choose mode instead of turning it off.
  EXPECT_EQ(choice.mode("mail"), ToolMode::choose);
  // The order of servers is the order they were first chosen.
  EXPECT_EQ(choice.selections()[0].serverId, "crm");

  // An instruction for a server that is not chosen is ignored and does not add that server.
  choice.setInstruction("nobody", "x", "y");
  EXPECT_EQ(choice.selection("nobody"), nullptr);
  choice.remove("crm");
  EXPECT_EQ(choice.selections().size(), 1u);

  // Starting again puts the servers with chosen tools in choose mode and no others.
  choice.reset({pick("a", {"x"}), pick("b", {})});
  // The reset also forgets the remembered choose mode, which is why "mail" is off now although it
  // was in choose a moment ago.
  EXPECT_EQ(choice.mode("a"), ToolMode::choose);
  EXPECT_EQ(choice.mode("b"), ToolMode::off);
  EXPECT_EQ(choice.mode("mail"), ToolMode::off);
}

class ConnectedToolsService : public ApiClientTest {
 protected:
  ConnectedToolsService() { signIn(); }
};

// Both routes are set before anything listens, so the providers' first loads already meet these
// answers.
TEST_F(ConnectedToolsService, TheProvidersReadTheCatalogAndTheAssistantChoice) {
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"accounts", {{{"server_id", "crm"}, {"tools", {{{"name", "find"}}}}}}}});
  });
  service.onGet("/api/v1/me/assistant/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"mcp_server_selections", json::array({{{"server_id", "crm"}, {"enabled_tool_names", {"*"}}}, 5})}});
  });
  engine::ProviderContainer& container = wired.container;
  // The subscription is held in a named variable to the end of the test, so the provider has a
  // listener while its future is awaited.
  const engine::Subscription catalog =
      container.listen(connectedToolsCatalogProvider, [](const auto&, const auto&) {});
  EXPECT_EQ(runUntilDone(container.future(connectedToolsCatalogProvider)).accounts.at(0).tools.at(0).name,
            "find");
  const engine::Subscription choice =
      container.listen(assistantToolChoiceProvider, [](const auto&, const auto&) {});
  const std::vector<MCPServerSelection> saved = runUntilDone(container.future(assistantToolChoiceProvider));
  // The bare 5 in the saved selections is skipped, which leaves the one for crm.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(allowsAllTools(saved[0]));
}

TEST_F(ConnectedToolsService, ACatalogOfTheWrongShapeIsTheProvidersError) {
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"accounts", "many"}});
  });
  engine::ProviderContainer& container = wired.container;
  const engine::Subscription keep =
      container.listen(connectedToolsCatalogProvider, [](const auto&, const auto&) {});
  // The error raised while reading the catalog reaches whoever awaits the provider's future,
  // instead of turning into an empty catalog.
  EXPECT_ANY_THROW(runUntilDone(container.future(connectedToolsCatalogProvider)));
}

}  // namespace
}  // namespace velmora::testing
