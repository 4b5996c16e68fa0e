/*
 * Builds one table from event name to a closure that reads the payload and delivers the record.
 * The constructor fills it domain by domain; publishing is then one lookup. A domain's routes and
 * relay() share one binding, so a relay set after construction also takes effect for routes
 * already built.
 */
#include "clientcore/core/events/live_event_routes.h"

#include <stdexcept>

#include "clientcore/core/events/account_events.h"
#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/events/stream_events.h"
#include "clientcore/core/events/transcript_events.h"

namespace velmora {

LiveEventRoutes::LiveEventRoutes(engine::ProviderContainer& container) {
  // Every domain once. A new event goes into its domain's table; only a new domain comes here.
  bind(container, live::accountEvents);
  bind(container, live::actionEvents);
  bind(container, live::billingEvents);
  bind(container, live::calendarEvents);
  bind(container, live::callEvents);
  bind(container, live::contactEvents);
  bind(container, live::conversationEvents);
  bind(container, live::jobEvents);
  bind(container, live::messageEvents);
  bind(container, live::numbersEvents);
  bind(container, live::streamEvents);
  bind(container, live::transcriptEvents);
}

template <typename Event>
void LiveEventRoutes::bind(engine::ProviderContainer& container, const live::LiveEventDomain<Event>& domain) {
  // Owned by the map and by each route's closure, so the routes stay valid when the
  // LiveEventRoutes object is moved.
  auto bound = std::make_shared<Binding<Event>>();
  bound->out = container.read(domain.broadcast());
  // Keyed by the domain's address, which identifies it because domains cannot be copied; binding()
  // relies on this entry having the domain's own Event type when it casts.
  bindings_.emplace(&domain, bound);
  for (const live::LiveEventRow<Event>& row : domain.rows()) {
    Route route{domain.name(), [bound, read = row.read](const nlohmann::json& payload) {
                  // Read first: a malformed payload throws before anything goes out.
                  bound->deliver(read(payload));
                }};
    // emplace keeps an existing entry and reports false, so a repeated name stops construction
    // instead of replacing the first route.
    if (!routes_.emplace(std::string(row.name), std::move(route)).second) {
      throw std::logic_error("Two live event domains have an event named " + std::string(row.name));
    }
  }
}

std::vector<std::string> LiveEventRoutes::names() const {
  std::vector<std::string> all;
  all.reserve(routes_.size());
  for (const auto& [name, route] : routes_) all.push_back(name);
  return all;
}

std::string LiveEventRoutes::domainOf(std::string_view name) const {
  const auto found = routes_.find(name);
  return found == routes_.end() ? std::string() : found->second.domain;
}

// True means the record reached the relay or the broadcast, not that anyone was listening.
bool LiveEventRoutes::publish(std::string_view name, const nlohmann::json& payload) const {
  const auto found = routes_.find(name);
  if (found == routes_.end()) return false;
  found->second.publish(payload);
  return true;
}

}  // namespace velmora
