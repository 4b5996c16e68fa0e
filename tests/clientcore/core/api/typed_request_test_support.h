#pragma once

// Helpers of the typed request wrapper tests: canned answers and how a request ended, the kind of the
// HttpError it ended with, a request that must give up after exactly its time-out while a fake clock moves,
// one that the caller's token cancels, and a wrapper that is gone before the request it made runs.
//
//   expectOutcomes(service, kPath, {{"no content", 204, "", "Missing job budget evidence"}},
//                  [&] { return api->getJobBudget(target); });
//   expectGivesUpAfter(5s, service, api->getJobBudget(target));
//   expectCancelledByItsToken(service, cancel, api->getJobBudget(target, cancel));

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/cancel_token.h"
#include "engine/async/fake_clock.h"
#include "engine/async/task.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/models/contract_test_support.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

// The kind of the HttpError that `failure` holds; nothing for another failure or none.
inline std::optional<engine::http::HttpErrorKind> httpErrorKind(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    return error.kind();
  } catch (...) {
  }
  return std::nullopt;
}

// A handler that answers with `status` and the JSON text `body`, or with no body when it is empty.
inline FakeService::Handler answering(int status, std::string body) {
  return [status, body = std::move(body)](const RecordedRequest&, FakeReply& reply) {
    reply.status(status);
    if (!body.empty()) reply.body(body, "application/json");
  };
}

// A row of a table of answers: the status and the JSON text of the body ("" sends none) that the service
// answers with, and how the request must end (as outcomeOf says it).
struct AnswerCase {
  const char* name;
  int status;
  std::string body;
  std::string outcome;
};

// How `task` ended, in the words of a table row: `describe` of its value, the message of a FormatError,
// "type" for a JsonTypeError, "http <status>" for an HttpError.
template <typename T, typename Describe>
std::string outcomeOf(engine::Task<T> task, Describe describe) {
  try {
    return describe(runUntilDone(std::move(task)));
  } catch (const FormatError& error) {
    return error.what();
  } catch (const JsonTypeError&) {
    return "type";
  } catch (const engine::http::HttpError& error) {
    return "http " + std::to_string(error.statusCode().value_or(0));
  }
}

// The same, with "" for any value.
template <typename T>
std::string outcomeOf(engine::Task<T> task) {
  return outcomeOf(std::move(task), [](const T&) { return std::string(); });
}

// Serves the answer of each case at `path` in turn and expects the request that `ask()` makes to end as the
// case says.
template <typename Ask>
void expectOutcomes(FakeService& service, const std::string& path, const std::vector<AnswerCase>& cases,
                    Ask ask) {
  for (const AnswerCase& c : cases) {
    service.onGet(path, answering(c.status, c.body));
    EXPECT_EQ(outcomeOf(ask()), c.outcome) << c.name;
  }
}

// Runs `task` to its end: the kind of the HttpError it failed with, nothing for another end.
template <typename T>
std::optional<engine::http::HttpErrorKind> httpErrorKindOf(engine::Task<T> task) {
  auto request = startInBackground(std::move(task));
  if (!runMainLoopUntil([&] { return request->done; })) return std::nullopt;
  return httpErrorKind(request->error);
}

// Runs `task` on a fake clock against a service that answers too late: the request still runs 1 ms before
// `timeout` after it reached the service, and ends with a receive time-out at `timeout`.
template <typename T>
void expectGivesUpAfter(std::chrono::milliseconds timeout, const FakeService& service, engine::Task<T> task) {
  testing::FakeTime clock;
  const std::size_t before = service.requests().size();
  auto request = startInBackground(std::move(task));
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == before + 1; }));
  clock.advance(timeout - std::chrono::milliseconds(1));
  EXPECT_FALSE(request->done);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(runMainLoopUntil([&] { return request->done; }));
  EXPECT_EQ(httpErrorKind(request->error), engine::http::HttpErrorKind::receiveTimeout);
}

// Runs `task`, which was given `cancel`, against a service that answers too late, and cancels it once the
// request reached the service: it ends as cancelled and the connection is dropped.
template <typename T>
void expectCancelledByItsToken(const FakeService& service, engine::CancelToken& cancel,
                               engine::Task<T> task) {
  const std::size_t before = service.requests().size();
  const std::size_t abortedBefore = service.abortedCount();
  auto request = startInBackground(std::move(task));
  ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() == before + 1; }));
  cancel.cancel();
  ASSERT_TRUE(runMainLoopUntil([&] { return request->done; }));
  EXPECT_EQ(httpErrorKind(request->error), engine::http::HttpErrorKind::cancelled);
  EXPECT_THROW(std::rethrow_exception(request->error), engine::CancelledError);
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == abortedBefore + 1; }));
}

// The task of one call of a wrapper that no longer exists when the task starts: the wrapper is copied into
// storage of its own, `call` takes the task from it, the wrapper is destroyed and its bytes overwritten. A
// task that still reached the wrapper would follow the overwritten bytes and crash (under ASan as well).
// The storage stays with the task, so that nothing else takes its place meanwhile.
//
//   auto gone = callOnAGoneWrapper(JobBudgetApi(api->httpClient()),
//                                  [&](JobBudgetApi& wrapper) { return wrapper.status(target); });
//   runUntilDone(std::move(gone.task));
template <typename Wrapper, typename T>
struct GoneWrapperCall {
  struct Storage {
    alignas(Wrapper) std::byte bytes[sizeof(Wrapper)];
  };
  std::unique_ptr<Storage> storage;
  engine::Task<T> task;
};

template <typename Wrapper, typename Call>
auto callOnAGoneWrapper(const Wrapper& wrapper, Call call) {
  using Result = decltype(call(std::declval<Wrapper&>()));
  using Value = typename Result::value_type;
  auto storage = std::make_unique<typename GoneWrapperCall<Wrapper, Value>::Storage>();
  Wrapper* placed = new (storage->bytes) Wrapper(wrapper);
  Result task = call(*placed);
  placed->~Wrapper();
  std::memset(storage->bytes, 0xa5, sizeof storage->bytes);
  return GoneWrapperCall<Wrapper, Value>{std::move(storage), std::move(task)};
}

}  // namespace velmora::testing
