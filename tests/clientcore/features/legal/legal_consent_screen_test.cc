// The mandatory consent gate in a real window against the fake service: a new account ticking all five and
// recording them at the service's versions, old, current and newer versions ("9" before "10"), a failed write
// that keeps the gate up with its error and the ticks, the whole gate by keyboard alone, and the documents
// its buttons open; pictures into build/screenshots/onboarding/.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/providers/account_providers.h"
#include "tests/clientcore/features/onboarding/onboarding_screen_fixture.h"

namespace velmora::legal {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// The rows in the order they stand in the gate. The keyboard test tabs through them in this order
// and then on to the continue button.
const std::vector<std::string> kRows = {"legal.consent.terms_of_service", "legal.consent.privacy_policy",
                                        "legal.consent.eula", "legal.consent.ai_processing",
                                        "legal.consent.age_18_plus"};

class ConsentGate : public testing::OnboardingScreensTest {};

TEST_F(ConsentGate, ANewAccountTicksAllFiveAndRecordsThemThenRoutesOn) {
  // The service names a version for the terms only, so the write checked at the end mixes its "12"
  // with the built-in versions of the other four.
  serveProfile({{"user_id", "user-1"}, {"current_consent_versions", {{"terms_of_service", "12"}}}});
  open("/legal/consent");
  waitFor([&] { return !requestsTo("GET", "/api/v1/me/profile").empty(); });
  settle();
  EXPECT_TRUE(showsText("Review and agree"));
  EXPECT_FALSE(showsText("Updated"));
  EXPECT_EQ(byName("legal.consent.age_18_plus.view"), nullptr);
  EXPECT_NE(byName("legal.consent.ai_processing.view"), nullptr);
  screenshots("legal-consent-new");
  // The button is checked before each tick, so with none to four rows ticked it has to stay
  // insensitive, and only the fifth tick may enable it.
  for (const std::string& row : kRows) {
    EXPECT_FALSE(sensitive("legal.consent.continue")) << row;
    tick(row);
  }
  EXPECT_TRUE(sensitive("legal.consent.continue"));
  // Taking back one tick has to disable the button again; it must follow the present ticks and not
  // remember that they were once complete.
  tick("legal.consent.eula", false);
  EXPECT_FALSE(sensitive("legal.consent.continue"));
  tick("legal.consent.eula");
  clickName("legal.consent.continue");
  waitFor([&] { return router->location() == "/splash"; });
  const auto writes = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].json(), json({{"consents",
                                     {{"terms_of_service", "12"},
                                      {"privacy_policy", "2026-05-16"},
                                      {"eula", "2026-05-16"},
                                      {"ai_processing", "2026-05-16"},
                                      {"age_18_plus", "18"}}}}));
}

TEST_F(ConsentGate, VersionsCompareAsNumbersOldCurrentAndNewer) {
  struct Case {
    std::string eula;
    bool updated;
  };
  for (const Case& c : {Case{"9", true}, Case{"10", false}, Case{"11", false}}) {
    // The container outlives a round of the loop, so the profile it holds must be invalidated or
    // the next round would judge the eula version of the round before. Going to /build in between
    // makes /legal/consent be entered afresh.
    serveProfile(testing::profileWithEulaAt(c.eula, "10"));
    wired.container.invalidate(profileProvider);
    open("/build");
    open("/legal/consent");
    waitFor([&] { return wired.container.read(profileProvider).hasValue(); });
    settle();
    // With the eula accepted at "9" against a current "10", both the heading and the eula row's
    // subtitle show; at "10" and "11" neither does. The terms row stays without a subtitle in each
    // round, so the mark belongs to the outdated row alone.
    EXPECT_EQ(showsText("Updated terms and policies"), c.updated) << c.eula;
    EXPECT_EQ(byName("legal.consent.eula.subtitle") != nullptr, c.updated) << c.eula;
    EXPECT_EQ(byName("legal.consent.terms_of_service.subtitle"), nullptr) << c.eula;
    if (c.updated) screenshots("legal-consent-updated");
  }
}

TEST_F(ConsentGate, AFailedWriteKeepsTheGateUpWithItsErrorAndTheTicks) {
  serveProfile({{"user_id", "user-1"}});
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "Consent store down"}}, 503);
  });
  open("/legal/consent");
  waitFor([&] { return wired.container.read(profileProvider).hasValue(); });
  for (const std::string& row : kRows) tick(row);
  clickName("legal.consent.continue");
  // Both conditions are needed. The button is already sensitive before the write starts, and the
  // request alone may be seen while the answer is still on its way; together they mean that the
  // write went out and the gate is open for another try.
  waitFor([&] {
    return !requestsTo("POST", "/api/v1/me/profile").empty() && sensitive("legal.consent.continue");
  });
  EXPECT_EQ(router->location(), "/legal/consent");
  EXPECT_FALSE(toasts().empty());
  for (const std::string& row : kRows) {
    EXPECT_TRUE(dynamic_cast<Gtk::ToggleButton*>(byName(row))->get_active()) << row;
  }
  screenshots("legal-consent-failed");
  // A retry that goes through leaves the gate.
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  // No row is ticked again before this click: the retry works from the ticks that the failed write
  // left in place.
  clickName("legal.consent.continue");
  waitFor([&] { return router->location() == "/splash"; });
}

TEST_F(ConsentGate, IsReadTickedAndAcceptedByKeyboardAlone) {
  serveProfile({{"user_id", "user-1"}});
  open("/legal/consent");
  waitFor([&] { return wired.container.read(profileProvider).hasValue(); });
  activate();
  // Space toggles the focused row and Return presses the focused button, so the gate is completed
  // without a pointer. A row that Tab cannot reach ends the test at once.
  for (const std::string& row : kRows) {
    ASSERT_TRUE(tabTo(row)) << row;
    key(GDK_KEY_space);
  }
  ASSERT_TRUE(tabTo("legal.consent.continue"));
  key(GDK_KEY_Return);
  waitFor([&] { return router->location() == "/splash"; });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").size(), 1u);
}

TEST_F(ConsentGate, TheViewButtonsOpenTheirDocuments) {
  serveProfile({{"user_id", "user-1"}});
  open("/legal/consent");
  // The AI consent has no document of its own: its button opens the privacy document at the "ai"
  // fragment. Only the end of the address is looked for, as the part before it is not this test's
  // concern.
  clickName("legal.consent.ai_processing.view");
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_NE(launcher->launched().back().find("/legal/privacy#ai"), std::string::npos)
      << launcher->launched().back();
  // A document that cannot be opened must not fail silently; the user is told by a toast.
  launcher->failLaunchesWith("no browser");
  clickName("legal.consent.eula.view");
  waitFor([&] { return !toasts().empty(); });
}

}  // namespace
}  // namespace velmora::legal
