// The integrations screen in a real window against the development account's integrations: what it shows
// (pictures light and dark, compact and wide, right to left and in Japanese), the account hand-off with a
// return link that matches, one that matches nothing and one that arrives after the dialog closed, a
// setting sent as its one flag, and the MCP tiles' actions.

#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "tests/clientcore/features/integrations/integrations_screen_fixture.h"
#include "tests/support/modal_lifetime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// open() goes to /settings first and pushes this route on top of it, so the tests reach the screen
// from the settings page and not as the first page.
constexpr const char* kScreen = "/settings/integrations";

class IntegrationsScreenTest : public IntegrationsScreensTest {
 protected:
  // Whether a widget of that name, or a label with that text, is on screen: a row that went may wait,
  // unmapped, to be handed on to another server, still holding the names and texts of the one it showed.
  bool mappedWhere(const std::function<bool(Gtk::Widget&)>& match) {
    // Looks only below the integrations page, which therefore has to be open: byName gives null
    // when it finds nothing, and its result is dereferenced here.
    for (Gtk::Widget* one : findAll(*byName("integrations"), match))
      if (one->get_mapped()) return true;
    return false;
  }
  // For checks that a row is gone. byName would still find a row that is kept unmapped for reuse
  // and would report a removed server as present.
  bool mappedName(const std::string& name) {
    return mappedWhere([&](Gtk::Widget& w) { return w.get_name() == name; });
  }
  // Compares the whole text of a label, so "Company handbook" does not match a longer line that
  // merely contains it.
  bool mappedText(const std::string& text) {
    return mappedWhere([&](Gtk::Widget& w) {
      auto* label = dynamic_cast<Gtk::Label*>(&w);
      return label && label->get_text() == text;
    });
  }
};

// Linear is the server that needs a sign-in, so it alone of the two named below offers to
// reconnect; the missing button on the docs server is as much a part of the test as the present
// one.
TEST_F(IntegrationsScreenTest, ShowsTheAccountsAndTheServersOfTheAccount) {
  open(kScreen);
  waitFor([this] { return showsText("Company handbook"); });
  EXPECT_TRUE(showsText("demo@gmail.example.com"));
  EXPECT_TRUE(showsText("Not connected"));
  EXPECT_TRUE(showsText("3 tools"));
  EXPECT_TRUE(showsText("Sign-in needed"));
  EXPECT_NE(byName("mcp-reconnect-mcp_demo_linear"), nullptr);
  EXPECT_EQ(byName("mcp-reconnect-mcp_demo_docs"), nullptr);
  EXPECT_NE(byName("integrations-add"), nullptr);
  // Takes four images, wide and compact in light and dark, and then puts the window back to 1024
  // by 720 in light, so the steps after it run in the layout the test began with.
  pictures("integrations");
  clickName("integrations.google");
  waitFor([this] { return showsText("Import Google Calendar events"); });
  EXPECT_TRUE(showsText("Read email"));
  pictures("integrations-google-expanded");
}

// The accounts card and the apps card, both of rows with a leading mark, divide their rows at one inset.
TEST_F(IntegrationsScreenTest, BothCardsInsetTheirDividersAlike) {
  open(kScreen);
  waitFor([this] { return showsText("Company handbook"); });
  // The positions compared below exist only once the layout is done, and text on screen does not
  // guarantee that.
  settle();
  // Each divider from the start of what draws its card: the accounts' grouped card, an app's card row.
  std::map<std::string, std::set<int>> insets;
  // Takes only mapped separators with the row divider's class: other separators have insets of
  // their own, and an unmapped one has no useful position.
  for (Gtk::Widget* line : findAll(*byName("integrations"), [](Gtk::Widget& w) {
         return dynamic_cast<Gtk::Separator*>(&w) && w.get_mapped() &&
                w.get_style_context()->has_class(std::string(theme::css::kRowDivider));
       })) {
    Gtk::Widget* card = nullptr;
    std::string which;
    // Climbs to the nearest ancestor that draws a card and stops there, so a card nested in
    // another container is measured from its own edge.
    for (Gtk::Widget* at = line->get_parent(); at && !card; at = at->get_parent()) {
      if (dynamic_cast<widgets::AppCard*>(at)) {
        card = at;
        which = "accounts";
      } else if (dynamic_cast<widgets::GroupedCardRow*>(at)) {
        card = at;
        which = "apps";
      }
    }
    // A divider in neither kind of card has no edge to measure from, so it fails the test and is
    // not skipped.
    ASSERT_NE(card, nullptr);
    int x = 0, y = 0;
    // Gives the divider's left edge in the card's own coordinates, which makes cards at different
    // places comparable: a divider at 72 in the window, in a card that starts at 16, has an inset
    // of 56.
    line->translate_coordinates(*card, 0, 0, x, y);
    insets[which].insert(x);
  }
  // Must come before the comparison. Indexing a map creates a missing entry, so without this check
  // two cards with no dividers would compare as equal empty sets.
  ASSERT_EQ(insets.size(), 2u) << "the accounts and the apps";
  EXPECT_EQ(insets["accounts"], insets["apps"]);
  // Equal sets could still hold two different insets each. A single value in one of them, with the
  // equality above, means one inset for every divider in both cards.
  EXPECT_EQ(insets["accounts"].size(), 1u);
}

// A profile or server list that fails to load again keeps the accounts and apps on screen, with the failure
// and its Retry beside them; the Retry brings the fresh data back on the same page.
TEST_F(IntegrationsScreenTest, AFailedReloadKeepsTheAccountsAndAppsWithTheFailureAndRetry) {
  open(kScreen);
  // Waits for an account and an app, since both must have been loaded once before a failed reload
  // has anything to keep.
  waitFor([this] { return showsText("Company handbook") && showsText("demo@gmail.example.com"); });
  // Both handlers read this flag at each request, so a single switch turns the failing service
  // into a working one without registering anything again.
  bool down = true;
  service.onGet("/api/v1/me/profile", [this, &down](const RecordedRequest&, FakeReply& reply) {
    if (down)
      reply.json({{"error", "unavailable"}}, 503);
    else
      reply.json(profile);
  });
  // Once it recovers, this answers with no servers at all, so the kept app has to disappear. That
  // is how the end of the test tells a fresh list from the old one.
  service.onGet("/api/v1/me/mcp-servers", [&down](const RecordedRequest&, FakeReply& reply) {
    if (down)
      reply.json({{"error", "unavailable"}}, 503);
    else
      reply.json({{"servers", nlohmann::json::array()}});
  });
  // The profile and the servers reload separately, so each gets its own failure with its own
  // Retry, and the wait below asks for both.
  wired.container.invalidate(profileProvider);
  wired.container.invalidate(integrations::mcpServersProvider);
  waitFor([this] { return byName("integrations.failed") != nullptr && byName("integrations.apps.retry"); });
  EXPECT_TRUE(showsText("demo@gmail.example.com")) << "the kept account";
  EXPECT_TRUE(showsText("Company handbook")) << "the kept app";
  pictures("integrations-failed-reload");
  down = false;
  // Changes the address the service will report, so that the reloaded profile can be told from the
  // kept one. The handler above answers from this same object.
  profile["google_email"] = "fresh@gmail.example.com";
  findAllOf<widgets::RecoveryErrorView>(*byName("integrations.failed")).front()->retryButton().clicked();
  waitFor(
      [this] { return byName("integrations.failed") == nullptr && showsText("fresh@gmail.example.com"); });
  // Retrying the accounts leaves the apps' failure where it is, so its own button is still there
  // to be pressed.
  clickName("integrations.apps.retry");
  // Uses mappedText because the row of the removed app may stay in the tree, unmapped and with its
  // old text.
  waitFor([&] { return byName("integrations.apps.retry") == nullptr && !mappedText("Company handbook"); });
}

// Many servers: the tiles the page's view comes near are built; a change of the profile (the accounts
// above) builds none of them again.
TEST_F(IntegrationsScreenTest, ManyServersBuildTheTilesInViewAndAProfileChangeKeepsThem) {
  nlohmann::json servers = nlohmann::json::array();
  for (int i = 0; i < 300; ++i)
    servers.push_back({{"ServerId", "mcp_" + std::to_string(i)},
                       {"Name", "Server " + std::to_string(i)},
                       {"URL", "https://mcp-" + std::to_string(i) + ".example.com/mcp"},
                       {"AuthMode", "none"},
                       {"Enabled", true},
                       {"LastDiscoveredTools", nlohmann::json::array()}});
  // Replaces the development servers before the screen opens, so that the first load already
  // brings all 300.
  service.onGet("/api/v1/me/mcp-servers", [servers](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"servers", servers}});
  });
  open(kScreen);
  waitFor([this] { return byName("mcp.server.mcp_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("integrations.apps"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 301u) << "a tile per server and the way to the marketplace";
  // The limit is loose on purpose of layout: it allows for rows just outside the view and is still
  // far below the 301 that building everything would give.
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the tiles in and near view";
  EXPECT_EQ(byName("mcp.server.mcp_299"), nullptr);
  // GObject sets a weak pointer to null when its object goes away, so this tells whether the very
  // same tile survived. Looking it up by name again would also accept a newly built tile with the
  // same name.
  gpointer first = byName("mcp.server.mcp_0")->gobj();
  g_object_add_weak_pointer(G_OBJECT(first), &first);
  const std::size_t made = rows->rowsMade();
  profile["google_email"] = "fresh@gmail.example.com";
  wired.container.invalidate(profileProvider);
  // The new address on screen proves that the change has reached the page, so the two checks that
  // follow are not made too early.
  waitFor([this] { return showsText("fresh@gmail.example.com"); });
  ASSERT_NE(first, nullptr) << "the tile stays";
  EXPECT_EQ(rows->rowsMade(), made);
  // GObject would otherwise write null into this local after the test has returned. If the tile
  // was already gone, the assertion above has ended the test, and the pointer needs no removal.
  g_object_remove_weak_pointer(G_OBJECT(first), &first);
}

// A server's row that scrolls away is handed to the next server's row of its kind: each row shows its own
// server (its name, its menu's names), and its menu acts on that server.
TEST_F(IntegrationsScreenTest, ServerRowsHandedOnWhileScrollingShowAndActOnTheirOwnServer) {
  nlohmann::json servers = nlohmann::json::array();
  // Every third server has a bearer token and the others have no authentication, so two kinds of
  // rows alternate all the way down and the reuse has to cope with both.
  for (int i = 0; i < 240; ++i)
    servers.push_back({{"ServerId", "mcp_" + std::to_string(i)},
                       {"Name", "Server " + std::to_string(i)},
                       {"URL", "https://mcp-" + std::to_string(i) + ".example.com/mcp"},
                       {"AuthMode", i % 3 == 0 ? "static_bearer" : "none"},
                       {"Enabled", true},
                       {"LastDiscoveredTools", nlohmann::json::array()}});
  service.onGet("/api/v1/me/mcp-servers", [servers](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"servers", servers}});
  });
  service.onDelete("/api/v1/me/mcp-servers/mcp_230",
                   [](const RecordedRequest&, FakeReply& reply) { reply.json(nlohmann::json::object()); });
  open(kScreen);
  waitFor([this] { return byName("mcp.server.mcp_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("integrations.apps"));
  ASSERT_NE(rows, nullptr);
  // Checks every row that is built at the moment. An ASSERT in here leaves only the lambda, so the
  // scrolling goes on after a failure and reports later rows too.
  const auto expectOwnServers = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      if (index >= 240) continue;  // the way to the marketplace
      // The servers were numbered in the order they are listed, so a row's index gives the server
      // it must show: row 57 has to be mcp_57 with the title "Server 57".
      const std::string id = "mcp_" + std::to_string(index);
      auto* tile = dynamic_cast<widgets::AppListTile*>(findByName(*row, "mcp.server." + id));
      ASSERT_NE(tile, nullptr) << "row " << index;
      EXPECT_EQ(tile->titleView().get_text(), "Server " + std::to_string(index));
      for (const char* item : {"mcp.server.remove.", "mcp.server.edit."}) {
        auto* more = dynamic_cast<Gtk::MenuButton*>(findByName(*row, "mcp.server.more." + id));
        ASSERT_NE(more, nullptr) << id;
        // The menu's items are looked up in the popover, so a row whose tile was updated while its
        // menu still named the previous server fails here.
        ASSERT_NE(more->get_popover(), nullptr) << id;
        EXPECT_NE(findByName(*more->get_popover(), item + id), nullptr) << item << id;
      }
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // The limit only keeps a page that never reaches its end from looping forever; the break below
  // is the normal way out.
  for (int step = 0; step < 300; ++step) {
    // Worked out again at every step, because the height of the content can change as rows are
    // built.
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    if (adjustment->get_value() >= end) break;
    // Moves by one page and never past the end. With a height of 15000 and a page of 700 the end
    // is 14300: twenty steps reach 14000 and the next one stops at 14300 instead of 14700.
    adjustment->set_value(std::min(adjustment->get_value() + adjustment->get_page_size(), end));
    settle();
    expectOwnServers();
  }
  // Without a single reuse the checks during scrolling would have said nothing about rows that
  // were handed on.
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // At the end the rows are handed-on ones: the menu's removal asks about, and removes, the row's own server.
  clickName("mcp.server.remove.mcp_230");
  waitFor([this] { return showsText("Remove integration"); });
  // The search starts at the top level because the dialog need not lie below the integrations
  // page. It finds the label, and the loop climbs from there to the button that holds it.
  Gtk::Widget* confirm = findByText(*byName("integrations")->get_toplevel(), "Remove integration");
  ASSERT_NE(confirm, nullptr);
  for (Gtk::Widget* at = confirm; at; at = at->get_parent()) {
    if (auto* button = dynamic_cast<Gtk::Button*>(at)) {
      button->clicked();
      break;
    }
  }
  // The id in the path is the proof: a menu still bound to the row's earlier server would have
  // sent another one.
  waitFor([this] { return !requestsTo("DELETE", "/api/v1/me/mcp-servers/mcp_230").empty(); });
}

TEST_F(IntegrationsScreenTest, ASettingIsSentAsItsOneFlagAndTheProfileReloaded) {
  open(kScreen);
  waitFor([this] { return byName("integrations.google") != nullptr; });
  clickName("integrations.google");
  waitFor([this] { return byName("integrations.google.gmail_send_enabled") != nullptr; });
  clickName("integrations.google.gmail_send_enabled");
  waitFor([this] { return !requestsTo("PUT", "/api/v1/me/google/settings").empty(); });
  // The body is compared whole, so one press may not send the account's other flags along with it.
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/google/settings").at(0).json(),
            nlohmann::json({{"gmail_send_enabled", true}}));
  // The service writes the flag into the fixture's profile, and the second read shows that the
  // screen asked for the result: one GET belongs to opening the page, another to the change.
  waitFor([this] {
    return profile["gmail_send_enabled"] == true && requestsTo("GET", "/api/v1/me/profile").size() >= 2;
  });
}

TEST_F(IntegrationsScreenTest, TheHandOffCompletesWithTheReturnLinkThatMatches) {
  open(kScreen);
  waitFor([this] { return byName("integrations.microsoft.connect") != nullptr; });
  clickName("integrations.microsoft.connect");
  waitFor([this] { return !launcher->launched().empty(); });
  // rfind with position 0 tests for a prefix, so the query that follows the address is left open.
  EXPECT_EQ(launcher->launched().at(0).rfind("https://accounts.example.com/outlook/authorize", 0), 0u);
  // A link of a sign-in nobody waits for is consumed and changes nothing.
  const std::string stranger =
      "velmora://app/settings/integration-return.html#state=" + std::string(43, 'z') +
      "&code=ABCDEFGHIJKLMN23";
  // The link has the right form but an unknown state. The result true says only that the link was
  // recognised as a return, not that a sign-in was completed.
  EXPECT_TRUE(returns->receive(stranger));
  settle();
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/integrations/oauth/complete").empty());

  // The real link still works after the stranger's, so a link that does not match must not use up
  // or cancel the pending sign-in.
  EXPECT_TRUE(returns->receive(lastReturnLink()));
  waitFor([this] { return profile["outlook_connected"] == true; });
  // The profile is read again only after half a second.
  clock.advance(500ms);
  waitFor([this] { return noticed("Microsoft connected"); });
  // The address comes from the profile read that waits for the delay. The fixture's clock stands
  // still, so without the advance above that read would not happen.
  waitFor([this] { return showsText("demo@outlook.example.com"); });
}

TEST_F(IntegrationsScreenTest, AReturnLinkAfterTheDialogClosedIsConsumedAndIgnored) {
  open(kScreen);
  waitFor([this] { return byName("integrations.notion.connect") != nullptr; });
  clickName("integrations.notion.connect");
  waitFor([this] { return !launcher->launched().empty(); });
  // Taken while the dialog is still open, so this is a link that would have matched. Only the
  // closing makes it worthless.
  const std::string link = lastReturnLink();
  key(GDK_KEY_Escape);
  // The button becoming usable again shows that the hand-off has ended. Sending the link before
  // that could still meet a waiting sign-in.
  waitFor([this] {
    return byName("integrations.notion.connect") && byName("integrations.notion.connect")->is_sensitive();
  });
  EXPECT_TRUE(returns->receive(link));
  // Gives a wrongly started request the time to go out; without it the checks below could pass
  // simply by being early.
  settle();
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/integrations/oauth/complete").empty());
  EXPECT_EQ(profile["notion_connected"], false);
  EXPECT_TRUE(notices().empty());
}

// The sign-in's return dialog, closed while it waits for the return: nothing of it reaches the
// service after the close, and its content is freed.
TEST_F(IntegrationsScreenTest, AClosedDialogStartsNoMoreWorkAndIsFreed) {
  open(kScreen);
  waitFor(
      [this] { return byName("integrations.notion.connect") && byName("mcp-reconnect-mcp_demo_linear"); });
  // Builds the step that brings one case to its open dialog. The button's name is captured by
  // value, because the step runs later, after this call has returned.
  const auto waitingFor = [this](const char* button) {
    return [this, button] {
      // Compares with the count from before the click. The launcher keeps the launches of earlier
      // cases, so a check for a non-empty list would pass at once in the second case.
      const std::size_t launched = launcher->launched().size();
      waitFor([&] { return byName(button) && byName(button)->is_sensitive(); });
      clickName(button);
      waitFor([&] { return launcher->launched().size() > launched; });
      waitFor([&] { return byName("integrations.return.dialog") != nullptr; });
    };
  };
  const testing::ModalLifetimeCase cases[] = {
      {"an account's sign-in waiting for its return", "integrations.return.dialog",
       waitingFor("integrations.notion.connect")},
      {"a server's sign-in waiting for its return", "integrations.return.dialog",
       waitingFor("mcp-reconnect-mcp_demo_linear")},
  };
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

TEST_F(IntegrationsScreenTest, AServerSignInCompletesThroughTheSameHandOff) {
  open(kScreen);
  waitFor([this] { return byName("mcp-reconnect-mcp_demo_linear") != nullptr; });
  clickName("mcp-reconnect-mcp_demo_linear");
  waitFor([this] { return !launcher->launched().empty(); });
  EXPECT_TRUE(returns->receive(lastReturnLink()));
  waitFor([this] { return noticed("Connected"); });
  // The row changes kind once the sign-in is done, and its old form may remain unmapped, hence the
  // check by mapped name.
  waitFor([this] { return !mappedName("mcp-reconnect-mcp_demo_linear") && showsText("3 tools"); });
}

TEST_F(IntegrationsScreenTest, RemovingAServerAsksFirst) {
  open(kScreen);
  waitFor([this] { return byName("mcp.server.remove.mcp_demo_docs") != nullptr; });
  clickName("mcp.server.remove.mcp_demo_docs");
  waitFor([this] { return showsText("Remove this integration?"); });
  key(GDK_KEY_Escape);
  settle();
  // Escape counts as a no, so merely opening the question must not have sent the removal.
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/mcp-servers/mcp_demo_docs").empty());
  // Asks a second time from the start, which also shows that a dismissed question does not block
  // the next one.
  clickName("mcp.server.remove.mcp_demo_docs");
  waitFor([this] { return showsText("Remove integration"); });
  Gtk::Widget* confirm = findByText(*byName("integrations")->get_toplevel(), "Remove integration");
  ASSERT_NE(confirm, nullptr);
  for (Gtk::Widget* at = confirm; at; at = at->get_parent()) {
    if (auto* button = dynamic_cast<Gtk::Button*>(at)) {
      button->clicked();
      break;
    }
  }
  waitFor([this] { return !requestsTo("DELETE", "/api/v1/me/mcp-servers/mcp_demo_docs").empty(); });
  waitFor([this] { return !mappedText("Company handbook"); });
}

class IntegrationsScreenArabic : public IntegrationsScreensTest {
 protected:
  // The language goes through the constructor because the base fixture already shows the window
  // there; setting it in the test body would come after the first build.
  IntegrationsScreenArabic() : IntegrationsScreensTest("ar") {}
};

TEST_F(IntegrationsScreenArabic, RightToLeft) {
  open(kScreen);
  waitFor([this] { return byName("mcp.server.mcp_demo_docs") != nullptr; });
  expectRightToLeft("mcp.server.mcp_demo_docs");
  screenshot("integrations-ar");
}

class IntegrationsScreenJapanese : public IntegrationsScreensTest {
 protected:
  IntegrationsScreenJapanese() : IntegrationsScreensTest("ja") {}
};

// Beyond the server's tile appearing, nothing is asserted; the picture is what this test is for.
TEST_F(IntegrationsScreenJapanese, InJapanese) {
  open(kScreen);
  waitFor([this] { return byName("mcp.server.mcp_demo_docs") != nullptr; });
  screenshot("integrations-ja");
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

class McpServerSheetTest : public IntegrationsScreensTest {
 protected:
  // Reaches through the field's wrapper to the entry inside it. set_text replaces the whole
  // content, so the addresses tried one after another do not pile up.
  void type(const std::string& field, const std::string& text) {
    auto* widget = dynamic_cast<widgets::AppTextField*>(byName(field));
    ASSERT_NE(widget, nullptr) << field;
    auto* entry = dynamic_cast<Gtk::Entry*>(&widget->editable());
    ASSERT_NE(entry, nullptr) << field;
    entry->set_text(text);
    settle();
  }
};

TEST_F(McpServerSheetTest, TheAddressRuleKeepsTheSheetOpenAndAValidServerIsSent) {
  open("/settings/integrations");
  waitFor([this] { return byName("integrations.add-server") != nullptr; });
  clickName("integrations.add-server");
  waitFor([this] { return byName("mcp.server.sheet") != nullptr; });
  screenshot("mcp-server-sheet");
  // Padded with a no-break space and an ideographic space, which trimming for ASCII blanks would
  // miss. The body sent at the end has to say "Wiki".
  type("mcp.server.name", "\u00A0Wiki\u3000");
  // Two separate rules with two messages: ftp is no web address at all, while http is one but is
  // not accepted for this host. The characters around the schemes are directional isolates, which
  // keep them in order within right-to-left text.
  for (const auto& [address, message] : std::vector<std::pair<std::string, std::string>>{
           {"ftp://wiki.example.com/mcp",
            "Enter a valid URL that starts with \u2066http://\u2069 or \u2066https://\u2069."},
           {"http://wiki.example.com/mcp", "Enter a valid URL that starts with \u2066https://\u2069."}}) {
    type("mcp.server.url", address);
    clickName("mcp.server.submit");
    EXPECT_TRUE(showsText(message)) << address;
    EXPECT_NE(byName("mcp.server.sheet"), nullptr);
  }
  // Checked after both refusals, so it covers the two presses of the submit button together.
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/mcp-servers").empty());
  type("mcp.server.url", "\u2003 https://wiki.example.com/mcp\u00A0");
  clickName("mcp.server.mode.none");
  clickName("mcp.server.submit");
  waitFor([this] { return !requestsTo("POST", "/api/v1/me/mcp-servers").empty(); });
  // Compared whole: the padding is gone from the name and the address, and with the mode "none" no
  // credential member is sent beside these four.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/mcp-servers").at(0).json(),
            nlohmann::json({{"Name", "Wiki"},
                            {"URL", "https://wiki.example.com/mcp"},
                            {"AuthMode", "none"},
                            {"Enabled", true}}));
  waitFor([this] { return showsText("Wiki"); });
}

}  // namespace
}  // namespace velmora::testing
