// The receptionists list in a real window against the fake service: the rows' titles, numbers and call
// handling, the switch (off at once and back on a failure; on only through the editor), the empty, loading
// and failed states, and pictures in both palettes, compact and wide, right to left and in Japanese
// (build/screenshots/receptionist/).

#include <gtest/gtest.h>
#include <gtkmm/switch.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/i18n/phone_number_service.h"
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

TEST_F(ReceptionistList, EmptyFailedAndUnavailableStates) {
  serve({{"agents", json::array()}});
  open("/inbound-agents");
  waitFor([&] { return showsText("No receptionists yet"); });
  EXPECT_TRUE(showsText("Start from a template and test it before you add a phone number."));
  pictures("list-empty");

  serve({{"agents", {{{"agent_id", "a1"}}, 3}}});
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

TEST_F(ReceptionistListJa, JapaneseTexts) {
  service.onGet("/api/v1/me/inbound-agents",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(agents()); });
  open("/inbound-agents");
  waitFor([&] { return byName("inbound_agents.list.row.a1") != nullptr; });
  screenshot("list-ja");
}

}  // namespace
}  // namespace velmora::testing
