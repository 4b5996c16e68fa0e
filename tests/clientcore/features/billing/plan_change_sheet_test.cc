// The plan change sheet in a real window against the fake service: each answer of a confirmed change and
// the result the sheet closes with, the refusals that keep it open, the number step, and keyboard use.

#include <gtest/gtest.h>
#include <gtkmm/expander.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/features/billing/widgets/plan_change_preview_view.h"
#include "tests/clientcore/features/billing/billing_screen_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/gtk_input.h"

namespace velmora::billing {
namespace {

using billing::PlanTileKind;
using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// The two paths share a prefix, and the refusals test expects one request to kConfirm beside two
// to kPreview, so requests have to be counted by their whole path and not by how it begins.
constexpr const char* kPreview = "/api/v1/me/subscription/bundle/change/preview";
constexpr const char* kConfirm = "/api/v1/me/subscription/bundle/change";

// Only the kind varies. The Pro monthly target and PreviewMode::now stay the same even for a
// cancel or a switch at renewal, so a test that needs a number selection changes the returned
// input before it opens the sheet.
billing::PlanChangeSheetInput upgrade(PlanTileKind kind = PlanTileKind::upgradeNow) {
  ChangeOption option;
  option.target = PlanTarget{.planId = "pro", .cadence = BillingCadence::monthly};
  billing::PlanChangeSheetInput input;
  input.decision = billing::PlanTileDecision{.kind = kind, .option = option, .mode = PreviewMode::now};
  input.currentPlanName = "Plus";
  input.targetPlanName = "Pro";
  input.currentPlanId = "plus";
  input.currentCadence = BillingCadence::monthly;
  // The applied results count new numbers against this value: the preview's did_line_limit of 3
  // less the 1 slot held now gives the numberSlots of 2 the tests expect. Changing either side
  // changes those expectations.
  input.currentNumberSlots = 1;
  input.listPrice = "$49.00";
  return input;
}

// Amounts are in minor units and the lines add up to the amount due: -900 + 2900 = 2000, shown as
// $20.00, -$9.00 and $29.00. Tests compare these texts, so keep the sum and the labels in step.
// The quote id is what the confirmation has to send back.
json preview(const std::string& quote = "q1") {
  return {{"quote_id", quote},
          {"timing", "immediate"},
          {"money",
           {{"exact", true},
            {"currency", "usd"},
            {"amount_due_minor", 2000},
            {"lines",
             {{{"kind", "unused_time"}, {"amount_minor", -900}},
              {{"kind", "remaining_time"}, {"amount_minor", 2900}}}}}},
          {"credits", {{"top_up", 1500}}},
          {"entitlement", {{"did_line_limit", 3}, {"effective", "now"}}}};
}

// Gives the billing page the answers it loads with and opens it, so a test starts with the page in
// place and only has to call openSheet(). The preview has a default answer, the confirmation has
// none: a test that confirms must register one first.
class PlanChangeSheet : public testing::BillingScreensTest {
 protected:
  PlanChangeSheet() {
    // The handlers are registered before open(), because the page may ask for its data as soon as
    // it is shown. Empty lists are enough here, since the tests look at the sheet and not at the
    // page behind it.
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
    // A default only: registering the same path again replaces the handler for the requests that
    // follow, which is how the tests below change the answer under an open sheet.
    service.onPost(kPreview, [](const RecordedRequest&, FakeReply& reply) { reply.json(preview()); });
    open("/settings/billing");
  }

  // The answer is captured by value, as the handler is called long after this method has returned.
  // Calling it again between two confirmations changes what the next one gets.
  void answerConfirmWith(json answer, int status = 200) {
    service.onPost(
        kConfirm, [answer, status](const RecordedRequest&, FakeReply& reply) { reply.json(answer, status); });
  }
  // Takes a function instead of a fixed answer, since it is called once for each poll and may
  // answer differently as the attempt goes on. Whatever it captures by reference must live until
  // the polling has ended.
  void answerAttemptWith(std::function<json()> state) {
    service.onGet("/api/v1/me/subscription/bundle/change/:id",
                  [state](const RecordedRequest&, FakeReply& reply) { reply.json(state()); });
  }
  // The button can be pressed only once a preview has arrived, so the click waits for that.
  // Without the wait it could land on an insensitive button and the test would hang on an answer
  // that was never asked for.
  void confirm() {
    waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
    clickName("billing.change_sheet.confirm");
  }
};

TEST_F(PlanChangeSheet, ShowsThePreviewAndEndsInTheResultOfEachAnswer) {
  struct Case {
    const char* name;
    json answer;
    // Each case must set a message: the loop dereferences it without a check of its own.
    std::optional<std::string> message;
    std::int64_t numberSlots;
    bool applied;
  };
  // The two store purchases cannot be carried out on this platform and end in a message. The two
  // checkouts differ only in the host of their page: Stripe's is opened, the other ends in the
  // same text as a plain failure.
  const std::vector<Case> cases{
      {"applied", {{"state", "applied"}}, "Plan changed", 2, true},
      {"released",
       {{"state", "released"}},
       "Scheduled change cancelled. Your current plan will continue.",
       0,
       false},
      {"store purchase",
       {{"state", "store_purchase_required"},
        {"route", {{"method", "storekit_purchase"}, {"product_id", "p.bundle.pro.monthly"}}}},
       "In-app purchases aren’t available on this device.",
       0,
       false},
      {"google purchase",
       {{"state", "store_purchase_required"},
        {"route", {{"method", "play_billing_flow"}, {"product_id", "bundle_pro"}}}},
       "Google Play billing isn’t available on this device.",
       0,
       false},
      {"checkout",
       {{"state", "checkout"}, {"url", "https://checkout.stripe.com/c/pay_1"}},
       "Checkout opens in your browser.",
       0,
       false},
      {"checkout elsewhere",
       {{"state", "checkout"}, {"url", "https://checkout.evil.example/c/pay_1"}},
       "Couldn’t change your plan. Try again.",
       0,
       false},
  };
  // The rounds share one window and one launcher. Each replaces the confirm answer before its
  // sheet opens, and the pages handed to the launcher add up over the loop, so the check after it
  // covers all the cases together.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answerConfirmWith(c.answer);
    openSheet(upgrade());
    // The amount due comes from the preview, so its label shows that the preview has landed and
    // the texts below can be read.
    waitFor([&] { return showsName("billing.change_sheet.due_today"); });
    EXPECT_EQ(labelOf("billing.change_sheet.title"), "Switch to Pro?");
    EXPECT_EQ(labelOf("billing.change_sheet.timing"), "Starts now");
    EXPECT_EQ(labelOf("billing.change_sheet.due_today"), "$20.00");
    EXPECT_EQ(labelOf("billing.change_sheet.confirm"), "Upgrade now");
    confirm();
    // From the second round on, this wait relies on openSheet() having cleared sheetDone; a flag
    // left from the round before would let it pass at once.
    waitFor([&] { return sheetDone; });
    const billing::PlanChangeFinished done = finished();
    // An assertion and not an expectation, because the next line dereferences the message.
    ASSERT_TRUE(done.message.has_value());
    EXPECT_EQ(done.message->text, *c.message);
    EXPECT_EQ(done.numberSlots, c.numberSlots);
    EXPECT_EQ(done.applied, c.applied);
    EXPECT_FALSE(showsName("billing.change_sheet"));
  }
  // Only the Stripe page was handed to the browser.
  EXPECT_EQ(launcher->launched(), std::vector<std::string>{"https://checkout.stripe.com/c/pay_1"});
  const std::vector<RecordedRequest> confirms = requestsTo("POST", kConfirm);
  ASSERT_FALSE(confirms.empty());
  // The bodies are compared whole, so the confirmation may carry the quote id and nothing else: a
  // plan or price sent along with it would fail here.
  EXPECT_EQ(json::parse(confirms.front().body), (json{{"quote_id", "q1"}}));
}

TEST_F(PlanChangeSheet, FollowsAnAttemptToItsEndAndOpensTheInvoiceOnce) {
  answerConfirmWith({{"state", "payment_action_required"},
                     {"attempt_id", "att_1"},
                     {"hosted_invoice_url", "https://invoice.stripe.com/i/in_1"}});
  // Lives in the test body because the handler below counts into it by reference, and the final
  // check reads it.
  int polls = 0;
  answerAttemptWith([&polls] {
    ++polls;
    // Polls 1 and 2 still report the pending payment and repeat the invoice page, poll 3 reports
    // the change as applied. The repeated page is what puts the "opened once" rule to the test.
    if (polls < 3)
      return json{{"state", "pending_payment"}, {"hosted_invoice_url", "https://invoice.stripe.com/i/in_1"}};
    return json{{"state", "applied"}};
  });
  openSheet(upgrade());
  confirm();
  waitFor([&] { return showsName("billing.change_sheet.payment_required"); });
  EXPECT_EQ(labelOf("billing.change_sheet.payment_required"),
            "Confirm the payment in your browser to finish the change.");
  screenshot("plan-change-sheet-waiting");
  pollUntil([&] { return sheetDone; });
  // The whole result is compared. The applied answer names no count of numbers, so the 2 has to
  // come from the preview the sheet already holds (3 slots less the 1 in use).
  EXPECT_EQ(finished(), (billing::PlanChangeFinished{
                            .message = OutcomeMessage{.text = "Plan changed", .tone = OutcomeTone::success},
                            .refresh = true,
                            .numberSlots = 2,
                            .applied = true}));
  // The page was named three times, by the confirmation and by two polls, and must have been
  // launched only at the first.
  EXPECT_EQ(launcher->launched(), std::vector<std::string>{"https://invoice.stripe.com/i/in_1"});
  // A lower bound, so that one more poll on its way as the attempt ends does not fail the test.
  EXPECT_GE(polls, 3);
}

// While the confirmation is on its way, neither Escape nor a press beside the sheet closes it: the answer
// still lands in the sheet and its result reaches the plan tab.
TEST_F(PlanChangeSheet, StaysOpenWhileTheConfirmationIsOnItsWay) {
  // The handler gets a copy while the test keeps this one. Copies share their state: arrived() and
  // answer() here act on the reply that the handler's copy holds.
  testing::HeldReply confirmation;
  service.onPost(kConfirm, [confirmation](const RecordedRequest&, FakeReply& reply) {
    confirmation.hold(reply.json({{"state", "applied"}}));
  });
  openSheet(upgrade());
  confirm();
  // The request must have reached the service before the key is pressed; otherwise Escape might
  // meet a sheet that is not yet waiting for an answer.
  waitFor([&] { return confirmation.arrived(); });
  activate();
  key(GDK_KEY_Escape);
  Gtk::Widget* sheet = byName("billing.change_sheet");
  ASSERT_NE(sheet, nullptr);
  widgets::ModalLayer* layer = widgets::ModalLayer::of(*sheet);
  ASSERT_NE(layer, nullptr);
  // Asked of the layer itself, so the test tells a layer that refuses to close from an Escape or
  // click that merely missed it.
  EXPECT_TRUE(layer->heldOpen());
  testing::clickAt(*layer, 2, 2);  // on the barrier, beside the panel
  // Lets the events of the key and the click run their course. Checking sheetDone straight away
  // could pass before a wrong close had been carried out.
  settle();
  EXPECT_FALSE(sheetDone) << "closed while the confirmation was on its way";
  EXPECT_TRUE(showsName("billing.change_sheet"));
  confirmation.answer();
  waitFor([&] { return sheetDone; });
  EXPECT_EQ(finished().message->text, "Plan changed");
  EXPECT_TRUE(finished().applied);
}

// One long sequence on one fixture: each step replaces an answer of the service and goes on from
// the state the step before has left. The first three refusals happen in the same open sheet, so
// moving or removing a step changes what the later ones start from.
TEST_F(PlanChangeSheet, RefusalsKeepTheSheetOpenWithTheirNextStep) {
  // A quote that expired: the preview is fetched again with its notice; nothing is confirmed by itself.
  answerConfirmWith({{"code", "preview_expired"}}, 409);
  openSheet(upgrade());
  confirm();
  waitFor([&] { return showsName("billing.change_sheet.notice"); });
  EXPECT_EQ(labelOf("billing.change_sheet.notice"), "The price or credits changed. Check the new details.");
  EXPECT_EQ(requestsTo("POST", kConfirm).size(), 1u);
  // One preview from opening the sheet and one from the expired quote. The single confirmation
  // above shows that the new quote was not confirmed without a second press.
  EXPECT_EQ(requestsTo("POST", kPreview).size(), 2u);

  // A failure without a code: a notice, and the same quote may be confirmed again.
  answerConfirmWith({{"error", "down"}}, 500);
  confirm();
  // Waits for the text and not for the notice to appear, because the notice of the expired quote
  // is already showing.
  waitFor([&] { return labelOf("billing.change_sheet.notice") == "Couldn’t change your plan. Try again."; });
  EXPECT_TRUE(sensitive("billing.change_sheet.confirm"));

  // The plan changed under the sheet: it closes with the info message.
  answerConfirmWith({{"code", "subscription_changed"}}, 409);
  confirm();
  waitFor([&] { return sheetDone; });
  EXPECT_EQ(finished().message, (OutcomeMessage{.text = "Your plan changed. Check the updated options.",
                                                .tone = OutcomeTone::info}));

  // A preview that would clip credits offers the change at renewal instead.
  service.onPost(kPreview, [](const RecordedRequest& request, FakeReply& reply) {
    // A missing mode is read as an empty text and gets the renewal answer, so only a request that
    // asks for the change now is refused.
    if (json::parse(request.body).value("mode", "") == "now") {
      reply.json({{"code", "interval_change_would_clip"}}, 409);
      return;
    }
    reply.json({{"quote_id", "q2"}, {"timing", "period_end"}, {"effective_at", "2031-03-01T00:00:00Z"}});
  });
  openSheet(upgrade());
  waitFor([&] { return showsName("billing.change_sheet.switch_at_renewal"); });
  EXPECT_FALSE(showsName("billing.change_sheet.confirm"));
  EXPECT_TRUE(showsName("billing.change_sheet.refusal.interval_change_would_clip"));
  clickName("billing.change_sheet.switch_at_renewal");
  waitFor([&] { return showsName("billing.change_sheet.confirm"); });
  EXPECT_EQ(labelOf("billing.change_sheet.confirm"), "Schedule change");
  // The sheet was opened with PreviewMode::now, so the last preview request shows that pressing
  // the offer asked again with the other mode instead of just relabelling the button.
  EXPECT_EQ(json::parse(requestsTo("POST", kPreview).back().body).value("mode", ""), "at_renewal");

  // A blocking refusal: its reason, and no way to confirm.
  service.onPost(kPreview, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "plan_change_in_progress"}}, 409);
  });
  clickName("billing.change_sheet.dismiss");
  waitFor([&] { return sheetDone; });
  // A dismissed sheet is done but has no result, which is how the caller tells it from a finished
  // change.
  EXPECT_FALSE(sheetResult.has_value());
  openSheet(upgrade());
  waitFor([&] { return showsName("billing.change_sheet.refusal.plan_change_in_progress"); });
  EXPECT_EQ(labelOf("billing.change_sheet.refusal.plan_change_in_progress"),
            "Another plan change is in progress. Try again when it finishes.");
  EXPECT_FALSE(sensitive("billing.change_sheet.confirm"));

  // A preview that fails: the retry loads it again.
  service.onPost(kPreview, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  clickName("billing.change_sheet.dismiss");
  openSheet(upgrade());
  waitFor([&] { return showsName("billing.change_sheet.preview_failed"); });
  // The working answer has to be in place before the retry is pressed, or the second load would
  // meet the failure again.
  service.onPost(kPreview, [](const RecordedRequest&, FakeReply& reply) { reply.json(preview()); });
  clickName("billing.change_sheet.retry");
  waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
}

TEST_F(PlanChangeSheet, AsksWhichNumbersToKeepBeforeThePreview) {
  service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
    // Three of the five can be chosen: p1, p2 whose flag is the text "TRUE", and a5, which comes
    // with an assignment id and a differently named number field. p3 is left out because "yes"
    // does not count as true, p4 because it has a release id.
    reply.json({{"registered_numbers",
                 {{{"purchase_id", "p1"},
                   {"phone_e164", "+14155550101"},
                   {"is_purchased_did", true},
                   {"label", "Sales"}},
                  {{"purchase_id", "p2"}, {"phone_e164", "+14155550102"}, {"is_purchased_did", "TRUE"}},
                  {{"purchase_id", "p3"}, {"phone_e164", "+14155550103"}, {"is_purchased_did", "yes"}},
                  {{"purchase_id", "p4"},
                   {"phone_e164", "+14155550104"},
                   {"is_purchased_did", true},
                   {"release_id", "r1"}},
                  {{"assignment_id", "a5"}, {"number", "+14155550105"}, {"is_purchased_did", true}}}}});
  });
  service.onPost("/api/v1/me/numbers/keep", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"keep", 1}});
  });
  billing::PlanChangeSheetInput input = upgrade(PlanTileKind::switchAtRenewal);
  // Keep 1 of the 3 owned, matching the three numbers above that can be chosen.
  input.decision.option->requiresNumberSelection = NumberSelectionRequirement{.keep = 1, .owned = 3};
  openSheet(input);
  waitFor([&] { return showsName("billing.change_sheet.choose_numbers"); });
  // No preview may be asked for yet: its request has to carry the kept numbers, which are not
  // known before the choice.
  EXPECT_TRUE(requestsTo("POST", kPreview).empty());
  EXPECT_TRUE(showsText("Choose which numbers to keep before you switch."));
  clickName("billing.change_sheet.choose_numbers");
  waitFor([&] { return showsName("keep-p1"); });
  EXPECT_TRUE(showsName("keep-p2"));
  EXPECT_TRUE(showsName("keep-a5"));
  EXPECT_EQ(byName("keep-p3"), nullptr);
  EXPECT_EQ(byName("keep-p4"), nullptr);
  EXPECT_TRUE(showsText("Your new plan covers 1 number. Pick the one to keep."));
  EXPECT_FALSE(sensitive("billing.keep_numbers.confirm"));
  screenshot("number-keep-sheet");
  clickName("keep-p2");
  // With a limit of 1, choosing p2 uses up the allowance, so the other rows lock and the
  // confirmation opens.
  EXPECT_FALSE(sensitive("keep-p1"));
  EXPECT_TRUE(sensitive("billing.keep_numbers.confirm"));
  clickName("billing.keep_numbers.confirm");
  waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
  const std::vector<RecordedRequest> kept = requestsTo("POST", "/api/v1/me/numbers/keep");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(json::parse(kept[0].body), (json{{"group", "bundle"}, {"assignment_ids", {"p2"}}}));
  // A one-element list, not a text: braces around a single value make a JSON array. Were
  // keep_numbers missing, the lookup would yield null and the comparison would fail without
  // throwing.
  EXPECT_EQ(json::parse(requestsTo("POST", kPreview).back().body)["keep_numbers"], (json{"p2"}));
  EXPECT_EQ(labelOf("billing.change_sheet.confirm"), "Schedule change");
}

// Two rounds with the same answers: the first leaves by the dismiss button and must post nothing,
// the second confirms. The check for no confirmation has to stand between them.
TEST_F(PlanChangeSheet, CancellingIsDestructiveAndKeepsTheSubscriptionFromTheKeyboard) {
  service.onPost(kPreview, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"quote_id", "q9"}, {"timing", "period_end"}, {"effective_at", "2031-03-01T12:00:00Z"}});
  });
  answerConfirmWith({{"state", "scheduled"}, {"effective_at", "2031-03-01T12:00:00Z"}});
  activate();
  openSheet(upgrade(PlanTileKind::cancel));
  waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
  EXPECT_EQ(labelOf("billing.change_sheet.title"), "Cancel subscription?");
  EXPECT_EQ(labelOf("billing.change_sheet.confirm"), "Cancel subscription");
  EXPECT_TRUE(byName("billing.change_sheet.confirm")->get_style_context()->has_class("app-destructive"));
  EXPECT_TRUE(showsText("Keep subscription"));
  // The confirmation has the focus; Tab reaches "Keep subscription", Enter closes without a result.
  EXPECT_EQ(focusName(), "billing.change_sheet.confirm");
  key(GDK_KEY_Tab);
  EXPECT_EQ(focusName(), "billing.change_sheet.dismiss");
  key(GDK_KEY_Return);
  waitFor([&] { return sheetDone; });
  EXPECT_FALSE(sheetResult.has_value());
  EXPECT_TRUE(requestsTo("POST", kConfirm).empty());

  openSheet(upgrade(PlanTileKind::cancel));
  waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
  // No Tab this time: the confirmation holds the focus from the start, so Enter alone carries out
  // the cancellation.
  key(GDK_KEY_Return);
  waitFor([&] { return sheetDone; });
  ASSERT_TRUE(finished().message.has_value());
  EXPECT_EQ(finished().message->tone, OutcomeTone::success);
  // Only the words before the date are compared, so the test does not depend on how the date is
  // written.
  EXPECT_NE(finished().message->text.find("Your plan is cancelled. You’ll keep access until "),
            std::string::npos);
}

TEST_F(PlanChangeSheet, PicturesOfThePreview) {
  openSheet(upgrade());
  waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
  screenshots("plan-change-sheet");
  // The details open from their header, from the keyboard as from the pointer.
  auto* details = dynamic_cast<Gtk::Expander*>(byName("billing.change_sheet.details"));
  // The cast gives null both for a missing widget and for one of another type, so this covers the
  // two before the pointer is used.
  ASSERT_NE(details, nullptr);
  EXPECT_FALSE(details->get_expanded());
  details->set_expanded(true);
  // Lets the expander show its content before the line labels are read and the picture is taken.
  settle();
  EXPECT_EQ(labelOf("billing.change_sheet.line.unused_time"), "-$9.00");
  EXPECT_EQ(labelOf("billing.change_sheet.line.remaining_time"), "$29.00");
  screenshot("plan-change-sheet-details");
}

}  // namespace
}  // namespace velmora::billing
