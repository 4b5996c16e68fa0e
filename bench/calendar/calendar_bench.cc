// The calendar's hot paths, each beside its baseline in the same run.
//
// Week layout: a week of `range(0)` events, many overlapping, laid out day by day. *Groups is the grid's own
// layout (one pass over the day's items in start order); *AllPairs the naive baseline, which joins every
// overlapping pair into groups before it places the columns.
//
// Live merge: twelve cached months of 300 items each; one live record moves to another day. *Merge is the
// notifier's applyServerItem (the two months concerned are copied, the rest shared); *MonthRebuild the
// baseline, which builds the month the record lands in again from all of its items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/timeline_layout.h"
#include "engine/state/provider_container.h"

namespace {

using velmora::calendar::CalendarItem;
using velmora::calendar::CalendarMonthData;
using velmora::calendar::CalendarSource;
using velmora::calendar::CalendarState;
using velmora::calendar::TimelineBlock;
namespace i18n = velmora::i18n;

CalendarItem eventAt(int year, int month, int day, int minute, int length, std::size_t n) {
  CalendarItem item;
  item.id = "e" + std::to_string(n);
  item.kind = "event";
  item.title = "Event " + std::to_string(n);
  item.startTime = i18n::localInstant(year, month, day, 8, minute);
  item.durationMinutes = length;
  item.allDay = false;
  return item;
}

// A week of `count` events from 08:00, starting every 7 minutes or so and lasting 30 to 120 minutes, so that
// most of a day's items overlap others.
std::vector<std::vector<CalendarItem>> week(std::size_t count) {
  std::vector<std::vector<CalendarItem>> days(7);
  for (std::size_t n = 0; n < count; ++n) {
    const int day = static_cast<int>(n % 7);
    const int slot = static_cast<int>(n / 7);
    days[day].push_back(eventAt(2025, 3, 24 + day, (slot * 7) % 600, 30 + static_cast<int>(n * 37 % 91), n));
  }
  for (auto& items : days) std::stable_sort(items.begin(), items.end(), velmora::calendar::itemOrder);
  return days;
}

// The baseline: every pair compared, overlapping ones joined (union-find), then each group's members placed
// in start order into equal columns.
std::vector<TimelineBlock> allPairsLayout(const std::vector<CalendarItem>& items, double hourHeight,
                                          double minHeight, double left, double width) {
  const std::size_t n = items.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (items[i].startTime < velmora::calendar::timelineEnd(items[j]) &&
          items[j].startTime < velmora::calendar::timelineEnd(items[i]))
        parent[root(i)] = root(j);
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < n; ++i) groups[root(i)].push_back(i);
  std::vector<TimelineBlock> blocks;
  for (const auto& [key, members] : groups) {
    const double column = width / static_cast<double>(members.size());
    for (std::size_t c = 0; c < members.size(); ++c) {
      const CalendarItem& item = items[members[c]];
      const i18n::LocalDateTime at = i18n::localDateTimeOf(item.startTime);
      const double top = (at.hour + at.minute / 60.0) * hourHeight;
      const double height = std::max(minHeight, item.durationMinutes.value_or(30) / 60.0 * hourHeight);
      blocks.push_back({members[c], left + column * static_cast<double>(c), top, column, height});
    }
  }
  return blocks;
}

void BM_WeekLayoutGroups(benchmark::State& state) {
  const auto days = week(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& items : days)
      benchmark::DoNotOptimize(velmora::calendar::layoutTimelineBlocks(items, 50, 18, 1, 140));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WeekLayoutAllPairs(benchmark::State& state) {
  const auto days = week(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& items : days) benchmark::DoNotOptimize(allPairsLayout(items, 50, 18, 1, 140));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_WeekLayoutGroups)->Arg(500);
BENCHMARK(BM_WeekLayoutAllPairs)->Arg(500);

// Twelve months of 2025 in the cache, 300 items each over the month's days.
class SeededCalendar : public velmora::calendar::CalendarNotifier {
 public:
  using CalendarNotifier::CalendarNotifier;
  void seed() {
    CalendarState next = state();
    std::size_t n = 0;
    for (int month = 1; month <= 12; ++month) {
      auto data = std::make_shared<CalendarMonthData>();
      data->month = i18n::localMidnight({2025, month, 1});
      for (int k = 0; k < 300; ++k) {
        const int day = 1 + k % 28;
        data->items[day].push_back(eventAt(2025, month, day, (k * 13) % 600, 45, n++));
      }
      for (auto& [day, items] : data->items)
        std::stable_sort(items.begin(), items.end(), velmora::calendar::itemOrder);
      next.monthCache[velmora::calendar::monthKeyOf(i18n::LocalDate{2025, month, 1})] = std::move(data);
    }
    setState(std::move(next));
  }
};

// Made by the container, as the notifier reads its providers in a provider body.
const velmora::engine::NotifierProvider<SeededCalendar> seededCalendarProvider{"seededCalendarProvider"};

CalendarSource movedRecord(int day) {
  CalendarSource record;
  record.type = "event";
  record.id = "e1500";  // an item of June
  record.title = "Moved";
  record.durationMinutes = 45;
  record.eventTime = std::chrono::duration_cast<std::chrono::seconds>(
                         i18n::localInstant(2025, 6, day, 10, 0).time_since_epoch())
                         .count();
  return record;
}

void BM_LiveMergeMerge(benchmark::State& state) {
  velmora::engine::ProviderContainer container;
  SeededCalendar& calendar = container.read(seededCalendarProvider.notifier());
  calendar.seed();
  int day = 1;
  for (auto _ : state) {
    day = day % 28 + 1;
    calendar.applyServerItem(movedRecord(day));
  }
}

void BM_LiveMergeMonthRebuild(benchmark::State& state) {
  velmora::engine::ProviderContainer container;
  SeededCalendar& calendar = container.read(seededCalendarProvider.notifier());
  calendar.seed();
  const std::string key = velmora::calendar::monthKeyOf(i18n::LocalDate{2025, 6, 1});
  int day = 1;
  for (auto _ : state) {
    day = day % 28 + 1;
    // Every item of the month taken out and placed again, each day sorted anew.
    const std::optional<CalendarItem> moved = CalendarItem::fromSource(movedRecord(day));
    std::vector<CalendarItem> all;
    for (const auto& [d, items] : calendar.state().monthCache.at(key)->items)
      for (const CalendarItem& item : items)
        if (item.id != moved->id) all.push_back(item);
    all.push_back(*moved);
    auto rebuilt = std::make_shared<CalendarMonthData>();
    for (const CalendarItem& item : all)
      rebuilt->items[i18n::localDateOf(item.startTime).day].push_back(item);
    for (auto& [d, items] : rebuilt->items)
      std::stable_sort(items.begin(), items.end(), velmora::calendar::itemOrder);
    benchmark::DoNotOptimize(rebuilt);
  }
}

BENCHMARK(BM_LiveMergeMerge);
BENCHMARK(BM_LiveMergeMonthRebuild);

}  // namespace
