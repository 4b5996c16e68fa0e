// Reads the whole input as an in-app location, the way a deep link or a notification's target reaches the
// router. A location is either refused with LocationError or parsed; a parsed location's canonical text must
// parse again to the same segments, query and fragment and give the same text back, because the router
// compares, stores and re-parses locations by that text.

#include <cstddef>
#include <cstdint>

#include "engine/router/route_location.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::LocationError;
using velmora::engine::RouteLocation;
using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RouteLocation location;
  try {
    location = RouteLocation::parse(velmora::fuzz::asText(data, size));
  } catch (const LocationError&) {
    return 0;
  }
  const std::string canonical = location.toString();
  require(canonical.starts_with(location.path()), "the canonical text begins with the canonical path");
  for (const std::string& segment : location.segments()) {
    require(!segment.empty(), "a parsed location holds no empty segment");
  }

  RouteLocation again;
  try {
    again = RouteLocation::parse(canonical);
  } catch (const LocationError&) {
    require(false, "the canonical text of a parsed location parses again");
  }
  require(again.segments() == location.segments(), "the canonical text keeps the segments");
  require(again.query() == location.query(), "the canonical text keeps the query");
  require(again.fragment() == location.fragment(), "the canonical text keeps the fragment");
  require(again.toString() == canonical, "the canonical text is a fixed point");
  return 0;
}
