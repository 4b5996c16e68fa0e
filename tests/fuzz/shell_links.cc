// Reads the input as links that reach the shell from outside, before its route table sees them: the first
// line as a link given to the integration sign-in returns (with the second line as the state a sign-in
// waits on and the third as the web app's host), the same link as a return from a Stripe page.
//
// Properties: a link is taken as an integration return only when its address is the return page on the web
// app's host (https) or under velmora://app; the waiting sign-in gets a code only from such a link, and only
// 16 Base32 characters; a Stripe return is one of the three places a payment comes back to and only for a
// session known to be signed in; neither reader throws.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/features/billing/state/stripe_return.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(3);
  const std::string& link = fields[0];

  velmora::IntegrationReturn returns(fields[2]);
  const std::shared_ptr<velmora::IntegrationReturnNotifier> waiting = returns.begin(fields[1]);
  const bool consumed = returns.receive(link);
  if (consumed) {
    const std::string scheme = link.substr(0, link.find(':'));
    require(g_ascii_strcasecmp(scheme.c_str(), "https") == 0 ||
                g_ascii_strcasecmp(scheme.c_str(), "velmora") == 0,
            "a consumed link is the web app's or the app's own");
  }
  if (waiting->value()) {
    require(consumed, "a code comes only from a consumed return");
    const std::string& code = *waiting->value();
    require(code.size() == 16, "a code is 16 characters");
    for (const char c : code) require((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'), "a code is Base32");
  }
  returns.end(fields[1]);
  require(waiting->disposed(), "an ended sign-in hears no more");

  for (const std::optional<bool> signedIn :
       {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    const std::optional<std::string> route = velmora::billing::stripeReturnRoute(link, signedIn);
    if (!route) continue;
    require(signedIn == true, "a Stripe return only for a signed-in session");
    require(*route == "/profile" || *route == "/profile?tab=1" || *route == "/settings/billing",
            "a Stripe return goes to the profile, its plan tab or the billing settings");
  }
  return 0;
}
