#pragma once

// The tolerant unwrappings some endpoint operations use besides ApiClient's strict ones (object, list,
// member list). An empty answer is one without a body or whose body is JSON null.

#include <nlohmann/json.hpp>

#include "engine/http/http_response.h"

namespace velmora {

bool isEmptyAnswer(const engine::http::HttpResponse& response);

// The object body; an empty object for an empty answer; JsonTypeError for any other type.
nlohmann::json objectUnlessEmpty(const engine::http::HttpResponse& response);

// The object body; an empty object for anything else (an array, a text, a number, nothing), never an error.
nlohmann::json objectOrEmpty(const engine::http::HttpResponse& response);

}  // namespace velmora
