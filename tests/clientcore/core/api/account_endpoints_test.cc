/*
 * Exercises the account operations of ApiClient: each one is run against the fake service and
 * checked for the request it sends and for what it makes of the answer. The plain operations are
 * rows in tables that expectCase and expectFailure work through, while getProfile has tests of its
 * own because it also stores the user's display name in the preferences. Those tests put a known
 * name there first, so that a name left alone can be told from one overwritten. A session has to
 * exist before the first request, hence signIn() opens each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

class AccountEndpointsTest : public EndpointTest {};

TEST_F(AccountEndpointsTest, EachOperationSendsItsRequestAndUnwrapsTheAnswer) {
  signIn();
  // Serves as both the reply and the expected result of listDevices, so the two numbers beside the
  // list must come through as well: the operation returns the whole object, not its devices member
  // alone.
  const json devices = {{"devices", json::array({{{"id", "d1"}}})}, {"device_limit", 3}, {"active_count", 1}};
  const EndpointCase cases[] = {
      {.name = "getProfile",
       .call = [](ApiClient& api) { return api.getProfile(); },
       .method = "GET",
       .route = "/me/profile",
       .url = "/me/profile",
       .reply = {{"name", "Ada"}, {"time_zone", "Europe/Berlin"}},
       .result = {{"name", "Ada"}, {"time_zone", "Europe/Berlin"}}},
      {.name = "updateProfile sends the given members only",
       .call =
           [](ApiClient& api) {
             // Only two members are set, and the expected body holds just these. A false is still
             // a given value and has to be sent; leaving it out would make it impossible to switch
             // the setting off.
             return noResult(api.updateProfile(ProfileUpdate{.locale = "de", .muteSmsNotifications = false}));
           },
       .method = "POST",
       .route = "/me/profile",
       .url = "/me/profile",
       .body = json{{"locale", "de"}, {"mute_sms_notifications", false}}},
      {.name = "registerDevice",
       .call = [](ApiClient& api) { return api.registerDevice("pt-BR", "dev-1", "de-DE", "production"); },
       .method = "PUT",
       .route = "/me/device",
       .url = "/me/device",
       .reply = {{"registered", true}},
       .body = json{{"device_id", "dev-1"},
                    {"platform", "linux"},
                    {"push_env", "production"},
                    {"app_locale", "pt-BR"},
                    {"app_locale_rule", "ui"},
                    {"os_locale", "de-DE"}},
       .result = {{"registered", true}}},
      {.name = "updateDeviceTokens",
       .call = [](ApiClient& api) { return api.updateDeviceTokens("fr", "dev-1", "en-US"); },
       .method = "PUT",
       .route = "/me/device/tokens",
       .url = "/me/device/tokens",
       .reply = {{"ok", true}},
       .body = json{{"device_id", "dev-1"},
                    {"app_locale", "fr"},
                    {"app_locale_rule", "ui"},
                    {"os_locale", "en-US"}},
       .result = {{"ok", true}}},
      {.name = "listDevices",
       .call = [](ApiClient& api) { return api.listDevices(); },
       .method = "GET",
       .route = "/me/devices",
       .url = "/me/devices",
       .reply = devices,
       .result = devices},
      {.name = "removeDevice",
       .call = [](ApiClient& api) { return api.removeDevice("dev-2"); },
       .method = "DELETE",
       .route = "/me/devices/dev-2",
       .url = "/me/devices/dev-2",
       .reply = {{"removed", true}},
       .result = {{"removed", true}}},
      {.name = "removeDevice keeps a hostile id inside its segment",
       .call = [](ApiClient& api) { return api.removeDevice("a/b?y+z#w"); },
       .method = "DELETE",
       .route = "/me/devices/a/b?y+z#w",
       .url = "/me/devices/a%2Fb%3Fy%2Bz%23w",
       .reply = {{"removed", true}},
       .result = {{"removed", true}}},
      {.name = "getDailyCodeStatus",
       .call = [](ApiClient& api) { return api.getDailyCodeStatus(); },
       .method = "GET",
       .route = "/me/daily-code",
       .url = "/me/daily-code",
       .reply = {{"has_code", true}},
       .result = {{"has_code", true}}},
      {.name = "getDeletionStatus",
       .call = [](ApiClient& api) { return api.getDeletionStatus(); },
       .method = "GET",
       .route = "/auth/account/deletion-status",
       .url = "/auth/account/deletion-status",
       .reply = {{"status", "pending"}, {"scheduled_for", "2026-02-01"}, {"requested_at", "2026-01-01"}},
       .result = {{"status", "pending"}, {"scheduled_for", "2026-02-01"}, {"requested_at", "2026-01-01"}}},
      {.name = "getAIModels",
       .call = [](ApiClient& api) { return api.getAIModels("voice agent&x=1"); },
       .method = "GET",
       .route = "/me/ai-models",
       .url = "/me/ai-models?service=voice%20agent%26x%3D1",
       .reply = {{"models", {"m1"}}},
       .result = {{"models", {"m1"}}}},
  };
  for (const EndpointCase& one : cases) expectCase(one);
}

TEST_F(AccountEndpointsTest, GetProfileKeepsOnlyANonEmptyTextName) {
  signIn();
  struct Case {
    std::string name;
    json reply;
    std::string stored;
  };
  const Case cases[] = {
      {"a text name is stored", {{"name", "Grace"}}, "Grace"},
      {"an absent name leaves the stored one", {{"email", "a@b.c"}}, "Before"},
      {"a null name leaves the stored one", {{"name", nullptr}}, "Before"},
      {"an empty name leaves the stored one", {{"name", ""}}, "Before"},
      {"a name that is not a text leaves the stored one", {{"name", 42}}, "Before"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    // Put back before each case, because the first one leaves "Grace" behind and the four after it
    // expect to find "Before" untouched.
    wired.preferences->setString(ApiClient::kUserDisplayNameKey, "Before");
    const json reply = one.reply;
    service.onGet("/api/v1/me/profile",
                  [reply](const RecordedRequest&, FakeReply& answer) { answer.json(reply); });
    // The answer is returned as it came, even when its name was not fit to store: with 42 the
    // result still holds 42 while the preferences keep "Before".
    EXPECT_EQ(runUntilDone(api->getProfile()), one.reply);
    // The key is spelled out here, whereas the line that stores "Before" uses the constant, so a
    // changed constant makes this fail instead of passing unnoticed and losing names stored under
    // the old key.
    EXPECT_EQ(wired.preferences->getString("user_display_name"), one.stored);
  }
}

TEST_F(AccountEndpointsTest, AFailedProfileLeavesTheStoredName) {
  signIn();
  wired.preferences->setString(ApiClient::kUserDisplayNameKey, "Before");
  // The body would be a good profile on its own; the status 500 alone must keep "Grace" out of the
  // preferences.
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"name", "Grace"}}, 500);
  });
  EXPECT_THROW(runUntilDone(api->getProfile()), engine::http::HttpError);
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    // This time the shape is wrong and not the status: the name sits in an object inside an array,
    // which must fail before anything is stored.
    reply.json(json::array({{{"name", "Grace"}}}));
  });
  EXPECT_THROW(runUntilDone(api->getProfile()), JsonTypeError);
  EXPECT_EQ(wired.preferences->getString("user_display_name"), "Before");
}

TEST_F(AccountEndpointsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  signIn();
  // One array, one text and one number, each sent to a different operation that wants an object.
  // All three rows expect kNotAnObject, whichever type came instead.
  const WrongAnswerCase cases[] = {
      {"object: an array", [](ApiClient& api) { return api.listDevices(); }, "GET", "/me/devices",
       replyJson(json::array({1, 2})), kNotAnObject},
      {"object: a text", [](ApiClient& api) { return api.getDailyCodeStatus(); }, "GET", "/me/daily-code",
       replyJson("active"), kNotAnObject},
      {"object: a number", [](ApiClient& api) { return api.getDeletionStatus(); }, "GET",
       "/auth/account/deletion-status", replyJson(7), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

}  // namespace
}  // namespace velmora::testing
