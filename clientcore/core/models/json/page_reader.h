#pragma once

// The one reader of list answers. The client asks for tens of items a page, yet a page answer can bring any
// number: its items are read into records only up to a bound (the rest are dropped before a record is made),
// an item that cannot be read costs that item, and what was dropped or skipped is logged once per page with
// its counts, never once per item. readPageAnswer reads a whole answer into its records on a worker thread,
// so that neither the records nor the freeing of a huge document stand on the main loop.
//
//   co_return co_await readPageAnswer(std::move(response), PageShape::object, [now](const nlohmann::json& a)
//   {
//     return callHistoryPageFromJson(a, now);   // which reads its "items" through readPageItems
//   });
//
// A reader that runs on the worker gets everything by value and touches no main-loop state; its page reports
// are collected there and logged when the records are back on the main loop. Called on the main loop
// directly, readPageItems logs at once.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/task.h"
#include "engine/http/http_response.h"
#include "engine/json/json_reader.h"

namespace velmora {

// The most items read from one page answer: well above the largest page the client asks for (200), far
// below what would hold the window or its memory.
inline constexpr std::size_t kPageItemBound = 1000;

// What one reading of a page's items left out.
struct PageReport {
  std::string list;
  std::size_t received = 0;
  // Items past the bound, dropped unread.
  std::size_t cut = 0;
  std::size_t unreadable = 0;
  // The first unreadable item's error (the reader's text names the path and the expected type, never a
  // value).
  std::string firstError;
};

// Hands a report to the collector of the thread's page answer, or logs it at once when there is none.
void reportPage(PageReport report);

// What an item that cannot be read costs: that item (counted in the page's report), or the whole page (the
// reader's error is thrown), as each list's reader has it.
enum class UnreadableItems { skip, refusePage };

// Reads the items of `items` (a JSON array) through `read(const nlohmann::json&)`, at most `bound` of them.
// `list` names the list in the log line.
template <typename Read>
auto readPageItems(const nlohmann::json& items, std::string_view list, UnreadableItems unreadable, Read read,
                   std::size_t bound = kPageItemBound) {
  using Record = std::decay_t<std::invoke_result_t<Read&, const nlohmann::json&>>;
  std::vector<Record> records;
  PageReport report{.list = std::string(list), .received = items.size()};
  const std::size_t kept = std::min(items.size(), bound);
  report.cut = items.size() - kept;
  records.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    try {
      records.push_back(read(items[i]));
    } catch (const std::exception& error) {
      if (unreadable == UnreadableItems::refusePage) {
        if (report.cut > 0) reportPage(std::move(report));
        throw;
      }
      if (report.unreadable++ == 0) report.firstError = error.what();
    }
  }
  if (report.cut > 0 || report.unreadable > 0) reportPage(std::move(report));
  return records;
}

// The same over a JsonReader's array, each element read with its path.
template <typename Read>
auto readPageElements(const engine::JsonReader& items, std::string_view list, UnreadableItems unreadable,
                      Read read, std::size_t bound = kPageItemBound) {
  if (!items.isArray()) items.fail("expected an array");
  std::size_t index = 0;
  return readPageItems(
      items.raw(), list, unreadable,
      [&](const nlohmann::json& item) {
        return read(engine::JsonReader(item, items.path() + "[" + std::to_string(index++) + "]"));
      },
      bound);
}

// The body an answer must have.
enum class PageShape { object, array };

namespace detail {
// Runs `read` over the body on the page readers' worker, frees the body there, and logs its page reports
// on the main loop once it is back.
engine::Task<void> readOnWorker(nlohmann::json body, std::function<void(const nlohmann::json&)> read);
// Whether the body is, or has as a member, a list longer than the page bound.
bool isLarge(const nlohmann::json& body);
// The answer's JSON body of that shape, taken out of the response; throws JsonTypeError otherwise.
nlohmann::json takeBody(engine::http::HttpResponse& response, PageShape shape);
}  // namespace detail

// Reads an answer's body of `shape` into `read(const nlohmann::json&)`'s result off the main loop; what the
// reader throws is thrown here.
template <typename Read>
auto readPageAnswer(engine::http::HttpResponse response, PageShape shape, Read read)
    -> engine::Task<std::decay_t<std::invoke_result_t<Read&, const nlohmann::json&>>> {
  using Result = std::decay_t<std::invoke_result_t<Read&, const nlohmann::json&>>;
  nlohmann::json body = detail::takeBody(response, shape);
  // A page of a usual size is read at once: the round trip to the worker would cost more than it saves.
  if (!detail::isLarge(body)) co_return read(body);
  auto result = std::make_shared<std::optional<Result>>();
  engine::Task<void> reading = detail::readOnWorker(
      std::move(body), [result, read = std::move(read)](const nlohmann::json& answer) mutable {
        result->emplace(read(answer));
      });
  co_await std::move(reading);
  co_return std::move(**result);
}

}  // namespace velmora
