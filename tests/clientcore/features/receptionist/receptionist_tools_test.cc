// The rules of the editor's tools section: which built-in tools are offered and ticked, where a ticked tool
// lands, what is kept untouched, and which connected-tools choice the picker starts from and writes back.

#include "clientcore/features/receptionist/state/receptionist_tools.h"

#include <gtest/gtest.h>

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::receptionist::tools {
namespace {

// With nullopt the agent has no tool selection at all and `mcp` is dropped, while an empty list
// gives a selection that is present but names no built-in tool. `servers` is stored in both cases.
InboundAgent withTools(std::optional<std::vector<std::string>> builtIn,
                       std::vector<MCPServerSelection> mcp = {},
                       std::vector<MCPServerSelection> servers = {}) {
  InboundAgent agent;
  agent.agentId = "ag_1";
  if (builtIn) agent.toolSelection = ToolSelection{.builtIn = *builtIn, .mcp = std::move(mcp)};
  agent.mcpServerSelections = std::move(servers);
  return agent;
}

using Names = std::vector<std::string>;

// The size check alone would accept a list that lost some other tool, so end_call is also looked
// up by name. The first and last entries pin the ends of the order in which the tools are offered.
TEST(ReceptionistTools, TheSectionOffersEveryBuiltInToolButEndCall) {
  const std::vector<std::string_view> offered = toggledTools();
  EXPECT_EQ(offered.size(), kBuiltInTools.size() - 1);
  EXPECT_EQ(std::find(offered.begin(), offered.end(), kEndCall), offered.end());
  EXPECT_EQ(offered.front(), "take_message");
  EXPECT_EQ(offered.back(), "send_sms_followup");
}

// Each row applies one tick or clear to `before` and compares the entire list, order included, so
// a change that sorts the names or drops an unknown one fails here.
TEST(ReceptionistTools, TickingAppendsClearingRemovesAndUnknownNamesStay) {
  struct Case {
    const char* what;
    std::optional<Names> before;
    const char* tool;
    bool on;
    Names after;
  };
  // In the row with a name listed twice, ticking end_call, which is already there, still tidies
  // the list: take_message, end_call, take_message becomes take_message, end_call. The first
  // occurrence keeps its place.
  const std::vector<Case> cases{
      {"no choice yet", std::nullopt, "book_appointment", true, {"book_appointment"}},
      {"appended at the end",
       Names{"take_message"},
       "check_availability",
       true,
       {"take_message", "check_availability"}},
      {"ticked twice keeps its place",
       Names{"take_message", "book_appointment"},
       "take_message",
       true,
       {"take_message", "book_appointment"}},
      {"end_call stays alone", Names{"end_call", "take_message"}, "take_message", false, {"end_call"}},
      {"a name listed twice counts once",
       Names{"take_message", "end_call", "take_message"},
       "end_call",
       true,
       {"take_message", "end_call"}},
      {"unknown names stay", Names{"crm_lookup", "take_message"}, "take_message", false, {"crm_lookup"}},
      {"clearing what is not there", Names{"crm_lookup"}, "book_appointment", false, {"crm_lookup"}},
  };
  // Connected tools go in with every row to show that a change to the built-in tools leaves them
  // alone.
  const std::vector<MCPServerSelection> mcp{{.serverId = "srv_a", .enabledToolNames = {"*"}}};
  for (const Case& c : cases) {
    const InboundAgent next = withBuiltInTool(withTools(c.before, mcp), c.tool, c.on);
    ASSERT_TRUE(next.toolSelection) << c.what;
    EXPECT_EQ(next.toolSelection->builtIn, c.after) << c.what;
    // In the row without a choice, withTools stored no selection and so no connected tools either;
    // the selection created by the tick must start with an empty list.
    EXPECT_EQ(next.toolSelection->mcp, c.before ? mcp : std::vector<MCPServerSelection>{}) << c.what;
  }
}

// The agent keeps connected tools in two places: its server selections and the `mcp` list of its
// tool selection. Reading prefers the first and falls back to the second when the first is empty;
// writing fills both, so they agree afterwards.
TEST(ReceptionistTools, TheConnectedChoiceStartsFromTheServerSelectionsAndLandsInBothLists) {
  const MCPServerSelection a{.serverId = "srv_a", .enabledToolNames = {"*"}};
  const MCPServerSelection b{.serverId = "srv_b", .enabledToolNames = {"search"}, .aliasPrefix = "crm"};
  struct Case {
    const char* what;
    InboundAgent agent;
    std::vector<MCPServerSelection> choice;
  };
  const std::vector<Case> cases{
      {"nothing", withTools(std::nullopt), {}},
      {"tool choice only", withTools(Names{}, {b}), {b}},
      {"server selections win", withTools(Names{"take_message"}, {b}, {a}), {a}},
      {"server selections without tool choice", withTools(std::nullopt, {}, {a, b}), {a, b}},
  };
  for (const Case& c : cases) EXPECT_EQ(connectedToolsChoice(c.agent), c.choice) << c.what;

  // The agent starts with srv_b in the tool selection and srv_a in the server selections. Picking
  // srv_b must replace srv_a, not join it, and must keep take_message.
  const InboundAgent picked = withConnectedTools(withTools(Names{"take_message"}, {b}, {a}), {b});
  ASSERT_TRUE(picked.toolSelection);
  EXPECT_EQ(picked.toolSelection->builtIn, Names{"take_message"});
  EXPECT_EQ(picked.toolSelection->mcp, std::vector<MCPServerSelection>{b});
  EXPECT_EQ(picked.mcpServerSelections, std::vector<MCPServerSelection>{b});
  // Without a tool selection one has to be created, with no built-in tools ticked. Reading the
  // choice back gives what was just written.
  const InboundAgent fresh = withConnectedTools(withTools(std::nullopt), {a});
  ASSERT_TRUE(fresh.toolSelection);
  EXPECT_TRUE(fresh.toolSelection->builtIn.empty());
  EXPECT_EQ(connectedToolsChoice(fresh), std::vector<MCPServerSelection>{a});
}

// A ready number is left out when a receptionist other than the one being edited holds it. The
// remaining numbers keep the order of `ready`.
TEST(ReceptionistTools, NumbersAnsweredByAnotherReceptionistAreNotOffered) {
  const auto agentOn = [](const char* id, const char* phone) {
    InboundAgent agent;
    agent.agentId = id;
    agent.didPhoneE164 = phone;
    return agent;
  };
  const std::vector<std::string> ready{"+15550001", "+15550002", "+15550003"};
  struct Case {
    const char* what;
    std::vector<InboundAgent> agents;
    Names offered;
  };
  // In the third row ag_1 holds 0001 and ag_2 holds 0003. Seen from ag_1, only 0003 is taken,
  // which leaves 0001 and 0002.
  const std::vector<Case> cases{
      {"no receptionists", {}, ready},
      {"another one holds a number", {agentOn("ag_2", "+15550002")}, {"+15550001", "+15550003"}},
      {"its own number stays",
       {agentOn("ag_1", "+15550001"), agentOn("ag_2", "+15550003")},
       {"+15550001", "+15550002"}},
      {"every number taken",
       {agentOn("ag_2", "+15550001"), agentOn("ag_3", "+15550002"), agentOn("ag_4", "+15550003")},
       {}},
      {"a receptionist without number takes none", {agentOn("ag_2", "")}, ready},
  };
  // "ag_1" is the receptionist whose choices are asked for; its own number must stay on offer or
  // the editor couldn't show the current one.
  for (const Case& c : cases) EXPECT_EQ(assignableNumbers(ready, c.agents, "ag_1"), c.offered) << c.what;
}

TEST(ReceptionistTools, LabelsNameEveryBuiltInToolAndPassOthersThrough) {
  const std::unique_ptr<AppLocalizations> en = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  EXPECT_EQ(toolLabel(*en, "list_my_appointments"), "Find caller appointments");
  EXPECT_EQ(toolLabel(*en, "escalate_to_owner"), "Transfer to you");
  EXPECT_EQ(toolLabel(*en, "crm_lookup"), "crm_lookup");
  // An unknown name comes back unchanged, so a label equal to the name means that a tool was added
  // to kBuiltInTools without a text of its own.
  for (std::string_view tool : kBuiltInTools) EXPECT_NE(toolLabel(*en, tool), tool) << tool;
  EXPECT_EQ(toolDescription(*en, "take_message"), "Saves the message as an action item.");
  // A built-in tool may have no description, and the empty text stands for that.
  EXPECT_EQ(toolDescription(*en, "book_appointment"), "");
}

}  // namespace
}  // namespace velmora::receptionist::tools
