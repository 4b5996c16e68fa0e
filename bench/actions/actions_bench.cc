// The actions lists' hot paths, each beside its baseline in the same run.
//
// Optimistic move: a categorised state of 5,000 items in its four sections; an action is marked done and
// then open again, so it moves from the pending to the completed section and back. *Notifier is the
// categorised notifier's own change (the two sections concerned edited, the rest copied as they stand);
// *Rebuild the baseline, which sorts every item of the state into its section again after each change.
//
// Series expansion: a daily 09:00 series over a year in Berlin (two daylight-saving changes), expanded into
// its starts. *Window is one expansion of the year's window, each start counted from the first one's date;
// *PerDay the baseline, which expands the whole series again from its first start for every day it adds, as
// a list rebuilt whole at each change would.
#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/api_session.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/models/actions/recurrence_config.h"
#include "clientcore/core/providers/categorized_actions_notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider_container.h"

namespace {

using velmora::ActionResponse;
using velmora::CategorizedActionsState;
namespace i18n = velmora::i18n;

// Nobody is signed in: the notifier's first load fails at once, without a request, and the state below
// stands.
class SignedOut : public velmora::ApiSession {
 public:
  velmora::engine::Task<std::optional<std::string>> accessToken() override { co_return std::nullopt; }
  std::int64_t tokenVersion() override { return 0; }
  velmora::engine::Task<bool> refresh() override { co_return false; }
  bool limitedToDeviceManagement() override { return false; }
  velmora::engine::Task<void> signOut(std::string) override { co_return; }
  void recentAuthenticationRequired() override {}
  void deviceManagementRequired() override {}
  velmora::engine::Task<void> deletionPending() override { co_return; }
  velmora::engine::Task<void> unauthorized() override { co_return; }
};

constexpr std::int64_t kNow = 1'750'000'000;  // June 2025

ActionResponse item(std::size_t n) {
  ActionResponse record;
  record.id = "i" + std::to_string(n);
  record.title = "Item " + std::to_string(n);
  record.category = "Category " + std::to_string(n % 12);
  const std::int64_t offset = static_cast<std::int64_t>(n) * 3'600;
  switch (n % 4) {
    case 0:  // upcoming event
      record.type = "event";
      record.eventTime = kNow + offset;
      record.durationMinutes = 30;
      break;
    case 1:  // past event
      record.type = "event";
      record.eventTime = kNow - offset;
      record.durationMinutes = 30;
      break;
    case 2:  // pending action
      record.type = "action";
      record.status = "open";
      record.dueDate = kNow + offset;
      break;
    default:  // completed action
      record.type = "action";
      record.status = "completed";
      record.dueDate = kNow - offset;
      break;
  }
  return record;
}

// The sections as the service hands them over: events by time (upcoming ascending, past descending), actions
// by due date.
CategorizedActionsState sectioned(const std::vector<ActionResponse>& items) {
  CategorizedActionsState state;
  for (const ActionResponse& record : items) {
    if (record.isEvent()) {
      (record.eventTime.value_or(0) >= kNow ? state.futureEvents : state.pastEvents).push_back(record);
    } else {
      (record.isCompleted() ? state.completedActions : state.pendingActions).push_back(record);
    }
  }
  const auto byTime = [](const ActionResponse& a, const ActionResponse& b) {
    return a.eventTime.value_or(0) < b.eventTime.value_or(0);
  };
  const auto byDue = [](const ActionResponse& a, const ActionResponse& b) {
    return a.dueDate.value_or(0) < b.dueDate.value_or(0);
  };
  std::stable_sort(state.futureEvents.begin(), state.futureEvents.end(), byTime);
  std::stable_sort(state.pastEvents.begin(), state.pastEvents.end(),
                   [&](const ActionResponse& a, const ActionResponse& b) { return byTime(b, a); });
  std::stable_sort(state.pendingActions.begin(), state.pendingActions.end(), byDue);
  std::stable_sort(state.completedActions.begin(), state.completedActions.end(), byDue);
  state.loadedOnce = true;
  state.hasMore = false;
  return state;
}

class SeededLists : public velmora::CategorizedActionsNotifier {
 public:
  using CategorizedActionsNotifier::CategorizedActionsNotifier;
  void seed(CategorizedActionsState next) { setState(std::move(next)); }
  // The baseline's change: every item of the state taken out, the one record replaced, all sorted again.
  void rebuildWith(const ActionResponse& changed) {
    std::vector<ActionResponse> all;
    all.reserve(state().singleCategoryCount());
    for (const auto* section :
         {&state().futureEvents, &state().pastEvents, &state().pendingActions, &state().completedActions}) {
      for (const ActionResponse& record : *section) all.push_back(record.id == changed.id ? changed : record);
    }
    setState(sectioned(all));
  }
};

struct Lists {
  static constexpr std::size_t kItems = 5'000;

  Lists() {
    std::vector<ActionResponse> items;
    for (std::size_t n = 0; n < kItems; ++n) items.push_back(item(n));
    lists().seed(sectioned(items));
    moved = *lists().state().find("i2002");  // a pending action in the middle of its section
  }
  SeededLists& lists() { return container.read(provider.notifier()); }

  velmora::engine::ProviderContainer container;
  std::shared_ptr<velmora::ApiClient> api = std::make_shared<velmora::ApiClient>(
      container, std::make_shared<SignedOut>(),
      velmora::ApiClientSettings{.baseUrl = "http://127.0.0.1:9/api/v1"});
  const velmora::engine::NotifierProvider<SeededLists> provider{
      "seededListsProvider", [this](velmora::engine::Ref& ref) {
        return std::make_unique<SeededLists>(ref, std::make_shared<velmora::ActionsService>(api));
      }};
  ActionResponse moved;
};

void BM_OptimisticMoveNotifier(benchmark::State& state) {
  Lists fixture;
  SeededLists& lists = fixture.lists();
  for (auto _ : state) {
    lists.completeItemOptimistically(fixture.moved.id);
    lists.uncompleteItemOptimistically(fixture.moved.id);
  }
  if (lists.state().singleCategoryCount() != Lists::kItems) state.SkipWithError("an item was lost");
}

void BM_OptimisticMoveRebuild(benchmark::State& state) {
  Lists fixture;
  SeededLists& lists = fixture.lists();
  const ActionResponse done = fixture.moved.copyWith(std::nullopt, "completed");
  for (auto _ : state) {
    lists.rebuildWith(done);
    lists.rebuildWith(fixture.moved);
  }
  if (lists.state().singleCategoryCount() != Lists::kItems) state.SkipWithError("an item was lost");
}

BENCHMARK(BM_OptimisticMoveNotifier);
BENCHMARK(BM_OptimisticMoveRebuild);

class Berlin {
 public:
  Berlin() : saved_(icu::TimeZone::createDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
  }
  ~Berlin() { icu::TimeZone::adoptDefault(saved_); }
  Berlin(const Berlin&) = delete;
  Berlin& operator=(const Berlin&) = delete;

 private:
  icu::TimeZone* saved_;
};

velmora::RecurrenceConfig dailyRule() {
  velmora::RecurrenceConfig rule;
  rule.frequency = velmora::RecurrenceFrequency::daily;
  return rule;
}

void BM_DailySeriesWindow(benchmark::State& state) {
  const Berlin zone;
  const velmora::RecurrenceConfig rule = dailyRule();
  const velmora::ActionTime first = i18n::localTime({.year = 2025, .month = 1, .day = 1, .hour = 9});
  const velmora::ActionTime end = i18n::localTime({.year = 2025, .month = 12, .day = 31, .hour = 23});
  for (auto _ : state) benchmark::DoNotOptimize(velmora::recurrenceOccurrences(rule, first, end));
  if (velmora::recurrenceOccurrences(rule, first, end).size() != 365) state.SkipWithError("not a year");
}

void BM_DailySeriesPerDay(benchmark::State& state) {
  const Berlin zone;
  const velmora::RecurrenceConfig rule = dailyRule();
  const velmora::ActionTime first = i18n::localTime({.year = 2025, .month = 1, .day = 1, .hour = 9});
  for (auto _ : state) {
    std::vector<velmora::ActionTime> starts;
    for (int day = 1; day <= 365; ++day) {
      const velmora::ActionTime dayEnd = i18n::localTime({.year = 2025, .month = 1, .day = day, .hour = 23});
      starts = velmora::recurrenceOccurrences(rule, first, dayEnd);
    }
    benchmark::DoNotOptimize(starts);
  }
}

BENCHMARK(BM_DailySeriesWindow);
BENCHMARK(BM_DailySeriesPerDay);

}  // namespace
