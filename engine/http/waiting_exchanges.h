#pragma once

// The HTTP client's exchanges that wait on libsoup right now: a request sent and its response head not yet
// in, or a read of the next chunk of a body not yet answered. A test whose clock is fake asks for them before
// it lets time pass, so that its fake time never runs ahead of an answer already on its way. Main thread
// only.

#include <vector>

namespace velmora::engine::http {

struct WaitingExchange {
  // The port of the URL the exchange goes to (the scheme's own when the URL names none).
  int port = 0;
  // No connection yet: a connection being made (or refused) is on its way whoever listens.
  bool connecting = false;
};

std::vector<WaitingExchange> waitingExchanges();

}  // namespace velmora::engine::http
