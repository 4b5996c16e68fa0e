#pragma once

// Notifier<S>: the base of a notifier, an object that owns a piece of state and the operations on it. The
// state is an immutable value: operations build the next one (copy, change, assign) and setState() it. An
// equal state (==) notifies nobody.
//
// A NotifierProvider makes the notifier on first read, with a Ref of that computation, and replaces it when
// the provider is invalidated or a provider its factory watched changes. From then on the old notifier is no
// longer mounted: its setState() does nothing, the subscriptions it made through its Ref have ended, its
// onDispose() actions have run, and its coroutines have been torn down while it was still whole: those it
// started with spawn(task, alive()), and its operations that others await or spawned (see below). The
// container destroys it afterwards (at the latest at the end of the turn). Its destructor must not use the
// Ref any more; cleanup that needs other providers goes to ref().onDispose().
// Operations read other providers with ref().read(); a ref().watch() adds a dependency to the notifier's
// computation, so a change of that provider replaces the notifier.
//
//   class SidebarStateNotifier : public engine::Notifier<SidebarState> {
//    public:
//     explicit SidebarStateNotifier(engine::Ref ref) : Notifier(std::move(ref), SidebarState{}) {
//       engine::spawn(loadCollapsedState(), alive());
//     }
//     void setPhoneSubIndex(int index) {
//       if (index >= 0 && index <= 2) setState(state().withPhoneSubIndex(index));
//     }
//   };
//
// Its operations belong to it: a notifier is a TaskOwner, so a member coroutine that a screen starts
// (spawn(notifier.refresh(), alive_), or co_await notifier.save() inside the screen's own coroutine) runs as
// a chain that the notifier owns as well as the screen. When the notifier is replaced first, that chain is
// torn down and the screen's await fails with CancelledError; it never resumes into a freed notifier.
//
// Work that must land whatever the screen does next (the roll-back of a refused change, the reload after a
// save) goes through runOwnWork(): it runs as the notifier's own chain (runOwned), which the screen only
// waits for, and while it runs it also keeps an auto-dispose notifier alive (Ref::keepAlive), released at
// its end however it ends.
//
//   engine::Task<bool> ProfileNotifier::save(Update update) {
//     return runOwnWork(send(std::move(update)), "profile update");
//   }

#include <memory>
#include <string_view>
#include <utility>

#include "engine/async/alive_token.h"
#include "engine/async/run_owned.h"
#include "engine/async/task.h"
#include "engine/state/detail/value_element.h"
#include "engine/state/ref.h"

namespace velmora::engine {

namespace detail {
template <typename N>
class NotifierElement;

// What a notifier tells its provider's state.
class NotifierHost {
 public:
  virtual void notifierStateChanged() = 0;

 protected:
  ~NotifierHost() = default;
};
}  // namespace detail

template <typename S>
class Notifier : public TaskOwner {
 public:
  using State = S;

  Notifier(Ref ref, S initial) : ref_(std::move(ref)), state_(std::move(initial)) {}
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;
  ~Notifier() override = default;

  std::weak_ptr<detail::OwnerState> taskLifetime() const final { return alive_.lifetime(); }

  const S& state() const { return state_; }
  // Still the provider's current notifier.
  bool mounted() const { return ref_.mounted(); }

 protected:
  void setState(S next) {
    if (!ref_.mounted()) return;
    if (detail::equalValues(state_, next)) return;
    state_ = std::move(next);
    if (host_) host_->notifierStateChanged();
  }
  // Changes the state where it stands, for a state that events change faster than it could be copied per
  // change (a live buffer): `change(state)` edits it and returns whether it changed anything; the provider
  // hears of it like of a setState(). The notifier keeps its values immutable for everyone else: what it
  // edits so must be its own, never shared with a value already handed out (copy on write: a part that a
  // reader, a listener or a delivered copy still holds is replaced, not edited).
  template <typename F>
  void updateState(F&& change) {
    if (!ref_.mounted()) return;
    if (!std::forward<F>(change)(state_)) return;
    if (host_) host_->notifierStateChanged();
  }

  Ref& ref() { return ref_; }
  // The owner of the coroutines this notifier starts: spawn(task, alive()).
  AliveToken& alive() { return alive_; }

  // Runs `work` as this notifier's own, holding the notifier until it ends (see above).
  template <typename T>
  Task<T> runOwnWork(Task<T> work, std::string_view label) {
    return runOwned(alive_, heldWhileRunning(ref_.keepAlive(), std::move(work)), label);
  }

 private:
  template <typename N>
  friend class detail::NotifierElement;

  template <typename T>
  static Task<T> heldWhileRunning(KeepAliveLink link, Task<T> work) {
    // Destroying a link keeps what it held; the end of the work lets it go.
    struct Release {
      KeepAliveLink& link;
      ~Release() { link.close(); }
    } release{link};
    co_return co_await std::move(work);
  }

  Ref ref_;
  S state_;
  detail::NotifierHost* host_ = nullptr;
  AliveToken alive_;
};

}  // namespace velmora::engine
