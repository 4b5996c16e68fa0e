// The settings pages' notifiers without a display, against the fake service through the real ApiClient of a
// container wired like the start-up's: what the pages' own tests cannot reach. A refused change takes its
// value back and is thrown to the page; a second change while the first is on its way sends nothing; a
// failed reload keeps what was shown beside its error; and work a page started ends as it should after the
// page has gone.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/settings/state/data_export_notifier.h"
#include "clientcore/features/settings/state/device_notifications_notifier.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/state/settings_hub_notifier.h"
#include "clientcore/features/settings/state/voice_sample_notifier.h"
#include "clientcore/features/settings/state/voicemail_settings_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"

namespace velmora::settings {
namespace {

using nlohmann::json;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Long enough that the lines after a spawn run while the answer is still out. A test that needs to
// pick the exact moment of the answer uses a HeldReply instead.
constexpr std::chrono::milliseconds kSlow{300};

// The answer the fake service gives next: a status, slow or at once.
struct Answer {
  // Anything but 200 is answered with an error body and leaves the stored profile as it was.
  int status = 200;
  bool slow = false;
  bool held = false;  // waits in heldUpdate for the test
};

// The fake service's handlers read the fields below when a request arrives, not when they are
// registered, so a test changes the next answer by assigning a field. The notifiers live in the
// fixture's container and stay watched through watching_.
class SettingsNotifiersTest : public testing::ApiClientTest {
 protected:
  SettingsNotifiersTest() {
    signIn();
    profile_ = {{"user_id", "user-1"}, {"name", "Ada"}, {"voicemail_enabled", false}, {"locale", "en"}};
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      // A failed load is played by the status alone; profile_ keeps its content, so a later load
      // with 200 gives the same profile again.
      if (profileStatus != 200) {
        reply.json({{"error", "down"}}, profileStatus);
        return;
      }
      reply.json(profile_);
    });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // The delay and the hold come before the status check, so a refusal can be slow or held just
      // like an acceptance.
      if (update.slow) reply.delay(kSlow);
      if (update.held) heldUpdate.hold(reply);
      if (update.status != 200) {
        reply.json({{"error", "refused"}}, update.status);
        return;
      }
      // A merge patch changes the members the request names and keeps the others:
      // {"voicemail_enabled": true} leaves the name "Ada". A refusal has returned above, so the
      // next load still gives the old values.
      profile_.merge_patch(request.json());
      reply.json(profile_);
    });
  }

  // The notifier as a page holds it: watched until the test ends or drops it.
  template <typename N>
  N& watched(const engine::NotifierProvider<N>& provider) {
    // Listening comes before the read, so the notifier handed back is already watched. The
    // callback does nothing because the tests read the state themselves; keeping the subscription
    // is what counts.
    watching_.push_back(wired.container.listen(
        provider, [](const auto&, const typename N::State&) {}, true));
    return wired.container.read(provider.notifier());
  }
  // Dropping the subscriptions is how a test plays the page leaving.
  void stopWatching() { watching_.clear(); }

  // Method and path must match exactly, so a path with an id has to be given with that id filled
  // in. The count runs over all requests recorded so far, which is why several tests take a number
  // first and compare against it later.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

  // Returns once the profile is there and no load is running. A value alone would not do: during a
  // reload the earlier profile can still be shown, and a test would start with a request on its
  // way.
  ProfileSettingsNotifier& profileSettings() {
    ProfileSettingsNotifier& notifier = watched(profileSettingsProvider);
    EXPECT_TRUE(runMainLoopUntil(
        [&] { return notifier.state().profile.hasValue() && !notifier.state().profile.isLoading(); }));
    return notifier;
  }

  // What the service has stored: loads answer with it and accepted updates are merged into it.
  json profile_;
  int profileStatus = 200;
  Answer update;
  testing::HeldReply heldUpdate;

 private:
  // Being a member of the derived fixture, it is destroyed before the container in the base class,
  // so the subscriptions end first.
  std::vector<engine::Subscription> watching_;
};

// True for an HttpError with exactly this status. No error at all, or an exception of another
// type, gives false, so a test using it also proves that something was thrown.
bool isHttpError(const std::exception_ptr& error, int status) {
  try {
    // Rethrowing a null exception_ptr is undefined, hence the check; a null one falls through to
    // false.
    if (error) std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    return http.statusCode() == status;
  } catch (...) {
  }
  return false;
}

// Follows one switch through both endings. Its new value is pending from the moment of the call;
// accepted, the profile is loaded again and says true; refused, the pending value goes, the
// profile still says false and the error reaches the caller.
TEST_F(SettingsNotifiersTest, AnUpdateHoldsItsValueUntilTheProfileReloadedOrTheRefusalTakesItBack) {
  struct Case {
    const char* name;
    int status;
    bool stored;  // what the profile says afterwards
  };
  // Both cases share one container and one service, so each has to put the stored value, the
  // preference and the loaded profile back to their start.
  for (const Case& c : {Case{"accepted", 200, true}, Case{"refused", 500, false}}) {
    SCOPED_TRACE(c.name);
    profile_["auto_recording_inbound_enabled"] = false;
    // With the key removed, the false expected after a refusal must have been written again within
    // this case, and the true after an acceptance cannot be left over.
    wired.preferences->remove(kAutoRecordingInboundEnabledKey);
    // The stored profile was just changed behind the container's back; without this the notifier
    // could start from the profile loaded in the case before.
    wired.container.invalidate(profileProvider);
    ProfileSettingsNotifier& notifier = profileSettings();
    update = {.status = c.status, .slow = true};
    // Taken after the first load has finished, so that loads + 1 stands for exactly one reload.
    const std::size_t loads = requestsTo("GET", "/api/v1/me/profile");
    std::optional<engine::JobOutcome<bool>> outcome;
    engine::AliveToken page;
    // The lambda captures nothing and takes references as parameters. Captures would live in the
    // temporary closure, which is gone when this statement ends, while parameters are kept in the
    // coroutine's frame. What they refer to must outlive the job, which the wait for outcome below
    // sees to.
    engine::spawn(
        [](ProfileSettingsNotifier& on, std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
          engine::Task<bool> saving = on.update(ProfileUpdate{.autoRecordingInboundEnabled = true});
          // settle turns a thrown error into a value, so a refusal ends up in outcome, where the
          // test can look at it, instead of leaving the spawned job as an exception.
          out = co_await engine::settle(std::move(saving));
        }(notifier, outcome),
        page, "update");
    // No main loop turn comes between the spawn and this check: the value has to be pending before
    // the update first waits.
    ASSERT_NE(notifier.state().pending(&ProfileUpdate::autoRecordingInboundEnabled), nullptr)
        << "the switch shows its new position at once";
    EXPECT_TRUE(*notifier.state().pending(&ProfileUpdate::autoRecordingInboundEnabled));
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(notifier.state().sending.empty());
    EXPECT_EQ(notifier.state().profile.value().autoRecordingInboundEnabled, c.stored);
    if (c.status == 200) {
      EXPECT_FALSE(outcome->failed());
      EXPECT_EQ(requestsTo("GET", "/api/v1/me/profile"), loads + 1) << "the profile reloaded after the save";
      EXPECT_EQ(wired.preferences->getBool(kAutoRecordingInboundEnabledKey), true)
          << "the call engine's copy";
    } else {
      EXPECT_TRUE(isHttpError(outcome->error(), 500)) << "the page shows the service's refusal";
      // A refusal changed nothing on the service, so no reload is expected.
      EXPECT_EQ(requestsTo("GET", "/api/v1/me/profile"), loads);
      EXPECT_EQ(wired.preferences->getBool(kAutoRecordingInboundEnabledKey), false)
          << "the profile's copy stays";
    }
    // Lets the notifier go and the work left on the main loop finish, so that nothing of this case
    // runs into the next.
    stopWatching();
    drainMainLoop();
  }
}

// The guard goes by member, not by update. With muteAllNotifications on its way, an update naming
// it is turned down, alone or with others, while one naming just quietHoursEnabled is sent: five
// calls, two POSTs.
TEST_F(SettingsNotifiersTest, ASecondChangeOfTheSameMemberWhileTheFirstIsOnItsWaySendsNothing) {
  ProfileSettingsNotifier& notifier = profileSettings();
  update = {.status = 200, .held = true};
  engine::AliveToken page;
  engine::spawn(notifier.update({.muteAllNotifications = true}), page, "first");
  // The handler reads the update field when the request arrives. Were the field replaced before
  // that, the first request would be answered at once and there would be nothing on its way to
  // test against.
  ASSERT_TRUE(runMainLoopUntil([&] { return heldUpdate.arrived(); }));
  update = {.status = 200};
  EXPECT_FALSE(runUntilDone(notifier.update({.muteAllNotifications = false})));
  // The update is turned down whole: quietHoursEnabled is free at this point but does not go out
  // by itself. That is why the same member can still be sent two lines further down.
  EXPECT_FALSE(runUntilDone(notifier.update({.muteAllNotifications = false, .quietHoursEnabled = true})))
      << "an update that shares a member waits for nothing: it is not sent";
  EXPECT_FALSE(runUntilDone(notifier.update({}))) << "an empty update sends nothing";
  // Runs to its end while the first update is still held, so updates of different members do not
  // queue behind each other.
  EXPECT_TRUE(runUntilDone(notifier.update({.quietHoursEnabled = true}))) << "another member goes";
  heldUpdate.answer();
  ASSERT_TRUE(runMainLoopUntil([&] { return notifier.state().sending.empty(); }));
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile"), 2u);
}

// Each case plays a row of loads and looks at the state after the last one. Value and error are
// separate: {200, 503} ends with both "Ada" and an error, {500} with an error alone.
TEST_F(SettingsNotifiersTest, AFailedReloadKeepsTheProfileThatWasShown) {
  struct Case {
    const char* name;
    std::vector<int> statuses;  // one load each
    // Empty when there is no profile to show.
    std::optional<std::string> name_shown;
    bool error;
  };
  const std::vector<Case> cases{
      {"a load gives the profile", {200}, "Ada", false},
      {"a failed first load has none", {500}, std::nullopt, true},
      {"a failed reload keeps the last profile beside its error", {200, 503}, "Ada", true},
      {"a reload after a failure clears it", {500, 200}, "Ada", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A container of its own, signed in, whose profile has never loaded.
    testing::AuthTestContainer fresh{service, withSettings({})};
    // The token has to be in the keyring before the listen below, which creates the notifier and
    // with it starts the first load.
    runUntilDone(fresh.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    // Set ahead of the loop for the same reason: the first load may ask the service before the
    // loop's first pass assigns it.
    profileStatus = c.statuses.front();
    engine::Subscription watching = fresh.container.listen(
        profileSettingsProvider, [](const auto&, const ProfileSettingsState&) {}, true);
    ProfileSettingsNotifier& notifier = fresh.container.read(profileSettingsProvider.notifier());
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
      profileStatus = c.statuses[i];
      // Needed because a reload may not show as loading straight away. Waiting for isLoading to be
      // false could then end on the state of the load before; for {200, 503} the test would see
      // "Ada" without the error. The wait therefore also asks for a request beyond this count.
      const std::size_t loads = requestsTo("GET", "/api/v1/me/profile");
      if (i > 0) notifier.reload();
      // The first load starts with the notifier; a reload once it has been sent.
      ASSERT_TRUE(runMainLoopUntil([&] {
        return (i == 0 || requestsTo("GET", "/api/v1/me/profile") > loads) &&
               !notifier.state().profile.isLoading();
      }));
    }
    const BasicProfile* shown = notifier.state().profile.valueOrNull();
    EXPECT_EQ(shown ? std::optional<std::string>(shown->name) : std::nullopt, c.name_shown);
    EXPECT_EQ(notifier.state().profile.hasError(), c.error);
    profileStatus = 200;
  }
}

// The page's token and the subscription both end while the answer is still out. The save, the
// reload and the preference must come about all the same, since the service has the change by then
// or will have it.
TEST_F(SettingsNotifiersTest, AnUpdateRunsToItsEndAfterThePageHasGone) {
  ProfileSettingsNotifier& notifier = profileSettings();
  update = {.status = 200, .slow = true};
  const std::size_t loads = requestsTo("GET", "/api/v1/me/profile");
  {
    // The token dies at the end of this block, long before the answer that is kSlow away.
    engine::AliveToken page;
    engine::spawn(notifier.update({.autoRecordingOutboundEnabled = true}), page, "update");
  }
  stopWatching();
  // Nothing watches the notifier now; the update still reloads the profile and copies the switch.
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", "/api/v1/me/profile") > loads; }));
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile"), 1u);
  // Checked without a further wait: the copy has to be in place by the time the reload's request
  // is seen.
  EXPECT_EQ(wired.preferences->getBool(kAutoRecordingOutboundEnabledKey), true);
}

// Adds a list of two devices and a mute request that stays open until the test answers it. The
// list never takes up a mute: d-2 is unmuted on each load, so a mute that shows after an accepted
// request is the notifier's own doing, and a later case starts unmuted again.
class DeviceNotificationsTest : public SettingsNotifiersTest {
 protected:
  DeviceNotificationsTest() {
    service.onGet("/api/v1/me/devices", [this](const RecordedRequest&, FakeReply& reply) {
      if (listStatus != 200) {
        reply.json({{"error", "down"}}, listStatus);
        return;
      }
      reply.json(
          {{"devices",
            {{{"device_id", "d-1"}, {"platform", "linux"}, {"active", true}, {"is_current", true}},
             {{"device_id", "d-2"}, {"platform", "ios"}, {"active", true}, {"device_muted", false}}}}});
    });
    service.onPatch("/api/v1/me/devices/:id/notifications", [this](const RecordedRequest&, FakeReply& reply) {
      // Each mute is held, accepted or refused, so a test has to call mute.answer() for the change
      // to end.
      mute.hold(reply);
      reply.json(muteStatus == 200 ? json::object() : json{{"error", "down"}}, muteStatus);
    });
  }
  static bool mutedIn(const DeviceNotificationsState& state, const std::string& id) {
    // value_or gives the loop a list of its own, empty when none was loaded. No list and an
    // unknown id both count as not muted, so false does not prove that the device is listed.
    for (const NotifiedDevice& device : state.devices.value_or(std::vector<NotifiedDevice>{}))
      if (device.deviceId == id) return device.muted;
    return false;
  }
  int listStatus = 200;
  int muteStatus = 200;
  // Mutes wait here for the test.
  testing::HeldReply mute;
};

// The same steps for an accepted and a refused mute; they part only after the answer, where 200
// keeps d-2 muted and 500 puts it back and fails the job.
TEST_F(DeviceNotificationsTest, AMuteShowsAtOnceAndARefusalPutsItBack) {
  for (const int status : {200, 500}) {
    SCOPED_TRACE(status);
    muteStatus = status;
    DeviceNotificationsNotifier& notifier = watched(deviceNotificationsProvider);
    // The list has to be there first, since a device that is not listed cannot be muted.
    runUntilDone(notifier.load());
    std::optional<engine::JobOutcome<bool>> outcome;
    engine::AliveToken page;
    engine::spawn(
        [](DeviceNotificationsNotifier& on,
           std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
          engine::Task<bool> muting = on.setMuted("d-2", true);
          out = co_await engine::settle(std::move(muting));
        }(notifier, outcome),
        page, "mute");
    EXPECT_TRUE(mutedIn(notifier.state(), "d-2")) << "shown at once";
    EXPECT_TRUE(notifier.state().pending.contains("d-2"));
    // While it is on its way: a second change of the device sends nothing, and no load starts.
    EXPECT_FALSE(runUntilDone(notifier.setMuted("d-2", false)));
    const std::size_t loads = requestsTo("GET", "/api/v1/me/devices");
    // A list fetched now would still say that d-2 is unmuted and would overwrite what is shown, so
    // load returns without asking the service.
    runUntilDone(notifier.load());
    EXPECT_EQ(requestsTo("GET", "/api/v1/me/devices"), loads);
    EXPECT_FALSE(runUntilDone(notifier.setMuted("d-9", true))) << "a device not listed";
    ASSERT_TRUE(runMainLoopUntil([&] { return mute.arrived(); }));
    // The request has arrived but is unanswered, so the job must still be waiting; showing the
    // mute early does not mean reporting success early.
    EXPECT_FALSE(outcome.has_value());
    mute.answer();
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(notifier.state().pending.empty());
    EXPECT_EQ(mutedIn(notifier.state(), "d-2"), status == 200);
    EXPECT_EQ(outcome->failed(), status != 200);
    stopWatching();
    drainMainLoop();
    service.clearRequests();
  }
}

// The list and its error are kept apart, as in the profile's test: {200, 503} ends with both. A
// 401 differs from a 503 in leaving no error for the page.
TEST_F(DeviceNotificationsTest, AFailedReloadKeepsTheListAndAnUnauthorizedOneShowsNothing) {
  struct Case {
    const char* name;
    std::vector<int> statuses;
    bool listed;
    bool error;
  };
  const std::vector<Case> cases{
      {"a failed reload keeps the list beside its error", {200, 503}, true, true},
      {"a failed first load has no list", {503}, false, true},
      {"a 401 is the session's to answer", {401}, false, false},
      {"a reload after a failure clears it", {503, 200}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Watched anew for each case, because the case before let its notifier go. Otherwise the list
    // loaded by the first case would still be there for the failed first load of the second.
    DeviceNotificationsNotifier& notifier = watched(deviceNotificationsProvider);
    for (const int status : c.statuses) {
      listStatus = status;
      runUntilDone(notifier.load());
    }
    EXPECT_EQ(notifier.state().devices.has_value(), c.listed);
    if (c.listed) {
      EXPECT_EQ(notifier.state().devices->size(), 2u);
    }
    EXPECT_EQ(static_cast<bool>(notifier.state().error), c.error);
    EXPECT_FALSE(notifier.state().loading);
    stopWatching();
    drainMainLoop();
  }
}

// Two jobs of the hub in turn: a switch that cannot be applied, then a sign-out held open while a
// second sign-out and a deletion are tried.
TEST_F(SettingsNotifiersTest, TheHubSignsOutOnceAndPutsBackARefusedOpenAtLogin) {
  SettingsHubNotifier& hub = watched(settingsHubProvider);
  // This desktop cannot start the program at login: the switch goes back, nothing is stored.
  std::optional<bool> applied;
  engine::AliveToken page;
  engine::spawn(
      [](SettingsHubNotifier& on, std::optional<bool>& out) -> engine::Task<void> {
        engine::Task<bool> changing = on.setLaunchAtLogin(true);
        out = co_await std::move(changing);
      }(hub, applied),
      page, "launch at login");
  ASSERT_TRUE(runMainLoopUntil([&] { return applied.has_value(); }));
  EXPECT_FALSE(*applied);
  EXPECT_FALSE(hub.state().launchAtLogin);
  EXPECT_FALSE(wired.preferences->getBool(SettingsHubNotifier::kLaunchAtLoginKey).has_value());

  testing::HeldReply logout;
  // The handler holds a copy of logout, and answering through the test's own one still releases
  // the reply, as copies share what they hold. The copy also keeps the handler valid when the
  // local variable is gone before the service.
  service.onPost("/api/v1/auth/logout",
                 [logout](const RecordedRequest&, FakeReply& reply) { logout.hold(reply); });
  std::optional<bool> left;
  engine::spawn(
      [](SettingsHubNotifier& on, std::optional<bool>& out) -> engine::Task<void> {
        engine::Task<bool> leaving = on.signOut();
        out = co_await std::move(leaving);
      }(hub, left),
      page, "sign out");
  EXPECT_TRUE(hub.state().loggingOut);
  EXPECT_FALSE(runUntilDone(hub.signOut())) << "a second tap meanwhile";
  // An empty result means that the deletion was never begun. A refusal by the service comes back
  // as an outcome with deleted false instead.
  EXPECT_FALSE(runUntilDone(hub.deleteAccount(false)).has_value()) << "no deletion while signing out";
  ASSERT_TRUE(runMainLoopUntil([&] { return logout.arrived(); }));
  EXPECT_TRUE(hub.state().loggingOut);
  logout.answer(json::object());
  ASSERT_TRUE(runMainLoopUntil([&] { return left.has_value(); }));
  EXPECT_TRUE(*left);
  EXPECT_FALSE(hub.state().loggingOut);
  EXPECT_EQ(requestsTo("POST", "/api/v1/auth/logout"), 1u);
  // Confirms the empty result above: no request for the deletion went out.
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/auth/account"), 0u);
}

// A refused deletion is returned, not thrown. A 409 is read by its code: "credits_remaining" with
// a balance of 4 gives confirmCreditLoss and 4, while a 500 has no blocked answer and just the
// error.
TEST_F(SettingsNotifiersTest, TheHubReadsARefusedDeletion) {
  struct Case {
    const char* name;
    int status;
    json answer;
    bool deleted;
    std::optional<DeletionBlockedAnswer> blocked;
    std::int64_t credits;
  };
  const std::vector<Case> cases{
      {"accepted", 200, json::object(), true, std::nullopt, 0},
      {"a subscription first",
       409,
       {{"code", "active_subscription"}, {"error", "Cancel first"}},
       false,
       DeletionBlockedAnswer::cancelSubscriptionFirst,
       0},
      {"credits",
       409,
       {{"code", "credits_remaining"}, {"error", "Credits"}, {"credits_balance", 4}},
       false,
       DeletionBlockedAnswer::confirmCreditLoss,
       4},
      {"the service is down", 500, {{"error", "down"}}, false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case registers its handler over the one before. It refers to c, an element of cases,
    // which outlives the requests made in this pass.
    service.onDelete("/api/v1/auth/account",
                     [&c](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer, c.status); });
    SettingsHubNotifier& hub = watched(settingsHubProvider);
    const std::optional<AccountDeletionOutcome> outcome = runUntilDone(hub.deleteAccount(false));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->deleted, c.deleted);
    EXPECT_EQ(outcome->blocked, c.blocked);
    EXPECT_EQ(outcome->creditsBalance, c.credits);
    // The error is there for each refusal, so a blocked answer comes along with it and does not
    // replace it.
    EXPECT_EQ(static_cast<bool>(outcome->error), !c.deleted);
    EXPECT_FALSE(hub.state().deleting);
    stopWatching();
    drainMainLoop();
    // The next case needs a session again, whatever this deletion did to it.
    signIn();
  }
}

// Withdrawing the consent deletes the sample first and records the withdrawal in the profile after
// that. The deletion fails here, so the profile must not say that the consent is withdrawn while
// the sample is still stored.
TEST_F(SettingsNotifiersTest, AFailedSampleDeletionRecordsNoWithdrawalAndASecondChangeWaitsForNothing) {
  ProfileSettingsNotifier& profile = profileSettings();
  VoiceSampleNotifier& sample = watched(voiceSampleProvider);
  testing::HeldReply deletion;
  service.onDelete("/api/v1/me/voice-recognition/sample",
                   [deletion](const RecordedRequest&, FakeReply& reply) {
                     deletion.hold(reply.json({{"error", "Not now"}}, 500));
                   });
  std::optional<engine::JobOutcome<bool>> outcome;
  engine::AliveToken page;
  // The profile is passed by value: the coroutine keeps its own copy across its waits, independent
  // of later changes to the profile notifier's state.
  engine::spawn(
      [](VoiceSampleNotifier& on, BasicProfile held,
         std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
        engine::Task<bool> withdrawing = on.withdrawBiometricConsent(std::move(held));
        out = co_await engine::settle(std::move(withdrawing));
      }(sample, profile.state().profile.value(), outcome),
      page, "withdraw");
  EXPECT_TRUE(sample.state().busy);
  // One busy flag covers the notifier's different changes: a withdrawal on its way also turns down
  // the recognition switch and a separate deletion.
  EXPECT_FALSE(runUntilDone(sample.setRecognition(false))) << "a second change meanwhile";
  EXPECT_FALSE(runUntilDone(sample.deleteSample()));
  ASSERT_TRUE(runMainLoopUntil([&] { return deletion.arrived(); }));
  EXPECT_TRUE(sample.state().busy);
  deletion.answer();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
  EXPECT_TRUE(isHttpError(outcome->error(), 500));
  EXPECT_FALSE(sample.state().busy);
  // The one request is the withdrawal's own; the deleteSample call above added none.
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/voice-recognition/sample"), 1u);
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile"), 0u) << "no withdrawal without the deletion";
}

// Recovery depends on the state the last check found. "output_saved" allows it; "pending", which
// stands in for a missing state, "not_found" from a 404, and no state after a 500 do not. The 404
// is an answer like the others, while the 500 is thrown.
TEST_F(SettingsNotifiersTest, TheDefaultGreetingIsCheckedAndRecoveredOnlyOnceSaved) {
  struct Case {
    const char* name;
    int status;
    json answer;
    std::optional<std::string> state;
    bool thrown;
  };
  const std::string id = "hfdgifwsf-qwsfyml-t9";
  const std::vector<Case> cases{
      {"saved", 200, {{"request_id", id}, {"state", "output_saved"}}, "output_saved", false},
      {"without a state", 200, {{"request_id", id}}, "pending", false},
      {"none on the service", 404, {{"error", "none"}}, "not_found", false},
      {"the service is down", 500, {{"error", "down"}}, std::nullopt, true},
  };
  service.onPost("/api/v1/me/voicemail/default/recover", [id](const RecordedRequest&, FakeReply& reply) {
    reply.header("Idempotency-Key", id).json({{"state", "applied"}});
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.onGet("/api/v1/me/voicemail/requests/:id",
                  [&c](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer, c.status); });
    VoicemailSettingsNotifier& notifier = watched(voicemailSettingsProvider);
    // Also shows that no state is left from the case before: after the first case's "recovered"
    // the notifier is a new one.
    EXPECT_FALSE(runUntilDone(notifier.recoverDefault())) << "nothing to recover before a check";
    const engine::JobOutcome<void> checked = runUntilDone(engine::settle(notifier.checkDefault()));
    EXPECT_EQ(checked.failed(), c.thrown);
    EXPECT_EQ(notifier.state().defaultState, c.state);
    EXPECT_FALSE(notifier.state().checkingDefault);
    const bool recovered = runUntilDone(notifier.recoverDefault());
    // An empty state compares unequal to the text, so the thrown case expects no recovery as well.
    EXPECT_EQ(recovered, c.state == "output_saved");
    if (recovered) {
      EXPECT_EQ(notifier.state().defaultState, "recovered");
    }
    stopWatching();
    drainMainLoop();
  }
  // Eight calls of recoverDefault over the four cases, one request: a call that is turned down
  // never reaches the service.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/voicemail/default/recover"), 1u);
}

// While the request is held, a second request gives false and a download gives an empty result;
// the single POST counted at the end shows that the second request stayed local.
TEST_F(SettingsNotifiersTest, AnExportIsRequestedOnceWhileTheFirstRequestIsOnItsWay) {
  service.onGet("/api/v1/auth/account/data-export/status", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"status", "none"}});
  });
  testing::HeldReply exportRequest;
  service.onPost("/api/v1/auth/account/data-export",
                 [exportRequest](const RecordedRequest&, FakeReply& reply) {
                   exportRequest.hold(reply.json({{"status", "processing"}}));
                 });
  DataExportNotifier& notifier = watched(dataExportProvider);
  std::optional<bool> requested;
  engine::AliveToken page;
  engine::spawn(
      [](DataExportNotifier& on, std::optional<bool>& out) -> engine::Task<void> {
        engine::Task<bool> asking = on.request();
        out = co_await std::move(asking);
      }(notifier, requested),
      page, "request");
  // Busy is set before the first wait, so a second tap in the same turn of the main loop is
  // already turned down.
  EXPECT_TRUE(notifier.state().busy);
  EXPECT_FALSE(runUntilDone(notifier.request()));
  EXPECT_FALSE(runUntilDone(notifier.download()).has_value());
  ASSERT_TRUE(runMainLoopUntil([&] { return exportRequest.arrived(); }));
  EXPECT_TRUE(notifier.state().busy);
  exportRequest.answer();
  ASSERT_TRUE(runMainLoopUntil([&] { return requested.has_value(); }));
  EXPECT_TRUE(*requested);
  EXPECT_EQ(requestsTo("POST", "/api/v1/auth/account/data-export"), 1u);
}

}  // namespace
}  // namespace velmora::settings
