#pragma once

// whenAll(...): awaits several tasks that run at the same time, each as a child chain of the awaiting one
// (see task.h), and returns all their results.
//
//   auto [profile, numbers] = co_await whenAll(loadProfile(), loadNumbers());   // std::tuple
//   std::vector<Page> pages = co_await whenAll(std::move(pageTasks));            // same order as the tasks
//
// The first failure wins: the awaiting coroutine fails with it at once, the other tasks' tokens are
// cancelled, and they finish in the background with their results dropped. A task of type void gives
// std::monostate in the tuple form; the vector form of void tasks gives nothing. The tasks start in order,
// each running until its first suspension; once one has failed the later ones are not started at all.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/child_chain.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"

namespace velmora::engine {

namespace detail {

// Counts the children of one whenAll() and wakes the awaiting coroutine on the first failure or the last
// success. Owned by the awaiting frame; the children reach it weakly.
class ChildGroup {
 public:
  explicit ChildGroup(std::size_t count) : remaining_(count) {}

  bool failed() const { return static_cast<bool>(failure_); }
  const std::exception_ptr& failure() const { return failure_; }
  const Wakeup& wakeup() const { return wakeup_; }

  // How to stop a started child that is still running when a sibling fails.
  void addAbandon(std::function<void()> abandon) { abandons_.push_back(std::move(abandon)); }

  void childFinished(const std::exception_ptr& error) {
    --remaining_;
    if (error && !failure_) {
      failure_ = error;
      auto abandons = std::move(abandons_);
      for (const auto& abandon : abandons) abandon();
      wakeup_.fire();
    } else if (remaining_ == 0 && !failure_) {
      wakeup_.fire();
    }
  }

  // A child that was never started counts as finished.
  void skipped() { --remaining_; }

 private:
  std::size_t remaining_;
  std::exception_ptr failure_;
  Wakeup wakeup_;
  std::vector<std::function<void()>> abandons_;
};

template <typename T>
std::shared_ptr<ChildOutcome<T>> startGroupChild(const std::shared_ptr<TaskContext>& context,
                                                 const std::shared_ptr<ChildGroup>& group, Task<T> task) {
  if (group->failed()) {
    group->skipped();
    return nullptr;  // the unstarted task is destroyed here
  }
  std::weak_ptr<ChildGroup> weak = group;
  auto outcome = startChild(
      context, std::move(task),
      [weak](const std::exception_ptr& error) {
        if (auto shared = weak.lock()) shared->childFinished(error);
      },
      "whenAll");
  if (!outcome->finished) {
    std::weak_ptr<ChildOutcome<T>> weakOutcome = outcome;
    group->addAbandon([weakOutcome] {
      if (auto pending = weakOutcome.lock(); pending && !pending->finished) pending->abandon();
    });
  }
  return outcome;
}

}  // namespace detail

template <typename... T>
Task<std::tuple<ResultOf<T>...>> whenAll(Task<T>... tasks) {
  auto group = std::make_shared<detail::ChildGroup>(sizeof...(T));
  std::shared_ptr<detail::TaskContext> context = co_await detail::currentContext();
  // Braced initialisation starts the children left to right.
  std::tuple<std::shared_ptr<detail::ChildOutcome<T>>...> outcomes{
      detail::startGroupChild(context, group, std::move(tasks))...};
  if (sizeof...(T) > 0) co_await group->wakeup().wait();
  if (group->failed()) std::rethrow_exception(group->failure());
  co_return std::apply([](auto&... outcome) { return std::tuple<ResultOf<T>...>(outcome->take()...); },
                       outcomes);
}

template <typename T>
Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> whenAll(std::vector<Task<T>> tasks) {
  auto group = std::make_shared<detail::ChildGroup>(tasks.size());
  std::shared_ptr<detail::TaskContext> context = co_await detail::currentContext();
  std::vector<std::shared_ptr<detail::ChildOutcome<T>>> outcomes;
  outcomes.reserve(tasks.size());
  for (auto& task : tasks) outcomes.push_back(detail::startGroupChild(context, group, std::move(task)));
  tasks.clear();
  if (!outcomes.empty()) co_await group->wakeup().wait();
  if (group->failed()) std::rethrow_exception(group->failure());
  if constexpr (!std::is_void_v<T>) {
    std::vector<T> results;
    results.reserve(outcomes.size());
    for (auto& outcome : outcomes) results.push_back(outcome->take());
    co_return results;
  }
}

}  // namespace velmora::engine
