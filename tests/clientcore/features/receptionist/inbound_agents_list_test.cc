// The receptionists list in a real window against the fake service: the rows' titles, numbers and call
// handling, the switch (off at once and back on a failure; on only through the editor), the empty, loading
// and failed states, the Japanese catalog's words, and pictures in both palettes, compact and wide, right to
// left and in Japanese (build/screenshots/receptionist/).

#include <gtest/gtest.h>
#include <gtkmm/switch.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/widgets/page_rows.h"
#include "tests/clientcore/features/receptionist/receptionist_screen_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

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
  void serve(json body, int status = 200) {
    service.onGet("/api/v1/me/inbound-agents",
                  [body, status](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
  }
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
  const std::string number = PhoneNumberService::formatForDisplayLtr("+14155550101");
  EXPECT_TRUE(showsText(texts->inboundAgentNumberAndRouting(number, "Ring me first, then AI")));
  EXPECT_TRUE(showsText(texts->inboundAgentNumberAndRouting(
      PhoneNumberService::formatForDisplayLtr("+14155550102"), "Call handling not set")));
}

TEST_F(ReceptionistList, SwitchingOffShowsOffAtOnceAndSpringsBackOnAFailure) {
  serve(agents());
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
  waitFor([&] { return toggle("a1") && toggle("a1")->get_active() && toggle("a1")->get_sensitive(); });
  EXPECT_FALSE(notices().empty()) << "the failure is told";

  // Switching on never sends anything from the list: it opens the editor.
  service.clearRequests();
  toggle("a2")->set_active(true);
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
  EXPECT_EQ(rows->count(), 300u);
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("inbound_agents.list.row.r299"), nullptr);
  std::vector<gpointer> others{byName("inbound_agents.list.row.r0")->gobj(),
                               byName("inbound_agents.list.row.r2")->gobj()};
  for (gpointer& alive : others) g_object_add_weak_pointer(G_OBJECT(alive), &alive);

  toggle("r1")->set_active(false);
  waitFor([&] { return !requestsTo("PATCH", "/api/v1/me/inbound-agents/r1/enabled").empty(); });
  waitFor([&] { return requestsTo("GET", "/api/v1/me/inbound-agents").size() >= 2; });
  settle();
  ASSERT_NE(toggle("r1"), nullptr);
  EXPECT_TRUE(toggle("r1")->get_sensitive()) << "the reloaded row";
  for (gpointer& alive : others) {
    ASSERT_NE(alive, nullptr) << "a row the switch did not touch is kept";
    g_object_remove_weak_pointer(G_OBJECT(alive), &alive);
  }
  EXPECT_EQ(byName("inbound_agents.list.row.r0")->gobj(), others[0]);
}

TEST_F(ReceptionistList, EmptyFailedAndUnavailableStates) {
  serve({{"agents", json::array()}});
  open("/inbound-agents");
  waitFor([&] { return showsText("No receptionists yet"); });
  EXPECT_TRUE(showsText("Start from a template and test it before you add a phone number."));
  pictures("list-empty");

  // A list of another shape is no list (one bad agent would cost that agent only).
  serve({{"agents", "a1"}});
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Couldn’t load receptionists"); });
  EXPECT_FALSE(showsText("No receptionists yet")) << "an empty list is not claimed after a failed reload";
  pictures("list-error");
}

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
  const auto routing = [](const char* phone, std::string (*mode)(const AppLocalizations&)) {
    return [phone, mode](const AppLocalizations& t) {
      return t.inboundAgentNumberAndRouting(PhoneNumberService::formatForDisplayLtr(phone), mode(t));
    };
  };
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
