/*
 * Rethrows a stored exception and lets the catch clauses, tried from top to bottom, pick a fixed
 * name for the log.
 */
#include "clientcore/core/events/sse_failure.h"

#include "clientcore/core/events/sse_line_parser.h"
#include "engine/async/errors.h"
#include "engine/http/http_error.h"
#include "engine/json/json_reader.h"

namespace velmora {

std::string sseFailureType(const std::exception_ptr& failure) {
  // std::rethrow_exception requires a non-null pointer.
  if (!failure) return "none";
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    return "HttpError." + std::string(engine::http::kindName(error.kind()));
  } catch (const engine::CancelledError&) {
    return "CancelledError";
  } catch (const engine::TimeoutError&) {
    return "TimeoutError";
  } catch (const SSEConnectionError&) {
    return "SSEConnectionError";
  } catch (const SSEStreamError&) {
    return "SSEStreamError";
  } catch (const engine::JsonDecodeError&) {
    return "JsonDecodeError";
  } catch (const std::exception&) {
    // Must stay below SSEConnectionError and SSEStreamError: both derive from std::exception and
    // would otherwise end here.
    return "Exception";
  } catch (...) {
    return "unknown";
  }
}

}  // namespace velmora
