// Reads the whole input as a link handed to the app from outside (a deep link or a web link), once for each
// session state. Whatever the link holds, the answer is nothing or one of the locations a link may open:
// the 11 direct locations, the profile with a tab from 0 to 3 (a purchase only on tab 2, and a valid one),
// the sign-in and sign-up only while signed out, one conversation or job with a well-formed identifier (no
// job "create"), one SMS thread with a well-formed sender, or the Build tab as the fallback once the session
// state is known. Every answer is a canonical location that the router reads back unchanged, and a link that
// is not for the app is not for it in any session state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/navigation/external_link_route.h"
#include "engine/router/route_location.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::LocationError;
using velmora::engine::RouteLocation;
using velmora::fuzz::require;

namespace {

constexpr std::array<std::string_view, 11> kDirect = {"/dashboard",
                                                      "/actions",
                                                      "/phone",
                                                      "/settings/security",
                                                      "/settings/devices",
                                                      "/settings/passkeys",
                                                      "/settings/mfa",
                                                      "/settings/developer",
                                                      "/settings/billing",
                                                      "/settings/integrations",
                                                      "/settings/restore"};

bool knownLocation(const std::string& location, std::optional<bool> signedIn) {
  RouteLocation parsed;
  try {
    parsed = RouteLocation::parse(location);
  } catch (const LocationError&) {
    return false;
  }
  if (parsed.toString() != location || !parsed.fragment().empty()) return false;
  const auto& segments = parsed.segments();
  const auto& query = parsed.query();
  for (std::string_view direct : kDirect) {
    if (location == direct) return true;
  }
  if (location == "/build") return signedIn.has_value();
  if (location == "/login" || location == "/signup") return signedIn == false;
  if (segments.size() == 1 && segments[0] == "profile") {
    if (query.empty()) return true;
    if (query[0].first != "tab" || query[0].second.size() != 1 || query[0].second[0] < '0' ||
        query[0].second[0] > '3') {
      return false;
    }
    if (query.size() == 1) return true;
    return query.size() == 2 && query[0].second == "2" && query[1].first == "purchase_id" &&
           velmora::isNumberPurchaseId(query[1].second);
  }
  if (segments.size() != 2 || !query.empty()) return false;
  if (segments[0] == "conversation") return velmora::isLinkIdentifier(segments[1]);
  if (segments[0] == "job") return segments[1] != "create" && velmora::isLinkIdentifier(segments[1]);
  if (segments[0] == "sms") return velmora::isLinkSmsSender(segments[1]);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view link = velmora::fuzz::asText(data, size);
  const std::optional<std::string> signedIn = velmora::externalLinkRoute(link, true);
  const std::optional<std::string> signedOut = velmora::externalLinkRoute(link, false);
  const std::optional<std::string> unknown = velmora::externalLinkRoute(link, std::nullopt);
  if (!signedIn) {
    require(!signedOut && !unknown, "a link that is not for the app is not for it in any session state");
    return 0;
  }
  require(knownLocation(*signedIn, true), "a signed-in user is only ever sent to a known location");
  require(!signedOut || knownLocation(*signedOut, false),
          "a signed-out user is only sent to a known location");
  require(signedOut.has_value(), "a link for the app opens something once the session is known");
  require(!unknown || knownLocation(*unknown, std::nullopt),
          "before the session is known only known locations");
  return 0;
}
