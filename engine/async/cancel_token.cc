#include "engine/async/cancel_token.h"

#include <utility>
#include <vector>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"

namespace velmora::engine {

struct CancelToken::Registration::State {
  State() : cancellable(g_cancellable_new()) {}
  ~State() { g_object_unref(cancellable); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  GCancellable* cancellable;
  bool cancelled = false;
  bool cancelling = false;
  std::uint64_t nextId = 1;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
};

CancelToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

CancelToken::Registration::~Registration() { reset(); }

void CancelToken::Registration::reset() {
  if (auto state = state_.lock(); state && id_ != 0) {
    if (state->cancelling) {
      // Cleared rather than erased: cancel() is walking the list right now.
      for (auto& entry : state->callbacks) {
        if (entry.first == id_) {
          entry.first = 0;
          entry.second = nullptr;
        }
      }
    } else {
      // Erased, so that a long-lived token with many short registrations does not grow without bound.
      std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == id_; });
    }
  }
  state_.reset();
  id_ = 0;
}

CancelToken::CancelToken() : state_(std::make_shared<Registration::State>()) {}

void CancelToken::cancel() const noexcept {
  auto state = state_;  // keeps the state alive while callbacks run
  if (state->cancelled) return;
  state->cancelled = true;
  state->cancelling = true;
  g_cancellable_cancel(state->cancellable);
  // Index-based: a callback may register or clear entries while we walk the list.
  for (std::size_t i = 0; i < state->callbacks.size(); ++i) {
    if (state->callbacks[i].first == 0) continue;
    auto callback = std::move(state->callbacks[i].second);
    state->callbacks[i].first = 0;
    if (!callback) continue;
    // A failing callback is reported and the others still run: each of them may be what stops a piece of
    // work, and cancel() is called from destructors, which must not throw.
    try {
      callback();
    } catch (...) {
      detail::reportFailure("cancel callback", describeException(std::current_exception()));
    }
  }
  state->callbacks.clear();
  state->cancelling = false;
}

bool CancelToken::isCancelled() const { return state_->cancelled; }

void CancelToken::throwIfCancelled() const {
  if (state_->cancelled) throw CancelledError();
}

GCancellable* CancelToken::gcancellable() const { return state_->cancellable; }

CancelToken::Registration CancelToken::onCancel(std::function<void()> callback) const {
  if (state_->cancelled) return {};
  const std::uint64_t id = state_->nextId++;
  state_->callbacks.emplace_back(id, std::move(callback));
  return Registration(state_, id);
}

}  // namespace velmora::engine
