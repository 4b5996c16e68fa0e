#pragma once

// The kind of a failure of the event stream, for the "error_type" of its log lines: a short name of our own
// (never the failure's text, which goes into the line's error field).

#include <exception>
#include <stdexcept>
#include <string>

namespace velmora {

// The service answered the stream request with a status other than 200 (and 401, which refreshes).
class SSEConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "TimeoutError", "HttpError.connectionError", "SSEConnectionError", "SSEStreamError", "JsonDecodeError",
// "CancelledError", ...; "Exception" for another std::exception and "unknown" for anything else.
std::string sseFailureType(const std::exception_ptr& failure);

}  // namespace velmora
