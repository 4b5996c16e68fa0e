// Opening what a tool activity refers to, from a real transcript row: screens pushed without a request,
// items loaded and opened, the list sheet with its tiles, and what the user is told when an item is gone or
// cannot be loaded.

#include "clientcore/core/views/tool_item_opener.h"

#include <gtkmm/spinner.h>

#include <map>
#include <string>
#include <vector>

#include "clientcore/core/views/tool_found_items.h"
#include "clientcore/core/views/tool_item_tile.h"
#include "clientcore/core/views/transcript_tool_activity_row.h"
#include "tests/clientcore/core/views/domain_view_test.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using widgets::ToolFoundItems;
using widgets::ToolItemTile;
using widgets::TranscriptToolActivityRow;

// Taps a tool activity's row in a test window and checks where the tap leads. The fixture's open()
// builds the row from JSON, a fake service answers the item requests out of the answers map, and
// recording sheets take the place of the event and action sheets. Results arrive on the main loop,
// so the tests wait for a condition before they look at the router, the notifications or the top
// modal. An answer must be in the map before its item is requested, because an id without an entry
// counts as gone.
json event(const std::string& id, const std::string& title) {
  return {{"type", "event"},
          {"id", id},
          {"title", title},
          {"category", "work"},
          {"created_at", "2025-01-01T00:00:00Z"},
          {"event_time", 1767268800}};
}

// The features' event and action sheets, as the start-up hands them in: they record what they were opened
// with; the event sheet saves twice (moving the event each time) and is then closed.
struct RecordedSheets {
  // Titles in the order the sheet was opened. The length also drives the fake event sheet, which
  // picks its result by how often it has been opened.
  std::vector<std::string> events;
  std::vector<std::string> actions;
};

// The closures hold the shared pointer by value, so the record stays valid for as long as the
// provider override keeps the sheets, and the test reads the same object.
std::vector<engine::Override> sheetsOf(std::shared_ptr<RecordedSheets> recorded) {
  widgets::ToolItemSheets sheets;
  sheets.eventSheet = [recorded](const widgets::ModalContext&,
                                 ToolItem opened) -> engine::Task<std::optional<ToolItem>> {
    recorded->events.push_back(opened.title);
    // The title is pushed before the size is read, so 1 means the first opening. Both saves keep
    // the id e1 and change the title, which lets the recorded titles tell which version each
    // opening received.
    if (recorded->events.size() == 1)
      co_return eventOrActionItem("event", "e1", event("e1", "Dentist (moved)"));
    if (recorded->events.size() == 2)
      co_return eventOrActionItem("event", "e1", event("e1", "Dentist (moved again)"));
    // An empty result means closed without saving. It ends the reopening from the third opening
    // on.
    co_return std::nullopt;
  };
  sheets.actionSheet = [recorded](const widgets::ModalContext&, ToolItem opened) -> engine::Task<void> {
    recorded->actions.push_back(opened.title);
    co_return;
  };
  std::vector<engine::Override> overrides;
  overrides.push_back(engine::overrideWithValue(widgets::toolItemSheetsProvider, sheets));
  return overrides;
}

class ToolItemOpenerTest : public DomainViewTest {
 protected:
  // The base class needs the overrides before any member of this class exists, so the record comes
  // in as a parameter: sheetsOf() copies the pointer for the base, and the member then takes it
  // over.
  explicit ToolItemOpenerTest(std::shared_ptr<RecordedSheets> recorded = std::make_shared<RecordedSheets>())
      : DomainViewTest(sheetsOf(recorded)), sheets(std::move(recorded)) {
    for (const char* collection :
         {"events", "actions", "contacts", "conversations", "jobs", "job-templates"}) {
      // The answer is looked up when a request arrives, not when the route is registered, so a
      // test can change it between two loads. The closure copies only a pointer to the collection
      // name, which is a string literal and outlives the loop.
      service.onGet(std::string("/api/v1/me/") + collection + "/:id",
                    [this, collection](const RecordedRequest& request, FakeReply& reply) {
                      const auto found =
                          answers.find(std::string(collection) + "/" + request.params.at("id"));
                      // Three kinds of answer: no entry gives 404, an integer gives an error with
                      // that status (500 gives a 500), and other JSON is sent as the item itself.
                      if (found == answers.end())
                        reply.json({{"error", "not found"}}, 404);
                      else if (found->second.is_number_integer())
                        reply.json({{"error", "down"}}, found->second.get<int>());
                      else
                        reply.json(found->second);
                    });
    }
  }

  // Taps the row of an activity of `entity` that refers to `ids`.
  void open(const std::string& entity, std::vector<std::string> ids,
            const std::string& kind = "contact_search") {
    json object{{"id", "a1"}, {"kind", kind}, {"entity", entity}, {"opens", "found"}, {"found_ids", ids}};
    auto& row = window.show(Gtk::make_managed<TranscriptToolActivityRow>(
        ref, texts, navigation(), *TranscriptToolActivity::fromJson(object)));
    // A failed assertion here leaves only this helper, not the test that called it. It has to come
    // before the tap, since a row that is not tappable would make the later waits fail with no
    // clear cause.
    ASSERT_TRUE(row.tappable());
    row.target().tap();
  }

  // Null when no modal is open, and also when the top modal holds no item list.
  ToolFoundItems* sheet() {
    Gtk::Widget* layer = window.topModal();
    if (!layer) return nullptr;
    const auto found = findAllOf<ToolFoundItems>(*layer);
    return found.empty() ? nullptr : found.front();
  }

  // Waits until the list has left its loading phase, which covers failure as well as success. The
  // pointer is fetched anew on each poll because the sheet appears some time after the tap. The
  // wait's own result is not checked, so callers test the pointer for null.
  ToolFoundItems* loadedSheet() {
    ToolFoundItems* list = nullptr;
    runMainLoopUntil([&] {
      list = sheet();
      return list && list->phase() != ToolFoundItems::Phase::loading;
    });
    window.settle();
    return list;
  }

  std::shared_ptr<RecordedSheets> sheets;
  // Keyed by collection and id as they stand in the request path, for example "contacts/c1".
  std::map<std::string, json> answers;
};

TEST_F(ToolItemOpenerTest, ConversationsCallTasksAndTemplatesOpenTheirScreensWithoutARequest) {
  struct Case {
    std::string entity;
    std::string id;
    std::string location;
  };
  for (const Case& c : std::vector<Case>{{"conversation", "conv_1", "/conversation/conv_1"},
                                         {"job", "job-7", "/job/job-7"},
                                         {"job_template", "tpl-1", "/job-templates"}}) {
    // Back to the root before each case, so that a stack of two means the root plus the one screen
    // just pushed.
    window.router().go("/");
    window.settle();
    open(c.entity, {c.id});
    ASSERT_TRUE(runMainLoopUntil([&] { return window.router().location() == c.location; })) << c.entity;
    // Pushed on top of the transcript: going back returns to it.
    EXPECT_EQ(window.router().stack().size(), 2u) << c.entity;
  }
  // Covers all three cases at once: the id in the activity is enough to open these screens.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(ToolItemOpenerTest, AnIdThatIsNoPlainIdentifierNeverBecomesARoute) {
  // Put into a path unescaped, the first id would climb out of the conversation route, the second
  // would start a query and the third would add a segment.
  for (const std::string& id : {std::string("../settings"), std::string("x?y=1"), std::string("a/b")}) {
    open("conversation", {id});
    ASSERT_TRUE(runMainLoopUntil([&] { return !notifications().empty(); })) << id;
    EXPECT_EQ(notifications().back(), "Couldn’t open this item. Try again.") << id;
    EXPECT_EQ(window.router().location(), "/") << id;
  }
}

TEST_F(ToolItemOpenerTest, OneItemIsLoadedAndOpenedOrTheUserIsTold) {
  answers["contacts/c1"] = {{"contact_id", "c1"}, {"display_name", "Maria Gómez"}};
  answers["actions/a1"] = 500;
  open("contact", {"c1"});
  ASSERT_TRUE(runMainLoopUntil([&] { return window.router().location() == "/contacts/edit"; }));
  // The loaded contact travels as the route's extra, so the edit screen receives the whole object
  // and not just an id.
  const auto* contact = window.router().state().extraAs<ServerContact>();
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(contact->displayName(), "Maria Gómez");
  window.router().go("/");
  window.settle();

  struct Case {
    std::string entity;
    std::string id;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"event", "gone", "This item is no longer available."},
                                         {"action", "a1", "Couldn’t open this item. Try again."}}) {
    // Earlier messages stay in the list, so the wait is for growth; otherwise the first case's
    // message would satisfy the second case.
    const std::size_t before = notifications().size();
    open(c.entity, {c.id}, "event_search");
    ASSERT_TRUE(runMainLoopUntil([&] { return notifications().size() > before; })) << c.entity;
    EXPECT_EQ(notifications().back(), c.message) << c.entity;
  }
  // A gone item is a plain notice, while a failed load is shown as an error.
  ASSERT_EQ(window.host().toasts().size(), 2u);
  EXPECT_EQ(window.host().toasts()[0]->kind(), widgets::NotificationKind::plain);
  EXPECT_EQ(window.host().toasts()[1]->kind(), widgets::NotificationKind::error);
}

TEST_F(ToolItemOpenerTest, AnEventSheetThatSavesOpensAgainWithTheSavedEvent) {
  answers["events/e1"] = event("e1", "Dentist");
  open("event", {"e1"}, "event_search");
  ASSERT_TRUE(runMainLoopUntil([&] { return sheets->events.size() == 3; }));
  // Gives a wrong fourth opening the chance to happen before the exact list is compared.
  drainMainLoop();
  EXPECT_EQ(sheets->events,
            (std::vector<std::string>{"Dentist", "Dentist (moved)", "Dentist (moved again)"}));
  // One load for three openings: the sheet is reopened with the event it returned, not with one
  // fetched again.
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(ToolItemOpenerTest, AnActionOpensItsSheetWithTheLoadedAction) {
  answers["actions/a1"] = {{"type", "action"},
                           {"id", "a1"},
                           {"title", "Call back"},
                           {"category", "work"},
                           {"created_at", "2025-01-01T00:00:00Z"}};
  open("action", {"a1"}, "action_search");
  ASSERT_TRUE(runMainLoopUntil([&] { return !sheets->actions.empty(); }));
  EXPECT_EQ(sheets->actions, std::vector<std::string>{"Call back"});
}

TEST_F(ToolItemOpenerTest, SeveralItemsAreListedInTheirOrderWithoutTheGoneOnes) {
  // There is no entry for c2, so it answers 404 and is left out: four ids give three tiles. The
  // other three cover a phone number, an email address under an empty name, and a contact with
  // neither.
  answers["contacts/c1"] = {{"contact_id", "c1"},
                            {"display_name", "Maria Gómez"},
                            {"phone_numbers", {{{"number", "+14155550134"}}}}};
  answers["contacts/c3"] = {
      {"contact_id", "c3"}, {"display_name", ""}, {"emails", {{{"address", "sam@example.com"}}}}};
  answers["contacts/c4"] = {{"contact_id", "c4"}, {"display_name", "Name only"}};
  open("contact", {"c1", "c2", "c3", "c4"});
  ToolFoundItems* list = loadedSheet();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(shows(*window.topModal(), "Searched your contacts")) << "the sheet's title";
  ASSERT_EQ(list->tiles().size(), 3u);
  struct Expected {
    std::string title;
    std::optional<std::string> second;
  };
  const std::vector<Expected> expected{
      {"Maria Gómez", "+14155550134"}, {"Untitled", "sam@example.com"}, {"Name only", std::nullopt}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ToolItemTile& tile = *list->tiles()[i];
    EXPECT_EQ(tile.titleView().get_text(), expected[i].title) << i;
    // A missing second line is compared as an empty optional, so a label that exists but has no
    // text would not pass for "Name only".
    EXPECT_EQ(tile.secondLine() ? std::optional<std::string>(tile.secondLine()->get_text()) : std::nullopt,
              expected[i].second)
        << i;
    EXPECT_GE(tile.target().get_allocated_height(), 56) << i;
  }
  // A tile opens its item; the list stays open beneath.
  list->tiles()[0]->target().tap();
  ASSERT_TRUE(runMainLoopUntil([&] { return window.router().location() == "/contacts/edit"; }));
  EXPECT_EQ(window.router().rootNavigator().dialogs().size(), 1u);
}

TEST_F(ToolItemOpenerTest, AListThatCannotLoadOffersARetryAndAListOfGoneItemsSaysSo) {
  answers["events/e1"] = event("e1", "Dentist");
  // A 503 on one item fails the whole list, unlike a 404, which only drops that item.
  answers["events/e2"] = 503;
  open("event", {"e1", "e2"}, "event_search");
  ToolFoundItems* list = loadedSheet();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->phase(), ToolFoundItems::Phase::failed);
  EXPECT_TRUE(shows(*list, "Couldn’t open this item. Try again."));
  ASSERT_NE(list->retryButton(), nullptr);
  answers["events/e2"] = event("e2", "Standup");
  list->retryButton()->clicked();
  // The failed phase must first give way to loading; waiting for both phases in turn shows that
  // the click started a new load.
  ASSERT_TRUE(runMainLoopUntil([&] { return list->phase() == ToolFoundItems::Phase::loading; }));
  ASSERT_TRUE(runMainLoopUntil([&] { return list->phase() == ToolFoundItems::Phase::loaded; }));
  window.settle();
  ASSERT_EQ(list->tiles().size(), 2u);
  EXPECT_EQ(list->tiles()[0]->titleView().get_text(), "Dentist");
  EXPECT_EQ(list->tiles()[1]->titleView().get_text(), "Standup");
  // The expected text comes from the tile's own formatter, so the test does not fix how an event's
  // time is written.
  EXPECT_EQ(list->tiles()[0]->secondLine()->get_text(),
            widgets::ToolItemTile::secondLineOf(*texts, list->tiles()[0]->item()));
  // The old sheet has to go first, because loadedSheet() looks at the top modal and could
  // otherwise return the list that is already loaded.
  window.router().rootNavigator().closeAll();
  window.settle();

  open("event", {"gone-1", "gone-2"}, "event_search");
  list = loadedSheet();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->tiles().empty());
  EXPECT_TRUE(shows(*list, "This item is no longer available."));
}

}  // namespace
}  // namespace velmora::testing
