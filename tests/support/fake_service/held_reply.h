#pragma once

// HeldReply: an answer the test lets go, for tests that look at what shows while a request is on its way.
// A reply delayed by a fixed real time races the test on a busy machine (the tap's own settling can outlast
// the delay, and the state the test wants to see is gone by the time it looks); a held one waits for the
// test however long that takes.
//
//   testing::HeldReply refusal;
//   service.onPost("/api/v1/me/profile", [refusal](const RecordedRequest&, FakeReply& reply) {
//     refusal.hold(reply, 500);
//   });
//   tapName("...");
//   waitFor([&] { return refusal.arrived(); });
//   EXPECT_...(what shows while the request is on its way);
//   refusal.answer({{"error", "Try later"}});
//   waitFor([&] { return what shows after the answer; });
//
// What the handler sets on the reply, before or after holding it, is kept. Nothing goes back until the test
// answers (with a JSON body of its own, or with what the handler set) or drops (the connection is closed
// without an answer), just as a delayed reply would, only at the test's word. Held requests are let go oldest
// first. A HeldReply is a handle: copies share the held requests, so a handler captures it by value. A held
// request does not keep the service busy (FakeService::busy): the client's other requests and a test's
// FakeTime go on meanwhile.

#include <cstddef>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

class HeldReply {
 public:
  // In a handler: keeps `reply` back until the test lets it go, with `status` when the test gives the body.
  void hold(FakeReply& reply, std::optional<int> status = std::nullopt) const {
    held_->push_back({reply.hold(), status});
  }

  // Whether a request was taken and waits for the test (neither let go nor left by its client).
  bool arrived() const { return waiting() > 0; }
  // How many held requests wait for the test.
  std::size_t waiting() const {
    forgetGone();
    return held_->size();
  }

  // Lets the oldest waiting request go with `body` as its JSON answer (the held status, else 200).
  void answer(const nlohmann::json& body) const {
    letGo([&body](FakeReply& reply, std::optional<int> status) { reply.json(body, status.value_or(200)); });
  }
  // Lets the oldest waiting request go with what its handler set on the reply.
  void answer() const {
    letGo([](FakeReply& reply, std::optional<int> status) {
      if (status) reply.status(*status);
    });
  }
  // Closes the oldest waiting request's connection without an answer.
  void drop() const {
    letGo([](FakeReply& reply, std::optional<int>) { reply.drop(); });
  }

 private:
  struct Held {
    std::shared_ptr<FakeHeld> request;
    std::optional<int> status;
  };

  void forgetGone() const {
    std::erase_if(*held_, [](const Held& held) { return !held.request->waiting(); });
  }
  template <typename Fill>
  void letGo(const Fill& fill) const {
    forgetGone();
    if (held_->empty()) return;
    const Held next = held_->front();
    held_->pop_front();
    next.request->release([&](FakeReply& reply) { fill(reply, next.status); });
  }

  std::shared_ptr<std::deque<Held>> held_ = std::make_shared<std::deque<Held>>();
};

}  // namespace velmora::testing
