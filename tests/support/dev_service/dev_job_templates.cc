/*
 * Keeps call task templates in memory and serves them over five routes of the fake service. The
 * route handlers share one State through a shared_ptr, seeded from a JSON literal, so the store
 * lives as long as a handler does. A handler asks the authorize hook first and stops when it
 * refuses, then finds the template by its id. Creating and replacing both pass the client's body
 * through accepted(), which keeps the service's own members out of the client's reach. A built-in
 * template can be read, but changing or deleting it answers 403.
 */
#include "tests/support/dev_service/dev_job_templates.h"

#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace velmora::testing {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// Built-in templates stand first because the list endpoint returns the store in its own order and
// new templates are appended. Times come in two forms: seconds, and an ISO text in the updated_at
// of tpl_user_dentist. A syntax error in this literal would throw while the endpoints are being
// registered.
json seed() {
  return json::parse(R"([
    {"template_id": "tpl_sys_reservation", "name": "Restaurant reservation", "is_system": true,
     "description": "Book a table for a party at a time that suits you", "icon": "utensils",
     "category": "reservations", "usage_count": 1284, "created_at": 1735689600,
     "mission_template": {"objective": "Book a table for {{party_size}} at {{preferred_time}}",
                          "tone": "friendly", "dynamic_info_keys": ["party_size", "preferred_time"],
                          "questions": [{"question": "Is there a table for {{party_size}} at {{preferred_time}}?",
                                         "store_as": "availability"}],
                          "data_to_collect": [{"key": "confirmed_time", "type": "datetime", "required": true}]},
     "success_criteria_template": {"primary": "A table is booked",
                                   "possible_outcomes": [{"outcome": "booked", "is_success": true},
                                                         {"outcome": "fully_booked"}]},
     "variables": [{"key": "party_size", "label": "Party size", "example": "4"},
                   {"key": "preferred_time", "label": "Preferred time", "example": "Friday 7 PM"}]},
    {"template_id": "tpl_sys_appointment", "name": "Appointment confirmation", "is_system": true,
     "description": "Confirm tomorrow’s appointments and note any changes", "icon": "calendar-check",
     "category": "medical", "usage_count": 802, "created_at": 1735689600,
     "mission_template": {"objective": "Confirm the appointment on {{appointment_date}}", "tone": "professional"},
     "constraints_template": {"do_not_share": ["diagnosis"], "max_duration_seconds": 300,
                              "verification_required": {"verify_speaking_to": "the patient"}}},
    {"template_id": "tpl_sys_delivery", "name": "Delivery follow-up", "is_system": true,
     "description": "Ask when a delivery will arrive", "icon": "package", "category": "business",
     "created_at": 1735689600,
     "mission_template": {"objective": "Find out the delivery window for order {{order_number}}",
                          "tone": "professional"}},
    {"template_id": "tpl_user_dentist", "name": "Call the dentist", "is_system": false,
     "description": "Move my check-up to a free morning", "icon": "stethoscope", "category": "medical",
     "usage_count": 3, "created_at": 1738368000, "updated_at": "2025-02-03T09:30:00Z",
     "ai_model": "", "tags": ["health"],
     "mission_template": {"objective": "Move the check-up to a morning in the week of {{week}}",
                          "context": "I can only come before 10 AM.", "tone": "warm",
                          "persona": "Calling for {{user_name}}", "dynamic_info_keys": ["week"],
                          "questions": [{"question": "Which mornings are free?", "follow_up": "Any before 9?"}],
                          "data_to_collect": [{"key": "new_time", "description": "The new appointment time",
                                               "type": "datetime", "required": true, "ask_directly": true,
                                               "extraction_hints": {"synonyms": ["slot", "appointment"]}}]},
     "success_criteria_template": {"primary": "A morning slot is booked",
                                   "possible_outcomes": [{"outcome": "Moved", "is_success": true,
                                                          "description": "Booked for {{week}}"},
                                                         {"outcome": "No free slot"}]},
     "constraints_template": {"do_not_share": ["My insurance number"], "max_duration_seconds": 300,
                              "verification_required": {"verify_speaking_to": "the front desk"}},
     "scheduling_defaults": {"calling_windows": [{"days": ["mon", "tue", "wed", "thu", "fri"],
                                                  "start_time": "09:00", "end_time": "17:00"}],
                             "retry_policy": {"max_retries": 2, "retry_delay_minutes": 60}}},
    {"template_id": "tpl_user_landlord", "name": "Landlord repairs", "is_system": false,
     "icon": "home", "category": "personal", "created_at": 1738972800,
     "mission_template": {"objective": "Ask when the boiler will be repaired", "tone": "formal"},
     "mcp_server_selections": [{"server_id": "mcp_demo_docs", "enabled_tool_names": ["search_handbook"]}]}
  ])");
}

struct State {
  DevJobTemplateHooks hooks;
  // The parsed array is converted into a vector of its elements, so find() can hand out pointers
  // to single templates.
  std::vector<json> templates = seed().get<std::vector<json>>();
  // Counts creations and is not lowered by a deletion, so the id of a deleted template is not
  // given out again.
  int made = 0;

  // The pointer refers into the vector, so it holds only until a template is added or erased. An
  // unknown id gives null.
  json* find(const std::string& id) {
    for (json& one : templates) {
      if (one["template_id"] == id) return &one;
    }
    return nullptr;
  }
};

void notFound(FakeReply& reply) {
  reply.json({{"code", "template_not_found"}, {"error", "Template not found"}}, 404);
}
void systemRefusal(FakeReply& reply) {
  reply.json({{"code", "system_template"}, {"error", "Built-in templates can’t be changed"}}, 403);
}

// What the service keeps of a body: the members a client may write, over the service's own ones.
json accepted(const json& body, json kept) {
  // The service's own members are dropped silently rather than refused, so a client may send back
  // a whole template as it read it. For example, a body with name "A" and usage_count 99 over a
  // kept usage_count of 3 gives name "A" and usage_count 3.
  for (const auto& [key, value] : body.items()) {
    if (key == "template_id" || key == "is_system" || key == "usage_count" || key == "created_at" ||
        key == "updated_at" || key == "variables")
      continue;
    kept[key] = value;
  }
  // Set on creation too, so a new template has an updated_at from the start.
  kept["updated_at"] = static_cast<std::int64_t>(std::time(nullptr));
  return kept;
}

}  // namespace

// The hooks are moved into the State before the first handler is registered, and the handlers
// reach them through it.
void registerDevJobTemplates(FakeService& service, const std::string& api, DevJobTemplateHooks hooks) {
  auto s = std::make_shared<State>();
  s->hooks = std::move(hooks);

  service.onGet(api + "/me/job-templates", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // The whole store goes out; a limit in the query is not read.
    reply.json({{"templates", s->templates}});
  });
  service.onGet(api + "/me/job-templates/:id", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    if (const json* one = s->find(request.params.at("id"))) {
      reply.json(*one);
    } else {
      notFound(reply);
    }
  });
  service.onPost(api + "/me/job-templates", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // With exceptions off, malformed text gives a discarded value instead of throwing. That value
    // is not an object, so the one check below covers both broken JSON and JSON of another type.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
      reply.json({{"error", "A template object is required"}}, 400);
      return;
    }
    // The counter rises before use and only for a valid body, so the first creation gets
    // tpl_user_1. accepted() skips is_system, so a client cannot create a built-in template.
    json made = accepted(body, {{"template_id", "tpl_user_" + std::to_string(++s->made)},
                                {"is_system", false},
                                {"usage_count", 0},
                                {"created_at", static_cast<std::int64_t>(std::time(nullptr))}});
    s->templates.push_back(made);
    // The name is not required: a body without one is stored as it is and announced as
    // "(untitled)".
    s->hooks.announce("Job template created: " + made.value("name", std::string("(untitled)")));
    reply.json(made, 201);
  });
  service.onPut(api + "/me/job-templates/:id", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    json* one = s->find(request.params.at("id"));
    // The order of the checks decides the answer: an unknown id is 404 and a built-in template
    // 403, even when the body is broken as well.
    if (!one) return notFound(reply);
    if (one->value("is_system", false)) return systemRefusal(reply);
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
      reply.json({{"error", "A template object is required"}}, 400);
      return;
    }
    // A PUT replaces and does not merge. Apart from these members and the variables, what the body
    // leaves out is gone afterwards: a stored description disappears when the body has none.
    json kept = {{"template_id", (*one)["template_id"]},
                 {"is_system", false},
                 {"usage_count", one->value("usage_count", 0)},
                 {"created_at", (*one)["created_at"]}};
    // accepted() ignores variables sent by the client, so without this copy an edit would lose the
    // stored ones.
    if (one->contains("variables")) kept["variables"] = (*one)["variables"];
    *one = accepted(body, std::move(kept));
    reply.json(*one);
  });
  service.onDelete(api + "/me/job-templates/:id", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    json* one = s->find(request.params.at("id"));
    if (!one) return notFound(reply);
    if (one->value("is_system", false)) return systemRefusal(reply);
    // The id is compared with the request's, not with the one in *one, because erase_if moves
    // elements while it runs and *one may then hold another template.
    std::erase_if(s->templates, [&](const json& t) { return t["template_id"] == request.params.at("id"); });
    reply.status(204);
  });
}

}  // namespace velmora::testing
