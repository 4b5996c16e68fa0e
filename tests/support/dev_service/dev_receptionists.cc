/*
 * Serves the receptionist, template and opt-out endpoints from one in-memory State, which the
 * handlers share through a shared_ptr and so keep alive together. seed() fills it once per
 * registration, so changes last as long as the registered handlers and a new registration starts
 * from the seeded data again. Each handler asks authorize first and stops if it refuses; only then
 * does it read or change the lists. A cloned template becomes an ordinary entry in agents, so the
 * list, lookup, update and delete handlers see it on the next request. The template list itself is
 * only read after seeding.
 */
#include "tests/support/dev_service/dev_receptionists.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace velmora::testing::dev_receptionists {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

constexpr const char* kDemoNumber = "+14155550142";
constexpr int kAvailableCredits = 1340;  // the demo wallet's
constexpr int kActivationMinimum = 25;

// Builds one entry per day, Monday to Sunday, in order. A day has either open and close times or
// closed set to true, so a reader must check for closed before expecting times: Saturday gives
// 10:00 to 14:00, Sunday has no times at all.
json hours() {
  json days = json::array();
  for (const char* day : {"mon", "tue", "wed", "thu", "fri"})
    days.push_back({{"day", day}, {"open", "09:00"}, {"close", "18:00"}});
  days.push_back({{"day", "sat"}, {"open", "10:00"}, {"close", "14:00"}});
  days.push_back({{"day", "sun"}, {"closed", true}});
  return days;
}

// What the handlers share. The elements of all three lists must be JSON objects, because the
// handlers call value() on them and nlohmann::json throws when value() is called on another type.
struct State {
  std::vector<json> agents;
  std::vector<json> templates;
  std::vector<json> optOuts;
  // Both counters only go up, so a number is not used twice within one State, even after the
  // receptionist it was made for is deleted.
  int secrets = 0;
  int clones = 0;

  // Finds a receptionist by id with a linear search; null when there is none. The pointer goes
  // into the agents vector, so adding or erasing a receptionist can invalidate it: look it up
  // again in each request and do not store it.
  json* agent(const std::string& id) {
    for (json& one : agents) {
      if (one.value("agent_id", "") == id) return &one;
    }
    return nullptr;
  }
};

// Returns a fresh State on each call, with nothing shared between two registrations.
std::shared_ptr<State> seed() {
  auto s = std::make_shared<State>();
  // In these nested braces nlohmann::json makes an object of a list whose elements are all pairs
  // starting with a string, and an array of any other list. That is why a list holding a single
  // object, such as mcp_server_selections, needs one more pair of braces than the object alone.
  s->agents.push_back(
      {{"agent_id", "rcp_demo_salon"},
       {"user_id", "demo"},
       {"template_id", "sys_inbound_salon_v1"},
       {"did_phone_e164", kDemoNumber},
       {"enabled", true},
       {"business_profile",
        {{"name", "Lumen Hair Studio"},
         {"type", "Hair salon"},
         {"address", "214 Valencia St, San Francisco"},
         {"timezone", "America/Los_Angeles"}}},
       {"business_hours", hours()},
       {"locale", "en-US"},
       {"greeting", "Thanks for calling Lumen Hair Studio, how can I help?"},
       {"persona", "A warm, efficient front desk who books cuts and colour."},
       {"tone", "warm"},
       {"knowledge_base",
        {{{"question", "Is there parking?"}, {"answer", "Street parking, and a garage on 16th St."}},
         {{"question", "Do you take walk-ins?"}, {"answer", "Weekday mornings, when a stylist is free."}}}},
       {"service_catalog",
        {{{"name", "Haircut"},
          {"duration_minutes", 45},
          {"price", "$65"},
          {"assigned_employee_ids", {"emp_rosa"}}},
         {{"name", "Colour"}, {"duration_minutes", 90}, {"price", "from $120"}}}},
       {"employees",
        {{{"employee_id", "emp_rosa"},
          {"display_name", "Rosa"},
          {"active", true},
          {"buffer_after_minutes", 10}},
         {{"employee_id", "emp_theo"}, {"display_name", "Theo"}, {"active", true}}}},
       {"calendar_bindings",
        {{"provider", "internal"},
         {"calendar_id", "Lumen front desk"},
         {"calendar_name", "Lumen front desk"},
         {"slot_duration_minutes", 45},
         {"use_internal_store", true}}},
       {"routing", {{"mode", "no_answer_fallback"}, {"no_answer_seconds", 20}}},
       {"outcome_wiring",
        {{"create_action_item", true},
         // Texted to the verified mobile of dev_numbers, one of the owner's numbers the picker offers.
         {"notify_owner_sms", true},
         {"notify_owner_sms_phone", "+13125550147"},
         {"webhook", "https://hooks.lumen.example/calls"},
         {"webhook_secret", "whsec_demo_1f8e2a"}}},
       {"tool_selection",
        {{"built_in", {"take_message", "check_availability", "book_appointment", "end_call"}},
         {"mcp", {{{"server_id", "mcp_demo_docs"}, {"enabled_tool_names", {"search_handbook"}}}}}}},
       {"mcp_server_selections",
        {{{"server_id", "mcp_demo_docs"}, {"enabled_tool_names", {"search_handbook"}}}}},
       {"record_calls", true},
       {"created_at", "2026-11-02T16:20:00Z"},
       {"updated_at", "2026-12-20T09:12:00Z"},
       {"usage_count", 37}});
  // The sparse case: no outcome_wiring, business_hours, service_catalog or usage_count, and an
  // empty number rather than a missing one. Handlers therefore have to test for a member before
  // copying or extending it.
  s->agents.push_back({{"agent_id", "rcp_demo_plumbing"},
                       {"user_id", "demo"},
                       {"template_id", "sys_inbound_trades_v1"},
                       {"did_phone_e164", ""},
                       {"enabled", false},
                       {"business_profile", {{"name", "Bayside Plumbing"}, {"type", "Plumber"}}},
                       {"greeting", "Bayside Plumbing, what can we fix for you?"},
                       {"routing", {{"mode", "always_ai"}}},
                       {"created_at", "2026-12-21T10:00:00Z"},
                       {"updated_at", "2026-12-21T10:00:00Z"}});
  // The service's presets (three of them common requests), and one template of the demo user's own.
  s->templates = {
      {{"template_id", "sys_inbound_generic_v1"},
       {"user_id", "SYSTEM"},
       {"category", "messages"},
       {"name", "Take messages"},
       {"icon", "message"},
       {"tags", {"common_request"}}},
      {{"template_id", "sys_inbound_salon_v1"},
       {"user_id", "SYSTEM"},
       {"category", "appointments"},
       {"name", "Salon and spa receptionist"},
       {"icon", "scissors"},
       {"tags", {"common_request"}},
       {"service_catalog",
        {{{"name", "Haircut"}, {"duration_minutes", 45}, {"price", "$65"}},
         {{"name", "Colour"}, {"duration_minutes", 90}, {"price", "from $120"}},
         {{"name", "Consultation"}}}}},
      {{"template_id", "sys_inbound_information_v1"},
       {"user_id", "SYSTEM"},
       {"category", "messages"},
       {"name", "Answer questions"},
       {"icon", "globe"},
       {"tags", {"common_request"}}},
      {{"template_id", "tpl_demo_bakery"},
       {"user_id", "demo"},
       {"category", "appointments"},
       {"name", "Bakery orders line"},
       {"description", "Takes cake orders and answers questions about opening hours."},
       {"icon", "gift"}},
      {{"template_id", "sys_inbound_medical_v1"},
       {"user_id", "SYSTEM"},
       {"category", "appointments"},
       {"name", "Medical and dental front desk"},
       {"icon", "stethoscope"}},
      {{"template_id", "sys_inbound_trades_v1"},
       {"user_id", "SYSTEM"},
       {"category", "dispatch"},
       {"name", "Trades dispatcher"},
       {"icon", "wrench"}},
      {{"template_id", "sys_inbound_after_hours_v1"},
       {"user_id", "SYSTEM"},
       {"category", "messages"},
       {"name", "After-hours assistant"},
       {"icon", "moon"}},
      {{"template_id", "sys_inbound_screener_v1"},
       {"user_id", "SYSTEM"},
       {"category", "messages"},
       {"name", "Spam screener"},
       {"icon", "shield"}},
  };
  // The first entry names the call and the receptionist it came from; the second has neither and
  // an empty note, so clients meet both shapes.
  s->optOuts = {
      {{"phone", "+14155550177"},
       {"note", "Asked on a call in November"},
       {"created_at", "2026-11-18T15:40:00Z"},
       {"call_id", "call_demo_1"},
       {"agent_id", "rcp_demo_salon"}},
      {{"phone", "+16505550123"}, {"note", ""}, {"created_at", "2026-12-02T11:05:00Z"}},
  };
  return s;
}

}  // namespace

// The state and the authorize callback are captured by value in every handler, so they outlive
// this call.
void registerReceptionistEndpoints(FakeService& service, const std::string& api,
                                   std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  auto s = seed();
  // On false a handler returns without writing anything, so authorize must already have put the
  // refusal in the reply.
  auto allowed = [authorize](R request, FakeReply& reply) { return authorize(request, reply); };
  service.onGet(api + "/me/inbound-agents", [s, allowed](R request, FakeReply& reply) {
    if (allowed(request, reply)) reply.json({{"agents", s->agents}});
  });
  service.onGet(api + "/me/inbound-agents/by-did/:number", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    // Several receptionists may hold the same number, since neither an update nor a clone checks
    // for duplicates; the first in list order answers.
    for (const json& one : s->agents) {
      // The cast to void lets this return stand beside the plain return above, whatever json()
      // itself returns.
      if (one.value("did_phone_e164", "") == request.params.at("number")) return void(reply.json(one));
    }
    reply.json({{"code", "inbound_agent_not_found"}}, 404);
  });
  service.onGet(api + "/me/inbound-agents/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    if (const json* one = s->agent(request.params.at("id"))) return void(reply.json(*one));
    reply.json({{"code", "inbound_agent_not_found"}}, 404);
  });
  // Replaces the whole receptionist rather than merging: a member the body leaves out, such as
  // routing, is gone afterwards, except for those restored below. A body that is not an object
  // gets the same 404 as an unknown id, which also keeps agents free of non-objects.
  service.onPut(api + "/me/inbound-agents/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    json* one = s->agent(request.params.at("id"));
    const json body = request.json();
    if (!one || !body.is_object()) return void(reply.json({{"code", "inbound_agent_not_found"}}, 404));
    json next = body;
    // Identity and bookkeeping come from the stored receptionist, whatever the body says; without
    // agent_id later lookups would no longer find it. The contains test matters because operator[]
    // on a missing key would insert a null.
    for (const char* kept : {"agent_id", "user_id", "created_at", "usage_count"}) {
      if (one->contains(kept)) next[kept] = (*one)[kept];
    }
    // The secret is the service's: an update never replaces it.
    if (one->contains("outcome_wiring") && (*one)["outcome_wiring"].contains("webhook_secret")) {
      // operator[] creates a null member when the body has no outcome_wiring, so it is turned into
      // an object before the secret is written into it.
      if (!next["outcome_wiring"].is_object()) next["outcome_wiring"] = json::object();
      next["outcome_wiring"]["webhook_secret"] = (*one)["outcome_wiring"]["webhook_secret"];
    }
    // A fixed time, later than the seeded ones, so the reply does not depend on the clock and two
    // updates in a row carry the same stamp.
    next["updated_at"] = "2026-12-27T12:00:00Z";
    *one = next;
    reply.json(*one);
  });
  // Changes only the enabled flag: updated_at stays as it was and the activation quote is not
  // consulted.
  service.onPatch(api + "/me/inbound-agents/:id/enabled", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    json* one = s->agent(request.params.at("id"));
    const json body = request.json();
    // Unlike the other lookups, an unknown id answers 400 here, together with a missing or
    // non-boolean enabled; the text "true" is refused too.
    if (!one || !body.is_object() || !body.contains("enabled") || !body["enabled"].is_boolean())
      return void(reply.json({{"code", "invalid_request"}}, 400));
    (*one)["enabled"] = body["enabled"];
    reply.json(json::object());
  });
  service.onGet(api + "/me/inbound-agents/:id/activation-quote", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    if (!s->agent(request.params.at("id")))
      return void(reply.json({{"code", "inbound_agent_not_found"}}, 404));
    // The same figures for every receptionist: 25 credits needed, 1340 available. Switching one on
    // does not lower the balance, so a later quote reads the same.
    reply.json({{"minimum_required_credits", kActivationMinimum}, {"available_credits", kAvailableCredits}});
  });
  service.onDelete(api + "/me/inbound-agents/:id", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    // Deleting an unknown id removes nothing and still answers 200-style with an empty object, so
    // a repeated delete looks like the first.
    std::erase_if(s->agents,
                  [&](const json& one) { return one.value("agent_id", "") == request.params.at("id"); });
    reply.json(json::object());
  });
  service.onPost(api + "/me/inbound-agents/:id/regenerate-webhook-secret",
                 [s, allowed](R request, FakeReply& reply) {
                   if (!allowed(request, reply)) return;
                   json* one = s->agent(request.params.at("id"));
                   if (!one) return void(reply.json({{"code", "inbound_agent_not_found"}}, 404));
                   // The counter is raised before use, so the first call builds its secret with 1
                   // and the second with 2; each call gives a different one.
                   const std::string secret = "whsec_demo_" + std::to_string(++s->secrets) + "c41d9b";
                   // A receptionist seeded without outcome_wiring, such as rcp_demo_plumbing, gets
                   // an empty object first.
                   if (!(*one)["outcome_wiring"].is_object()) (*one)["outcome_wiring"] = json::object();
                   (*one)["outcome_wiring"]["webhook_secret"] = secret;
                   reply.json({{"secret", secret}});
                 });
  service.onGet(api + "/me/inbound-agent-templates", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    std::string category;
    // If the query names category more than once, the last one wins; other keys are ignored.
    for (const auto& [key, value] : request.query) {
      if (key == "category") category = value;
    }
    json list = json::array();
    for (const json& one : s->templates) {
      // No category, or an empty one, lists all eight templates; "appointments" gives three,
      // "messages" four and "dispatch" one. An unknown category gives an empty list, not an error.
      if (category.empty() || one.value("category", "") == category) list.push_back(one);
    }
    reply.json({{"templates", list}});
  });
  // Turns a template into a new receptionist that starts switched off. Of the template only its id
  // and service_catalog are carried over; the other values come from the body or from defaults.
  service.onPost(api + "/me/inbound-agent-templates/:id/clone", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    const json* from = nullptr;
    for (const json& one : s->templates) {
      // The pointer stays valid to the end of the handler because only agents grows below, not
      // templates.
      if (one.value("template_id", "") == request.params.at("id")) from = &one;
    }
    if (!from) return void(reply.json({{"code", "template_not_found"}}, 404));
    const json body = request.json();
    // value() may only be called on an object, so any other body counts as giving neither number
    // nor name, and the clone is still made.
    const std::string number = body.is_object() ? body.value("did_phone_e164", "") : "";
    const std::string name = body.is_object() ? body.value("business_name", "") : "";
    const std::string stamp = "2026-12-27T12:00:00Z";
    // The first clone is rcp_demo_1. With an empty name it greets with the general sentence, and a
    // template without a service_catalog gives an empty array.
    json made = {{"agent_id", "rcp_demo_" + std::to_string(++s->clones)},
                 {"user_id", "demo"},
                 {"template_id", request.params.at("id")},
                 {"did_phone_e164", number},
                 {"enabled", false},
                 {"business_profile", {{"name", name}}},
                 {"business_hours", hours()},
                 {"greeting", name.empty() ? "Hello, how can I help?" : "Thanks for calling " + name + "."},
                 {"service_catalog", from->value("service_catalog", json::array())},
                 {"routing", {{"mode", "always_ai"}}},
                 {"created_at", stamp},
                 {"updated_at", stamp}};
    s->agents.push_back(made);
    reply.json(made);
  });
  service.onGet(api + "/me/recording-optouts", [s, allowed](R request, FakeReply& reply) {
    if (allowed(request, reply)) reply.json({{"entries", s->optOuts}});
  });
  service.onDelete(api + "/me/recording-optouts/:phone", [s, allowed](R request, FakeReply& reply) {
    if (!allowed(request, reply)) return;
    // Removes each entry whose phone matches exactly; a number that is not listed changes nothing
    // and gets the same reply.
    std::erase_if(s->optOuts,
                  [&](const json& one) { return one.value("phone", "") == request.params.at("phone"); });
    reply.json(json::object());
  });
}

}  // namespace velmora::testing::dev_receptionists
