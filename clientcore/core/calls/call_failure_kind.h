#pragma once

// The kind of a failure for a log line of the call engine ("HttpError 409", "TimeoutError", ...), never its
// text, which may quote what the service sent.
//
//   devWarn("Error starting recording: " + callFailureKind(failure), kComponent);

#include <exception>
#include <string>

namespace velmora {

std::string callFailureKind(const std::exception_ptr& failure);

}  // namespace velmora
