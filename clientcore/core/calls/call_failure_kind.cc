/*
 * Sorts a captured failure by rethrowing it and letting the first matching catch clause name it,
 * so the specific types must stand before std::exception.
 */
#include "clientcore/core/calls/call_failure_kind.h"

#include <nlohmann/json.hpp>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/errors.h"
#include "engine/http/http_error.h"
#include "engine/platform/webrtc.h"

namespace velmora {

std::string callFailureKind(const std::exception_ptr& failure) {
  try {
    // The pointer must hold an exception, since rethrowing a null one is undefined behaviour.
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    const auto status = error.statusCode();
    // The status code is added only when the error carries one.
    return status ? "HttpError " + std::to_string(*status) : "HttpError";
  } catch (const engine::TimeoutError&) {
    return "TimeoutError";
  } catch (const engine::CancelledError&) {
    return "CancelledError";
  } catch (const StateError&) {
    return "StateError";
  } catch (const FormatError&) {
    return "FormatError";
  } catch (const engine::platform::WebRTCError&) {
    return "WebRTCError";
  } catch (const nlohmann::json::exception&) {
    return "JsonError";
  } catch (const std::exception&) {
    return "Error";
  } catch (...) {
    return "Unknown";
  }
}

}  // namespace velmora
