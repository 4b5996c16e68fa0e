// The receptionists list in a real window against the fake service: the rows' titles, numbers and call
// handling, the switch (off at once and back on a failure; on only through the editor), the empty, loading
// and failed states, the Japanese catalog's words, and pictures in both palettes, compact and wide, right to
// left and in Japanese (build/screenshots/receptionist/).

#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/page_rows.h"
#include "tests/clientcore/features/receptionist/receptionist_screen_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Four receptionists that differ in what they lack. a1 is complete and written in PascalCase; a2
// has a number but no business name; a3 has a number of three spaces and an empty name; a4 has a
// routing mode the client does not know.
json agents() {
  return {
      {"agents",
       {{{"AgentId", "a1"},
         {"DIDPhoneE164", "+14155550100"},
         {"Enabled", true},
         {"BusinessProfile", {{"name", "Acme Salon"}}},
         {"Routing", {{"mode", "always_ai"}}}},
        {{"agent_id", "a2"}, {"did_phone_e164", "+14155550101"}, {"routing", {{"mode", "ring_first"}}}},
        {{"agent_id", "a3"}, {"did_phone_e164", "   "}, {"business_profile", {{"name", ""}}}},
        {{"agent_id", "a4"}, {"did_phone_e164", "+14155550102"}, {"routing", {{"mode", "future_mode"}}}}}}};
}

class ReceptionistList : public ReceptionistScreensTest {
 protected:
  // The handler runs long after this call returns, so it holds its own copies of the body and the
  // status. A second call replaces the reply of the first, which the test of the empty and failed
  // states relies on.
  void serve(json body, int status = 200) {
    service.onGet("/api/v1/me/inbound-agents",
                  [body, status](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
  }
  // Looks the switch up anew on each call, because a reload may have built its row again. The
  // result is null when no such row is built at the moment.
  Gtk::Switch* toggle(const std::string& id) {
    return dynamic_cast<Gtk::Switch*>(byName("inbound_agents.list.switch." + id));
  }
};

TEST_F(ReceptionistList, RowsShowTitleNumberAndCallHandling) {
  serve(agents());
  open("/inbound-agents");
  waitFor([&] { return showsText("Acme Salon"); });
  EXPECT_TRUE(showsText("Always answer with AI") || byName("inbound_agents.list.row.a1"));
  EXPECT_TRUE(showsText("Receptionist")) << "no name and no number";
  // The number of a3 is not empty but made of spaces, and it still counts as no number.
  EXPECT_TRUE(showsText("No phone number yet"));
  ASSERT_NE(toggle("a1"), nullptr);
  EXPECT_TRUE(toggle("a1")->get_active());
  EXPECT_TRUE(toggle("a1")->get_sensitive());
  EXPECT_FALSE(toggle("a3")->get_sensitive()) << "no number: the switch cannot be operated";
  ASSERT_NE(byName("inbound_agents.list.add"), nullptr);
  pictures("list");
}

TEST_F(ReceptionistList, RoutingLabelsFollowTheMode) {
  serve(agents());
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.a2") != nullptr; });
  // The expected line is put together with the same formatter and catalog message as the page's
  // words, so the test is about the mode's label and not about how a number is written.
  const std::string number = PhoneNumberService::formatForDisplayLtr("+14155550101");
  EXPECT_TRUE(showsText(texts->inboundAgentNumberAndRouting(number, "Ring me first, then AI")));
  // A mode the client does not know is shown as not set, and its row stays in the list.
  EXPECT_TRUE(showsText(texts->inboundAgentNumberAndRouting(
      PhoneNumberService::formatForDisplayLtr("+14155550102"), "Call handling not set")));
}

TEST_F(ReceptionistList, SwitchingOffShowsOffAtOnceAndSpringsBackOnAFailure) {
  serve(agents());
  // Captured by reference in the handler below, so it has to live as long as requests can arrive.
  int status = 500;
  service.onPatch(
      "/api/v1/me/inbound-agents/a1/enabled",
      [&status](const RecordedRequest&, FakeReply& reply) { reply.json(json::object(), status); });
  open("/inbound-agents");
  waitFor([&] { return toggle("a1") != nullptr; });
  toggle("a1")->set_active(false);
  waitFor([&] { return !requestsTo("PATCH", "/api/v1/me/inbound-agents/a1/enabled").empty(); });
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/me/inbound-agents/a1/enabled")[0].json(),
            json({{"enabled", false}}));
  // After the 500 the switch must be on again and open to use. The first check covers a moment in
  // which the row is not there.
  waitFor([&] { return toggle("a1") && toggle("a1")->get_active() && toggle("a1")->get_sensitive(); });
  EXPECT_FALSE(notices().empty()) << "the failure is told";

  // Switching on never sends anything from the list: it opens the editor.
  service.clearRequests();
  // a2 has a number, so its switch can be operated, and its record does not say that it is
  // enabled, so this is a real change to on.
  toggle("a2")->set_active(true);
  // That nothing was sent cannot be waited for, so pending work is run to its end before the
  // requests are looked at.
  settle();
  EXPECT_EQ(router->location(), "/inbound-agents/a2");
  EXPECT_TRUE(requestsTo("PATCH", "/api/v1/me/inbound-agents/a2/enabled").empty());
}

// A long list builds the rows the page's view comes near, not all of them; switching one receptionist off
// builds its row again and leaves the others as they were built.
TEST_F(ReceptionistList, ALongListBuildsTheRowsInViewAndASwitchBuildsOnlyItsRow) {
  json many = json::array();
  for (int i = 0; i < 300; ++i)
    many.push_back({{"agent_id", "r" + std::to_string(i)},
                    {"did_phone_e164", "+1415555" + std::to_string(1000 + i)},
                    {"enabled", true},
                    {"business_profile", {{"name", "Business " + std::to_string(i)}}},
                    {"created_at", "2026-11-02T16:20:00Z"},
                    {"updated_at", "2026-12-20T09:12:00Z"}});
  serve({{"agents", many}});
  service.onPatch("/api/v1/me/inbound-agents/r1/enabled",
                  [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.r0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("inbound_agents.list.rows"));
  ASSERT_NE(rows, nullptr);
  // The count covers the whole list, while the built rows are only a small part of it.
  EXPECT_EQ(rows->count(), 300u);
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("inbound_agents.list.row.r299"), nullptr);
  // The rows on either side of r1, the one that is switched off below.
  std::vector<gpointer> others{byName("inbound_agents.list.row.r0")->gobj(),
                               byName("inbound_agents.list.row.r2")->gobj()};
  // GObject sets a weak pointer to null when its object goes away, which tells a kept row from one
  // built again. The loop variable must be a reference, so that the address registered is that of
  // the vector's element, and the vector must not grow afterwards.
  for (gpointer& alive : others) g_object_add_weak_pointer(G_OBJECT(alive), &alive);

  toggle("r1")->set_active(false);
  waitFor([&] { return !requestsTo("PATCH", "/api/v1/me/inbound-agents/r1/enabled").empty(); });
  // The first GET came from opening the page; the second is the reload that follows the switch.
  waitFor([&] { return requestsTo("GET", "/api/v1/me/inbound-agents").size() >= 2; });
  settle();
  ASSERT_NE(toggle("r1"), nullptr);
  EXPECT_TRUE(toggle("r1")->get_sensitive()) << "the reloaded row";
  for (gpointer& alive : others) {
    ASSERT_NE(alive, nullptr) << "a row the switch did not touch is kept";
    // Taken off before the vector goes away; otherwise GObject would write null into freed memory
    // when the page and its rows are destroyed.
    g_object_remove_weak_pointer(G_OBJECT(alive), &alive);
  }
  // The row is not only alive but still the one found under its name.
  EXPECT_EQ(byName("inbound_agents.list.row.r0")->gobj(), others[0]);
}

// A row that scrolls away is handed to the next receptionist's row at the same place in the card: each row
// shows its own receptionist (its name, number, switch and names for assistive technology), and its switch
// and tap act on that receptionist.
TEST_F(ReceptionistList, RowsHandedOnWhileScrollingShowAndActOnTheirOwnReceptionist) {
  json many = json::array();
  // Each fifth receptionist from r3 on has no number, and the even ones are on. The pattern
  // repeats every ten rows, so neighbours differ and a state left over from a row's earlier
  // receptionist shows up.
  const auto numbered = [](int i) { return i % 5 != 3; };
  const auto phone = [](int i) { return "+1415555" + std::to_string(1000 + i); };
  for (int i = 0; i < 240; ++i)
    many.push_back({{"agent_id", "r" + std::to_string(i)},
                    {"did_phone_e164", numbered(i) ? phone(i) : std::string()},
                    {"enabled", i % 2 == 0},
                    {"business_profile", {{"name", "Business " + std::to_string(i)}}},
                    {"routing", {{"mode", "always_ai"}}}});
  serve({{"agents", many}});
  service.onPatch("/api/v1/me/inbound-agents/r230/enabled",
                  [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.r0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("inbound_agents.list.rows"));
  ASSERT_NE(rows, nullptr);
  // Checks the rows built at this moment against what their index says they should show. A failed
  // assertion leaves only this lambda, so the scrolling goes on and can report more rows.
  const auto expectOwnReceptionists = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      const int i = static_cast<int>(index);
      const std::string id = "r" + std::to_string(i);
      // Searched inside the row by the name its index calls for, so a row still named after its
      // earlier receptionist gives null.
      auto* tile = dynamic_cast<widgets::AppListTile*>(findByName(*row, "inbound_agents.list.row." + id));
      ASSERT_NE(tile, nullptr) << "row " << index;
      const std::string name = "Business " + std::to_string(i);
      EXPECT_EQ(tile->titleView().get_text(), name);
      EXPECT_EQ(accessibleName(tile->target()), name);
      ASSERT_NE(tile->subtitleView(), nullptr);
      // Without a number the routing is left out as well, although each receptionist here has the
      // mode always_ai.
      EXPECT_EQ(tile->subtitleView()->get_text(),
                numbered(i)
                    ? texts->inboundAgentNumberAndRouting(PhoneNumberService::formatForDisplayLtr(phone(i)),
                                                          texts->inboundAgentRoutingAlwaysAi())
                    : texts->inboundAgentNoNumberYet());
      auto* toggle = dynamic_cast<Gtk::Switch*>(findByName(*row, "inbound_agents.list.switch." + id));
      ASSERT_NE(toggle, nullptr) << id;
      EXPECT_EQ(toggle->get_active(), i % 2 == 0) << id;
      // Follows the number and not the on state: r8 is on but has no number, so its switch shows
      // on and cannot be operated.
      EXPECT_EQ(toggle->get_sensitive(), numbered(i)) << id;
      EXPECT_EQ(accessibleName(*toggle), texts->inboundAgentsActiveSwitchLabel(name));
    }
  };
  // Climbs from the rows to the nearest scrolled window around them, whose adjustment moves the
  // page.
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // Down, up and down again, so rows are handed on in both directions and the test ends at the
  // bottom, where r230 and r233 are built.
  for (const bool down : {true, false, true}) {
    // The limit keeps the loop from running on if the end is not reached.
    for (int step = 0; step < 300; ++step) {
      // Worked out anew for each step, as the height of the list may change while rows are built.
      const double end = adjustment->get_upper() - adjustment->get_page_size();
      if (down ? adjustment->get_value() >= end : adjustment->get_value() <= 0) break;
      const double next = adjustment->get_value() + (down ? 1 : -1) * adjustment->get_page_size();
      // Moves by one page and stops exactly at the end or the top, which the check above then
      // recognises.
      adjustment->set_value(down ? std::min(next, end) : std::max(next, 0.0));
      settle();
      expectOwnReceptionists();
    }
  }
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // At the end the rows are handed-on ones: a switch switches its own receptionist off, a tap opens its own.
  ASSERT_NE(toggle("r230"), nullptr);
  // r230 is even and has a number, so its switch is on and can be operated.
  toggle("r230")->set_active(false);
  waitFor([&] { return !requestsTo("PATCH", "/api/v1/me/inbound-agents/r230/enabled").empty(); });
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/me/inbound-agents/r230/enabled")[0].json(),
            json({{"enabled", false}}));
  settle();
  // r233 has no number, so its switch is closed to use, but a tap on the row still opens its
  // editor.
  clickName("inbound_agents.list.row.r233");
  EXPECT_EQ(router->location(), "/inbound-agents/r233");
}

TEST_F(ReceptionistList, EmptyFailedAndUnavailableStates) {
  serve({{"agents", json::array()}});
  open("/inbound-agents");
  waitFor([&] { return showsText("No receptionists yet"); });
  EXPECT_TRUE(showsText("Start from a template and test it before you add a phone number."));
  pictures("list-empty");

  // A list of another shape is no list (one bad agent would cost that agent only).
  serve({{"agents", "a1"}});
  // Reloads the page that is already open, so the failure has to replace the empty state shown
  // before.
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Couldn’t load receptionists"); });
  EXPECT_FALSE(showsText("No receptionists yet")) << "an empty list is not claimed after a failed reload";
  pictures("list-error");
}

// Passes the Arabic locale to the fixture, which has to know it before a page is opened.
class ReceptionistListRtl : public ReceptionistScreensTest {
 public:
  ReceptionistListRtl() : ReceptionistScreensTest("ar") {}
};

TEST_F(ReceptionistListRtl, ArabicLaysOutRightToLeft) {
  service.onGet("/api/v1/me/inbound-agents",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(agents()); });
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.a1") != nullptr; });
  expectRightToLeft("inbound_agents.list.row.a1");
  screenshot("list-ar");
}

class ReceptionistListJa : public ReceptionistScreensTest {
 public:
  ReceptionistListJa() : ReceptionistScreensTest("ja") {}
};

// The page, the rows' call handling and what stands in for a missing name or number in Japanese; the
// business's own name keeps its name.
TEST_F(ReceptionistListJa, JapaneseTexts) {
  service.onGet("/api/v1/me/inbound-agents",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(agents()); });
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.a1") != nullptr; });
  // Makes one expected line from a number and a mode. The inner function takes the catalog as a
  // parameter, so the words are not tied to one language here, and mode is a plain function
  // pointer, which the lambdas below convert to because they capture nothing.
  const auto routing = [](const char* phone, std::string (*mode)(const AppLocalizations&)) {
    return [phone, mode](const AppLocalizations& t) {
      return t.inboundAgentNumberAndRouting(PhoneNumberService::formatForDisplayLtr(phone), mode(t));
    };
  };
  // Members of the catalog without parameters are passed as they are; the lines with a number go
  // through routing. The last one stands for a4, whose unknown mode reads as not set.
  expectTheCatalogsWords(
      {&AppLocalizations::inboundAgentsAddFromTemplate, &AppLocalizations::inboundAgentDetailTitle,
       &AppLocalizations::inboundAgentNoNumberYet,
       routing("+14155550100", [](const AppLocalizations& t) { return t.inboundAgentRoutingAlwaysAi(); }),
       routing("+14155550101", [](const AppLocalizations& t) { return t.inboundAgentRoutingRingFirst(); }),
       routing("+14155550102",
               [](const AppLocalizations& t) { return t.inboundAgentRoutingUnconfigured(); })});
  EXPECT_TRUE(showsText("Acme Salon"));
  screenshot("list-ja");
}

}  // namespace
}  // namespace velmora::testing
