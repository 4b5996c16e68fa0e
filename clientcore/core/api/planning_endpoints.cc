/*
 * Puts each id through ApiTransport::segment, sends the request, and shapes the answer by one of
 * three rules: objectOrEmpty for actions and events, ApiTransport::list for categories and
 * calendars, ApiTransport::object for jobs and templates. That choice decides what a caller gets
 * when the answer has the wrong shape.
 */
#include "clientcore/core/api/planning_endpoints.h"

#include <utility>

#include "clientcore/core/api/answer_shapes.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> PlanningEndpoints::getAction(std::string actionId) {
  const http::HttpResponse response =
      co_await api_.send("GET", "/me/actions/" + ApiTransport::segment(actionId));
  // A caller cannot tell a malformed answer from an empty record, so it has to test for the
  // members it needs.
  co_return objectOrEmpty(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::getEvent(std::string eventId) {
  const http::HttpResponse response =
      co_await api_.send("GET", "/me/events/" + ApiTransport::segment(eventId));
  co_return objectOrEmpty(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::getCategories() {
  const http::HttpResponse response = co_await api_.send("GET", "/me/categories");
  // The elements pass unfiltered, unlike those of getCalendars.
  co_return ApiTransport::list(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::getCalendars() {
  const http::HttpResponse response = co_await api_.send("GET", "/me/calendars");
  const nlohmann::json all = ApiTransport::list(response);
  nlohmann::json calendars = nlohmann::json::array();
  // Keeps the order of the service. An answer of one object, a null and a text becomes an array of
  // one element, so callers can look up members on each element without a type check.
  for (const nlohmann::json& element : all) {
    if (element.is_object()) calendars.push_back(element);
  }
  co_return calendars;
}

namespace {

std::string jobPath(const std::string& jobId) { return "/me/jobs/" + ApiTransport::segment(jobId); }

}  // namespace

engine::Task<nlohmann::json> PlanningEndpoints::getJob(std::string jobId) {
  const http::HttpResponse response = co_await api_.send("GET", jobPath(jobId));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::getJobTemplate(std::string templateId) {
  const http::HttpResponse response =
      co_await api_.send("GET", "/me/job-templates/" + ApiTransport::segment(templateId));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::createJobTemplate(nlohmann::json jobTemplate) {
  const http::HttpResponse response = co_await api_.send("POST", "/me/job-templates", std::move(jobTemplate));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> PlanningEndpoints::updateJobTemplate(std::string templateId,
                                                                  nlohmann::json jobTemplate) {
  // The template is sent as given and is not merged here with the stored one; by the meaning of
  // PUT it should be the whole template, not just the changed members.
  const http::HttpResponse response = co_await api_.send(
      "PUT", "/me/job-templates/" + ApiTransport::segment(templateId), std::move(jobTemplate));
  co_return ApiTransport::object(response);
}

}  // namespace velmora
