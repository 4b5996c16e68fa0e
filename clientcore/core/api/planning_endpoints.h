#pragma once

// PlanningEndpoints: ApiClient's reads of the user's planned work: action items and events with their
// categories, the user's calendars, AI calling jobs and job templates as the shared views read them, and the
// templates' creation and update. The answers go back as the service sent them; their owners decode the
// records (the month search and the calendars' changes are the calendar's own, the jobs feature's own
// requests are features/jobs/api's). It sends through the transport of the ApiClient it is part of (not
// owned).

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/api/api_transport.h"
#include "engine/async/task.h"

namespace velmora {

class PlanningEndpoints {
 public:
  explicit PlanningEndpoints(ApiTransport& api) : api_(api) {}

  // One action or event; an answer that is not an object gives an empty object, never an error.
  engine::Task<nlohmann::json> getAction(std::string actionId);
  engine::Task<nlohmann::json> getEvent(std::string eventId);
  // The category names as a JSON array (an element that is not a text fails only where it is read).
  engine::Task<nlohmann::json> getCategories();
  // The user's calendars: the objects of the answer array, other elements dropped.
  engine::Task<nlohmann::json> getCalendars();

  engine::Task<nlohmann::json> getJob(std::string jobId);
  engine::Task<nlohmann::json> getJobTemplate(std::string templateId);
  engine::Task<nlohmann::json> createJobTemplate(nlohmann::json jobTemplate);
  engine::Task<nlohmann::json> updateJobTemplate(std::string templateId, nlohmann::json jobTemplate);

 private:
  ApiTransport& api_;
};

}  // namespace velmora
