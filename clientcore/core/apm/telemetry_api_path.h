#pragma once

// The form of a REST path that logs and metrics carry: identifiers (ids, phone numbers, e-mail addresses)
// never reach telemetry. "/me/jobs/4f1c.../results" becomes "/me/jobs/:id/results".

#include <string>
#include <string_view>

namespace velmora {

// The path's segments joined by "/" after a leading "/"; a segment holding a digit or one of "@", "+", "#",
// "*", "%", ";" becomes ":id" (the segments "v1" and "v2" stay); "/:unknown" when the path cannot be parsed.
std::string telemetryApiPath(std::string_view path);

}  // namespace velmora
