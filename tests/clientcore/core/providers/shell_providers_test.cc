// The shell's global providers with the real API client against the fake service: what each holds, the
// profile's preference mirrors, the registered numbers' re-fetch timer on a fake clock, and the shell's share
// of the reset at sign-in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/shell_resets.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "engine/async/fake_clock.h"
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

// 2025-03-01T12:00:00Z, where the wall clock of these tests starts.
const utils::UtcInstant kStart =
    utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 3 / 1)) + 12h;

std::string wireTime(utils::UtcInstant instant) { return utils::formatUtcInstant(instant); }

class ShellProvidersTest : public testing::ApiClientTest {
 protected:
  // The overrides are handed to the base class before this class's own fields exist. The lambdas
  // merely store `this` at that point; they must not be called before construction has finished,
  // because they use `clock`, `published` and `publisherFails`.
  ShellProvidersTest()
      : ApiClientTest({engine::overrideWithValue(wallClockProvider, WallClock([this] { return wallNow(); })),
                       engine::overrideWithValue(refusedCallerIdsPublisherProvider,
                                                 RefusedCallerIdsPublisher([this](const auto& numbers) {
                                                   // Throws before recording anything, so a failed
                                                   // publication leaves no entry in `published`.
                                                   if (publisherFails)
                                                     throw std::runtime_error("phone tab gone");
                                                   published.push_back(numbers.size());
                                                 }))}) {
    signIn();
  }

  // The wall clock moves with the fake one.
  utils::UtcInstant wallNow() const {
    // Adds the fake time passed since construction to the fixed start, so after an advance of 30
    // minutes the wall clock reads 12:30. Due times in the answers and the timers that wait for
    // them thus run on one time line.
    return kStart + std::chrono::duration_cast<std::chrono::microseconds>(clock.now() - origin);
  }

  // The path has to match as a whole, so a request to `/me/numbers/countries` does not count for
  // `/me/numbers`.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.path == "/api/v1" + path ? 1 : 0;
    return count;
  }

  // Serves `answer` for GET `path`, counting nothing itself (the service records every request).
  void serve(const std::string& path, json answer) {
    service.onGet("/api/v1" + path,
                  [answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
  }

  // Waits for the numbers provider to hold the answer of request `count`.
  void waitForNumbersFetch(std::size_t count) {
    // Both conditions are needed: the request is counted when it reaches the service, while the
    // provider is still loading. A failed ASSERT in a helper returns from the helper alone, so the
    // test goes on after it.
    ASSERT_TRUE(runMainLoopUntil([&] {
      const auto value = wired.container.read(registeredNumbersProvider);
      return requestsTo("/me/numbers") >= count && !value.isLoading();
    })) << "fetch "
        << count;
  }

  velmora::testing::FakeTime clock;
  // Initialised from `clock` and therefore declared after it, since members are initialised in the
  // order of their declaration.
  engine::Clock::TimePoint origin = clock.now();
  std::vector<std::size_t> published;
  bool publisherFails = false;
};

TEST_F(ShellProvidersTest, theProfileIsReadAndItsThreeSettingsMirroredIntoPreferences) {
  serve("/me/profile", {{"user_id", "U-1"},
                        {"auto_recording_inbound_enabled", true},
                        {"auto_recording_outbound_enabled", false},
                        {"ai_voice", "Kore"}});
  // Starts out opposite to the answer. Only if a false setting is really written, and not skipped
  // as if it were absent, does the check below pass.
  wired.preferences->setBool(kAutoRecordingOutboundEnabledKey, true);

  const BasicProfile profile = runUntilDone(wired.container.future(profileProvider));
  EXPECT_EQ(profile.userId, "U-1");
  EXPECT_EQ(wired.preferences->getBool(kAutoRecordingInboundEnabledKey), true);
  EXPECT_EQ(wired.preferences->getBool(kAutoRecordingOutboundEnabledKey), false);
  EXPECT_EQ(wired.preferences->getString(kAiVoiceKey), "Kore");
  EXPECT_TRUE(
      logged("Profile loaded | autoRecordingInboundEnabled=true; autoRecordingOutboundEnabled=false; "
             "aiVoice=Kore"));
}

TEST_F(ShellProvidersTest, aProfileThatCannotBeReadIsTheErrorStateAndMirrorsNothing) {
  // The name has the wrong type while the voice is fine. No preference may be written from a
  // profile that cannot be read as a whole, so the voice stored below has to survive.
  serve("/me/profile", {{"name", 5}, {"ai_voice", "Kore"}});
  wired.preferences->setString(kAiVoiceKey, "Puck");
  EXPECT_THROW(runUntilDone(wired.container.future(profileProvider)), engine::JsonDecodeError);
  EXPECT_TRUE(wired.container.read(profileProvider).hasError());
  EXPECT_EQ(wired.preferences->getString(kAiVoiceKey), "Puck");
  EXPECT_FALSE(logged("Profile loaded"));

  // A refused request and an unreadable answer stay distinguishable: this one surfaces as an
  // `HttpError`, the one above as a decode error.
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.status(500); });
  wired.container.invalidate(profileProvider);
  EXPECT_THROW(runUntilDone(wired.container.future(profileProvider)), engine::http::HttpError);
}

TEST_F(ShellProvidersTest, eachProviderHoldsItsRecords) {
  serve("/me/ai-numbers",
        {{"numbers", {{{"country", "US"}, {"number", "+14155550100"}, {"type", "RECORDING"}}}}});
  // Of the three entries only the first is kept; one has an empty code and one is no object.
  // Neither makes the load fail.
  serve("/me/numbers/countries", {{"countries", {{{"code", "DE"}}, {{"code", ""}}, 3}}});
  serve("/me/daily-code", {{"has_secret", true}, {"expiration_days", 7}});

  const AINumbersData ai = runUntilDone(wired.container.future(aiNumbersProvider));
  ASSERT_EQ(ai.numbers.size(), 1u);
  const std::shared_ptr<AINumbersCache> cache = wired.container.read(aiNumbersCacheProvider);
  // Found although the number is asked for without its country code and with spaces, and the type
  // comes back in lower case.
  EXPECT_EQ(cache->getTypeForNumber("415 555 0100"), "recording") << "the answer reached the cache";
  // The cache also writes the numbers to the preferences, so the answer is not held in memory
  // alone.
  EXPECT_NE(wired.preferences->getString(AINumbersCache::kPreferenceKey)->find("+14155550100"),
            std::string::npos);

  const std::vector<RentalCountry> countries = runUntilDone(wired.container.future(rentalCountriesProvider));
  ASSERT_EQ(countries.size(), 1u);
  EXPECT_EQ(countries[0].code, "DE");
  EXPECT_EQ(runUntilDone(wired.container.future(securityCodeStatusProvider)).expirationDays, 7);
}

TEST(RegisteredNumbersRefetchDelay, waitsForTheEarliestChangeWithinItsClamps) {
  // Takes microseconds, finer than the delay it is compared with, so the cases can reach the
  // rounding below one millisecond.
  const auto slotIn = [](std::chrono::microseconds ahead) {
    RegisteredNumbersData numbers;
    numbers.didNextSlotAvailableAt = kStart + ahead;
    return numbers;
  };
  struct Case {
    const char* name;
    RegisteredNumbersData numbers;
    // No value means that no timer is to be started at all, which is different from a delay of
    // zero.
    std::optional<std::chrono::milliseconds> delay;
  };
  // The distance is cut to whole milliseconds toward zero before it is judged. Half a millisecond
  // ago becomes 0, which is not past, and is raised to 1 ms, while a full millisecond ago is past
  // and waits 60 s. At the other end the wait is capped at 24 days, 24 × 86'400'000 =
  // 2'073'600'000 ms, so 30 days give the same delay.
  const std::vector<Case> cases{
      {"nothing falls due", RegisteredNumbersData{}, std::nullopt},
      {"a slot an hour ahead", slotIn(1h), 1h},
      {"a slot already open", slotIn(-1h), 60s},
      {"a slot a millisecond ago", slotIn(-1ms), 60s},
      {"a slot half a millisecond ago waits the shortest time", slotIn(-500us), 1ms},
      {"a slot half a millisecond ahead", slotIn(500us), 1ms},
      {"a slot 1.9 ms ahead", slotIn(1900us), 1ms},
      {"a slot 24 days ahead", slotIn(24 * 24h), 2'073'600'000ms},
      {"a slot 30 days ahead", slotIn(30 * 24h), 2'073'600'000ms},
  };
  for (const Case& c : cases) EXPECT_EQ(registeredNumbersRefetchDelay(c.numbers, kStart), c.delay) << c.name;
}

// An entry of a rented number with a release schedule at `releaseAt`; a preview unless it has a generation.
json rentedNumber(const std::string& phone, const std::string& purchase, utils::UtcInstant releaseAt,
                  bool scheduled) {
  json schedule = {{"purchase_id", purchase},
                   {"phone_e164", phone},
                   {"status", scheduled ? "scheduled" : "available"},
                   {"can_keep", scheduled},
                   {"preview_version", "v1"},
                   {"release_at", wireTime(releaseAt)},
                   {"slot_reusable_at", wireTime(releaseAt + 24h)}};
  // Without this key the entry is a preview, whose release time must not start a timer.
  if (scheduled) schedule["generation"] = "g-" + purchase;
  return {{"number", phone},
          {"phone_e164", phone},
          {"purchase_id", purchase},
          {"is_purchased_did", true},
          {"release_schedule", schedule}};
}

TEST_F(ShellProvidersTest, theNumbersAreFetchedAgainWhenAChangeFallsDue) {
  struct Case {
    const char* name;
    // The answer, given the wall clock's now.
    std::function<json(utils::UtcInstant)> answer;
    // Fake time to let pass before the second fetch must not have happened, and then the rest until it has.
    std::chrono::milliseconds before;
    std::chrono::milliseconds rest;
  };
  // In the third case the preview's 30 minutes come first, then the scheduled release at 2 h, then
  // the slot at 240 h. The fetch is expected at 2 h; if the preview counted, it would come after
  // 30 minutes and fail the check made before `rest`.
  const std::vector<Case> cases{
      {"the next slot opens in an hour",
       [](utils::UtcInstant now) {
         return json{{"did_next_slot_available_at", wireTime(now + 1h)}};
       },
       1h - 1ms, 1ms},
      {"a slot time in the past waits a minute, not at once",
       [](utils::UtcInstant now) {
         return json{{"did_next_slot_available_at", wireTime(now - 2h)}};
       },
       60s - 1ms, 1ms},
      {"a scheduled release before the slot; a preview does not count",
       [](utils::UtcInstant now) {
         return json{{"did_next_slot_available_at", wireTime(now + 240h)},
                     {"registered_numbers",
                      {rentedNumber("+4930111", "P-1", now + 30min, false),
                       rentedNumber("+4930222", "P-2", now + 2h, true)}}};
       },
       2h - 1ms, 1ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture and its recorded requests, so each one counts from where the
    // previous one stopped.
    const std::size_t earlier = requestsTo("/me/numbers");
    // The answer is built from the current wall clock, because each earlier case has already moved
    // it on by more than 30 days.
    serve("/me/numbers", c.answer(wallNow()));
    // Drops what the previous case left in the provider, so the listener below starts a load with
    // the new answer.
    wired.container.invalidate(registeredNumbersProvider);
    auto listening = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
    waitForNumbersFetch(earlier + 1);
    // Stops one millisecond short of the due time; a timer that fires early shows up as an extra
    // request below.
    clock.advance(c.before);
    testing::drainMainLoop();
    EXPECT_EQ(requestsTo("/me/numbers"), earlier + 1);
    serve("/me/numbers", json::object());  // the change happened: nothing more falls due
    clock.advance(c.rest);
    waitForNumbersFetch(earlier + 2);
    // Thirty days is longer than the 24-day cap, so even a timer set to the longest wait would
    // have fired by now.
    clock.advance(30 * 24h);
    testing::drainMainLoop();
    EXPECT_EQ(requestsTo("/me/numbers"), earlier + 2) << "an answer without a due time starts no timer";
  }
}

TEST_F(ShellProvidersTest, aDueTimeMonthsAheadIsCheckedAgainAfter24Days) {
  // The time is fixed and not relative to the request, so the same answer served again later lies
  // closer to the wall clock.
  serve("/me/numbers", {{"did_next_slot_available_at", wireTime(kStart + 30 * 24h)}});
  auto listening = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  waitForNumbersFetch(1);
  // The slot is 30 days away, but the first wait is cut to 24 days. This stops a millisecond
  // before that.
  clock.advance(2'073'600'000ms - 1ms);
  testing::drainMainLoop();
  EXPECT_EQ(requestsTo("/me/numbers"), 1u);
  clock.advance(1ms);
  waitForNumbersFetch(2);
  // The same answer, 24 days later: the slot is six days ahead now.
  clock.advance(6 * 24h - 1ms);
  testing::drainMainLoop();
  // The second wait is the six days that remain, now below the cap, and it is not over yet.
  EXPECT_EQ(requestsTo("/me/numbers"), 2u);
  clock.advance(1ms);
  waitForNumbersFetch(3);
}

TEST_F(ShellProvidersTest, anInvalidationCancelsThePendingRefetch) {
  serve("/me/numbers", {{"did_next_slot_available_at", wireTime(kStart + 1h)}});
  auto listening = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  waitForNumbersFetch(1);
  // Due at 15:00, where the first answer said 13:00. Served before the invalidation, so that the
  // new load receives it.
  serve("/me/numbers", {{"did_next_slot_available_at", wireTime(kStart + 3h)}});
  // At 12:30 the first timer still has half an hour to go, so the invalidation meets one that is
  // really pending.
  clock.advance(30min);
  wired.container.invalidate(registeredNumbersProvider);
  waitForNumbersFetch(2);
  EXPECT_EQ(clock.pendingTimers(), 1u) << "only the new computation's timer is left";
  // The clock now reads 14:30. The first timer would have fired at 13:00, and the second one is
  // due at 15:00.
  clock.advance(2h);  // past the first timer's time, before the second's
  testing::drainMainLoop();
  EXPECT_EQ(requestsTo("/me/numbers"), 2u) << "the first computation's timer went with it";
  // Reaches 15:00, which shows that cancelling the first timer did not cost the second.
  clock.advance(30min);
  waitForNumbersFetch(3);
}

TEST_F(ShellProvidersTest, everyAnswerGoesToTheRefusedCallerIdPublisher) {
  serve("/me/numbers", {{"registered_numbers", {{{"number", "+4930111"}}, {{"number", "+4930222"}}}}});
  EXPECT_EQ(runUntilDone(wired.container.future(registeredNumbersProvider)).registeredNumbers.size(), 2u);
  EXPECT_EQ(published, (std::vector<std::size_t>{2}));

  // Only the publisher changes; the service gives the same answer, so the numbers must come
  // through as before.
  publisherFails = true;
  wired.container.invalidate(registeredNumbersProvider);
  EXPECT_EQ(runUntilDone(wired.container.future(registeredNumbersProvider)).registeredNumbers.size(), 2u)
      << "a failing publisher never fails the numbers";
  EXPECT_TRUE(logged("Publishing the refused caller ids failed"));

  // A limit sent as text is not converted. Unlike the publisher's failure, an answer that cannot
  // be read does fail the load.
  serve("/me/numbers", {{"phone_limit", "3"}});
  wired.container.invalidate(registeredNumbersProvider);
  EXPECT_THROW(runUntilDone(wired.container.future(registeredNumbersProvider)), engine::JsonDecodeError);
}

TEST_F(ShellProvidersTest, aSignInResetsTheAccountsDataAndKeepsTheCatalogues) {
  serve("/me/profile", {{"user_id", "U-1"}});
  serve("/me/numbers", json::object());
  serve("/me/ai-numbers", {{"numbers", {{{"country", "US"}, {"number", "+14155550100"}, {"type", "ai"}}}}});
  serve("/me/daily-code", json::object());
  serve("/me/plans", json::array());
  serve("/me/numbers/countries", json::object());
  runUntilDone(wired.container.future(profileProvider));
  runUntilDone(wired.container.future(registeredNumbersProvider));
  runUntilDone(wired.container.future(aiNumbersProvider));
  runUntilDone(wired.container.future(securityCodeStatusProvider));
  runUntilDone(wired.container.future(billing::plansProvider));
  runUntilDone(wired.container.future(rentalCountriesProvider));
  // The two markers need a value now, or finding them empty after the reset would show nothing.
  wired.container.read(jobStatusChangedIdProvider.notifier()).set("J-1");
  wired.container.read(conversationActionsChangedProvider.notifier()).set("C-1");

  // Makes sure the first account's number really is in the cache; the check after the reset means
  // something only then.
  ASSERT_EQ(wired.container.read(aiNumbersCacheProvider)->getTypeForNumber("+14155550100"), "ai");

  UserScopedResets resets;
  registerShellResets(resets);
  // The second account's answers are in place before the reset, so a load it sets off cannot pick
  // up the first account's data.
  serve("/me/profile", {{"user_id", "U-2"}});
  serve("/me/ai-numbers", {{"numbers", {{{"country", "US"}, {"number", "+14155550199"}, {"type", "ai"}}}}});
  resetUserScopedProviders(wired.container, resets);
  // Checked before the AI numbers are loaded again. The old entry has to go with the reset itself,
  // not when the next answer happens to overwrite it.
  EXPECT_EQ(wired.container.read(aiNumbersCacheProvider)->getTypeForNumber("+14155550100"), std::nullopt)
      << "the previous account's AI number still routed a call";

  EXPECT_EQ(runUntilDone(wired.container.future(profileProvider)).userId, "U-2");
  runUntilDone(wired.container.future(registeredNumbersProvider));
  runUntilDone(wired.container.future(aiNumbersProvider));
  EXPECT_EQ(wired.container.read(aiNumbersCacheProvider)->getTypeForNumber("+14155550199"), "ai")
      << "the new account's numbers fill the new cache";
  runUntilDone(wired.container.future(securityCodeStatusProvider));
  runUntilDone(wired.container.future(billing::plansProvider));
  runUntilDone(wired.container.future(rentalCountriesProvider));
  // One load before the reset and one after it. The catalogues below stay at one, because their
  // second load was answered from the value they had kept.
  for (const char* path : {"/me/profile", "/me/numbers", "/me/ai-numbers", "/me/daily-code"}) {
    EXPECT_EQ(requestsTo(path), 2u) << path;
  }
  for (const char* path : {"/me/plans", "/me/numbers/countries"}) EXPECT_EQ(requestsTo(path), 1u) << path;
  EXPECT_EQ(wired.container.read(jobStatusChangedIdProvider), std::nullopt);
  EXPECT_EQ(wired.container.read(conversationActionsChangedProvider), std::nullopt);
}

// A function-local static, created at its first use and shared by all the recording providers
// below. It outlives a single container, so a test has to clear it before the part it measures.
std::vector<std::string>& disposals() {
  static std::vector<std::string> order;
  return order;
}

// Replaces a provider with one that completes at once with a default value, so no service is
// needed. `onDispose` notes the name when the provider is dropped, which makes the order of a
// reset visible. The name is kept as a pointer, so it has to outlive the container, as the string
// literals passed here do.
template <typename T>
engine::Override recordedFuture(const engine::FutureProvider<T>& provider, const char* name) {
  return engine::override(provider, [name](engine::Ref& ref) -> engine::Task<T> {
    ref.onDispose([name] { disposals().push_back(name); });
    co_return T{};
  });
}

engine::Override recordedMarker(const engine::StateProvider<std::optional<std::string>>& provider,
                                const char* name) {
  using Controller = engine::StateController<std::optional<std::string>>;
  // The cast selects the notifier side of the state provider, so that the override can supply the
  // controller itself and attach the disposal note while creating it.
  return engine::override(static_cast<const engine::NotifierProvider<Controller>&>(provider),
                          [name](engine::Ref& ref) {
                            ref.onDispose([name] { disposals().push_back(name); });
                            return std::make_unique<Controller>(ref, std::nullopt);
                          });
}

// Fills the `callStartRefusal` slot in the test below. Its number is never looked at; only the
// disposal matters.
const engine::Provider<int> refusalState{"refusal", [](engine::Ref& ref) {
                                           ref.onDispose([] { disposals().push_back("callStartRefusal"); });
                                           return 1;
                                         }};
const engine::Provider<int> jobsState{"jobs", [](engine::Ref& ref) {
                                        ref.onDispose([] { disposals().push_back("jobsList"); });
                                        return 1;
                                      }};

TEST(ShellResets, runInTheirSlotsAmongTheFeaturesSets) {
  engine::ProviderContainer container({
      recordedFuture(profileProvider, "profile"),
      recordedFuture(aiNumbersProvider, "aiNumbers"),
      recordedFuture(securityCodeStatusProvider, "securityCodeStatus"),
      recordedFuture(registeredNumbersProvider, "registeredNumbers"),
      recordedMarker(jobStatusChangedIdProvider, "jobStatusChangedId"),
      recordedMarker(conversationActionsChangedProvider, "conversationActionsChanged"),
  });
  UserScopedResets resets;
  // The features register first; the slots, not the registration, decide the order.
  resets.add(UserScopeSlot::jobsList, {jobsState});
  resets.add(UserScopeSlot::callStartRefusal, {refusalState});
  registerShellResets(resets);

  // Each provider has to be built before the reset, since the disposal note is registered while it
  // is being built. One that was never read would be missing from the order.
  runUntilDone(container.future(profileProvider));
  runUntilDone(container.future(aiNumbersProvider));
  runUntilDone(container.future(securityCodeStatusProvider));
  runUntilDone(container.future(registeredNumbersProvider));
  container.read(jobStatusChangedIdProvider);
  container.read(conversationActionsChangedProvider);
  container.read(refusalState);
  container.read(jobsState);
  // Drops whatever was noted so far, so the list holds the disposals of this reset and nothing
  // older.
  disposals().clear();

  resetUserScopedProviders(container, resets);
  // The shell's own providers do not run as one block: the call refusal comes between the security
  // code and the registered numbers, and the jobs list before the two markers, although both of
  // those were registered before the shell's.
  EXPECT_EQ(disposals(), (std::vector<std::string>{"profile", "aiNumbers", "securityCodeStatus",
                                                   "callStartRefusal", "registeredNumbers", "jobsList",
                                                   "jobStatusChangedId", "conversationActionsChanged"}));
}

}  // namespace
}  // namespace velmora
