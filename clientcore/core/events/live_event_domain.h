#pragma once

// LiveEventDomain: one area of the service's live events (the account, the calls, the jobs, ...): the records
// its events are read into, the table from each event name to its record, and the broadcast on which the
// event stream publishes every record of the area. Each domain is declared once, in its own
// core/events/<domain>_events.h, beside its records; adding an event to a domain is adding its record to the
// domain's variant and its row to the domain's table, in that one file.
//
//   struct JobStatusChanged { ...; static JobStatusChanged fromJson(const nlohmann::json& payload); };
//   using JobEvent = std::variant<JobStatusChanged, JobBudget>;
//   inline const LiveEventDomain<JobEvent> jobEvents{
//       "jobEvents", {liveEvent<JobStatusChanged>("job_status"), liveEvent<JobBudget>("job_budget")}};
//
//   // The owner of the state an event changes listens in its own folder:
//   engine::Subscription marks = jobEvents.on<JobStatusChanged>(container, [&](const JobStatusChanged& e) {
//     ...
//   });
//
// A record's fromJson reads the event's data object (the payload, or its "data" member when it has one) and
// throws (engine::JsonDecodeError, FormatError) when the payload is malformed: the stream then logs the event
// and drops it, and nobody hears of it. Records compare by value.
//
// The broadcast lives in a provider container (one per process, one per test), so that every container has
// its own; it replays nothing: a listener hears the records published after it subscribed, synchronously, in
// the order of subscription. A domain whose consumers do not exist yet still has its broadcast: the named
// place where they will listen.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora::live {

// An event name and the record it is read into (see liveEvent()).
template <typename Record>
struct LiveEventName {
  std::string_view name;
};

// The row of an event `name` whose payload Record::fromJson reads.
template <typename Record>
constexpr LiveEventName<Record> liveEvent(std::string_view name) {
  return {name};
}

// One row of a domain's table: the event's name and how its payload becomes the domain's event.
template <typename Event>
struct LiveEventRow {
  // Implicit, so that a table lists its rows as liveEvent<Record>("name").
  template <typename Record>
  LiveEventRow(LiveEventName<Record> row)
      : name(row.name),
        read([](const nlohmann::json& payload) -> Event { return Record::fromJson(payload); }) {}

  std::string_view name;
  Event (*read)(const nlohmann::json& payload);
};

template <typename Event>
class LiveEventDomain {
 public:
  using Value = Event;
  using Stream = std::shared_ptr<engine::Broadcast<Event>>;

  LiveEventDomain(std::string name, std::initializer_list<LiveEventRow<Event>> rows)
      : name_(name), rows_(rows), broadcast_(std::move(name), [](engine::Ref&) {
          return std::make_shared<engine::Broadcast<Event>>();
        }) {}
  LiveEventDomain(const LiveEventDomain&) = delete;
  LiveEventDomain& operator=(const LiveEventDomain&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<LiveEventRow<Event>>& rows() const { return rows_; }

  // The domain's broadcast in a container.
  const engine::Provider<Stream>& broadcast() const { return broadcast_; }

  // Every record of the domain published in `container` from now on, until the subscription ends.
  engine::Subscription listen(engine::ProviderContainer& container,
                              std::function<void(const Event& event)> listener) const {
    return container.read(broadcast_)->listen(std::move(listener));
  }

  // Only the records of one kind.
  template <typename Record>
  engine::Subscription on(engine::ProviderContainer& container,
                          std::function<void(const Record& record)> listener) const {
    return listen(container, [listener = std::move(listener)](const Event& event) {
      if (const Record* record = std::get_if<Record>(&event)) listener(*record);
    });
  }

  // Publishes `event` in `container` as the stream does.
  void publish(engine::ProviderContainer& container, const Event& event) const {
    container.read(broadcast_)->emit(event);
  }

 private:
  std::string name_;
  std::vector<LiveEventRow<Event>> rows_;
  engine::Provider<Stream> broadcast_;
};

}  // namespace velmora::live
