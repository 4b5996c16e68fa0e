// The assistant's connected-tools picker in a real window against the development account: the saved choice
// and the catalog (pictures), a choice edited by keyboard and pointer and saved cleaned, a save that fails,
// and instructions over the budget.

#include "clientcore/core/views/connected_tools_picker.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "tests/clientcore/features/integrations/integrations_screen_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

constexpr const char* kScreen = "/settings/assistant-tools";

class AssistantToolsTest : public IntegrationsScreensTest {
 protected:
  // The catalog arrives after the screen has opened, so this waits for an account's card. Looking
  // up cards straight after open could find nothing.
  void openLoaded() {
    open(kScreen);
    waitFor([this] { return byName("integration-tools-mcp_demo_docs") != nullptr; });
  }
  // Taps a control that may lie outside the scrolled view.
  void tap(const std::string& name) {
    // The more specific type is tried first: a list tile is tapped through its own target, a bare
    // target directly, and anything else gets a pointer click. The comma in each return runs the
    // tap and then settle. A failed ASSERT_NE leaves only this helper, not the test that called
    // it.
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* tile = dynamic_cast<widgets::AppListTile*>(found)) return tile->target().tap(), settle();
    if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) return target->tap(), settle();
    click(*found);
  }
  // Gives null once the screen has closed, so the result also tells whether the picker is still
  // there.
  ConnectedToolsPickerScreen* picker() {
    return dynamic_cast<ConnectedToolsPickerScreen*>(byName("integration-tools"));
  }
};

TEST_F(AssistantToolsTest, ShowsTheSavedChoiceAgainstTheCatalog) {
  openLoaded();
  EXPECT_TRUE(showsText("2 of 3 tools allowed"));
  EXPECT_TRUE(showsText("All tools allowed · Sign-in expired. Reconnect to use these tools."));
  EXPECT_NE(byName("integration-tools-room-note"), nullptr);
  pictures("assistant-tools");
  clickName("integration-tools-mcp_demo_docs");
  // Opening the card brings up its tools. The allowed read_page has an instruction field, while
  // list_policies, the one of the three that is not allowed, has none.
  ASSERT_NE(byName("integration-tool-mcp_demo_docs-search_handbook"), nullptr);
  EXPECT_NE(byName("integration-tool-note-mcp_demo_docs-read_page"), nullptr);
  EXPECT_EQ(byName("integration-tool-note-mcp_demo_docs-list_policies"), nullptr);
  // The account whose sign-in expired still opens, and offers a way to reconnect.
  clickName("integration-tools-mcp_demo_linear");
  EXPECT_NE(byName("integration-tools-reconnect-mcp_demo_linear"), nullptr);
  pictures("assistant-tools-open");
}

TEST_F(AssistantToolsTest, AChoiceEditedByKeyboardIsSavedCleaned) {
  openLoaded();
  activate();
  // The limit of 12 Tabs keeps a header that cannot take the focus from looping forever; the
  // assertion after the loop then reports where the focus ended.
  for (int i = 0; i < 12 && focusName() != "integration-tools-mcp_demo_docs"; ++i) key(GDK_KEY_Tab);
  ASSERT_EQ(focusName(), "integration-tools-mcp_demo_docs");
  key(GDK_KEY_Return);
  // The card opened and kept the focus on its header.
  ASSERT_NE(byName("integration-tool-mcp_demo_docs-read_page"), nullptr);
  // The focus has to stay on the header, because the next run of Tabs starts from it to reach the
  // tools inside the card.
  EXPECT_EQ(focusName(), "integration-tools-mcp_demo_docs");

  // Unticking a tool that a ticked tool's description names offers to turn it on again.
  for (int i = 0; i < 12 && focusName() != "integration-tool-mcp_demo_docs-read_page"; ++i) key(GDK_KEY_Tab);
  ASSERT_EQ(focusName(), "integration-tool-mcp_demo_docs-read_page");
  key(GDK_KEY_space);
  EXPECT_EQ(focusName(), "integration-tool-mcp_demo_docs-read_page");
  // The name holds the ticked tool first and the tool it mentions second: search_handbook is still
  // on and its description speaks of read_page, which was just turned off.
  ASSERT_NE(byName("integration-tool-needs-mcp_demo_docs-search_handbook-read_page"), nullptr);
  EXPECT_TRUE(showsText("Its description mentions read_page, which is off."));
  // Turning read_page on from the hint is the same as ticking it, so the hint goes and the save
  // below lists both tools again.
  clickName("integration-tool-turn-on-mcp_demo_docs-read_page");
  EXPECT_EQ(byName("integration-tool-needs-mcp_demo_docs-search_handbook-read_page"), nullptr);

  // An instruction with spaces around it, and Linear turned off.
  auto* note =
      dynamic_cast<widgets::AppTextField*>(byName("integration-tool-note-mcp_demo_docs-search_handbook"));
  ASSERT_NE(note, nullptr);
  ASSERT_NE(note->textView(), nullptr);
  // The text goes into the buffer with two spaces before it and one after, so that the request
  // shows whether saving trims it.
  note->textView()->get_buffer()->set_text("  when someone asks about leave ");
  settle();
  tap("integration-tools-mcp_demo_linear");
  tap("integration-tools-mode-mcp_demo_linear-off");
  EXPECT_EQ(picker()->choice().mode("mcp_demo_linear"), ToolMode::off);

  clickName("integration-tools.done");
  waitFor([this] { return !requestsTo("PUT", "/api/v1/me/assistant/mcp-tools").empty(); });
  // The request carries the whole cleaned choice. Linear is off and therefore absent rather than
  // sent with an empty tool list, and the instruction has lost its outer spaces. The wait above
  // guarantees that at(0) has a request to read.
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/assistant/mcp-tools").at(0).json(),
            json({{"mcp_server_selections",
                   {{{"server_id", "mcp_demo_docs"},
                     {"enabled_tool_names", {"search_handbook", "read_page"}},
                     {"tool_instructions", {{"search_handbook", "when someone asks about leave"}}}}}}}));
  // A save that succeeds closes the screen; the next test covers the one that must not.
  waitFor([this] { return byName("integration-tools") == nullptr; });
}

TEST_F(AssistantToolsTest, ASaveThatFailsKeepsTheScreenAndTheChoice) {
  // The failing answer is in place before the screen opens, so the first save already meets it.
  service.onPut("/api/v1/me/assistant/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "internal"}, {"error", "boom"}}, 500);
  });
  openLoaded();
  clickName("integration-tools-mcp_demo_linear");
  clickName("integration-tools-mode-mcp_demo_linear-off");
  clickName("integration-tools.done");
  waitFor([this] { return noticed("Couldn’t save the integration tools. Try again."); });
  ASSERT_NE(picker(), nullptr);
  // The saving flag has to drop after a failure, or the screen would go on showing a save that has
  // ended. The edit survives too: of the two selections, turning Linear off leaves one.
  EXPECT_FALSE(picker()->saving());
  EXPECT_EQ(picker()->choice().selections().size(), 1u);
}

TEST_F(AssistantToolsTest, InstructionsOverTheBudgetAreRefusedWithTheBudget) {
  // This catalog replaces the usual one with a single account, a single tool and a budget of 10
  // characters, small enough to cross with one short instruction.
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"accounts",
          {{{"server_id", "mcp_demo_docs"}, {"name", "Handbook"}, {"tools", {{{"name", "read_page"}}}}}}},
         {"limits", {{"instructions_total_chars", 10}}}});
  });
  openLoaded();
  clickName("integration-tools-mcp_demo_docs");
  auto* note = dynamic_cast<widgets::AppTextField*>(byName("integration-tool-note-mcp_demo_docs-read_page"));
  ASSERT_NE(note, nullptr);
  ASSERT_NE(note->textView(), nullptr);
  // "eleven char" counts 11 characters with its space, one more than the budget.
  note->textView()->get_buffer()->set_text("eleven char");
  settle();
  clickName("integration-tools.done");
  waitFor(
      [this] { return noticed("Your instructions can total at most 10 characters. Shorten some of them."); });
  // The refusal comes before anything is sent. The budget itself is still allowed: "ten chars!" is
  // exactly 10 characters and the second attempt goes out.
  EXPECT_TRUE(requestsTo("PUT", "/api/v1/me/assistant/mcp-tools").empty());
  note->textView()->get_buffer()->set_text("ten chars!");
  settle();
  clickName("integration-tools.done");
  waitFor([this] { return !requestsTo("PUT", "/api/v1/me/assistant/mcp-tools").empty(); });
}

// The summary row of a tool choice: the count while the catalog loads, then a line per account; nothing but
// the pending line while its owner has no choice yet.
TEST_F(AssistantToolsTest, TheToolsRowSummarisesTheChoiceAgainstTheCatalog) {
  // One account is in the catalog and one is not, so the row has to show both a tool count and a
  // removed integration.
  std::vector<MCPServerSelection> choice = {
      {.serverId = "mcp_demo_docs", .enabledToolNames = {"read_page", "list_policies"}},
      {.serverId = "gone", .enabledToolNames = {"*"}}};
  // Declared before the tile, which holds a reference to it in its callback, so the counter
  // outlives the tile.
  int taps = 0;
  auto tile = std::make_unique<widgets::IntegrationToolsTile>(
      engine::Ref(wired.container), texts,
      widgets::IntegrationToolsTileOptions{.choice = choice, .onTap = [&taps] { ++taps; }});
  // Before the catalog arrives only the number of selections is known. The wait below watches for
  // the text to change, since that is what shows the catalog has landed.
  EXPECT_EQ(tile->row().subtitleView()->get_text(), "Tools from 2 integrations");
  waitFor([&] { return tile->row().subtitleView()->get_text() != "Tools from 2 integrations"; });
  EXPECT_EQ(tile->row().subtitleView()->get_text(), "Company handbook · 2 tools, Integration removed");
  // Without a choice the row drops its subtitle altogether and shows the pending line in its
  // place.
  tile->setChoice(std::nullopt, true);
  EXPECT_EQ(tile->row().subtitleView(), nullptr);
  EXPECT_NE(tile->row().pendingView(), nullptr);
  tile->setChoice(
      std::vector<MCPServerSelection>{{.serverId = "mcp_demo_linear", .enabledToolNames = {"*"}}});
  // No wait is needed here because the catalog is already loaded. The expired sign-in takes
  // precedence over the text for all tools, although the selection is "*".
  EXPECT_EQ(tile->row().subtitleView()->get_text(), "Linear · reconnect needed");
  tile->row().target().tap();
  EXPECT_EQ(taps, 1);
}

// The parameter is a locale tag. GoogleTest sets it before it constructs the fixture, so the
// constructor can already hand it to the base class.
class AssistantToolsInOtherScripts : public IntegrationsScreensTest,
                                     public ::testing::WithParamInterface<const char*> {
 protected:
  AssistantToolsInOtherScripts() : IntegrationsScreensTest(GetParam()) {}
};

// Opens one card in each locale and takes a picture named after it, such as assistant-tools-ar, so
// that a right-to-left layout and Japanese text can be looked at.
TEST_P(AssistantToolsInOtherScripts, OpenCard) {
  open(kScreen);
  waitFor([this] { return byName("integration-tools-mcp_demo_docs") != nullptr; });
  clickName("integration-tools-mcp_demo_docs");
  screenshot(std::string("assistant-tools-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Locales, AssistantToolsInOtherScripts, ::testing::Values("ar", "ja"));

}  // namespace
}  // namespace velmora::testing
