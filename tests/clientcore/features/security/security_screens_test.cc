// The account-security screens in a real window against the fake service: what each shows for the service's
// answers, what it sends, and the pictures of each in both palettes (build/screenshots/security/).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/widgets/app_list_tile.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::RecordedRequest;
using testing::FakeReply;

class SecurityHub : public testing::SecurityScreensTest {};

TEST_F(SecurityHub, EmailRowWaitsForTheServiceAndRowsPushTheirPages) {
  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", true}}).delay(std::chrono::milliseconds(200));
  });
  open("/settings/security");
  ASSERT_NE(byName("security.hub"), nullptr);
  EXPECT_TRUE(showsText("Email address changes are temporarily unavailable."));
  waitFor([&] { return !showsText("Email address changes are temporarily unavailable."); });
  screenshots("security-hub");
  clickName("security.hub.email");
  EXPECT_EQ(router->location(), "/settings/change-email");
  router->pop();
  settle();
  struct Row {
    const char* name;
    const char* location;
  };
  for (const Row& row : {Row{"security.hub.password", "/settings/change-password"},
                         Row{"security.hub.mfa", "/settings/mfa"}, Row{"security.hub.devices", "/settings/devices"},
                         Row{"security.hub.developer", "/settings/developer"},
                         Row{"security.hub.activity", "/settings/security/activity"}}) {
    clickName(row.name);
    EXPECT_EQ(router->location(), row.location);
    router->pop();
    settle();
  }
}

TEST_F(SecurityHub, EmailRowStaysUnavailableWhenTheServiceRefuses) {
  for (const json& answer : {json{{"email_change_available", false}}, json{{"email_change_available", "yes"}}}) {
    service.onGet("/api/v1/auth/identities",
                  [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
    open("/settings/security");
    waitFor([&] { return !requestsTo("GET", "/api/v1/auth/identities").empty(); });
    settle();
    EXPECT_TRUE(showsText("Email address changes are temporarily unavailable.")) << answer.dump();
    clickName("security.hub.email");
    EXPECT_EQ(router->location(), "/settings/security");
    service.clearRequests();
  }
}

class SecurityActivityList : public testing::SecurityScreensTest {};

TEST_F(SecurityActivityList, ShowsEventsAlertsAndTheEmptyAndFailedStates) {
  service.onGet("/api/v1/me/notifications/recent", [](const RecordedRequest& request, FakeReply& reply) {
    EXPECT_EQ(request.rawQuery, "limit=50&category=security");
    reply.json({{"items",
                 {{{"event_type", "new_device_signin"}, {"status", "sent"}, {"created_at", "2019-03-01T10:00:00Z"}},
                  {{"event_type", "email_address_changed_old"}, {"status", "sent"},
                   {"created_at", "2019-03-01T09:00:00Z"}},
                  {{"event_type", "email_address_changed_new"}, {"status", "skipped_no_address"},
                   {"created_at", "2019-03-01T09:00:10Z"}},
                  {{"event_type", "mfa_enabled"}, {"status", "failed"}, {"created_at", "2019-02-01T09:00:00Z"}},
                  {{"event_type", "brand_new_kind"}, {"status", ""}, {"created_at", "2019-01-01T09:00:00Z"}}}}});
  });
  open("/settings/security/activity");
  waitFor([&] { return showsText("Sign-in from a new device"); });
  EXPECT_EQ(testing::findAll(screen(), [](Gtk::Widget& w) { return w.get_name() == "security.activity.row"; }).size(),
            4u);
  EXPECT_TRUE(showsText("Email address changed"));
  EXPECT_TRUE(showsText("Two-factor authentication turned on"));
  EXPECT_TRUE(showsText("Security change"));
  EXPECT_EQ(testing::findAll(screen(), [](Gtk::Widget& w) {
              auto* label = dynamic_cast<Gtk::Label*>(&w);
              return label && label->get_text() == "Alert not sent";
            }).size(),
            2u);
  screenshots("security-activity");

  // A failed refresh keeps the list under the error block.
  service.onGet("/api/v1/me/notifications/recent",
                [](const RecordedRequest&, FakeReply& reply) { reply.json({{"error", "down"}}, 500); });
  clickName("security.activity.refresh");
  waitFor([&] { return showsText("Couldn’t load recent activity"); });
  EXPECT_TRUE(showsText("Sign-in from a new device"));

  // Retry with nothing to show: the empty state.
  service.onGet("/api/v1/me/notifications/recent",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  ASSERT_NE(testing::findButton(screen(), "Retry"), nullptr);
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return showsText("No recent activity"); });
  EXPECT_TRUE(showsText("Sign-ins from new devices and changes to your security settings appear here."));
  EXPECT_FALSE(showsText("Sign-in from a new device"));
}

}  // namespace
}  // namespace velmora
