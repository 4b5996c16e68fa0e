/*
 * Plays Stripe's hosted checkout on the fake service. The two purchase routes turn a request into
 * a stored Checkout and answer with the address of its page; the page route finds the checkout by
 * id and renders it, turning the stored return addresses into app links at that moment. The
 * purchase routes ask the authorize hook first, while the page route does not, so a browser
 * without a session can open it. Checkouts stay in memory and the page's buttons are plain links,
 * so nothing here records a payment.
 */
#include "tests/support/dev_service/stripe_checkout_demo.h"

#include <glib.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

// Holds the values as the request gave them; escaping and the conversion to app links wait until
// the page is rendered.
struct Checkout {
  std::string what;
  std::string successUrl;
  std::string cancelUrl;
};

struct State {
  StripeCheckoutDemoHooks hooks;
  std::map<std::string, Checkout> checkouts;  // checkout id to its purchase
  std::map<std::string, std::string> byKey;   // idempotency key to checkout id
};

// Works one character at a time, so the ampersands it adds are not escaped again: a&b<c becomes
// a&amp;b&lt;c. The double quote is included because pageFor puts the results inside double-quoted
// href attributes.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Built from the Host header, so the page's address has the same host and port the caller used to
// reach the service.
std::string origin(const RecordedRequest& request) {
  return "http://" + request.headers.get("Host").value_or("127.0.0.1");
}

// A new checkout, or the one of the same idempotency key; its page's address.
std::string checkoutPage(State& state, const RecordedRequest& request, Checkout checkout,
                         const std::string& key) {
  // A known key answers with the first checkout's page; the new purchase details are dropped and
  // nothing is announced.
  if (!key.empty()) {
    if (const auto known = state.byKey.find(key); known != state.byKey.end()) {
      return origin(request) + "/dev/stripe/checkout/" + known->second;
    }
  }
  // Checkouts are never removed, so the size plus one is always a new number, starting with
  // cs_demo_1.
  const std::string id = "cs_demo_" + std::to_string(state.checkouts.size() + 1);
  // Has to come before the move on the next line, which takes the description out of the checkout.
  state.hooks.announce("Stripe checkout " + id + " for " + checkout.what);
  state.checkouts[id] = std::move(checkout);
  if (!key.empty()) state.byKey[key] = id;
  return origin(request) + "/dev/stripe/checkout/" + id;
}

std::string pageFor(const Checkout& checkout) {
  const std::string pay = stripeReturnAppLink(checkout.successUrl);
  const std::string cancel = stripeReturnAppLink(checkout.cancelUrl);
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Demo checkout</title><style>"
         "body{font-family:sans-serif;max-width:28rem;margin:4rem auto;padding:0 1rem;color:#1b1f24}"
         "a{display:inline-block;margin:1rem 1rem 0 0;padding:.6rem 1.2rem;border-radius:.4rem;"
         "text-decoration:none;font-weight:600}.pay{background:#3949ab;color:#fff}.cancel{border:1px solid "
         "#5f6368;"
         "color:#1b1f24}</style></head><body><h1>Demo checkout</h1><p>" +
         htmlEscaped(checkout.what) +
         "</p><p>This page stands in for Stripe's hosted checkout; nothing is charged.</p>"
         "<a class=\"pay\" href=\"" +
         htmlEscaped(pay) + "\">Pay</a><a class=\"cancel\" href=\"" + htmlEscaped(cancel) +
         "\">Cancel</a></body></html>";
}

}  // namespace

std::string stripeReturnAppLink(const std::string& returnUrl) {
  const std::size_t question = returnUrl.find('?');
  if (question == std::string::npos) return "";
  std::string query = returnUrl.substr(question + 1);
  // Without this cut, a fragment would become part of the last parameter's value.
  if (const std::size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
  // Form decoding turns plus signs into spaces as well as undoing percent escapes. A query that
  // GLib cannot parse gives null, and the link is then empty.
  GHashTable* params = g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!params) return "";
  const auto* scheme = static_cast<const char*>(g_hash_table_lookup(params, "scheme"));
  const auto* route = static_cast<const char*>(g_hash_table_lookup(params, "route"));
  std::string link;
  // The pointers are tested before they are read. An empty scheme or a route without a leading
  // slash leaves the link empty. The link copies both strings, which belong to the table and are
  // freed with it on the next line.
  if (scheme && route && *scheme && route[0] == '/') link = std::string(scheme) + "://app" + route;
  g_hash_table_unref(params);
  return link;
}

void registerStripeCheckoutDemo(FakeService& service, const std::string& api, StripeCheckoutDemoHooks hooks) {
  auto state = std::make_shared<State>();
  state->hooks = std::move(hooks);
  using R = const RecordedRequest&;

  service.onPost(api + "/me/purchases/stripe/checkout", [state](R request, FakeReply& reply) {
    if (!state->hooks.authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    Checkout checkout{.what = "Plan " + body.value("product_id", std::string("?")) + ", billed " +
                              body.value("billing_period", std::string("monthly")),
                      .successUrl = body.value("success_url", std::string()),
                      .cancelUrl = body.value("cancel_url", std::string())};
    // No key is passed, so each plan checkout request opens a new checkout, even when it repeats
    // an earlier one.
    reply.json({{"checkout_url", checkoutPage(*state, request, std::move(checkout), "")}});
  });
  service.onPost(api + "/me/purchases/stripe/credit-pack", [state](R request, FakeReply& reply) {
    if (!state->hooks.authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    const std::string key = body.value("idempotency_key", std::string());
    // Refused before anything is stored: the key is what ties a repeated purchase to its first
    // checkout.
    if (key.empty() || !body.contains("pack_id")) {
      reply.json({{"code", "invalid_request"}}, 400);
      return;
    }
    Checkout checkout{.what = "Credit pack " + body.value("pack_id", std::string("?")),
                      .successUrl = body.value("success_url", std::string()),
                      .cancelUrl = body.value("cancel_url", std::string())};
    reply.json({{"checkout_url", checkoutPage(*state, request, std::move(checkout), key)}});
  });
  // Registered outside the API prefix, at the same path that checkoutPage builds its addresses
  // from; the two must change together.
  service.onGet("/dev/stripe/checkout/:id", [state](R request, FakeReply& reply) {
    const auto found = state->checkouts.find(request.params.at("id"));
    if (found == state->checkouts.end()) {
      reply.body("No such checkout", "text/plain").status(404);
      return;
    }
    reply.body(pageFor(found->second), "text/html; charset=utf-8");
  });
}

}  // namespace velmora::testing
