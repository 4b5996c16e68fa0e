// The billing sheets that start work of their own (a preview, an attempt's polls, the provider switch's
// poll), each opened, left with its work under way and closed: nothing of that work reaches the service
// after the close, and the sheet's content is freed. A GTK critical fails the run (the test environment
// makes them fatal).

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/features/billing/widgets/plan_change_sheet.h"
#include "clientcore/features/billing/widgets/provider_switch_sheet.h"
#include "tests/clientcore/features/billing/billing_screen_fixture.h"
#include "tests/support/modal_lifetime.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// The reply handler and the poll counter share this path; if they differed, polls() would stay at
// zero and both cases would wait in vain.
constexpr const char* kAttempt = "/api/v1/me/subscription/bundle/change/att_1";

// The cadence is monthly on both sides and one slot is held, so the plan is the only thing that
// changes, from plus to pro. The decision is an immediate upgrade, matching the immediate timing
// in the fixture's preview answer.
billing::PlanChangeSheetInput upgrade() {
  ChangeOption option;
  option.target = PlanTarget{.planId = "pro", .cadence = BillingCadence::monthly};
  billing::PlanChangeSheetInput input;
  input.decision = billing::PlanTileDecision{
      .kind = billing::PlanTileKind::upgradeNow, .option = option, .mode = PreviewMode::now};
  input.currentPlanName = "Plus";
  input.targetPlanName = "Pro";
  input.currentPlanId = "plus";
  input.currentCadence = BillingCadence::monthly;
  input.currentNumberSlots = 1;
  return input;
}

class SheetLifetime : public testing::BillingScreensTest {
 protected:
  SheetLifetime() {
    service.onGet("/api/v1/me/purchases/stripe/payment-methods",
                  [](const RecordedRequest&, FakeReply& reply) {
                    reply.json({{"methods", json::array()}});
                  });
    service.onGet("/api/v1/me/purchases/stripe/invoices", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"invoices", json::array()}});
    });
    service.onGet("/api/v1/me/subscriptions", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"subscriptions", json::object()}});
    });
    // The amounts are in minor units and agree with each other: -900 for unused time plus 2900 for
    // remaining time gives the 2000 due, or $20.00.
    service.onPost("/api/v1/me/subscription/bundle/change/preview",
                   [](const RecordedRequest&, FakeReply& reply) {
                     reply.json({{"quote_id", "q1"},
                                 {"timing", "immediate"},
                                 {"money",
                                  {{"exact", true},
                                   {"currency", "usd"},
                                   {"amount_due_minor", 2000},
                                   {"lines",
                                    {{{"kind", "unused_time"}, {"amount_minor", -900}},
                                     {{"kind", "remaining_time"}, {"amount_minor", 2900}}}}}},
                                 {"credits", {{"top_up", 1500}}},
                                 {"entitlement", {{"did_line_limit", 3}, {"effective", "now"}}}});
                   });
    // An attempt that never ends: its follower polls until it is stopped.
    service.onPost("/api/v1/me/subscription/bundle/change", [](const RecordedRequest&, FakeReply& reply) {
      // The attempt id returned here leads the sheet's follower to kAttempt, where its polls are
      // answered and counted.
      reply.json({{"state", "payment_action_required"},
                  {"attempt_id", "att_1"},
                  {"hosted_invoice_url", "https://invoice.stripe.com/i/in_1"}});
    });
    // Capturing this makes the handler read attemptState at each request, so a case chooses the
    // answer by setting the member before it opens its sheet.
    service.onGet(kAttempt, [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"state", attemptState}, {"hosted_invoice_url", "https://invoice.stripe.com/i/in_1"}});
    });
    open("/settings/billing");
  }

  // The precondition is unsatisfied, so the sheet opens at renewal and begins to poll only after
  // its continue button is clicked. As a coroutine, the lambda takes self and modal as parameters,
  // which live in its frame, and not as captures, which would die with the temporary lambda.
  void openProviderSwitch() {
    sheetDone = false;
    widgets::ModalContext modal{router->rootNavigator(), texts, screen()};
    engine::spawn(
        [](SheetLifetime* self, widgets::ModalContext modal) -> engine::Task<void> {
          billing::ProviderSwitch required{.attemptId = "att_1",
                                           .preconditions = {{.kind = PreconditionKind::storeAutoRenewOff,
                                                              .provider = BillingProvider::apple,
                                                              .satisfied = false}}};
          engine::Task<std::optional<billing::PlanChangeFlowResult>> showing =
              billing::showProviderSwitchSheet(modal, self->wired.container,
                                               {.required = std::move(required), .targetPlanName = "Pro"});
          // The flag goes up last, once the awaited sheet has handed over its result; the escape
          // step waits for exactly this.
          self->sheetResult = co_await std::move(showing);
          self->sheetDone = true;
        }(this, modal),
        "provider switch");
    settle();
  }
  // A count above zero shows that the sheet's work has really begun, which each case needs before
  // it closes the sheet.
  std::size_t polls() { return requestsTo("GET", kAttempt).size(); }

  // What the attempt's polls answer: a state in which the sheet goes on polling.
  std::string attemptState;
};

TEST_F(SheetLifetime, AClosedSheetStartsNoMoreWorkAndIsFreed) {
  // The sheet's own caller hears of the close too.
  const auto escape = [this] {
    activate();
    key(GDK_KEY_Escape);
    // Waiting for the flag lets the coroutine that awaited the sheet finish, so it no longer holds
    // on to the sheet when the lifetime checks follow.
    waitFor([&] { return sheetDone; });
  };
  // Each case gives a description, the widget name of its sheet, a step that opens it and gets its
  // polling under way, and the step that closes it. A further sheet needs a first step that ends
  // with work still running, or closing it would prove nothing.
  const testing::ModalLifetimeCase cases[] = {
      {"plan change sheet following an attempt", "billing.change_sheet",
       [this] {
         // The state is set before the sheet opens, so that no poll can read an empty one. With
         // pending_payment the plan change sheet goes on following the attempt.
         attemptState = "pending_payment";
         openSheet(upgrade());
         // The button has to accept input, not just be visible, or the click would be lost and no
         // attempt would start.
         waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
         clickName("billing.change_sheet.confirm");
         // This notice shows that the change request was answered with payment_action_required,
         // the reply that leaves an attempt to follow.
         waitFor([&] { return showsName("billing.change_sheet.payment_required"); });
         // Closing before the first poll would only test a follower that hadn't started.
         pollUntil([&] { return polls() > 0; });
       },
       escape},
      {"provider switch sheet waiting for the store", "billing.provider_switch",
       [this] {
         // The state differs from the case above because pending_payment would move this sheet on
         // to checkout and end its waiting; awaiting_precondition keeps it polling.
         attemptState = "awaiting_precondition";
         openProviderSwitch();
         waitFor([&] { return showsName("billing.provider_switch.continue"); });
         clickName("billing.provider_switch.continue");
         pollUntil([&] { return polls() > 0; });
       },
       escape},
  };
  // The helper gets the fake service and the clock along with the cases, so requests can be
  // observed as time moves on after each close.
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

}  // namespace
}  // namespace velmora::billing
