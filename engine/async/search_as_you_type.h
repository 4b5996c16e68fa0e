#pragma once

// SearchAsYouType<T>: the search box of a list that searches while the user types.
//
//   SearchAsYouType<std::vector<Contact>> search_{
//       300ms, [this](std::string q) { return api_.searchContacts(q); },
//       [this](const std::string&, std::vector<Contact> found) { show(std::move(found)); },
//       [this](const std::string&, const std::exception_ptr& failure) { showError(failure); }};
//   void onChanged(std::string text) { search_.setQuery(std::move(text)); }
//   void onActivate() { search_.submit(); }   // Enter: no need to wait for the quiet period
//
// Each change restarts a quiet period; when it has passed, the search runs for the latest query. Only the
// latest search delivers: starting a new one tears the running one down first, so an older, slower answer
// can never replace a newer one, and cancel() (the box was cleared or closed) stops both the pending and the
// running search. A failure other than cancellation goes to `fail` (or, without one, to the task failure
// handler). Everything stops when the object is destroyed; the callbacks never run after that.

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/async/clock.h"
#include "engine/async/debouncer.h"
#include "engine/async/errors.h"
#include "engine/async/job_outcome.h"
#include "engine/async/settle.h"
#include "engine/async/task.h"

namespace velmora::engine {

template <typename T>
class SearchAsYouType {
 public:
  using Search = std::function<Task<T>(std::string query)>;
  using Deliver = std::function<void(const std::string& query, T result)>;
  using Fail = std::function<void(const std::string& query, const std::exception_ptr& failure)>;

  SearchAsYouType(Clock::Duration quiet, Search search, Deliver deliver, Fail fail = nullptr)
      : search_(std::move(search)), deliver_(std::move(deliver)), fail_(std::move(fail)), debouncer_(quiet) {}
  SearchAsYouType(const SearchAsYouType&) = delete;
  SearchAsYouType& operator=(const SearchAsYouType&) = delete;

  // The query changed: searches for it once the quiet period has passed.
  void setQuery(std::string query) {
    query_ = std::move(query);
    debouncer_.call([this, query = query_] { return run(query); });
  }
  // Searches for the current query now, whether or not a search is pending.
  void submit() {
    if (!debouncer_.pending()) debouncer_.call([this, query = query_] { return run(query); });
    debouncer_.flush();
  }
  // Stops the pending and the running search; nothing is delivered for them.
  void cancel() { debouncer_.cancel(); }

  const std::string& query() const { return query_; }
  bool searching() const { return searching_; }

 private:
  Task<void> run(std::string query) {
    // A run that is torn down (a newer one starts) ends its "searching" here too, before the newer one sets
    // it again.
    struct Searching {
      bool& flag;
      explicit Searching(bool& f) : flag(f) { flag = true; }
      ~Searching() { flag = false; }
    } searching(searching_);
    const JobOutcome<void> outcome = co_await settle(searchAndDeliver(query));
    if (!outcome.failed()) co_return;
    if (!fail_) std::rethrow_exception(outcome.error());
    fail_(query, outcome.error());
  }

  // A delivery that throws fails like the search.
  Task<void> searchAndDeliver(std::string query) {
    T result = co_await search_(query);
    deliver_(query, std::move(result));
  }

  Search search_;
  Deliver deliver_;
  Fail fail_;
  std::string query_;
  bool searching_ = false;
  Debouncer debouncer_;  // last: its runs use everything above
};

}  // namespace velmora::engine
