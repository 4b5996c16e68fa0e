// The primary-tab scaffold with the process's providers, against the fake service: the post-sign-in decision
// when the signed-in application is first on screen (missing consents lead to the consent page, a decided
// session stays), a consent the service renews while the app runs asked for again on the first return to the
// foreground fifteen minutes on (on the engine's fake clock), the registered numbers fetched again on a
// return to the foreground on the You tab, the quick actions offering what the prepaid wallet reports as
// available, and signing out from the rail.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The version is kept as text, so accepted("18") gives version "18" as a string and not the number
// 18. The acceptance time is the same for all consents, which leaves the version as the one thing
// that can differ between them.
json accepted(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
}

// Built on the first call and shared read-only after that. A test that needs another version takes
// a copy first, as the renewal test does before it sets its own terms entry.
const json& allConsents() {
  static const json consents = {{"terms_of_service", accepted("1")},
                                {"privacy_policy", accepted("1")},
                                {"eula", accepted("1")},
                                {"ai_processing", accepted("1")},
                                {"age_18_plus", accepted("18")}};
  return consents;
}

// The session presence and the gate are single objects seen from two sides: the container returns
// them through its overrides and the router holds plain pointers to them. A change made through
// one side is therefore what the other side reads.
class SignedInScaffold {
 public:
  // The steps build on one another: the keyring belongs to the container, the tokens must be in it
  // before the session counts as signed in, and the router comes last because it is handed the
  // session, the gate and the container.
  explicit SignedInScaffold(FakeService& service) : service_(service) {
    wired_ = std::make_unique<testing::AuthTestContainer>(
        service, std::vector<engine::Override>{
                     engine::overrideWithValue(sessionPresenceProvider, session_),
                     engine::overrideWithValue(postAuthGateProvider, gate_),
                     engine::overrideWithValue(apiClientSettingsProvider,
                                               std::make_shared<const ApiClientSettings>(
                                                   ApiClientSettings{service.baseUrl() + "/api/v1"}))});
    // Waiting for the write means the token is stored before the session is announced. The
    // sign-out test later expects this same value in its request header as "Bearer access-1".
    runUntilDone(wired_->keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    runUntilDone(wired_->keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    // Set before the router exists, so the first location is already resolved for a signed-in
    // user.
    session_->set(true);
    // The router keeps raw pointers and a callback on this object, so everything passed here must
    // live longer than the router. The width is read from the window at each call, not fixed now.
    router_ = makeAppRouter(AppRouterSetup{.session = session_.get(),
                                           .gate = gate_.get(),
                                           .texts = texts_,
                                           .windowWidth = [this] { return frame_.window().get_width(); },
                                           .container = &wired_->container});
  }
  // The window lets go of the screens first, then the router goes, then the container it points
  // to. Left to the members' own order, frame_ would be destroyed last of these three, because it
  // is declared before the other two.
  ~SignedInScaffold() {
    frame_.takeDown();
    router_.reset();
    wired_.reset();
  }

  // Opens `location` and shows the window, as the signed-in application first comes on screen.
  void show(const std::string& location) {
    // The router is moved before the window is shown, so `location` is the first page on screen
    // and no other page gets a first show.
    router_->go(location);
    frame_.show(*router_, 1200, 800, texts_);
  }

  void serveProfile(std::optional<json> body) {
    // The lambda holds its own copy of the body because it answers requests after this method has
    // returned. Passing std::nullopt makes the fetch fail with status 500.
    service_.onGet("/api/v1/me/profile", [body](const RecordedRequest&, FakeReply& reply) {
      if (body) {
        reply.json(*body);
      } else {
        reply.status(500);
      }
    });
  }

  static void drainMainLoop() { testing::drainMainLoop(); }
  std::string location() const { return router_->location(); }
  Gtk::Window& window() { return frame_.window(); }
  testing::AuthTestContainer& wired() { return *wired_; }

 private:
  FakeService& service_;
  std::shared_ptr<const AppLocalizations> texts_ = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Held here as well as in the container, so the plain pointer given to the router stays valid
  // until the destructor has reset it.
  std::shared_ptr<SessionPresence> session_ = std::make_shared<SessionPresence>();
  std::shared_ptr<PostAuthGate> gate_ = std::make_shared<PostAuthGate>();
  testing::ThemedWindow frame_{theme::ThemeMode::system};
  std::unique_ptr<testing::AuthTestContainer> wired_;
  std::unique_ptr<engine::Router> router_;
};

TEST(SignedInScaffold, TheFirstShowDecidesWhereTheSessionGoes) {
  const json& consents = allConsents();
  const struct {
    const char* name;
    std::optional<json> profile;
    // Three states: unset writes no preference at all, while false and true are both written as a
    // stored answer.
    std::optional<bool> answeredFirstRun;
    const char* expected;
  } cases[] = {
      {"missing consents lead to the consent page", json{{"user_id", "U-1"}, {"consents", json::object()}},
       true, "/legal/consent"},
      {"a failed fetch with the first run answered stays home", std::nullopt, true, "/build"},
      {"a failed fetch with the first run unanswered asks it", std::nullopt, false, "/onboarding/outcomes"},
      {"every consent and the first run answered stay home",
       json{{"user_id", "U-1"}, {"consents", consents}, {"first_run_outcomes_version", 1}}, std::nullopt,
       "/build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service and a new application for each case keep a stored answer or a moved session
    // from reaching the next case.
    FakeService service;
    SignedInScaffold app(service);
    app.serveProfile(c.profile);
    // This tests whether the optional is set, not the bool inside it, so a stored false is written
    // too. It has to happen before show(), where the decision is made.
    if (c.answeredFirstRun) {
      app.wired().preferences->setBool(firstRunOutcomesRespondedKey("U-1"), *c.answeredFirstRun);
    }
    // Capturing starts before the window is shown, so the message of an early failed fetch is
    // counted.
    testing::LogCapture log;
    app.show("/build");
    // Until the decision is made: a failed fetch says so, a profile with every answer stores the first-run
    // answer, any other decision moves the session.
    const std::string flag = firstRunOutcomesRespondedKey("U-1");
    // The location alone can't tell when a "/build" case is finished, since it is "/build" from
    // the start. In the last case no answer was stored beforehand, so the flag can turn true only
    // through the profile's first-run version of 1.
    ASSERT_TRUE(runMainLoopUntil([&] {
      if (!c.profile) return log.count("Profile unavailable for the post-sign-in decision") == 1;
      if (std::string(c.expected) == "/build") return app.wired().preferences->getBool(flag) == true;
      return app.location() == c.expected;
    }));
    // A logged failure or a stored flag can come before the move it leads to. Draining lets that
    // move happen, and also lets an unwanted move away from "/build" show itself.
    SignedInScaffold::drainMainLoop();
    EXPECT_EQ(app.location(), c.expected);
  }
}

TEST(SignedInScaffold, AConsentRenewedWhileTheAppRunsIsAskedForOnTheFirstReturnFifteenMinutesOn) {
  // Declared first, so the fake time is in force before the application is built and until after
  // it is gone.
  velmora::testing::FakeTime clock;
  FakeService service;
  // The service asks for terms version "9", which the account accepted; later it publishes "10" (a newer
  // version although it sorts first as text).
  std::string currentTerms = "9";
  int profileReads = 0;
  json consents = allConsents();
  // The shared set holds "1", which is older than the "9" the service asks for. Raising the copy
  // to "9" is what lets the first decision stay on "/build".
  consents["terms_of_service"] = accepted("9");
  // The captures are references, so each reply uses the current value of currentTerms, and
  // publishing a new version takes no more than assigning it. The captured variables are declared
  // before the application and so outlive it.
  service.onGet("/api/v1/me/profile", [&](const RecordedRequest&, FakeReply& reply) {
    ++profileReads;
    reply.json({{"user_id", "U-1"},
                {"consents", consents},
                {"current_consent_versions", {{"terms_of_service", currentTerms}}},
                {"first_run_outcomes_version", 1}});
  });
  SignedInScaffold app(service);
  app.show("/build");
  SignedInScaffold::drainMainLoop();
  ASSERT_EQ(app.location(), "/build");
  // The number of reads during start-up is not fixed, only that there is at least one. The steps
  // below count from this value.
  const int atStart = profileReads;
  ASSERT_GE(atStart, 1);
  std::shared_ptr<AppLifecycle> lifecycle = app.wired().container.read(appLifecycleProvider);
  // Going through hidden first makes resumed a real change of state and not a repeat of the
  // current one.
  auto comeBack = [&] {
    lifecycle->set(AppLifecycleState::hidden);
    lifecycle->set(AppLifecycleState::resumed);
    SignedInScaffold::drainMainLoop();
  };

  // Changed after the start-up decision, so the application can learn of it only by reading the
  // profile again.
  currentTerms = "10";
  struct Step {
    const char* name;
    std::chrono::seconds wait;
    int reads;  // profile reads since the start
    const char* location;
  };
  // The steps share one clock and one application, so the waits add up: 899 s and then 1 s make
  // 900 s, fifteen minutes. They also show that the first return doesn't restart the interval, or
  // the second would come after one second and read nothing.
  const Step steps[] = {
      {"a return within the interval reads nothing", std::chrono::seconds(899), 0, "/build"},
      {"the first return after fifteen minutes reads the renewal", std::chrono::seconds(1), 1,
       "/legal/consent"},
  };
  for (const Step& step : steps) {
    clock.advance(step.wait);
    comeBack();
    // The result is left unchecked because the two expectations below say which half failed. For
    // the first step the condition already holds, and it is the drain in comeBack() that gives an
    // unwanted read its chance.
    runMainLoopUntil([&] { return profileReads - atStart >= step.reads && app.location() == step.location; });
    EXPECT_EQ(profileReads - atStart, step.reads) << step.name;
    EXPECT_EQ(app.location(), step.location) << step.name;
  }
}

TEST(SignedInScaffold, AReturnToTheForegroundOnTheYouTabFetchesTheRegisteredNumbersAgain) {
  const struct {
    const char* location;
    // A total for the whole case: 1 is the first load alone, 2 is that load and one more caused by
    // the return.
    int fetches;  // after the return
  } cases[] = {{"/profile", 2}, {"/profile?tab=1", 2}, {"/build", 1}, {"/phone", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    FakeService service;
    int fetched = 0;
    service.onGet("/api/v1/me/numbers", [&fetched](const RecordedRequest&, FakeReply& reply) {
      ++fetched;
      reply.json({{"registered_numbers", json::array()}});
    });
    SignedInScaffold app(service);
    // With all consents given and the first run answered, the decision after sign-in leaves the
    // user on the tab under test.
    app.serveProfile(
        json{{"user_id", "U-1"}, {"consents", allConsents()}, {"first_run_outcomes_version", 1}});
    app.show(c.location);
    SignedInScaffold::drainMainLoop();
    engine::ProviderContainer& container = app.wired().container;
    (void)runUntilDone(container.future(registeredNumbersProvider));
    // Asking for the future loads the numbers even on a tab such as "/build", so all cases start
    // from the same count of one.
    ASSERT_EQ(fetched, 1);
    std::shared_ptr<AppLifecycle> lifecycle = container.read(appLifecycleProvider);
    lifecycle->set(AppLifecycleState::hidden);
    lifecycle->set(AppLifecycleState::resumed);
    (void)runUntilDone(container.future(registeredNumbersProvider));
    // On the You tab the future awaited above belongs to a new fetch, giving 2. Elsewhere it is
    // the value already loaded, and the count stays at 1.
    EXPECT_EQ(fetched, c.fetches);
  }
}

TEST(SignedInScaffold, TheQuickActionsOfferWhatTheWalletReportsAsAvailable) {
  FakeService service;
  bool recording = false;
  // `recording` is captured by reference, so the same handler reports the new value once the test
  // changes it.
  service.onGet("/api/v1/me/billing/wallet", [&recording](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"available_credits", 10}, {"service_availability", {{"recording", recording}, {"ai_live", true}}}});
  });
  service.onGet("/api/v1/me/subscriptions",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  SignedInScaffold app(service);
  app.serveProfile(json{{"user_id", "U-1"}, {"consents", allConsents()}, {"first_run_outcomes_version", 1}});
  app.show("/build");
  engine::ProviderContainer& container = app.wired().container;
  // Recording becomes reported even though its value is false. Waiting for that opens the menu on
  // the wallet's answer and not on the state before it arrived.
  ASSERT_TRUE(
      runMainLoopUntil([&] { return container.read(serviceAvailabilityProvider).isReported("recording"); }));
  AdaptiveScaffold* scaffold = nullptr;
  // The scaffold is built inside the router's screens, so the test has no handle on it and finds
  // it by its C++ type.
  for (Gtk::Widget* w : testing::findAll(
           app.window(), [](Gtk::Widget& one) { return dynamic_cast<AdaptiveScaffold*>(&one) != nullptr; })) {
    scaffold = dynamic_cast<AdaptiveScaffold*>(w);
  }
  ASSERT_NE(scaffold, nullptr);
  // A row can be in the widget tree while it is hidden, so a match on the id counts only if the
  // widget is really visible.
  const auto rowShown = [&](const char* id) {
    for (Gtk::Widget* w : testing::findAll(
             app.window(), [id](Gtk::Widget& one) { return testing::accessibleId(one) == id; })) {
      if (testing::reallyVisible(*w)) return true;
    }
    return false;
  };
  scaffold->quickActions().toggle();
  SignedInScaffold::drainMainLoop();
  // The AI row is awaited first as proof that the menu is open. Without it, the missing recording
  // row below could simply mean that nothing has been shown yet.
  ASSERT_TRUE(runMainLoopUntil([&] { return rowShown("quick-actions.talk-to-ai"); }));
  EXPECT_FALSE(rowShown("quick-actions.start-recording")) << "recording is reported as unavailable";
  // Closed again so that the next toggle() opens the menu and does not shut it.
  scaffold->quickActions().collapse();
  SignedInScaffold::drainMainLoop();

  // The wallet reports recording again: the next opening offers it.
  recording = true;
  // Changing the variable doesn't reach the application by itself. Invalidating the provider makes
  // the next read ask the wallet again.
  container.invalidate(walletServiceAvailabilityProvider);
  ASSERT_TRUE(
      runMainLoopUntil([&] { return container.read(serviceAvailabilityProvider).isAvailable("recording"); }));
  scaffold->quickActions().toggle();
  ASSERT_TRUE(runMainLoopUntil([&] { return rowShown("quick-actions.start-recording"); }));
  scaffold->quickActions().collapse();
  SignedInScaffold::drainMainLoop();
}

TEST(SignedInScaffold, SigningOutFromTheRailEndsTheSessionAndOpensSignIn) {
  FakeService service;
  int logouts = 0;
  service.onPost("/api/v1/auth/logout", [&](const RecordedRequest& request, FakeReply& reply) {
    ++logouts;
    // Checked inside the handler, so it shows that the request still carried the token although
    // signing out removes it from the keyring.
    EXPECT_EQ(request.headers.get("Authorization"), "Bearer access-1");
    reply.json({{"ok", true}});
  });
  SignedInScaffold app(service);
  app.serveProfile(json{{"user_id", "U-1"},
                        {"name", "Ada Lovelace"},
                        {"email", "ada@example.com"},
                        {"consents", allConsents()},
                        {"first_run_outcomes_version", 1}});
  app.show("/phone");
  // The rail's account section comes with the profile; the button is clicked once it is laid out (a click
  // before its first allocation would land beside it).
  auto laidOutLogOut = [&]() -> Gtk::Widget* {
    for (Gtk::Widget* w : testing::findAll(
             app.window(), [](Gtk::Widget& one) { return testing::accessibleId(one) == "nav.logout"; })) {
      // A GTK widget that has not been laid out yet has an allocated height of 1, so the limit of
      // 48 rejects it even if it is already mapped and visible.
      if (testing::reallyVisible(*w) && w->get_mapped() && w->get_allocated_height() >= 48) return w;
    }
    return nullptr;
  };
  ASSERT_TRUE(runMainLoopUntil([&] {
    return testing::findByText(app.window(), "Ada Lovelace") != nullptr && laidOutLogOut() != nullptr;
  }));
  SignedInScaffold::drainMainLoop();
  // Looked up again because the drain may have changed the rail since the wait ended.
  Gtk::Widget* logOut = laidOutLogOut();
  ASSERT_NE(logOut, nullptr);
  testing::clickAt(*logOut, 8, 8);
  ASSERT_TRUE(runMainLoopUntil([&] { return app.location() == "/login"; }));
  // One request means that signing out is sent once. The keyring is then read directly to show
  // that the token is gone and not just the page changed.
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(runUntilDone(app.wired().keyring->read(std::string(AuthTokens::kAccessTokenKey))), std::nullopt);
}

}  // namespace
}  // namespace velmora
