/*
 * Builds the options of a typed request and reduces its answer to a JSON value or nothing.
 * getTypedBody joins the two around one GET and turns an absent body into a FormatError, so its
 * caller gets a value to read.
 */
#include "clientcore/core/api/typed_request_options.h"

#include <string>
#include <utility>
#include <variant>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

engine::http::HttpOptions typedRequestOptions(std::chrono::milliseconds timeout,
                                              std::optional<engine::CancelToken> cancel) {
  engine::http::HttpOptions options;
  options.headers.set("Cache-Control", "no-cache");
  options.sendTimeout = timeout;
  options.receiveTimeout = timeout;
  options.cancelToken = std::move(cancel);
  return options;
}

std::optional<nlohmann::json> typedResponseBody(const engine::http::HttpResponse& response) {
  if (const auto* json = std::get_if<nlohmann::json>(&response.data)) {
    // A JSON null would otherwise pass as a present value and reach the record's reader.
    if (json->is_null()) return std::nullopt;
    return *json;
  }
  if (const auto* text = std::get_if<std::string>(&response.data)) {
    if (text->empty()) return std::nullopt;
    return nlohmann::json(*text);
  }
  return std::nullopt;
}

engine::Task<nlohmann::json> getTypedBody(engine::http::HttpClient& client, std::string path,
                                          std::optional<engine::CancelToken> cancel, const char* missing) {
  const engine::http::HttpResponse response =
      co_await client.get(std::move(path), typedRequestOptions(kTypedRequestTimeout, std::move(cancel)));
  std::optional<nlohmann::json> body = typedResponseBody(response);
  // A 204 or 206 is refused even if it carries a body, since only a 200 counts as the full record.
  if (response.statusCode != 200 || !body) throw FormatError(missing);
  co_return std::move(*body);
}

}  // namespace velmora
