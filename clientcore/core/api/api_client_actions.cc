// Action items and events with their searches and categories, and the user's calendars. The answers go back
// as the service sent them; their owners decode the records.

#include <utility>
#include <vector>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

namespace {

void addWhenNonEmpty(http::QueryParameters& query, const char* name,
                     const std::optional<std::string>& value) {
  if (value && !value->empty()) query.emplace_back(name, *value);
}

// The filters in the order given, then the fixed page size, then the cursor. Built outside the coroutines:
// GCC 12 mishandles an initializer list's backing array inside a coroutine body.
using Filters = std::vector<std::pair<const char*, std::optional<std::string>>>;

http::HttpOptions searchOptions(const Filters& filters, int limit, const std::optional<std::string>& cursor) {
  http::HttpOptions options;
  for (const auto& [name, value] : filters) addWhenNonEmpty(options.query, name, value);
  options.query.emplace_back("limit", std::to_string(limit));
  addWhenNonEmpty(options.query, "cursor", cursor);
  return options;
}

http::HttpOptions actionSearchOptions(const std::optional<std::string>& category,
                                      const std::optional<std::string>& cursor,
                                      const std::string& dueDateFrom, const std::string& dueDateTo) {
  return searchOptions({{"category", category}, {"due_date_from", dueDateFrom}, {"due_date_to", dueDateTo}},
                       200, cursor);
}

http::HttpOptions eventSearchOptions(const std::optional<std::string>& category,
                                     const std::optional<std::string>& cursor, const std::string& dateFrom,
                                     const std::string& dateTo) {
  return searchOptions({{"category", category}, {"date_from", dateFrom}, {"date_to", dateTo}}, 200, cursor);
}

}  // namespace

engine::Task<nlohmann::json> ApiClient::searchActions(std::optional<std::string> category,
                                                      std::optional<std::string> cursor,
                                                      std::string dueDateFrom, std::string dueDateTo) {
  http::HttpOptions options = actionSearchOptions(category, cursor, dueDateFrom, dueDateTo);
  const http::HttpResponse response = co_await send("GET", "/me/actions/search", {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::searchEvents(std::optional<std::string> category,
                                                     std::optional<std::string> cursor, std::string dateFrom,
                                                     std::string dateTo) {
  http::HttpOptions options = eventSearchOptions(category, cursor, dateFrom, dateTo);
  const http::HttpResponse response = co_await send("GET", "/me/events/search", {}, std::move(options));
  co_return object(response);
}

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

engine::Task<nlohmann::json> ApiClient::createCalendar(std::string name) {
  nlohmann::json body = nlohmann::json::object();
  body["name"] = std::move(name);
  const http::HttpResponse response = co_await send("POST", "/me/calendars", std::move(body));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::updateCalendar(std::string name, std::optional<std::string> color,
                                                       std::optional<bool> visible) {
  nlohmann::json body = nlohmann::json::object();
  if (color) body["color"] = std::move(*color);
  if (visible) body["visible"] = *visible;
  const http::HttpResponse response =
      co_await send("PATCH", "/me/calendars/" + segment(name), std::move(body));
  co_return object(response);
}

}  // namespace velmora
