#pragma once

// SessionEvents: the one channel on which the session's events reach the shell (SessionEvent). Publishing
// runs every listener at once, in the order they subscribed, before publish() returns, so a publisher that
// also holds the post-sign-in gate does so after the shell moved. There is no replay: a listener hears what
// is published after it subscribed, but for the last sign-out, which the sign-in screen takes. The container
// holds the one instance of the process (sessionEventsProvider); the start-up subscribes the shell's routes
// before anything can publish.
//
//   engine::Subscription routes = container.read(sessionEventsProvider)->listen(
//       [&](const SessionEvent& event) { ... });
//   events.publish(SessionSignedOut{"token_version_mismatch"});

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "clientcore/core/auth/session_event.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/state/provider.h"

namespace velmora {

class SessionEvents {
 public:
  void publish(const SessionEvent& event) {
    if (const auto* signedOut = std::get_if<SessionSignedOut>(&event)) lastSignedOut_ = *signedOut;
    events_.emit(event);
  }
  [[nodiscard]] engine::Subscription listen(std::function<void(const SessionEvent&)> listener) {
    return events_.listen(std::move(listener));
  }

  // The last sign-out published and not taken yet: the sign-in screen takes it to tell the user why the
  // session ended, wherever the user was when it did (the start-up screen goes on to the sign-in screen).
  std::optional<SessionSignedOut> takeSignedOut() { return std::exchange(lastSignedOut_, std::nullopt); }

 private:
  engine::Broadcast<SessionEvent> events_;
  std::optional<SessionSignedOut> lastSignedOut_;
};

inline const engine::Provider<std::shared_ptr<SessionEvents>> sessionEventsProvider{
    "sessionEventsProvider", [](engine::Ref&) { return std::make_shared<SessionEvents>(); }};

}  // namespace velmora
