#pragma once

// CallQuotePreviewController: the state of one call quote preview, apart from its widgets. It asks for the
// quote of the configured target 500 ms after the target or the wallet changed (a burst of changes sends one
// request, for the last target), keeps the quote until it expires, drops it when the application stops being
// resumed or the user signs out, and tells its view after every change. At most one request is in flight:
// every clear ends the round of the request (LatestWins), which cancels its token, so an answer that arrives
// for an older target, or after a clear, is dropped.
//
// The view owns the controller; the controller owns its timer, its request and its subscriptions, and all of
// them go with it.
//
//   CallQuotePreviewController state(config, presence, lifecycle, [this] { render(); });
//   state.configure(nextConfig);        // asks again only for another target or wallet revision
//   if (state.display() == CallQuotePreviewDisplay::quote) show(*state.quote());

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "clientcore/core/api/call_quote_api.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"

namespace velmora {

// Asks the service for the quote of a target; screens pass ApiClient::getCallQuote.
using CallQuoteLoader =
    std::function<engine::Task<CallQuote>(CallQuoteTarget target, engine::CancelToken cancel)>;

struct CallQuotePreviewConfig {
  // What to quote; none shows only the reserved space.
  std::optional<CallQuoteTarget> target;
  // One line (the keypad) or three (the job screens).
  bool compact = false;
  CallQuoteLoader loadQuote;
  // The wall clock the expiry is measured on.
  WallClock now;
  // The revision of the user's prepaid wallet; a change asks again.
  std::int64_t walletRevision = 0;
};

// What the preview shows, the first condition that holds.
enum class CallQuotePreviewDisplay {
  empty,         // no target, or signed out: the reserved space only
  loading,       // a request is scheduled or in flight
  checkDetails,  // the service refused the request's details (400, 422): no retry
  expired,       // the quote expired or was dropped: "Refresh estimate"
  unavailable,   // any other failure: "Retry"
  quote,
};

class CallQuotePreviewController {
 public:
  static constexpr std::chrono::milliseconds kDebounce{500};
  static constexpr const char* kStale = "Stale call quote";

  // Schedules the first request at once (when there is a target and the user is not signed out).
  CallQuotePreviewController(CallQuotePreviewConfig config, std::shared_ptr<SessionPresence> presence,
                             std::shared_ptr<AppLifecycle> lifecycle, std::function<void()> onChange);
  ~CallQuotePreviewController();
  CallQuotePreviewController(const CallQuotePreviewController&) = delete;
  CallQuotePreviewController& operator=(const CallQuotePreviewController&) = delete;

  // A new configuration asks again only when its target differs or the wallet revision changed; otherwise
  // the quote on show stays.
  void configure(CallQuotePreviewConfig config);
  // The refresh and retry buttons.
  void retry();

  CallQuotePreviewDisplay display() const;
  const CallQuotePreviewConfig& config() const { return config_; }
  const std::optional<CallQuote>& quote() const { return quote_; }
  bool loading() const { return loading_; }
  bool expired() const { return expired_; }
  bool invalid() const { return invalid_; }

 private:
  bool signedOut() const;
  void schedule();
  void clear();
  void notify();
  void sessionChanged();
  void lifecycleChanged(AppLifecycleState state);
  engine::Task<void> load(engine::LatestWins::Ticket ticket, CallQuoteTarget target);

  CallQuotePreviewConfig config_;
  std::shared_ptr<SessionPresence> presence_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  std::function<void()> onChange_;
  engine::Timer pending_;
  // The scheduled request, the one in flight and the expiry of its quote; a clear ends them all.
  engine::LatestWins quotes_;
  std::optional<CallQuote> quote_;
  bool loading_ = false;
  bool expired_ = false;
  bool invalid_ = false;
  engine::Subscription session_;
  engine::Subscription lifecycleChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
