// Reads the whole input as a request path (or URL) and turns it into the form that logs and metrics carry.
//
// Properties: the form is never empty, starts with "/", is valid UTF-8 (so it can always be put into a JSON
// document), and, unless the input could not be read at all ("/:unknown"), holds no digit and none of "@",
// "+", "#", "*", "%", ";" outside its ":id" placeholders (apart from the segments "v1" and "v2"): no
// identifier reaches telemetry.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "clientcore/core/apm/telemetry_api_path.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string form = velmora::telemetryApiPath(velmora::fuzz::asText(data, size));
  require(!form.empty() && form.front() == '/', "the form starts with a slash");
  require(g_utf8_validate_len(form.data(), form.size(), nullptr), "the form is UTF-8 without NUL");
  if (form == "/:unknown") return 0;
  std::string_view rest = std::string_view(form).substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment != ":id" && segment != "v1" && segment != "v2") {
      require(segment.find_first_of("0123456789@+#*%;") == std::string_view::npos,
              "no segment that looks like an identifier stays");
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return 0;
}
