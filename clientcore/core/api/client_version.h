#pragma once

// The client-version header that every request to the service carries, so that the service can tell which
// build is talking to it. The start-up computes the value once from the package's version and build number
// (clientVersionHeaderValue) and stores it here before any service starts; both HTTP clients of the
// application (the REST client and the account service's own) attach it to every request. A version that is
// not three numeric components yields no value, and then no header is ever sent.

#include <optional>
#include <string>
#include <string_view>

#include "engine/http/headers.h"

namespace velmora {

// "2.4.1" with build "317" gives "2.4.1+317"; a build that is empty or not a number is left out; a version
// other than three components of 1 to 10 digits, each at most 4294967295, gives nothing. Both are trimmed.
std::optional<std::string> clientVersionHeaderValue(std::string_view buildNumber, std::string_view version);

// The process-wide client version. Written once by the start-up on the main loop, read by every request.
class ClientVersion {
 public:
  static constexpr std::string_view kHeaderName = "X-Velmora-Client-Version";

  static void set(std::optional<std::string> value);
  static std::optional<std::string> current();

  // Sets the header to the current value when one is set; otherwise leaves the headers as they are.
  static void attach(engine::http::Headers& headers);
};

}  // namespace velmora
