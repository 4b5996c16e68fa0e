#pragma once

// LiveEventRoutes: every event name of every live event domain, bound to the domains' broadcasts in one
// provider container. The event stream hands each event's name and data object to publish(), which reads
// the data into the event's record (the row of the name in its domain's table) and emits the record on the
// domain's broadcast. The list of the domains is in live_event_routes.cc; the events are in the domains.
//
//   LiveEventRoutes routes(container);
//   routes.publish("job_status", payload);   // JobStatusChanged on jobEvents' broadcast in `container`
//
// The stream may put a relay between one domain's records and its broadcast, for what it does itself before
// an event goes out (the incoming call offers it holds back until their ring is approved):
//
//   routes.relay(live::callEvents, [](live::CallEvent event, engine::Broadcast<live::CallEvent>& out) {...});
//
// Two domains with an event of the same name are a programming error (std::logic_error at construction).
// The container must outlive the routes; the routes hold the broadcasts they publish on.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "clientcore/core/events/live_event_domain.h"
#include "engine/async/broadcast.h"
#include "engine/state/provider_container.h"

namespace velmora {

class LiveEventRoutes {
 public:
  explicit LiveEventRoutes(engine::ProviderContainer& container);
  LiveEventRoutes(LiveEventRoutes&&) = default;
  LiveEventRoutes& operator=(LiveEventRoutes&&) = default;

  // Every event name, in order.
  std::vector<std::string> names() const;
  // The name of the domain of the event `name`; empty for a name no domain has.
  std::string domainOf(std::string_view name) const;

  // Reads `payload` as the event `name` and publishes its record (through the domain's relay when it has
  // one). False for a name no domain has. A malformed payload throws what the record's reader throws, and
  // nothing is published.
  bool publish(std::string_view name, const nlohmann::json& payload) const;

  // Hands every record of `domain` to `relay` with the domain's broadcast, instead of emitting it; replaces
  // a previous relay.
  template <typename Event>
  void relay(const live::LiveEventDomain<Event>& domain,
             std::type_identity_t<std::function<void(Event event, engine::Broadcast<Event>& out)>> relay) {
    binding(domain).relay = std::move(relay);
  }

  // The broadcast of `domain` that this object publishes on.
  template <typename Event>
  engine::Broadcast<Event>& broadcast(const live::LiveEventDomain<Event>& domain) const {
    return *binding(domain).out;
  }

 private:
  struct BindingBase {
    virtual ~BindingBase() = default;
  };
  template <typename Event>
  struct Binding final : BindingBase {
    std::shared_ptr<engine::Broadcast<Event>> out;
    std::function<void(Event, engine::Broadcast<Event>&)> relay;
    void deliver(Event event) const {
      if (relay) {
        relay(std::move(event), *out);
      } else {
        out->emit(event);
      }
    }
  };
  struct Route {
    std::string domain;
    std::function<void(const nlohmann::json& payload)> publish;
  };

  template <typename Event>
  void bind(engine::ProviderContainer& container, const live::LiveEventDomain<Event>& domain);
  template <typename Event>
  Binding<Event>& binding(const live::LiveEventDomain<Event>& domain) const {
    return static_cast<Binding<Event>&>(*bindings_.at(&domain));
  }

  std::map<const void*, std::shared_ptr<BindingBase>> bindings_;
  std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace velmora
