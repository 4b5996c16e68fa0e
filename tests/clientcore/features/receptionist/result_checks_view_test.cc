// The billing reservation check and the receptionist result check in real widgets: the button drives a read
// of the fake service and the texts follow; hidden checks show nothing.

#include <gtkmm/spinner.h>

#include <string>
#include <vector>

#include "clientcore/features/receptionist/widgets/billing_reservation_check.h"
#include "clientcore/features/receptionist/widgets/receptionist_result_check.h"
#include "engine/async/sleep_for.h"
#include "tests/clientcore/core/views/domain_view_test.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using receptionist::BillingReservationCheck;
using receptionist::ReceptionistResultCheck;

// The handlers read both answers when a request arrives, so a test picks the next reply by
// assigning a field between presses and needs no new route.
class ResultChecksViewTest : public DomainViewTest {
 protected:
  ResultChecksViewTest() {
    service.onGet("/api/v1/me/billing/reservations/:id",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(holdAnswer); });
    service.onGet("/api/v1/me/receptionist/previews/:id/result",
                  [this](const RecordedRequest&, FakeReply& reply) {
                    // Only a pending state goes out as 202. A result without a state falls back to
                    // the empty string and so goes out as 200.
                    reply.json(resultAnswer, resultAnswer.value("state", "") == "pending" ? 202 : 200);
                  });
  }

  // Presses the button and waits for the check to end.
  template <typename Check>
  void press(Check& check) {
    check.checkButton().clicked();
    // This relies on the click having set the loading state already; otherwise the wait would end
    // at once and the caller would look at the old texts. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_TRUE(runMainLoopUntil([&] { return !check.state().loading(); }));
    window.settle();
  }

  json holdAnswer = reservation(1, 7);
  json resultAnswer = pendingResult();
};

// One widget takes all four answers in turn, so their order matters: after a final charge of 55,
// an answer of 3 credits gives the unavailable text instead of a lower charge.
TEST_F(ResultChecksViewTest, TheBillingCheckShowsWhatWasChargedAfterEachPress) {
  struct Case {
    const char* name;
    json answer;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {"one credit so far",
       reservation(1, 7),
       {"1 credit charged so far. The final charge isn’t ready yet."}},
      {"more so far", reservation(40, 8), {"40 credits charged so far. The final charge isn’t ready yet."}},
      {"the final charge",
       reservation(55, 9, true),
       {"Final charge: 55 credits.", texts->prepaidReservationReleaseNotice()}},
      {"a regressing answer", reservation(3, 10), {texts->prepaidReservationUnavailable()}},
  };
  auto& check = window.show(Gtk::make_managed<BillingReservationCheck>(
      ref, texts, receptionist::BillingReservationCheckConfig{kReservationId, kSessionId, 100}));
  // Nothing has been read before the first press, so the check offers its button and must not yet
  // call the status unavailable.
  EXPECT_TRUE(shows(check, "Check credit status"));
  EXPECT_FALSE(shows(check, texts->prepaidReservationUnavailable()));
  for (const Case& c : cases) {
    holdAnswer = c.answer;
    // Clicked directly and not through press(), because the expectations below look at the time
    // between the click and the answer.
    check.checkButton().clicked();
    // While the check runs the button is disabled and shows a ring, and the held status is hidden.
    EXPECT_FALSE(check.checkButton().get_sensitive()) << c.name;
    EXPECT_EQ(findAllOf<Gtk::Spinner>(check.checkButton()).size(), 1u) << c.name;
    // The third press is the one that puts this to the test, since the text for 40 credits is on
    // show from the second case until then.
    EXPECT_FALSE(shows(check, "40 credits charged so far. The final charge isn’t ready yet.")) << c.name;
    ASSERT_TRUE(runMainLoopUntil([&] { return !check.state().loading(); })) << c.name;
    window.settle();
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(check, text)) << c.name << ": " << text;
    EXPECT_TRUE(check.checkButton().get_sensitive()) << c.name;
    EXPECT_TRUE(shows(check.checkButton(), "Check credit status")) << c.name;
  }
}

TEST_F(ResultChecksViewTest, AHiddenBillingCheckShowsNothing) {
  // The first id is a UUID in upper case, the second no UUID at all. Session and limit match those
  // of the visible check below, so it is the id that hides the check.
  for (const std::string& id : {std::string("0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B"), std::string("res-1")}) {
    auto& check = place(Gtk::make_managed<BillingReservationCheck>(
        ref, texts, receptionist::BillingReservationCheckConfig{id, kSessionId, 100}));
    EXPECT_FALSE(check.get_visible()) << id;
    EXPECT_FALSE(shows(window.page(), "Check credit status")) << id;
  }
  auto& check = window.show(Gtk::make_managed<BillingReservationCheck>(
      ref, texts, receptionist::BillingReservationCheckConfig{kReservationId, kSessionId, 100}));
  EXPECT_TRUE(check.get_visible());
  // Signing out also hides a check that is already on show, not just one built afterwards.
  presence->set(false);
  window.settle();
  EXPECT_FALSE(check.get_visible());
  EXPECT_FALSE(shows(window.page(), "Check credit status"));
}

TEST_F(ResultChecksViewTest, TheReceptionistCheckShowsTheSavedResultAndItsHold) {
  // The callback appends to this vector by reference, so its final content shows both the order of
  // the results and that each press reported once.
  std::vector<std::string> told;
  auto& check = window.show(Gtk::make_managed<ReceptionistResultCheck>(
      ref, texts,
      receptionist::ReceptionistResultCheckConfig{
          .target = ReceptionistResultTarget::preview("req-1"),
          .agentId = "agent-1",
          .onResult = [&told](const ReceptionistCallResult& result) { told.push_back(result.state()); }}));
  EXPECT_TRUE(shows(check, "Saved receptionist result"));
  EXPECT_TRUE(shows(check, texts->receptionistSavedResultReadOnly()));
  EXPECT_TRUE(shows(check, "Check saved result"));

  press(check);
  EXPECT_TRUE(shows(check, "No final result yet. This doesn’t mean the call is still connected."));
  EXPECT_EQ(check.billingCheck(), nullptr);

  resultAnswer = completedResult(2);
  press(check);
  EXPECT_FALSE(shows(check, "No final result yet. This doesn’t mean the call is still connected."));
  EXPECT_TRUE(shows(check, "Table booked"));
  EXPECT_TRUE(shows(check, "Booked a table for two at eight."));
  EXPECT_TRUE(
      dynamic_cast<Gtk::Label*>(findByText(check, "Booked a table for two at eight."))->get_selectable());
  // Fatal on null because the next lines dereference it. The nested check exists only from the
  // completed result on; the pending one left it null.
  ASSERT_NE(check.billingCheck(), nullptr);
  // The reservation and call ids come from the saved result, as the outer configuration holds only
  // the target, the agent and the callback.
  EXPECT_EQ(check.billingCheck()->state().config(),
            (receptionist::BillingReservationCheckConfig{kReservationId, "call_1", 12}));
  EXPECT_EQ(told, (std::vector<std::string>{"pending", "completed"}));

  // The hold of the call is checked on its own press.
  holdAnswer = reservation(12, 9, true, 12);
  press(*check.billingCheck());
  EXPECT_TRUE(shows(check, "Final charge: 12 credits."));
  // The last request went to the reservation, so the nested button did not read the receptionist
  // result again.
  EXPECT_EQ(service.requests().back().path, std::string("/api/v1/me/billing/reservations/") + kReservationId);
}

TEST_F(ResultChecksViewTest, ARepeatedCheckHoldsTheResultsHeightAndFailuresSayNothingRestarted) {
  resultAnswer = completedResult(2);
  // A loader that answers one second of engine time after it was asked.
  auto& check = window.show(Gtk::make_managed<ReceptionistResultCheck>(
      ref, texts,
      receptionist::ReceptionistResultCheckConfig{
          .target = ReceptionistResultTarget::preview("req-1"), .agentId = "agent-1", .onResult = {}},
      [api = api](ReceptionistResultTarget target,
                  engine::CancelToken cancel) -> engine::Task<ReceptionistCallResult> {
        // The sleep runs on the test's clock, so the check stays loading until the test advances
        // it, and the state in between can be examined without a race.
        co_await engine::sleepFor(1s);
        // The parameters live in the coroutine frame across the sleep, but the captured api lives
        // in the lambda object, which must therefore outlast the task.
        co_return co_await api->getReceptionistCallResult(std::move(target), std::move(cancel));
      }));
  check.checkButton().clicked();
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return !check.state().loading(); }));
  window.settle();
  const int height = check.section()->get_allocated_height();
  // Makes sure the section is really filled, so that the equal heights further down are not those
  // of two empty sections.
  ASSERT_GT(height, 40);

  check.checkButton().clicked();
  window.settle();
  EXPECT_FALSE(shows(check, "Table booked"));
  EXPECT_FALSE(check.checkButton().get_sensitive());
  // The old result is gone from view while its height stays, so the content does not jump during a
  // repeated check.
  EXPECT_EQ(check.section()->get_allocated_height(), height);

  // Assigned while the loader still sleeps, so the second read gets it. The same target now names
  // call_9, and the check reports a failed load instead of showing that result.
  resultAnswer = withChanges(completedResult(3), {{"call_id", "call_9"}});
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return !check.state().loading(); }));
  window.settle();
  EXPECT_TRUE(
      shows(check, "Couldn’t load the saved result. Nothing was restarted, so you can try again later."));
  // The failed load also takes away the nested check that belonged to the earlier result.
  EXPECT_EQ(check.billingCheck(), nullptr);
}

TEST_F(ResultChecksViewTest, SignedOutTheReceptionistCheckShowsNothing) {
  presence->set(false);
  auto& check = place(Gtk::make_managed<ReceptionistResultCheck>(
      ref, texts,
      receptionist::ReceptionistResultCheckConfig{
          .target = ReceptionistResultTarget::preview("req-1"), .agentId = "agent-1", .onResult = {}}));
  EXPECT_FALSE(check.get_visible());
  EXPECT_FALSE(shows(window.page(), "Saved receptionist result"));
  presence->set(true);
  window.settle();
  EXPECT_FALSE(check.get_visible()) << "only a new configuration shows it again";
  // Signing in again left the check hidden; configuring it with another target, req-2 in place of
  // req-1, brings it back.
  check.configure(
      {.target = ReceptionistResultTarget::preview("req-2"), .agentId = "agent-1", .onResult = {}});
  window.settle();
  EXPECT_TRUE(shows(window.page(), "Saved receptionist result"));
}

}  // namespace
}  // namespace velmora::testing
