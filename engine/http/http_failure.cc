/*
 * Looks into a stored exception for an HTTP status or an error code without letting the exception
 * escape. The lookups share one helper, which rethrows the exception to learn its type.
 */
#include "engine/http/http_failure.h"

#include <nlohmann/json.hpp>

#include "engine/http/http_error.h"

namespace velmora::engine::http {
namespace {

// What `read` makes of `failure` when it is an HttpError; nothing for any other failure.
template <typename T, typename Read>
std::optional<T> readHttpError(const std::exception_ptr& failure, Read read) {
  // Rethrowing a null exception_ptr is undefined behaviour, so this check comes first.
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return read(error);
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> httpStatusOf(const std::exception_ptr& failure) {
  return readHttpError<int>(failure, [](const HttpError& error) { return error.statusCode(); });
}

// An empty optional equals no int, so a failure without a response gives false.
bool hasHttpStatus(const std::exception_ptr& failure, int status) { return httpStatusOf(failure) == status; }

std::optional<std::string> httpErrorCodeOf(const std::exception_ptr& failure) {
  return readHttpError<std::string>(failure, [](const HttpError& error) -> std::optional<std::string> {
    // {"code": "expired"} gives "expired"; {"code": 42}, an array or a text body gives nothing.
    if (!error.response() || !error.response()->isJson()) return std::nullopt;
    const nlohmann::json& body = error.response()->json();
    if (!body.is_object()) return std::nullopt;
    const auto code = body.find("code");
    if (code == body.end() || !code->is_string()) return std::nullopt;
    return code->get<std::string>();
  });
}

}  // namespace velmora::engine::http
