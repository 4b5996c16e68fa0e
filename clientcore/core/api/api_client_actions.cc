// Action items and events with their categories, and the user's calendars. The answers go back as the
// service sent them; their owners decode the records (the month search and the calendars' changes are the
// calendar's own: features/calendar/api).

#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::getAction(std::string actionId) {
  const http::HttpResponse response = co_await send("GET", "/me/actions/" + segment(actionId));
  co_return objectOrEmpty(response);
}

engine::Task<nlohmann::json> ApiClient::getEvent(std::string eventId) {
  const http::HttpResponse response = co_await send("GET", "/me/events/" + segment(eventId));
  co_return objectOrEmpty(response);
}

engine::Task<nlohmann::json> ApiClient::getCategories() {
  const http::HttpResponse response = co_await send("GET", "/me/categories");
  co_return list(response);
}

engine::Task<nlohmann::json> ApiClient::getCalendars() {
  const http::HttpResponse response = co_await send("GET", "/me/calendars");
  const nlohmann::json all = list(response);
  nlohmann::json calendars = nlohmann::json::array();
  for (const nlohmann::json& element : all) {
    if (element.is_object()) calendars.push_back(element);
  }
  co_return calendars;
}

}  // namespace velmora
