/*
 * Recognises one particular refusal among the errors of a request and words the question it leads
 * to. tryParse rethrows the stored exception to learn its type, then checks status, body and code
 * in turn and gives none at the first mismatch.
 */
#include "clientcore/features/jobs/state/calling_window_prompt.h"

#include <nlohmann/json.hpp>

#include "engine/http/http_error.h"

namespace velmora::jobs {
namespace {

std::string textForm(const nlohmann::json& value) {
  // get would throw on a value that is not a string, so any other type is compared and shown in
  // its JSON form.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A null member counts as absent. The pointer refers into `object` and is valid only as long as
// that is.
const nlohmann::json* memberOf(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

std::optional<CallingWindowPrompt> CallingWindowPrompt::tryParse(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& failure) {
    if (failure.statusCode() != 409 || !failure.response() || !failure.response()->isJson())
      return std::nullopt;
    const nlohmann::json& body = failure.response()->json();
    if (!body.is_object()) return std::nullopt;
    const nlohmann::json* code = memberOf(body, "code");
    // Read only when "code" is absent or null; a different code is not overridden by a matching
    // "error".
    if (!code) code = memberOf(body, "error");
    if (!code || textForm(*code) != "calling_window_confirmation") return std::nullopt;
    CallingWindowPrompt prompt;
    if (const nlohmann::json* localTime = memberOf(body, "local_time"))
      prompt.localTime = textForm(*localTime);
    return prompt;
  } catch (...) {
    return std::nullopt;
  }
}

std::string callingWindowConfirmMessage(const AppLocalizations& texts, const CallingWindowPrompt& prompt) {
  if (prompt.localTime && !prompt.localTime->empty())
    return texts.jobsCallingWindowConfirmBody(*prompt.localTime);
  return texts.jobsCallingWindowConfirmBodyGeneric();
}

}  // namespace velmora::jobs
