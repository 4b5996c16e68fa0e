/*
 * Plays the server side of a subscription change from memory, in the order options, preview,
 * confirm, poll. A preview stores its target under a quote id; a confirmation uses up that quote
 * and either passes on the answer hook's reply or opens an attempt; polling the attempt moves it
 * from pending to applied. The four routes share one State through copies of a shared pointer, and
 * each asks the authorize hook before doing anything else. The options are fixed per group, so an
 * applied change does not alter what they report.
 */
#include "tests/support/dev_service/plan_change_demo.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

using nlohmann::json;

// The group is stored so that an attempt polled under another group's path reads as not found.
struct Attempt {
  std::string group;
  // Raised by the status route on each poll that finds the attempt; the count alone decides
  // between pending and applied.
  int polls = 0;
};

// A quote leaves its map when it is confirmed, while attempts stay, so an applied one can still be
// polled.
struct State {
  PlanChangeDemoHooks hooks;
  std::map<std::string, json> quotes;  // quote id to its target
  std::map<std::string, Attempt> attempts;
};

// The demo account is on Pro, monthly, billed by Stripe: Business now, Free at renewal (a cancellation), or
// Pro yearly at renewal only; its number plan of one number may grow to three or five at once.
json changeOptions(const std::string& group) {
  const auto target = [](const char* plan, const char* cadence) {
    return json{{"provider", "stripe"}, {"plan_id", plan}, {"cadence", cadence}};
  };
  // The one group with an answer of its own. Any other name falls through to the Pro answer below,
  // with the requested name echoed back.
  if (group == "phone_rental") {
    // The demo's number plan covers one number: three or five now.
    const auto more = [&](const char* plan) {
      return json{{"target", target(plan, "monthly")},
                  {"action", "upgrade_now"},
                  {"timing", "immediate"},
                  {"route", "api"},
                  {"available", true}};
    };
    return {{"group", group},
            {"options_version", 1},
            {"current",
             {{"provider", "stripe"},
              {"plan_id", "phone_rental"},
              {"cadence", "monthly"},
              {"status", "active"},
              {"auto_renewing", true},
              {"manageable_here", true}}},
            {"options", json::array({more("phone_rental_3"), more("phone_rental_5")})}};
  }
  // The yearly option is marked unavailable for now but names period_end as its alternative, which
  // is what lets the app offer a switch at renewal instead of hiding the plan. The free option is
  // the cancellation and also takes effect at the period's end.
  return {{"group", group},
          {"options_version", 1},
          {"current",
           {{"provider", "stripe"},
            {"plan_id", "pro"},
            {"cadence", "monthly"},
            {"status", "active"},
            {"auto_renewing", true},
            {"manageable_here", true}}},
          {"options", json::array({{{"target", target("business", "monthly")},
                                    {"action", "upgrade_now"},
                                    {"timing", "immediate"},
                                    {"route", "api"},
                                    {"available", true}},
                                   {{"target", target("free", "monthly")},
                                    {"action", "cancel"},
                                    {"timing", "period_end"},
                                    {"route", "api"},
                                    {"available", true}},
                                   {{"target", target("pro", "yearly")},
                                    {"available", false},
                                    {"action", "upgrade_now"},
                                    {"reason", "upgrade_at_renewal_only"},
                                    {"alternative", {{"timing", "period_end"}}}}})}};
}

}  // namespace

void registerPlanChangeDemo(FakeService& service, const std::string& api, PlanChangeDemoHooks hooks) {
  // Each handler copies this pointer, so the state lives on after this function returns.
  auto state = std::make_shared<State>();
  state->hooks = std::move(hooks);
  using R = const RecordedRequest&;
  const std::string group = api + "/me/subscription/:group";

  service.onGet(group + "/change-options", [state](R request, FakeReply& reply) {
    // When authorize answers false it has already filled in the refusal, so the handler must leave
    // the reply alone.
    if (state->hooks.authorize(request, reply)) reply.json(changeOptions(request.params.at("group")));
  });
  service.onPost(group + "/change/preview", [state](R request, FakeReply& reply) {
    if (!state->hooks.authorize(request, reply)) return;
    const json body = request.json();
    // A request without a target is still quoted, with an empty object stored as its target.
    const json target = body.value("target", json::object());
    const std::string quote = "quote_demo_" + std::to_string(state->quotes.size() + 1);
    state->quotes[quote] = target;
    // A missing mode counts as "now"; any other value is quoted as a change at renewal.
    const bool now = body.value("mode", std::string("now")) == "now";
    // An immediate change costs 1000 minor units, which is 10.00 USD, and a scheduled one has 0
    // due. The expiry is only reported: no handler here compares it with the clock, and a quote
    // ends by being confirmed.
    reply.json({{"quote_id", quote},
                {"expires_at", "2099-01-01T00:00:00Z"},
                {"action", now ? "upgrade_now" : "schedule"},
                {"timing", now ? "immediate" : "period_end"},
                {"money",
                 {{"provider", "stripe"},
                  {"exact", true},
                  {"amount_due_minor", now ? 1000 : 0},
                  {"currency", "usd"},
                  {"lines", json::array({{{"kind", "remaining_time"}, {"amount_minor", 1000}}})}}},
                {"credits", {{"available_now", 1200}, {"available_after", 3000}}},
                {"entitlement", {{"effective", now ? "now" : "period_end"}, {"phone_limit", 3}}},
                {"steps", json::array()},
                {"warnings", json::array()}});
  });
  service.onPost(group + "/change", [state](R request, FakeReply& reply) {
    if (!state->hooks.authorize(request, reply)) return;
    const std::string quote = request.json().value("quote_id", std::string());
    // An id that was never handed out and one that was already confirmed get the same
    // preview_expired answer.
    if (!state->quotes.count(quote)) {
      reply.json({{"code", "preview_expired"}}, 409);
      return;
    }
    // Copied rather than referenced, because the erase on the next line destroys the stored target
    // while the hook still needs it.
    const json target = state->quotes[quote];
    // Erased before the hook is asked, so the quote is spent whatever the answer, and a repeated
    // confirmation gets 409.
    state->quotes.erase(quote);
    // The hook is optional, and calling an empty std::function throws, so it is tested first. An
    // empty optional from it means the demo's own attempt is opened below.
    if (state->hooks.answer) {
      if (std::optional<json> answer = state->hooks.answer(target, request)) {
        // Registering the hook's attempt id lets the status route follow it from zero polls; an
        // answer without an id leaves nothing to poll.
        if (answer->contains("attempt_id")) {
          state->attempts[answer->value("attempt_id", std::string())] = {.group = request.params.at("group")};
        }
        state->hooks.announce("Plan change answered " + answer->value("state", std::string()));
        reply.json(*answer);
        return;
      }
    }
    // Attempts are never erased, so the size plus one moves on with each new entry: the first is
    // att_demo_1, and attempts from the hook count as well.
    const std::string attempt = "att_demo_" + std::to_string(state->attempts.size() + 1);
    state->attempts[attempt] = {.group = request.params.at("group")};
    state->hooks.announce("Plan change attempt " + attempt + " started");
    reply.json({{"state", "pending_confirmation"}, {"attempt_id", attempt}});
  });
  service.onGet(group + "/change/:attempt", [state](R request, FakeReply& reply) {
    if (!state->hooks.authorize(request, reply)) return;
    // A lookup with find, since operator[] would create an attempt for any unknown id.
    const auto found = state->attempts.find(request.params.at("attempt"));
    if (found == state->attempts.end() || found->second.group != request.params.at("group")) {
      reply.json({{"code", "not_found"}}, 404);
      return;
    }
    // The count is raised before the comparison: the first poll gives 1 > 1, still pending, and
    // the second gives 2 > 1, applied.
    const bool done = ++found->second.polls > 1;
    // Tested for exactly 2 so the line is announced once, although later polls also read applied.
    if (done && found->second.polls == 2)
      state->hooks.announce("Plan change attempt " + found->first + " applied");
    reply.json({{"state", done ? "applied" : "pending_confirmation"}});
  });
}

}  // namespace velmora::testing
