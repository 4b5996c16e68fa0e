#pragma once

// The form of a REST path that logs and metrics carry: identifiers (ids, phone numbers, e-mail addresses)
// never reach telemetry. "/me/jobs/4f1c.../results" becomes "/me/jobs/:id/results".
//
//   telemetryApiPath("/me/contacts/+4930123456")        "/me/contacts/:id"
//   telemetryApiPath("/api/v1/me/profile")              "/api/v1/me/profile"
//   telemetryApiPath("https://host/api/v2/me/x?y=1")    "/api/v2/me/x"
//   telemetryApiPath("")                                "/"
//   telemetryApiPath("/me/jobs/")                       "/me/jobs/"
//   telemetryApiPath("http://host:port/")               "/:unknown"

#include <string>
#include <string_view>

namespace velmora {

// The text is read as a URI reference; its path's segments (percent-decoded, as UTF-8) are joined by "/"
// after a leading "/", each segment holding a digit or one of "@", "+", "#", "*", "%", ";" replaced by ":id"
// (the segments "v1" and "v2" stay). Query and fragment are left out. "/:unknown" when the text is no URI
// reference (a NUL byte, a bad percent-escape or port) or a segment does not decode to UTF-8 (NUL included).
std::string telemetryApiPath(std::string_view path);

}  // namespace velmora
