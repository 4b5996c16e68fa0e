#pragma once

// What the benchmarks that drive the whole window serve in place of the demo account's answers: long lists
// of items in the shapes the service sends, handed out in pages as the service does, and an event stream
// that stays open and quiet.
//
//   service.onGet(std::string(bench::kApi) + "/me/conversations",
//                 bench::paged(bench::conversationItems(1000), "items", "nextCursor", 20));

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::bench {

using nlohmann::json;
using testing::FakeReply;
using testing::FakeService;
using R = const testing::RecordedRequest&;

inline constexpr const char* kApi = "/api/v1";

inline std::string iso(std::int64_t seconds) {
  const std::time_t at = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

inline std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

inline std::string padded(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", i);
  return text;
}

// A distinct number per item: +1 312 555 and four digits.
inline std::string phoneOf(int i) { return "+1312555" + padded(i % 10000); }

inline std::optional<std::string> queryOf(R request, const std::string& name) {
  for (const auto& [key, value] : request.query)
    if (key == name) return value;
  return std::nullopt;
}

using Items = std::shared_ptr<const std::vector<json>>;

// Pages of `items` as the service hands them out: as many as the request's `limit` asks for (`fallback`
// without one) from the index its cursor names, under `itemsKey`, the next cursor under `nextKey` (null at
// the end), and `extra` beside them. With `oversize` above 1, each page holds that many times what was asked,
// as a service does that sends 200 when 50 were asked.
inline FakeService::Handler paged(Items items, std::string itemsKey, std::string nextKey,
                                  std::size_t fallback, json extra = json::object(),
                                  std::size_t oversize = 1) {
  return [=](R request, FakeReply& reply) {
    const std::size_t limit =
        (queryOf(request, "limit") ? std::stoul(*queryOf(request, "limit")) : fallback) * oversize;
    const std::size_t from = queryOf(request, "cursor") ? std::stoul(*queryOf(request, "cursor")) : 0;
    json page = extra;
    page[itemsKey] = json::array();
    for (std::size_t i = from; i < std::min(items->size(), from + limit); ++i)
      page[itemsKey].push_back((*items)[i]);
    page[nextKey] = from + limit < items->size() ? json(std::to_string(from + limit)) : json();
    reply.json(page);
  };
}

inline Items made(int count, const std::function<json(int)>& item) {
  auto all = std::make_shared<std::vector<json>>();
  all->reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all->push_back(item(i));
  return all;
}

// The feed's conversations, newest first, half an hour apart.
inline Items conversationItems(int count) {
  static const char* const kTypes[] = {"inbound_ai_answered", "outbound_calls", "inbound_calls",
                                       "voice_notes",         "voice_mail",     "ai_talk"};
  const std::int64_t at = now();
  return made(count, [at](int i) {
    return json{
        {"ConversationId", "cv-bench-" + std::to_string(i)},
        {"Title", "Conversation " + std::to_string(i) + ": a cleaning booked for Thursday"},
        {"conversation_type", kTypes[i % 6]},
        {"Actor", phoneOf(i)},
        {"CreatedAt", iso(at - 600 - i * 1800)},
        {"DurationSeconds", 60 + i % 300},
        {"TranscriptSummary", "The caller asked to move the appointment and the assistant booked it."}};
  });
}

// The account's event stream stays open and quiet: the demo account's happenings (a new conversation, a
// text, a call task calling, a ring) would land in the list being measured.
inline void serveQuietEvents(FakeService& service) {
  auto streams = std::make_shared<std::vector<std::shared_ptr<velmora::testing::FakeStream>>>();
  service.onGet(std::string(kApi) + "/me/events/stream",
                [streams](R, FakeReply& reply) { streams->push_back(reply.stream()); });
}

}  // namespace velmora::bench
