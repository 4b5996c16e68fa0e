// The post-sign-in decision with the real profile provider against the fake service and real preferences,
// the first-run records, and the consent recheck on a fake clock.
#include "clientcore/core/navigation/post_auth_decision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/navigation/consent_recheck.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// Runs the post-sign-in decision, the first-run records and the consent recheck against a fake
// service, real preferences and a gate read from the container. A decision test prepares the
// stored flag, the profile answer and the gate, resolves a destination, then compares the result
// with what the gate, the preferences and the telemetry context hold afterwards. The rows of a
// table share one container and one store, so the loops reset that state before each row. Tests
// that depend on time install a fake clock first and move it only after the work they watch has
// begun.
json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
}

// A profile holding every mandatory consent, with `overrides` merged in.
json consentingProfile(json overrides = json::object()) {
  json profile = {{"user_id", "U-1"},
                  {"consents",
                   {{"terms_of_service", accepted("1")},
                    {"privacy_policy", accepted("1")},
                    {"eula", accepted("1")},
                    {"ai_processing", accepted("1")},
                    {"age_18_plus", accepted("18")}}}};
  // A merge patch merges objects key by key and removes a key whose patch value is null. The
  // override {"consents": {"age_18_plus": null}} therefore drops that one consent and keeps the
  // other four, while a new top-level key such as first_run_variant is simply added.
  profile.merge_patch(overrides);
  return profile;
}

class PostAuthDecisionTest : public testing::ApiClientTest {
 protected:
  // Signing in here puts the session in place before the body of each test on this fixture runs.
  PostAuthDecisionTest() { signIn(); }

  // The profile answer of the service: a JSON body, or a failure (500) when none.
  void serveProfile(std::optional<json> body) {
    // The handler copies body, because it answers requests made after serveProfile has returned.
    service.onGet("/api/v1/me/profile", [body](const RecordedRequest&, FakeReply& reply) {
      if (body) {
        reply.json(*body);
      } else {
        // A 500 makes the profile fetch fail, which is how a row without a profile reaches the
        // fallback on the stored flag.
        reply.status(500);
      }
    });
    // Drops the value the provider may still hold from an earlier row. Without this the next fetch
    // could answer with the previous profile, and the check that a request was made would fail.
    wired.container.invalidate(profileProvider);
  }

  // The splash screen's fetch: the profile provider's current value.
  ProfileFetch fetch() {
    // Returns a callable instead of a running request, so a decision that is settled by scope or
    // user id alone causes no traffic. It captures this and must not outlive the fixture.
    return [this] { return wired.container.future(profileProvider); };
  }

  // Counts over everything the service has recorded so far, so a caller that wants the requests of
  // one step takes a count before it and compares.
  std::size_t profileRequests() const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.path == "/api/v1/me/profile" ? 1 : 0;
    return count;
  }

  PostAuthContext context() { return postAuthContext(wired.container); }
  PostAuthGate& gate() { return *wired.container.read(postAuthGateProvider); }
  engine::platform::Preferences& preferences() { return *wired.preferences; }

  // No value removes the key, which keeps three states apart: nothing stored, false for a question
  // still open, and true for an answered one.
  void storeFlag(const std::string& key, std::optional<bool> value) {
    if (value) {
      preferences().setBool(key, *value);
    } else {
      preferences().remove(key);
    }
  }
};

// The rows fix the order of the decision. The scope comes first, then the user id, then the
// fetched profile with its consents ahead of the first run. Only a fetch that fails or cannot be
// read falls back on the stored flag, where false leads to the first run, and true or nothing
// leads home.
TEST_F(PostAuthDecisionTest, decidesFromScopeUserIdProfileAndStoredAnswer) {
  const std::string flag = firstRunOutcomesRespondedKey("U-1");
  struct Case {
    const char* name;
    std::string scope;
    std::optional<std::string> userId;
    // The flag before the decision. A readable profile with its consents in place outranks it:
    // stored true with a profile that holds no answer still ends in the first run.
    std::optional<bool> storedFlag;
    // The profile answer; none: the service fails.
    std::optional<json> profile;
    PostAuthDestination destination;
    // The flag after the decision, where none means the key is absent. A disabled first run or
    // another variant removes what was stored, and a missing consent leaves it untouched.
    std::optional<bool> flagAfter;
    bool fetched;
    // True only where a fetched profile leads to the first run. The same destination reached from
    // the stored flag after a failed fetch makes no attempt id.
    bool attemptMade;
    // Stays at "question" unless the profile names another variant, as "direct" does in the last
    // row.
    std::string variantAfter;
    bool bypassLogged;
  };
  // As an example, the answered question starts with nothing stored and a profile with
  // first_run_outcomes_version 1. The fetch is made, the destination is home, the flag becomes
  // true and no attempt id appears.
  const std::vector<Case> cases{
      {"device management without a user id", "device_mgmt_only", std::nullopt, std::nullopt,
       consentingProfile(), PostAuthDestination::deviceManagement, std::nullopt, false, false, "question",
       false},
      {"device management before an open first run", "device_mgmt_only", "U-1", false, consentingProfile(),
       PostAuthDestination::deviceManagement, false, false, false, "question", false},
      {"an empty user id", "full", "", true, consentingProfile(), PostAuthDestination::login, true, false,
       false, "question", false},
      {"no user id", "full", std::nullopt, std::nullopt, consentingProfile(), PostAuthDestination::login,
       std::nullopt, false, false, "question", false},
      {"a failed fetch with the question open", "full", "U-1", false, std::nullopt,
       PostAuthDestination::firstRun, false, true, false, "question", false},
      {"a failed fetch with nothing stored", "full", "U-1", std::nullopt, std::nullopt,
       PostAuthDestination::home, std::nullopt, true, false, "question", false},
      {"a failed fetch with the question answered", "full", "U-1", true, std::nullopt,
       PostAuthDestination::home, true, true, false, "question", false},
      {"an unreadable profile decides like a failed fetch", "full", "U-1", false, json{{"name", 5}},
       PostAuthDestination::firstRun, false, true, false, "question", false},
      {"a missing age consent before the open question", "full", "U-1", std::nullopt,
       consentingProfile({{"consents", {{"age_18_plus", nullptr}}}}), PostAuthDestination::legalConsent,
       std::nullopt, true, false, "question", false},
      {"an answered question", "full", "U-1", std::nullopt,
       consentingProfile({{"first_run_outcomes_version", 1}}), PostAuthDestination::home, true, true, false,
       "question", false},
      {"an answer in the capabilities overrides a stored open question", "full", "U-1", false,
       consentingProfile({{"preferred_capabilities", {"sms"}}}), PostAuthDestination::home, true, true, false,
       "question", false},
      {"the service asks the question", "full", "U-1", true, consentingProfile(),
       PostAuthDestination::firstRun, false, true, true, "question", false},
      {"first-run outcomes disabled", "full", "U-1", true,
       consentingProfile({{"first_run_outcomes_enabled", false}}), PostAuthDestination::home, std::nullopt,
       true, false, "question", true},
      {"another variant", "full", "U-1", false, consentingProfile({{"first_run_variant", "direct"}}),
       PostAuthDestination::home, std::nullopt, true, false, "direct", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeFlag(flag, c.storedFlag);
    serveProfile(c.profile);
    // The gate starts out held, so a row that ends at home proves that the decision opened it and
    // did not merely leave it empty.
    gate().set(PostAuthDestination::legalConsent);
    // The bypass line of an earlier row would otherwise satisfy the log check of a later one.
    logLines.clear();
    const std::size_t requestsBefore = profileRequests();
    PostAuthContext fresh = context();
    // The context from the container shares its telemetry object between calls, so an attempt id
    // or variant from one row would show up in the next. Each row gets an object of its own.
    fresh.firstRun = std::make_shared<FirstRunTelemetryContext>();

    const PostAuthDestination destination =
        runUntilDone(resolvePostAuthDestination(fetch(), c.scope, c.userId, fresh));
    EXPECT_EQ(destination, c.destination);
    // Home is held in the gate as nothing pending, while the other destinations are stored as they
    // are.
    EXPECT_EQ(gate().pending(),
              c.destination == PostAuthDestination::home ? std::nullopt : std::optional(c.destination));
    EXPECT_EQ(preferences().getBool(flag), c.flagAfter);
    EXPECT_EQ(profileRequests() > requestsBefore, c.fetched);
    EXPECT_EQ(fresh.firstRun->attemptId().has_value(), c.attemptMade);
    EXPECT_EQ(fresh.firstRun->variant(), c.variantAfter);
    // Compares the search result with the expected bool, so the rows without a bypass also prove
    // that the line is absent.
    EXPECT_EQ(logged("first_run.bypassed | event=first_run.bypassed; flow_version=1; first_run_variant=" +
                     c.variantAfter),
              c.bypassLogged);
  }
}

// The id lives in the telemetry object that the container hands out, so a second decision with a
// newly built context has to find the first id and keep it.
TEST_F(PostAuthDecisionTest, theAttemptIdIsMadeOncePerProcess) {
  serveProfile(consentingProfile());
  const PostAuthContext shared = context();
  runUntilDone(resolvePostAuthDestination(fetch(), "full", "U-1", shared));
  ASSERT_TRUE(shared.firstRun->attemptId().has_value());
  const std::string first = *shared.firstRun->attemptId();
  EXPECT_TRUE(utils::isCanonicalUuidV4(first));
  runUntilDone(resolvePostAuthDestination(fetch(), "full", "U-1", context()));
  EXPECT_EQ(wired.container.read(firstRunTelemetryContextProvider)->attemptId(), first);
}

// A fetch that runs out of time has to count as a failed one. The stored flag is false, so the
// expected result is the first run, which differs from the home that an empty store would give.
TEST_F(PostAuthDecisionTest, aFetchPastItsTimeLimitDecidesFromTheStoredAnswer) {
  velmora::testing::FakeTime clock;
  // The answer is due after an hour of fake time, far beyond the limit of 2500 ms, so it cannot
  // win the race.
  service.onGet("/api/v1/me/profile",
                [](const RecordedRequest&, FakeReply& reply) { reply.delay(1h).json(consentingProfile()); });
  preferences().setBool(firstRunOutcomesRespondedKey("U-1"), false);
  // The limit is part of the fetch that the caller passes in; the decision only sees that the
  // fetch failed.
  ProfileFetch limited = [this] {
    return engine::withTimeout(wired.container.future(profileProvider), 2500ms);
  };

  std::optional<PostAuthDestination> destination;
  // Spawned because the test itself has to move the clock while the decision waits. The coroutine
  // gets the task and the result as parameters, which are kept in its frame; captures would sit in
  // a temporary closure that is gone once this statement ends.
  engine::spawn(
      [](engine::Task<PostAuthDestination> deciding,
         std::optional<PostAuthDestination>& out) -> engine::Task<void> {
        out = co_await std::move(deciding);
      }(resolvePostAuthDestination(limited, "full", "U-1", context()), destination),
      "decision");
  // Waits until the request has arrived. If the clock moved before the fetch had begun, the limit
  // would be counted from the later time and would not run out.
  ASSERT_TRUE(runMainLoopUntil([&] { return profileRequests() == 1; }));
  clock.advance(2500ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return destination.has_value(); }));
  EXPECT_EQ(destination, PostAuthDestination::firstRun);
  EXPECT_EQ(gate().pending(), PostAuthDestination::firstRun);
  EXPECT_TRUE(logged("deciding from the stored first-run answer"));
}

// Cancelling must not be taken for a failed fetch, because that would decide from the stored flag
// and overwrite the gate.
TEST_F(PostAuthDecisionTest, aCancelledDecisionEndsWithoutDeciding) {
  velmora::testing::FakeTime clock;
  gate().set(PostAuthDestination::deviceManagement);
  // The sleep runs on the fake clock, which this test does not advance, so cancelling is the way
  // for the decision to end.
  ProfileFetch endless = []() -> engine::Task<BasicProfile> {
    co_await engine::sleepFor(24h);
    co_return BasicProfile{};
  };
  bool cancelled = false;
  bool finished = false;
  engine::CancelToken stop;
  // Lives until the end of the test, so the spawned work is ended by the stop token and not by the
  // loss of its owner.
  engine::AliveToken owner;
  engine::spawn(
      [](engine::Task<PostAuthDestination> deciding, bool& wasCancelled, bool& done) -> engine::Task<void> {
        try {
          (void)co_await std::move(deciding);
        } catch (const engine::CancelledError&) {
          wasCancelled = true;
        }
        // Set on the normal path and on the cancelled one, so a decision that wrongly finishes
        // fails the check on cancelled instead of holding up the wait.
        done = true;
      }(resolvePostAuthDestination(endless, "full", "U-1", context()), cancelled, finished),
      owner, "decision", stop);
  stop.cancel();
  ASSERT_TRUE(runMainLoopUntil([&] { return finished; }));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(gate().pending(), PostAuthDestination::deviceManagement)
      << "a cancelled decision leaves the gate";
}

// The remote save comes first and the local record follows: the flags are written and the gate
// opens only once the save has succeeded.
TEST_F(PostAuthDecisionTest, theFirstRunRecordsFollowTheRemoteSave) {
  const std::string completed = onboardingCompletedKey("U-1");
  const std::string responded = firstRunOutcomesRespondedKey("U-1");
  // Stored flags are found by these exact names, so a changed key would no longer find the answers
  // already saved on a device.
  EXPECT_EQ(completed, "onboarding_completed_U-1");
  EXPECT_EQ(responded, "first_run_outcomes_v1_responded_U-1");
  enum class Record { completion, completionAnswered, outcomeResponse };
  struct Case {
    const char* name;
    Record record;
    // None leaves the gate open before the record is made.
    std::optional<PostAuthDestination> gateBefore;
    bool saveFails;
    std::optional<PostAuthDestination> gateAfter;
    std::optional<bool> completedAfter;
    std::optional<bool> respondedAfter;
  };
  // Completion writes the completed flag, and the responded flag only when the outcomes were
  // answered; an outcome response writes the responded flag alone. Either opens the gate only if
  // it holds the first run, so with legalConsent held a completion still stores true but the gate
  // stays as it was.
  const std::vector<Case> cases{
      {"completion clears the first run", Record::completion, PostAuthDestination::firstRun, false,
       std::nullopt, true, std::nullopt},
      {"completion with the outcomes answered", Record::completionAnswered, PostAuthDestination::firstRun,
       false, std::nullopt, true, true},
      {"completion leaves another destination", Record::completion, PostAuthDestination::legalConsent, false,
       PostAuthDestination::legalConsent, true, std::nullopt},
      {"a failed save changes nothing", Record::completionAnswered, PostAuthDestination::firstRun, true,
       PostAuthDestination::firstRun, std::nullopt, std::nullopt},
      {"an outcome response clears the first run", Record::outcomeResponse, PostAuthDestination::firstRun,
       false, std::nullopt, std::nullopt, true},
      {"an outcome response leaves the device management", Record::outcomeResponse,
       PostAuthDestination::deviceManagement, false, PostAuthDestination::deviceManagement, std::nullopt,
       true},
      {"a failed outcome response changes nothing", Record::outcomeResponse, PostAuthDestination::firstRun,
       true, PostAuthDestination::firstRun, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys and the gate are cleared because a successful row leaves them changed, and a
    // failing row could not otherwise show that it wrote nothing.
    preferences().remove(completed);
    preferences().remove(responded);
    gate().clear();
    if (c.gateBefore) gate().set(*c.gateBefore);
    service.onPost("/api/v1/me/profile", [fails = c.saveFails](const RecordedRequest&, FakeReply& reply) {
      reply.status(fails ? 500 : 200).json(json::object(), fails ? 500 : 200);
    });
    RemoteSave save = [this] { return api->updateProfile(ProfileUpdate{.firstRunCompleted = true}); };
    engine::Task<void> recording =
        c.record == Record::outcomeResponse
            ? persistFirstRunOutcomeResponse(save, "U-1", context())
            : persistFirstRunCompletion(save, "U-1", context(), c.record == Record::completionAnswered);
    // The error of the save reaches the caller. The checks below run for these rows too and find
    // the gate and both flags as they were before.
    if (c.saveFails) {
      EXPECT_THROW(runUntilDone(std::move(recording)), engine::http::HttpError);
    } else {
      runUntilDone(std::move(recording));
    }
    EXPECT_EQ(gate().pending(), c.gateAfter);
    EXPECT_EQ(preferences().getBool(completed), c.completedAfter);
    EXPECT_EQ(preferences().getBool(responded), c.respondedAfter);
  }
}

TEST_F(PostAuthDecisionTest, aFlagTheStoreRefusesFailsTheRecord) {
  service.onPost("/api/v1/me/profile",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  RemoteSave save = [this] { return api->updateProfile(ProfileUpdate{}); };
  // The byte 0xff cannot occur in UTF-8, so a key built from this id is refused by the store. The
  // save itself succeeds here, which leaves the flag as the cause of the error.
  const std::string notUtf8 = "U-\xff";
  EXPECT_THROW(runUntilDone(persistFirstRunOutcomeResponse(save, notUtf8, context())), std::runtime_error);
  EXPECT_THROW(runUntilDone(persistFirstRunCompletion(save, notUtf8, context(), true)), std::runtime_error);
}

// The interval starts when the object is made and again at each recheck that was due. A resume
// that comes too early does not restart it.
TEST(ConsentRecheck, aRecheckIsDueEveryFifteenMinutes) {
  engine::FakeClock clock;
  ConsentRecheck recheck(clock);
  struct Step {
    std::chrono::seconds wait;
    bool due;
  };
  // The waits add up: 899 s is too early and 900 s is due, then 1799 s is too early and 1800 s is
  // due. The jump to 5400 s spans several intervals but gives one recheck, and at 5401 s nothing
  // is due.
  const std::vector<Step> steps{{0s, false},   {899s, false}, {1s, true},    {0s, false},
                                {899s, false}, {1s, true},    {3600s, true}, {1s, false}};
  std::chrono::seconds elapsed{0};
  for (const Step& step : steps) {
    clock.advance(step.wait);
    elapsed += step.wait;
    EXPECT_EQ(recheck.onResumed(), step.due) << "at " << elapsed.count() << " s";
  }
}

// The result tells whether enforce put the legal consent into the gate. It can replace a held
// first run, but it leaves device management in place.
TEST(ConsentRecheck, enforceHoldsTheLegalConsentUnlessTheDeviceManagementIsHeld) {
  const BasicProfile consenting = BasicProfile::fromJson(consentingProfile());
  // The null removes the eula, which is enough for the profile to lack a mandatory consent.
  const BasicProfile lacking = BasicProfile::fromJson(consentingProfile({{"consents", {{"eula", nullptr}}}}));
  struct Case {
    const char* name;
    const BasicProfile* profile;
    std::optional<PostAuthDestination> before;
    bool enforced;
    std::optional<PostAuthDestination> after;
  };
  // The last row shows that enforce only ever adds a hold here: with all consents current, a
  // legalConsent already in the gate stays and has to be cleared elsewhere.
  const std::vector<Case> cases{
      {"a missing consent", &lacking, std::nullopt, true, PostAuthDestination::legalConsent},
      {"a missing consent over the first run", &lacking, PostAuthDestination::firstRun, true,
       PostAuthDestination::legalConsent},
      {"a missing consent in device management", &lacking, PostAuthDestination::deviceManagement, false,
       PostAuthDestination::deviceManagement},
      {"every consent current", &consenting, std::nullopt, false, std::nullopt},
      {"every consent current keeps what is held", &consenting, PostAuthDestination::legalConsent, false,
       PostAuthDestination::legalConsent},
  };
  for (const Case& c : cases) {
    PostAuthGate gate;
    if (c.before) gate.set(*c.before);
    EXPECT_EQ(ConsentRecheck::enforce(*c.profile, gate), c.enforced) << c.name;
    EXPECT_EQ(gate.pending(), c.after) << c.name;
  }
}

}  // namespace
}  // namespace velmora
