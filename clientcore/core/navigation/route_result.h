#pragma once

// Push-for-result: a screen opens another page and awaits what that page closes with. The consent gates push
// their consent page and read nothing as a refusal; the second-factor settings push the setup for the number
// of backup codes it made.
//
//   std::optional<bool> accepted = co_await pushRouteForResult<bool>(router, "/legal/job-calling");
//   if (!accepted.value_or(false)) co_return;
//   std::optional<int> codes = co_await PushForResult::pushForResult<int>(context, "/settings/mfa/setup");
//
// The pushed page gives its result with BackNavigation::popOrGo (or the router's pop). The router keeps the
// promise on its side: the caller hears exactly once, the value when the page closes with one of type T,
// nothing when it closes without one or with a value of another type, and nothing when the page leaves the
// stack any other way (a redirect of a refresh removes it, a go() replaces the stack, the router goes). A
// refresh that keeps the page keeps its pending result. The push happens at once, before the first await.

#include <optional>
#include <string_view>

#include "clientcore/core/navigation/route_context.h"
#include "engine/async/task.h"
#include "engine/router/router.h"

namespace velmora {

// Pushes the location, without extra, on top of the router's stack.
template <typename T>
[[nodiscard]] engine::Task<std::optional<T>> pushRouteForResult(engine::Router& router,
                                                                std::string_view location) {
  return router.pushForResult<T>(location);
}

class PushForResult {
 public:
  // pushRouteForResult on the router of the context.
  template <typename T>
  [[nodiscard]] static engine::Task<std::optional<T>> pushForResult(const RouteContext& context,
                                                                    std::string_view location) {
    return pushRouteForResult<T>(context.router(), location);
  }
};

}  // namespace velmora
