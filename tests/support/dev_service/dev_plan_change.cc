#include "tests/support/dev_service/dev_plan_change.h"

#include <memory>
#include <vector>

namespace velmora::testing::dev_plan_change {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// Builds links from the Host header, so they lead back to the address and port the client used.
// Without the header the fallback carries no port.
std::string origin(R request) { return "http://" + request.headers.get("Host").value_or("127.0.0.1"); }

// Starting state of the saved cards. The handlers change it in place, and it lasts until the last
// handler holding it is gone.
struct Cards {
  std::vector<json> methods{
      {{"id", "pm_demo_visa"},
       {"brand", "visa"},
       {"last4", "4242"},
       {"exp_month", 4},
       {"exp_year", 2031},
       {"is_default", true}},
      {{"id", "pm_demo_amex"},
       {"brand", "amex"},
       {"last4", "0005"},
       {"exp_month", 11},
       {"exp_year", 2029},
       {"is_default", false}},
  };
};

}  // namespace

ConfirmAnswers confirmAnswers() {
  // Copies of a std::function copy its captures, so the count sits behind a shared pointer: all
  // copies take turns from one count, while a new call of confirmAnswers starts again at zero.
  auto upgrades = std::make_shared<int>(0);
  return [upgrades](const json& target, R request) -> std::optional<json> {
    const std::string plan = target.value("plan_id", std::string());
    // Checked before the counter moves, so a change to the free plan or to yearly billing does not
    // use up a turn.
    if (plan == "free" || target.value("cadence", std::string()) == "yearly") {
      return json{{"state", "scheduled"}, {"effective_at", "2031-02-01T00:00:00Z"}};
    }
    // Upgrades take turns: the followed attempt, a payment in the browser, applied at once.
    switch ((*upgrades)++ % 3) {
      // The counter has already moved on when the id is built: the first upgrade sees 0 and goes
      // to default, the second sees 1 and gets att_demo_payment_2, the third sees 2 and is
      // applied, and the fifth gets att_demo_payment_5.
      case 1:
        return json{{"state", "payment_action_required"},
                    {"attempt_id", "att_demo_payment_" + std::to_string(*upgrades)},
                    {"hosted_invoice_url", origin(request) + "/dev/stripe/invoice/in_demo_upgrade"}};
      case 2:
        return json{{"state", "applied"}, {"effective_at", "2030-01-01T00:00:00Z"}};
      default:
        return std::nullopt;
    }
  };
}

// Works on its own copy and returns it. Only entries of the "bundle" group change; if the list is
// absent, the loop has nothing to visit.
json withPendingChange(json subscriptions) {
  for (json& subscription : subscriptions["subscriptions"]) {
    if (subscription.value("group", "") != "bundle") continue;
    subscription["pending_change"] = {{"kind", "plan"},
                                      {"state", "scheduled"},
                                      {"target", {{"plan_id", "starter"}, {"cadence", "monthly"}}},
                                      {"effective_at", "2031-02-01T00:00:00Z"}};
    // The same day as effective_at above, given as a bare date; keep the two in step.
    subscription["pending_effective_date"] = "2031-02-01";
    subscription["overlapping_plans"] = json::array({{{"provider", "stripe"},
                                                      {"plan_id", "pro"},
                                                      {"status", "active"},
                                                      {"auto_renewing", true},
                                                      {"renews_at", "2031-02-01T00:00:00Z"},
                                                      {"action", "cancel"}},
                                                     {{"provider", "apple"},
                                                      {"plan_id", "plus"},
                                                      {"status", "active"},
                                                      {"auto_renewing", true},
                                                      {"renews_at", "2031-01-20T00:00:00Z"},
                                                      {"action", "store_manage"}}});
  }
  return subscriptions;
}

// Names the same "bundle" group that withPendingChange gives its overlapping plans, so the event
// and the subscriptions answer tell one story.
dev_seed::LiveEvent doubleBillingWarning() {
  return {"subscription_updated", {{"group", "bundle"}, {"action", "double_billing_warning"}}};
}

void registerBillingScreenDemo(FakeService& service, const std::string& api, Hooks hooks) {
  auto cards = std::make_shared<Cards>();
  const auto authorize = hooks.authorize;
  const auto announce = hooks.announce;
  const std::string stripe = api + "/me/purchases/stripe";
  service.onGet(stripe + "/payment-methods", [cards, authorize](R request, FakeReply& reply) {
    if (authorize(request, reply)) reply.json({{"methods", cards->methods}});
  });
  service.onPatch(stripe + "/default-payment-method",
                  [cards, authorize, announce](R request, FakeReply& reply) {
                    // authorize receives the reply too, so on refusal the handler leaves without
                    // touching the answer or the cards.
                    if (!authorize(request, reply)) return;
                    const std::string id = request.json().value("payment_method_id", std::string());
                    // Rewrites the flag on every card, so the old default is cleared in the same
                    // pass and at most one card with a given id is marked. An id that matches no
                    // card leaves none marked.
                    for (json& method : cards->methods) method["is_default"] = method["id"] == id;
                    announce("Default card is now " + id);
                    reply.json(json::object());
                  });
  service.onDelete(stripe + "/payment-methods/:id",
                   [cards, authorize, announce](R request, FakeReply& reply) {
                     if (!authorize(request, reply)) return;
                     const std::string id = request.params.at("id");
                     // An unknown id removes nothing and still gets the empty object. Removing the
                     // default card does not mark another one.
                     std::erase_if(cards->methods, [&id](const json& method) { return method["id"] == id; });
                     announce("Card " + id + " removed");
                     reply.json(json::object());
                   });
  service.onPost(stripe + "/payment-methods/setup-session", [authorize](R request, FakeReply& reply) {
    if (authorize(request, reply))
      reply.json({{"checkout_url", origin(request) + "/dev/stripe/invoice/setup"}});
  });
  service.onGet(stripe + "/invoices", [authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    // Rows run from newest to oldest, a month apart, one for each of three states. The void one
    // carries invoice_pdf in place of hosted_invoice_url, so both kinds of link occur. Stripe
    // counts amounts in cents: 2900 is 29.00 dollars.
    const std::string page = origin(request) + "/dev/stripe/invoice/";
    reply.json({{"invoices",
                 {{{"id", "in_3"},
                   {"number", "VLM-0003"},
                   {"status", "open"},
                   {"currency", "usd"},
                   {"amount_paid", 0},
                   {"created", 1767225600},
                   {"hosted_invoice_url", page + "in_3"}},
                  {{"id", "in_2"},
                   {"number", "VLM-0002"},
                   {"status", "paid"},
                   {"currency", "usd"},
                   {"amount_paid", 2900},
                   {"created", 1764547200},
                   {"hosted_invoice_url", page + "in_2"}},
                  {{"id", "in_1"},
                   {"number", "VLM-0001"},
                   {"status", "void"},
                   {"currency", "usd"},
                   {"amount_paid", 0},
                   {"created", 1761955200},
                   {"invoice_pdf", page + "in_1"}}}}});
  });
  // Needs no authorize, so a browser can open it with just the link. It takes any id, which lets
  // the invoice rows, the upgrade payment and the card setup share one page.
  service.onGet("/dev/stripe/invoice/:id", [](R request, FakeReply& reply) {
    reply.body("<!doctype html><title>Invoice</title><h1>Invoice " + request.params.at("id") +
                   "</h1><p>A stand-in for Stripe's hosted page.</p>",
               "text/html; charset=utf-8");
  });
}

}  // namespace velmora::testing::dev_plan_change
