// The plan-change requests of billing (features/billing/api) and SubscriptionChangeApi under them, against
// the fake service: what each sends, how every answer, an error answer included, becomes a result, a
// PlanChangeApiException or a format error, and what the announced platform changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/subscription_change_api.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using engine::http::QueryParameters;

// Throws on malformed JSON, so a mistyped literal in a table fails its test at once and is never
// compared.
nlohmann::json J(std::string_view text) { return nlohmann::json::parse(text); }

// An absent text is written as null and not left out, so an expected value has to name the member
// with null. That tells an absent text from an empty one.
nlohmann::json textOrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nullptr;
}

// A ChangeResult as JSON: its state and the members of its kind.
nlohmann::json describe(const ChangeResult& result) {
  // The state is written for every kind, the other members just for the kind that as() finds; it
  // gives a null pointer for the rest. A result read as the wrong kind therefore differs from the
  // expected JSON in its members, even where the state is the same.
  nlohmann::json out = {{"state", result.state()}};
  if (const auto* kind = result.as<ChangePendingConfirmation>())
    out["attempt_id"] = textOrNull(kind->attemptId);
  if (const auto* kind = result.as<ChangePaymentActionRequired>()) {
    out["attempt_id"] = textOrNull(kind->attemptId);
    out["hosted_invoice_url"] = textOrNull(kind->hostedInvoiceUrl);
    out["confirmation_client_secret"] = textOrNull(kind->confirmationClientSecret);
    out["expires_at"] = textOrNull(kind->expiresAt);
  }
  if (const auto* kind = result.as<ChangeScheduled>()) {
    out["attempt_id"] = textOrNull(kind->attemptId);
    out["effective_at"] = textOrNull(kind->effectiveAt);
  }
  if (const auto* kind = result.as<ChangeApplied>()) out["effective_at"] = textOrNull(kind->effectiveAt);
  if (const auto* kind = result.as<ChangeStorePurchaseRequired>()) out["route"] = kind->route;
  if (const auto* kind = result.as<ChangePreconditionRequired>()) {
    out["attempt_id"] = textOrNull(kind->attemptId);
    out["preconditions"] = kind->preconditions;
  }
  if (const auto* kind = result.as<ChangeCheckout>()) out["url"] = textOrNull(kind->url);
  if (const auto* kind = result.as<ChangeStoreManage>()) out["manage"] = kind->manage;
  // The state alone can't show this: on ios an answer with the state checkout keeps that text but
  // is read as unrecognized. The flag makes the two readings differ in a comparison.
  if (result.is<ChangeUnrecognized>()) out["unrecognized"] = true;
  return out;
}

// wire() turns the decoded state back into the text the service uses, so the tables compare
// against what was sent. A status without a state shows null.
nlohmann::json describe(const ChangeAttemptStatus& status) {
  return {{"state", status.state ? nlohmann::json(wire(*status.state)) : nullptr},
          {"hosted_invoice_url", textOrNull(status.hostedInvoiceUrl)}};
}

// current is an optional JSON value, so value_or(nullptr) puts null in its place when there is
// none. options holds the entries that were kept, not necessarily all that were sent.
nlohmann::json describe(const ChangeOptions& options) {
  return {{"group", options.group},
          {"options_version", options.optionsVersion ? nlohmann::json(*options.optionsVersion) : nullptr},
          {"current", options.current.value_or(nullptr)},
          {"options", options.options}};
}

nlohmann::json describe(const NumberKeepResult& kept) {
  return {{"keep", kept.keep}, {"effective_at", textOrNull(kept.effectiveAt)}};
}

// The whole answer is included next to the quote id, which checks that members without a field of
// their own, such as action and warnings, are still there for the caller.
nlohmann::json describe(const ChangePreview& preview) {
  return {{"quote_id", preview.quoteId()}, {"answer", preview.json()}};
}

// What an operation came to: {"result": ...}, {"refusal": {"status", "code", "raw"}} or {"format": text}.
nlohmann::json outcomeOf(const std::function<nlohmann::json()>& run) {
  // The two handlers cover the failures the tables expect. Another exception, such as a plain HTTP
  // error, leaves this function and fails the test, so it can't pass for a refusal. In a refusal,
  // code is the recognised code and raw the text as sent; a 402 with preview_expired gives a null
  // code and preview_expired as raw.
  try {
    return {{"result", run()}};
  } catch (const PlanChangeApiException& refusal) {
    return {{"refusal",
             {{"status", refusal.status() ? nlohmann::json(*refusal.status()) : nullptr},
              {"code", refusal.code() ? nlohmann::json(wire(*refusal.code())) : nullptr},
              {"raw", textOrNull(refusal.rawCode())}}}};
  } catch (const FormatError& error) {
    return {{"format", error.what()}};
  }
}

// The description of an operation's result, for a table of operations.
template <typename T>
engine::Task<nlohmann::json> described(engine::Task<T> task) {
  // The task is taken by value and lives in this coroutine's frame until it has finished. T picks
  // the matching describe overload, so a new result type needs its own overload before it can be
  // used in a table.
  co_return describe(co_await std::move(task));
}

// These calls return a task that the tests hand to runUntilDone, so the client passed by reference
// has to live until that ends. Group and attempt id are fixed in them, which means that a row
// using one has to name the matching route, such as bundle and att_1.
const EndpointCall kPreview = [](ApiClient& api) {
  return described(billing::previewSubscriptionChange(unowned(api), "bundle", {.target = {.planId = "pro"}}));
};
const EndpointCall kConfirm = [](ApiClient& api) {
  return described(billing::confirmSubscriptionChange(unowned(api), "bundle", {.quoteId = "q1"}));
};
const EndpointCall kAttempt = [](ApiClient& api) {
  return described(billing::getSubscriptionChangeAttempt(unowned(api), "bundle", "att_1"));
};
const EndpointCall kContinue = [](ApiClient& api) {
  return described(billing::continueSubscriptionChange(unowned(api), "bundle", "att_1"));
};
const EndpointCall kUndo = [](ApiClient& api) {
  return described(billing::undoSubscriptionChange(unowned(api), "bundle"));
};
const EndpointCall kResume = [](ApiClient& api) {
  return described(billing::resumeSubscription(unowned(api), "bundle"));
};
const EndpointCall kOptions = [](ApiClient& api) {
  return described(billing::getChangeOptions(unowned(api), "bundle"));
};
const EndpointCall kKeep = [](ApiClient& api) {
  return described(billing::keepNumbers(unowned(api), {"a1"}, "phone_rental"));
};
// The operation gives a bare boolean, which asJson turns into JSON without a describe overload.
// With nullopt as the chain, chain_id is left out of the query altogether.
const EndpointCall kCancel = [](ApiClient& api) {
  return asJson(billing::cancelOverlappingStripePlan(unowned(api), "bundle", std::nullopt));
};

class SubscriptionChangeTest : public EndpointTest {};

TEST_F(SubscriptionChangeTest, EachOperationSendsItsRequestAndDecodesItsAnswer) {
  // Shared by the rows whose request announces the platform. Keeping numbers sends no query, and
  // cancelling sends the provider and, if given, the chain instead, so those rows don't use it.
  const QueryParameters web = {{"platform", "web"}};
  // Some replies hold more than they seem to: the options row sends an object, 5 and "x", and just
  // the object is kept. In the cancel rows the result is the member ended, read as a boolean only,
  // so the text "true" gives false even though the cancellation itself succeeded.
  const std::vector<EndpointCase> cases = {
      {.name = "preview of a yearly plan at renewal",
       .call =
           [](ApiClient& api) {
             // An empty list of kept numbers is not the same as none given: it is sent as
             // keep_numbers with []. The next row leaves the member unset, and its body has no
             // keep_numbers.
             return described(
                 billing::previewSubscriptionChange(unowned(api), "bundle",
                                                    {.target = {.provider = BillingProvider::stripe,
                                                                .planId = "pro",
                                                                .cadence = BillingCadence::yearly},
                                                     .mode = PreviewMode::atRenewal,
                                                     .keepNumbers = std::vector<std::string>{}}));
           },
       .method = "POST",
       .route = "/me/subscription/bundle/change/preview",
       .url = "/me/subscription/bundle/change/preview?platform=web",
       .query = web,
       .reply = J(R"({"quote_id": "q1", "action": "upgrade_now", "warnings": ["overuse_deduction"]})"),
       .body = J(
           R"({"target": {"provider": "stripe", "plan_id": "pro", "cadence": "yearly"}, "mode": "at_renewal",
                   "keep_numbers": []})"),
       .result = J(R"({"quote_id": "q1", "answer": {"quote_id": "q1", "action": "upgrade_now",
                                                "warnings": ["overuse_deduction"]}})")},
      {.name = "preview of a number plan",
       .call =
           [](ApiClient& api) {
             // No mode is given, yet the body says now: that is the default and it is sent. The
             // unset parts of the target, here provider, plan and cadence, are left out of the
             // body and not sent as null.
             return described(billing::previewSubscriptionChange(
                 unowned(api), "phone_rental", {.target = {.productId = "rental_3"}, .phoneCount = 3}));
           },
       .method = "POST",
       .route = "/me/subscription/phone_rental/change/preview",
       .url = "/me/subscription/phone_rental/change/preview?platform=web",
       .query = web,
       .reply = J(R"({"quote_id": "q2"})"),
       .body = J(R"({"target": {"product_id": "rental_3"}, "mode": "now", "phone_count": 3})"),
       .result = J(R"({"quote_id": "q2", "answer": {"quote_id": "q2"}})")},
      {.name = "confirmation with kept numbers",
       .call =
           [](ApiClient& api) {
             return described(billing::confirmSubscriptionChange(
                 unowned(api), "bundle", {.quoteId = "q1", .keepNumbers = std::vector<std::string>{"a1"}}));
           },
       .method = "POST",
       .route = "/me/subscription/bundle/change",
       .url = "/me/subscription/bundle/change?platform=web",
       .query = web,
       .reply = J(R"({"state": "scheduled", "attempt_id": "att_1", "effective_at": "2025-04-01T00:00:00Z"})"),
       .body = J(R"({"quote_id": "q1", "keep_numbers": ["a1"]})"),
       .result =
           J(R"({"state": "scheduled", "attempt_id": "att_1", "effective_at": "2025-04-01T00:00:00Z"})")},
      {.name = "attempt",
       .call = kAttempt,
       .method = "GET",
       .route = "/me/subscription/bundle/change/att_1",
       .url = "/me/subscription/bundle/change/att_1?platform=web",
       .query = web,
       .reply = J(R"({"state": "pending_payment", "hosted_invoice_url": "https://invoice.example/i"})"),
       .result = J(R"({"state": "pending_payment", "hosted_invoice_url": "https://invoice.example/i"})")},
      {.name = "continue a switch",
       .call = kContinue,
       .method = "POST",
       .route = "/me/subscription/bundle/change/att_1/continue",
       .url = "/me/subscription/bundle/change/att_1/continue?platform=web",
       .query = web,
       .reply = J(R"({"state": "checkout", "url": "https://checkout.example/c"})"),
       .result = J(R"({"state": "checkout", "url": "https://checkout.example/c"})")},
      {.name = "undo",
       .call = kUndo,
       .method = "POST",
       .route = "/me/subscription/bundle/change/undo",
       .url = "/me/subscription/bundle/change/undo?platform=web",
       .query = web,
       .reply = J(R"({"state": "released"})"),
       .result = J(R"({"state": "released"})")},
      {.name = "resume",
       .call =
           [](ApiClient& api) {
             return described(billing::resumeSubscription(unowned(api), "phone_rental"));
           },
       .method = "POST",
       .route = "/me/subscription/phone_rental/resume",
       .url = "/me/subscription/phone_rental/resume?platform=web",
       .query = web,
       .reply = J(R"({"state": "resumed"})"),
       .result = J(R"({"state": "resumed"})")},
      {.name = "change options",
       .call = kOptions,
       .method = "GET",
       .route = "/me/subscription/bundle/change-options",
       .url = "/me/subscription/bundle/change-options?platform=web",
       .query = web,
       .reply = J(R"({"group": "bundle", "options_version": 3, "current": {"plan_id": "pro"},
                   "options": [{"action": "schedule"}, 5, "x"]})"),
       .result = J(R"({"group": "bundle", "options_version": 3, "current": {"plan_id": "pro"},
                   "options": [{"action": "schedule"}]})")},
      {.name = "keep numbers",
       .call =
           [](ApiClient& api) {
             // The reply gives the count as 2.0, which is read as the integer 2. The row after
             // this one answers with an empty object, which is accepted too and gives a count of 0
             // and no date.
             return described(billing::keepNumbers(unowned(api), {"a1", "a2"}, "phone_rental"));
           },
       .method = "POST",
       .route = "/me/numbers/keep",
       .url = "/me/numbers/keep",
       .reply = J(R"({"keep": 2.0, "effective_at": "2025-05-01T00:00:00Z"})"),
       .body = J(R"({"group": "phone_rental", "assignment_ids": ["a1", "a2"]})"),
       .result = J(R"({"keep": 2, "effective_at": "2025-05-01T00:00:00Z"})")},
      {.name = "keep no numbers",
       .call =
           [](ApiClient& api) { return described(billing::keepNumbers(unowned(api), {}, "phone_rental")); },
       .method = "POST",
       .route = "/me/numbers/keep",
       .url = "/me/numbers/keep",
       .reply = J("{}"),
       .body = J(R"({"group": "phone_rental", "assignment_ids": []})"),
       .result = J(R"({"keep": 0, "effective_at": null})")},
      {.name = "cancel an overlapping plan of a chain",
       .call =
           [](ApiClient& api) {
             // The chain id follows the provider in the query. The request has no body to compare,
             // since all it says is in the address.
             return asJson(billing::cancelOverlappingStripePlan(unowned(api), "bundle", std::string("ch_1")));
           },
       .method = "POST",
       .route = "/me/subscription/bundle/cancel",
       .url = "/me/subscription/bundle/cancel?provider=stripe&chain_id=ch_1",
       .query = QueryParameters{{"provider", "stripe"}, {"chain_id", "ch_1"}},
       .reply = J(R"({"success": true, "ended": true})"),
       .result = true},
      {.name = "cancel without a chain, ended as a text",
       .call = kCancel,
       .method = "POST",
       .route = "/me/subscription/bundle/cancel",
       .url = "/me/subscription/bundle/cancel?provider=stripe",
       .query = QueryParameters{{"provider", "stripe"}},
       .reply = J(R"({"success": true, "ended": "true"})"),
       .result = false},
  };

  // Comes before the first row because the requests are made for a signed-in user, and one sign-in
  // serves the whole table.
  signIn();
  for (const EndpointCase& c : cases) expectCase(c);
}

TEST_F(SubscriptionChangeTest, EveryAnswerBecomesAResultARefusalOrAFormatError) {
  struct Case {
    std::string name;
    EndpointCall call;
    std::string method;
    std::string route;
    // A function and not a JSON value, because some rows answer with plain text, with a status
    // alone or with no body, which JSON can't express.
    std::function<void(FakeReply&)> reply;
    nlohmann::json expected;
  };
  // Parses the body while the table is built and keeps the parsed value in the returned function,
  // so the text itself need not live on until the reply is sent.
  const auto json = [](std::string_view body, int status) {
    return [answer = J(body), status](FakeReply& out) { out.json(answer, status); };
  };
  const std::string paymentAction =
      R"({"state": "payment_action_required", "attempt_id": "att_2", "hosted_invoice_url": "https://invoice.example/2",
          "confirmation_client_secret": "pi_secret", "expires_at": "2025-04-01T00:00:00Z"})";
  // Has every member of the answer above, so a payment action that arrives with 402 must lose
  // nothing on its way to the caller, the client secret and the expiry included.
  const nlohmann::json paymentResult = {{"result",
                                         {{"state", "payment_action_required"},
                                          {"attempt_id", "att_2"},
                                          {"hosted_invoice_url", "https://invoice.example/2"},
                                          {"confirmation_client_secret", "pi_secret"},
                                          {"expires_at", "2025-04-01T00:00:00Z"}}}};
  // The two texts mark different stages: the first stands for an answer that is not a JSON object
  // at all, the second for an object whose quote_id is absent, empty or not a text.
  const nlohmann::json invalidAnswer = {{"format", "Invalid plan change answer"}};
  const nlohmann::json missingQuote = {{"format", "Missing plan change quote"}};
  // A code is recognised only with its own status: preview_expired is known with 409, but with 402
  // just its raw text is left. Confirm and continue take a 402 as a result if its state asks for a
  // payment action; preview refuses even that one. For cancel, success has to be the boolean true.
  // Otherwise a 200 becomes a refusal too, and a code in that answer, such as retry, is not passed
  // on.
  const std::vector<Case> cases = {
      {"confirm: 402 asking for a payment action is a result", kConfirm, "POST",
       "/me/subscription/bundle/change", json(paymentAction, 402), paymentResult},
      {"continue: 402 asking for a payment action is a result", kContinue, "POST",
       "/me/subscription/bundle/change/att_1/continue", json(paymentAction, 402), paymentResult},
      {"confirm: 409 preview expired", kConfirm, "POST", "/me/subscription/bundle/change",
       json(R"({"code": "preview_expired", "error": "Quote expired"})", 409),
       J(R"({"refusal": {"status": 409, "code": "preview_expired", "raw": "preview_expired"}})")},
      {"confirm: a known code with another status", kConfirm, "POST", "/me/subscription/bundle/change",
       json(R"({"code": "preview_expired"})", 402),
       J(R"({"refusal": {"status": 402, "code": null, "raw": "preview_expired"}})")},
      {"confirm: 402 in another state", kConfirm, "POST", "/me/subscription/bundle/change",
       json(R"({"state": "scheduled", "code": "credits_paced"})", 402),
       J(R"({"refusal": {"status": 402, "code": "credits_paced", "raw": "credits_paced"}})")},
      {"preview: a 402 is a refusal even asking for a payment action", kPreview, "POST",
       "/me/subscription/bundle/change/preview", json(R"({"state": "payment_action_required"})", 402),
       J(R"({"refusal": {"status": 402, "code": null, "raw": null}})")},
      {"undo: a known code sent with 400", kUndo, "POST", "/me/subscription/bundle/change/undo",
       json(R"({"code": "plan_change_in_progress"})", 400),
       J(R"({"refusal": {"status": 400, "code": null, "raw": "plan_change_in_progress"}})")},
      {"resume: an error without a body", kResume, "POST", "/me/subscription/bundle/resume",
       [](FakeReply& out) { out.status(500); },
       J(R"({"refusal": {"status": 500, "code": null, "raw": null}})")},
      {"options: an error with a text body", kOptions, "GET", "/me/subscription/bundle/change-options",
       [](FakeReply& out) { out.body("busy").status(503); },
       J(R"({"refusal": {"status": 503, "code": null, "raw": null}})")},
      {"keep: rate limited", kKeep, "POST", "/me/numbers/keep",
       json(R"({"code": "billing_rate_limited", "error": "Slow down"})", 429),
       J(R"({"refusal": {"status": 429, "code": "billing_rate_limited", "raw": "billing_rate_limited"}})")},
      {"attempt: an empty code is no code", kAttempt, "GET", "/me/subscription/bundle/change/att_1",
       json(R"({"code": ""})", 403), J(R"({"refusal": {"status": 403, "code": null, "raw": null}})")},
      {"confirm: 200 with an array", kConfirm, "POST", "/me/subscription/bundle/change", json("[]", 200),
       invalidAnswer},
      {"attempt: 200 with a text", kAttempt, "GET", "/me/subscription/bundle/change/att_1",
       [](FakeReply& out) { out.body("ok"); }, invalidAnswer},
      {"options: 200 with null", kOptions, "GET", "/me/subscription/bundle/change-options", json("null", 200),
       invalidAnswer},
      {"keep: 200 without a body", kKeep, "POST", "/me/numbers/keep", [](FakeReply& out) { out.status(200); },
       invalidAnswer},
      {"cancel: 200 with an array", kCancel, "POST", "/me/subscription/bundle/cancel", json("[1]", 200),
       invalidAnswer},
      {"preview: 200 with an array", kPreview, "POST", "/me/subscription/bundle/change/preview",
       json("[]", 200), invalidAnswer},
      {"preview: an empty quote", kPreview, "POST", "/me/subscription/bundle/change/preview",
       json(R"({"quote_id": ""})", 200), missingQuote},
      {"preview: no quote", kPreview, "POST", "/me/subscription/bundle/change/preview",
       json(R"({"action": "schedule"})", 200), missingQuote},
      {"preview: a quote that is a number", kPreview, "POST", "/me/subscription/bundle/change/preview",
       json(R"({"quote_id": 7})", 200), missingQuote},
      {"cancel: success as a text", kCancel, "POST", "/me/subscription/bundle/cancel",
       json(R"({"success": "true", "ended": true})", 200),
       J(R"({"refusal": {"status": 200, "code": null, "raw": null}})")},
      {"cancel: no success, whatever the code", kCancel, "POST", "/me/subscription/bundle/cancel",
       json(R"({"success": false, "code": "retry"})", 200),
       J(R"({"refusal": {"status": 200, "code": null, "raw": null}})")},
      {"cancel: a refusal", kCancel, "POST", "/me/subscription/bundle/cancel",
       json(R"({"code": "plan_change_in_progress"})", 409),
       J(R"({"refusal": {"status": 409, "code": "plan_change_in_progress", "raw": "plan_change_in_progress"}})")},
  };

  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several rows share a route, so the reply is set again right before each call; otherwise a
    // row would be judged by the answer of an earlier one.
    answer(c.method, c.route, c.reply);
    // runUntilDone has to run inside the function given to outcomeOf, because the exceptions of
    // the task come out there and are turned into JSON for the comparison.
    EXPECT_EQ(outcomeOf([&] { return runUntilDone(c.call(*api)); }), c.expected);
  }
}

TEST_F(SubscriptionChangeTest, SubscriptionsKeepTheUsualStatusRuleAndNeedAnObject) {
  signIn();
  // Three kinds of valid JSON that are not objects. The inner quotes of the second are part of the
  // JSON, so that J reads a text and does not fail on a bare word.
  for (const std::string& body : {std::string("[]"), std::string("\"subscriptions\""), std::string("null")}) {
    SCOPED_TRACE(body);
    answer("GET", "/me/subscriptions", J(body));
    try {
      runUntilDone(api->getSubscriptions());
      ADD_FAILURE() << "the answer was taken";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Invalid subscriptions answer");
    }
  }
  // retry with 503 is a pair that a plan-change request would recognise. Sent here, it shows that
  // the subscriptions don't use that reading and report a plain HTTP error.
  answer("GET", "/me/subscriptions", J(R"({"code": "retry"})"), 503);
  // Handlers are tried in order, so the plan-change type stands first: a refusal ends there and is
  // reported even if the later HttpError handler could also take it.
  try {
    runUntilDone(api->getSubscriptions());
    ADD_FAILURE() << "the error status was taken";
  } catch (const PlanChangeApiException&) {
    ADD_FAILURE() << "an error status of the subscriptions became a plan-change refusal";
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 503);
  }
}

TEST_F(SubscriptionChangeTest, AFailureWithoutAnAnswerPassesThroughUnchanged) {
  // The name is not just a label: the loop below compares it with confirm to choose the route. A
  // third operation would need its own route there, since any other name gets the preview route.
  const std::vector<std::pair<std::string, EndpointCall>> cases = {{"confirm", kConfirm},
                                                                   {"preview", kPreview}};
  signIn();
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    answer("POST",
           name == "confirm" ? "/me/subscription/bundle/change" : "/me/subscription/bundle/change/preview",
           [](FakeReply& out) { out.drop(); });
    // The connection is dropped before an answer comes, so there is no status to build a refusal
    // from. A caller can tell the cases apart by type: a PlanChangeApiException means that the
    // service answered, an HttpError without a response that nothing came back and the outcome of
    // the request is open.
    try {
      (void)runUntilDone(call(*api));
      ADD_FAILURE() << "a dropped connection gave a result";
    } catch (const PlanChangeApiException&) {
      ADD_FAILURE() << "a dropped connection became a refusal";
    } catch (const engine::http::HttpError& error) {
      EXPECT_FALSE(error.response().has_value());
    }
  }
}

// Nothing answers the decoded path, so the 404 is a refusal; only where the request went matters here.
TEST_F(SubscriptionChangeTest, AGroupOrAttemptIdStaysInsideItsOneSegment) {
  // The expected text is the encoded address as sent. A slash in an id becomes %2F and a space
  // %20, not the + of the form encoding used for return addresses. The id .. is written %2E%2E,
  // because a bare .. segment would be resolved as a step up in the path.
  const SentUrlCase cases[] = {
      {"a group with a slash and a space",
       [](ApiClient& api) {
         return described(billing::previewSubscriptionChange(unowned(api), "a/b c", {}));
       },
       "/me/subscription/a%2Fb%20c/change/preview?platform=web"},
      {"a group that is ..",
       [](ApiClient& api) { return described(billing::undoSubscriptionChange(unowned(api), "..")); },
       "/me/subscription/%2E%2E/change/undo?platform=web"},
      {"an attempt id with a query, a path and a plus",
       [](ApiClient& api) {
         // Left as they are, ? would start the query and # the fragment, and the slashes would add
         // segments. The two dots may stay here: with the slashes around them encoded they are no
         // segment of their own.
         return described(billing::continueSubscriptionChange(unowned(api), "bundle", "x?y=1/../z+#f"));
       },
       "/me/subscription/bundle/change/x%3Fy%3D1%2F..%2Fz%2B%23f/continue?platform=web"},
  };
  signIn();
  // The template argument is the exception that the call is expected to end in.
  for (const SentUrlCase& c : cases) expectSentAsData<PlanChangeApiException>(c);
}

TEST_F(SubscriptionChangeTest, AStorePlatformIsOfferedNoStripeStep) {
  struct Case {
    PlanChangePlatform platform;
    std::string answer;
    int status;
    nlohmann::json expected;
  };
  const std::string payment =
      R"({"state": "payment_action_required", "hosted_invoice_url": "https://i.example"})";
  const std::string checkout = R"({"state": "checkout", "url": "https://checkout.example/c"})";
  // On ios and android a Stripe step becomes an unrecognized result and not an exception, with the
  // state text kept and the link left out. The 402 from ios is still a result, not a refusal.
  // macos is no store platform in this sense and gets the checkout link, and an applied change is
  // read the same way on ios.
  const std::vector<Case> cases = {
      {PlanChangePlatform::ios, payment, 402,
       J(R"({"state": "payment_action_required", "unrecognized": true})")},
      {PlanChangePlatform::android, checkout, 200, J(R"({"state": "checkout", "unrecognized": true})")},
      {PlanChangePlatform::macos, checkout, 200,
       J(R"({"state": "checkout", "url": "https://checkout.example/c"})")},
      {PlanChangePlatform::ios, R"({"state": "applied"})", 200,
       J(R"({"state": "applied", "effective_at": null})")},
  };
  signIn();
  // Used directly because these calls name the platform themselves; in the tables above the
  // requests of billing announce web.
  SubscriptionChangeApi changes(api->httpClient());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(wire(c.platform)) + " " + c.answer);
    // Empties the record of earlier requests, so that the one counted and looked at below belongs
    // to this case.
    service.clearRequests();
    answer("POST", "/me/subscription/bundle/change", J(c.answer), c.status);
    EXPECT_EQ(describe(runUntilDone(changes.confirm("bundle", {.quoteId = "q1"}, c.platform))), c.expected);
    // ASSERT and not EXPECT: front() on an empty list is undefined behaviour, so the test has to
    // stop if nothing was sent.
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests().front().query,
              (engine::http::QueryParameters{{"platform", std::string(wire(c.platform))}}));
  }

  answer("GET", "/me/subscription/bundle/change/att_1",
         J(R"({"state": "pending_payment", "hosted_invoice_url": "https://invoice.example/i"})"));
  // Both calls get the same answer, so the missing link comes from the platform alone. The state
  // is kept on android: the user still learns that a payment is pending, without being given a
  // Stripe page.
  EXPECT_EQ(runUntilDone(changes.attempt("bundle", "att_1", PlanChangePlatform::android)),
            (ChangeAttemptStatus{ChangeAttemptState::pendingPayment, std::nullopt}));
  EXPECT_EQ(runUntilDone(changes.attempt("bundle", "att_1", PlanChangePlatform::web)),
            (ChangeAttemptStatus{ChangeAttemptState::pendingPayment, "https://invoice.example/i"}));
}

TEST(ChangeResultTest, AnUnknownOrMissingStateIsUnrecognizedAndKept) {
  // The state is compared with its case, so Released is not released. An unknown text is kept for
  // state(), while an absent state or one that is not a text, such as 3, leaves it empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", ""},
      {R"({"state": "Released"})", "Released"},
      {R"({"state": 3})", ""},
      {R"({"state": "refunded", "attempt_id": "att_1"})", "refunded"},
  };
  for (const auto& [answer, state] : cases) {
    SCOPED_TRACE(answer);
    const ChangeResult result = ChangeResult::fromJson(J(answer), PlanChangePlatform::web);
    // Also guards the unknown state that brings an attempt_id: familiar members don't make it a
    // known kind, as the state alone decides.
    ASSERT_TRUE(result.is<ChangeUnrecognized>());
    EXPECT_EQ(result.state(), state);
  }
  const ChangeResult preconditions =
      ChangeResult::fromJson(J(R"({"state": "precondition_required", "attempt_id": "att_3",
            "preconditions": [{"kind": "store_auto_renew_off", "satisfied": false}, "x"]})"),
                             PlanChangePlatform::web);
  // as() gives a null pointer for another kind, and the next line dereferences it, so the test has
  // to stop here if the kind is wrong. The entry "x" is expected to be dropped, while the object
  // is kept whole.
  ASSERT_TRUE(preconditions.is<ChangePreconditionRequired>());
  EXPECT_EQ(preconditions.as<ChangePreconditionRequired>()->preconditions,
            (std::vector<nlohmann::json>{J(R"({"kind": "store_auto_renew_off", "satisfied": false})")}));
}

TEST(NumberKeepResultTest, AKeptCountIsReadFromAnyWholeNumberAndOtherwiseZero) {
  // The first member is JSON text, so 3.0 is a number and "4.0" a string, and they follow
  // different rules: a number counts if its value is whole, a string only if it is written as an
  // integer. Outer spaces and 0x are allowed there, so "0x10" gives 16. 9223372036854775808 is one
  // above the greatest 64-bit value and gives 0, but with a minus it is exactly the smallest one
  // and has to be read.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"3", 3},
      {"3.0", 3},
      {"3.5", 0},
      {R"(" 42 ")", 42},
      {R"("4.0")", 0},
      {R"("0x10")", 16},
      {R"("-7")", -7},
      {R"("+")", 0},
      {"true", 0},
      {"1e300", 0},
      {"9223372036854775808", 0},
      {R"("-9223372036854775808")", std::numeric_limits<std::int64_t>::min()},
      {"null", 0},
  };
  for (const auto& [keep, expected] : cases) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(NumberKeepResult::fromJson(J(R"({"keep": )" + keep + "}")).keep, expected);
  }
  // An empty date counts as no date, so callers need to check only for absence.
  EXPECT_EQ(NumberKeepResult::fromJson(J(R"({"effective_at": ""})")).effectiveAt, std::nullopt);
}

TEST(PlanChangeApiExceptionTest, ACodeMatchesOnlyWithItsOwnStatus) {
  // Kept by hand: a code added to the enum is checked here only once it is also added to this
  // list.
  const std::vector<PlanChangeErrorCode> codes = {
      PlanChangeErrorCode::previewChanged,         PlanChangeErrorCode::previewExpired,
      PlanChangeErrorCode::planChangeInProgress,   PlanChangeErrorCode::changeLimitReached,
      PlanChangeErrorCode::planChangeSettling,     PlanChangeErrorCode::chooseNumbersToKeep,
      PlanChangeErrorCode::upgradeAtRenewalOnly,   PlanChangeErrorCode::intervalChangeWouldClip,
      PlanChangeErrorCode::storeAutoRenewOn,       PlanChangeErrorCode::paymentRecoveryRequired,
      PlanChangeErrorCode::subscriptionChanged,    PlanChangeErrorCode::acknowledgementPending,
      PlanChangeErrorCode::creditsPaced,           PlanChangeErrorCode::accountReviewRequired,
      PlanChangeErrorCode::managedOnOtherPlatform, PlanChangeErrorCode::sandboxPurchaseNotAllowed,
      PlanChangeErrorCode::billingRateLimited,     PlanChangeErrorCode::retry,
  };
  for (PlanChangeErrorCode code : codes) {
    SCOPED_TRACE(std::string(wire(code)));
    EXPECT_EQ(matchPlanChangeErrorCode(httpStatus(code), wire(code)), code);
    // 400 is the status of none of these codes, so it can serve as the wrong status for the whole
    // list. A missing status matches nothing either.
    EXPECT_EQ(matchPlanChangeErrorCode(400, wire(code)), std::nullopt);
    EXPECT_EQ(matchPlanChangeErrorCode(std::nullopt, wire(code)), std::nullopt);
  }
  // The loop takes the expected status from httpStatus itself and would not notice if that gave a
  // wrong number. These lines fix four of the numbers independently.
  EXPECT_EQ(httpStatus(PlanChangeErrorCode::creditsPaced), 402);
  EXPECT_EQ(httpStatus(PlanChangeErrorCode::sandboxPurchaseNotAllowed), 403);
  EXPECT_EQ(httpStatus(PlanChangeErrorCode::billingRateLimited), 429);
  EXPECT_EQ(httpStatus(PlanChangeErrorCode::retry), 503);
}

TEST(PlanChangeApiExceptionTest, ItsTextNamesAKnownCodeButNeverEchoesAnUnknownOne) {
  // The four rows are the four forms of the text: a known code by name, an unknown one as a fixed
  // phrase, no code, and no status either. The unknown code holds markup and U+202E, a character
  // that reverses the display of what follows, and neither may reach the text of the exception.
  const std::vector<std::pair<PlanChangeApiException, std::string>> cases = {
      {PlanChangeApiException::fromResponse(409, J(R"({"code": "preview_expired"})")),
       "PlanChangeApiException(preview_expired, status: 409)"},
      {PlanChangeApiException::fromResponse(400, J(R"({"code": "<script>\u202e"})")),
       "PlanChangeApiException(unrecognised code, status: 400)"},
      {PlanChangeApiException::fromResponse(500, std::nullopt),
       "PlanChangeApiException(no code, status: 500)"},
      {PlanChangeApiException(std::nullopt, std::nullopt, std::nullopt),
       "PlanChangeApiException(no code, status: none)"},
  };
  for (const auto& [refusal, text] : cases) EXPECT_EQ(refusal.what(), text);
  EXPECT_EQ(cases[1].first.rawCode(), "<script>\u202e");
}

}  // namespace
}  // namespace velmora::testing
