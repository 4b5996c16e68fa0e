#pragma once

// The failures of the provider container. Both are programming errors found at run time; their messages name
// the providers involved.

#include <stdexcept>
#include <string>

namespace velmora::engine {

// Providers that watch each other in a circle: "Cycle between providers: a -> b -> a".
class ProviderCycleError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A container operation used where it cannot work: watch outside a provider body, a provider read from a
// container that is being torn down.
class ProviderUsageError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace velmora::engine
