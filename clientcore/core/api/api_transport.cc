#include "clientcore/core/api/api_transport.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "clientcore/core/api/api_hooks.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/http_timing_interceptor.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kComponent = "ApiClient";

// The token of a client that is closed: none, so nothing more is sent in its name.
engine::Task<std::optional<std::string>> noAccessToken() { co_return std::nullopt; }

}  // namespace

std::string ApiTransport::apiBaseUrl(std::string_view configured) {
  return Env::serviceApiBaseUrl(configured);
}

ApiTransport::ApiTransport(engine::ProviderContainer& container, std::shared_ptr<ApiSession> session,
                           ApiClientSettings settings)
    : baseUrl_(Env::serviceApiBaseUrl(settings.baseUrl)),
      shared_(std::make_shared<ApiHookState>()),
      client_(std::make_unique<http::HttpClient>(http::HttpClientOptions{.baseUrl = baseUrl_})) {
  if (!session) throw std::invalid_argument("The API client needs a session");
  shared_->container = &container;
  shared_->session = std::move(session);
  shared_->client = client_.get();
  shared_->baseUrl = baseUrl_;
  client_->addInterceptor(makeServiceOriginGuard(baseUrl_, kComponent));
  client_->addInterceptor(std::make_shared<ApiHooks>(shared_));
  client_->addInterceptor(std::make_shared<HTTPTimingInterceptor>(
      baseUrl_, [] { return APMService::instance().deviceId(); },
      [shared = shared_] { return shared->container ? shared->session->accessToken() : noAccessToken(); }));
}

ApiTransport::~ApiTransport() {
  close();
  shared_->client = nullptr;
}

void ApiTransport::close() {
  shared_->container = nullptr;
  shared_->alive.end();
  client_->close();
}

engine::ProviderContainer& ApiTransport::container() const { return *shared_->container; }

engine::Task<http::HttpResponse> ApiTransport::send(std::string method, std::string path,
                                                    http::RequestBody body, http::HttpOptions options) {
  return client_->request(std::move(method), std::move(path), std::move(options), std::move(body));
}

engine::Task<http::HttpResponse> ApiTransport::get(std::string path, http::QueryParameters query) {
  return client_->get(std::move(path), {.query = std::move(query)});
}

engine::Task<http::HttpResponse> ApiTransport::post(std::string path, nlohmann::json body) {
  return client_->post(std::move(path), std::move(body));
}

engine::Task<http::HttpResponse> ApiTransport::put(std::string path, nlohmann::json body) {
  return client_->put(std::move(path), std::move(body));
}

engine::Task<http::HttpResponse> ApiTransport::post(std::string path) {
  return client_->post(std::move(path));
}

engine::Task<http::HttpResponse> ApiTransport::put(std::string path) { return client_->put(std::move(path)); }

engine::Task<http::HttpResponse> ApiTransport::del(std::string path, http::QueryParameters query) {
  return client_->del(std::move(path), {}, {.query = std::move(query)});
}

std::string ApiTransport::segment(std::string_view id) {
  // An empty identifier would turn "/me/jobs/<id>" into the collection itself.
  if (id.empty()) throw ArgumentError("id", "An identifier in a path must not be empty", "");
  return http::encodePathSegment(id);
}

std::shared_ptr<engine::platform::Preferences> ApiTransport::preferences() const {
  return shared_->container->read(preferencesProvider);
}

nlohmann::json ApiTransport::object(const http::HttpResponse& response) {
  const nlohmann::json& body = response.json();
  if (!response.isJson() || !body.is_object()) throw JsonTypeError("a JSON object");
  return body;
}

nlohmann::json ApiTransport::list(const http::HttpResponse& response) {
  const nlohmann::json& body = response.json();
  if (!response.isJson() || !body.is_array()) throw JsonTypeError("a JSON array");
  return body;
}

nlohmann::json ApiTransport::memberList(const http::HttpResponse& response, std::string_view member) {
  const nlohmann::json body = object(response);
  const auto found = body.find(member);
  if (found == body.end() || found->is_null()) return nlohmann::json::array();
  if (!found->is_array()) throw JsonTypeError("a JSON array");
  return *found;
}

}  // namespace velmora
