#pragma once

// whenAny(...): awaits several tasks that run at the same time, each as a child chain of the awaiting one
// (see task.h), and ends with the first of them to finish; the others are told to stop.
//
//   std::variant<Page, std::monostate> first = co_await whenAny(loadPage(), sleepFor(5s));
//   if (first.index() == 1) showSlowHint();
//   auto [index, reply] = co_await whenAny(std::move(mirrors));   // vector form: which one, and its value
//
// The first task to finish wins, with its value or its failure: the awaiting coroutine gets that value, or
// fails with that failure. Every other task's token is cancelled at that moment; they wind down in the
// background and their results are dropped. The tasks start in order, each running until its first
// suspension; once one has finished the later ones are not started at all. A task of type void gives
// std::monostate. The variadic form gives a variant whose index names the winner (duplicate types are fine);
// the vector form, which must not be empty, gives the winner's index and value.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/child_chain.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"

namespace velmora::engine {

namespace detail {

// The race of one whenAny(): remembers the winner and stops the rest. Owned by the awaiting frame; the
// children reach it weakly.
class Race {
 public:
  bool decided() const { return winner_.has_value(); }
  std::size_t winner() const { return *winner_; }
  const Wakeup& wakeup() const { return wakeup_; }

  void addAbandon(std::function<void()> abandon) { abandons_.push_back(std::move(abandon)); }

  void finished(std::size_t index) {
    if (winner_) return;
    winner_ = index;
    auto abandons = std::move(abandons_);
    for (const auto& abandon : abandons) abandon();
    wakeup_.fire();
  }

 private:
  std::optional<std::size_t> winner_;
  Wakeup wakeup_;
  std::vector<std::function<void()>> abandons_;
};

template <typename T>
std::shared_ptr<ChildOutcome<T>> startRacer(const std::shared_ptr<TaskContext>& context,
                                            const std::shared_ptr<Race>& race, std::size_t index,
                                            Task<T> task) {
  if (race->decided()) return nullptr;  // the unstarted task is destroyed here
  std::weak_ptr<Race> weak = race;
  auto outcome = startChild(
      context, std::move(task),
      [weak, index](const std::exception_ptr&) {
        if (auto shared = weak.lock()) shared->finished(index);
      },
      "whenAny");
  if (!outcome->finished) {
    std::weak_ptr<ChildOutcome<T>> weakOutcome = outcome;
    race->addAbandon([weakOutcome] {
      if (auto pending = weakOutcome.lock(); pending && !pending->finished) pending->abandon();
    });
  }
  return outcome;
}

template <std::size_t I, typename Variant, typename Outcomes>
Variant takeWinner(Outcomes& outcomes, std::size_t winner) {
  if constexpr (I + 1 < std::tuple_size_v<Outcomes>) {
    if (winner != I) return takeWinner<I + 1, Variant>(outcomes, winner);
  }
  return Variant(std::in_place_index<I>, std::get<I>(outcomes)->take());
}

template <typename... T, std::size_t... I>
auto startRacers(const std::shared_ptr<TaskContext>& context, const std::shared_ptr<Race>& race,
                 std::index_sequence<I...>, Task<T>... tasks) {
  // Braced initialisation starts the children left to right.
  return std::tuple<std::shared_ptr<ChildOutcome<T>>...>{startRacer(context, race, I, std::move(tasks))...};
}

}  // namespace detail

template <typename... T>
requires(sizeof...(T) > 0) Task<std::variant<ResultOf<T>...>> whenAny(Task<T>... tasks) {
  auto race = std::make_shared<detail::Race>();
  std::shared_ptr<detail::TaskContext> context = co_await detail::currentContext();
  auto outcomes = detail::startRacers(context, race, std::index_sequence_for<T...>{}, std::move(tasks)...);
  if (!race->decided()) co_await race->wakeup().wait();
  co_return detail::takeWinner<0, std::variant<ResultOf<T>...>>(outcomes, race->winner());
}

template <typename T>
Task<std::pair<std::size_t, ResultOf<T>>> whenAny(std::vector<Task<T>> tasks) {
  if (tasks.empty()) throw std::invalid_argument("whenAny() needs at least one task");
  auto race = std::make_shared<detail::Race>();
  std::shared_ptr<detail::TaskContext> context = co_await detail::currentContext();
  std::vector<std::shared_ptr<detail::ChildOutcome<T>>> outcomes;
  outcomes.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    outcomes.push_back(detail::startRacer(context, race, i, std::move(tasks[i])));
  }
  tasks.clear();
  if (!race->decided()) co_await race->wakeup().wait();
  const std::size_t winner = race->winner();
  co_return std::pair<std::size_t, ResultOf<T>>(winner, outcomes[winner]->take());
}

}  // namespace velmora::engine
