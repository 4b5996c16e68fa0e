#pragma once

// Scroll views that ask their owner for the next page. PaginatedListView is a list built row by row (only the
// rows in and near view exist, see LazyRows) with a loading footer and optional views that replace an empty
// list; PaginatedScrollView applies the same rule to segments the caller stacks in one scrolling area. The
// owner (a feature's notifier, usually around an engine::PagedList) holds the items, whether there is more,
// whether a page is on its way, and the cursor; the views only decide when to call onLoadMore:
//  - on every scroll, while no page is on its way, there is more, and the view is within the load threshold
//    (200 px) of its far end (the bottom; the top of a reversed list). Calls repeat until the owner reports
//    loading; ignoring a call while a page is on its way is the owner's job (PagedList does).
//  - after the frame that follows an update with more to load and nothing loading, once per item count: a
//    page that does not fill the window pulls the next one without scrolling, and the next one after that if
//    it still does not.
//
//   PaginatedListView list({.itemBuilder = [this](std::size_t i) { return rowFor(state().items[i]); },
//                           .onLoadMore = [this] { notifier_.loadMore(); },
//                           .onRefresh = [this] { return notifier_.refreshed(); },
//                           .emptyBuilder = [this] { return emptyState(); }});
//   list.show(pagedListState);   // on every state the notifier hands on
//
// With onRefresh the list also refreshes from F5 and from scrolling past its top edge (a touchpad's pull),
// showing a refresh indicator until the refresh's task ends; a screen adds its own refresh button.
//
// The footer after the last row shows a spinner while there is more and a page is on its way, an invisible
// placeholder of the spinner's size otherwise (while there is more); when the owner's last page turns out
// empty the footer's room stays until the row count changes, so the list does not lose a row's height.
// With no rows, a replacement takes the list's place: the loading view while loading, the error view for an
// error, the empty view when there is nothing more; none of them, an empty scrolling area.

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/paged_list_state.h"

namespace velmora::widgets {

// The owner's side of the rule: whether there is more, whether a page is on its way, how many items there
// are; and the fill check's memory. Shared by both views.
class PageRequests {
 public:
  // `nearEnd` is the view's remaining extent below the threshold, or nothing without a position yet. The
  // fill check waits for the next frame of `view`'s window (and is scheduled again when the view is shown).
  PageRequests(Gtk::Widget& view, std::function<std::optional<bool>()> nearEnd,
               std::function<void()> onLoadMore);
  ~PageRequests();

  void update(std::size_t itemCount, bool hasMore, bool isLoading);
  // The scroll position changed.
  void scrolled();
  // Schedules the fill check after the next frame unless one is pending (with more and nothing loading).
  void scheduleFillCheck();
  bool fillCheckScheduled() const { return scheduled_; }
  bool hasMore() const { return hasMore_; }
  bool isLoading() const { return isLoading_; }
  std::size_t itemCount() const { return itemCount_; }

 private:
  void fillCheck();
  void stopWaiting();
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);

  Gtk::Widget& view_;
  std::function<std::optional<bool>()> nearEnd_;
  std::function<void()> onLoadMore_;
  std::size_t itemCount_ = 0;
  bool hasMore_ = false;
  bool isLoading_ = false;
  bool scheduled_ = false;
  long lastFillCheckCount_ = -1;
  sigc::connection scrollPending_;
  sigc::connection mapped_;
  GdkFrameClock* clock_ = nullptr;  // the clock whose next frame the check waits for, while it waits
  gulong afterPaint_ = 0;
};

struct PaginatedListOptions {
  // Builds the row of item i (a managed widget; the list destroys it when it scrolls far out of view).
  std::function<Gtk::Widget*(std::size_t index)> itemBuilder;
  // Names row i by the item it shows, so that a reload keeps the row being read in place (see LazyRows).
  std::function<std::string(std::size_t index)> itemKey;
  std::function<void()> onLoadMore;
  // Enables refreshing; the task ends when the refresh is done.
  std::function<engine::Task<void>()> onRefresh;
  Insets padding = {};
  bool reverse = false;
  double loadThreshold = 200;
  // The views that replace an empty list (each optional).
  std::function<Gtk::Widget*()> loadingBuilder;
  std::function<Gtk::Widget*(std::exception_ptr error)> errorBuilder;
  std::function<Gtk::Widget*()> emptyBuilder;
  // Where the refresh indicator rests below the top, past a floating page header's inset.
  int refreshIndicatorTop = 0;
};

class PaginatedListView : public Gtk::Overlay {
 public:
  explicit PaginatedListView(PaginatedListOptions options);
  ~PaginatedListView() override;

  // The owner's counts after every change: rows, whether another page can be loaded, whether a page is on
  // its way, and the last load's error.
  void update(std::size_t itemCount, bool hasMore, bool isLoading, std::exception_ptr error = nullptr);
  // The rows changed other than by being appended (a new first page): every row is built anew.
  void reload();
  // A paged list's state: its item count, more until its end, loading while a page is on its way, the error
  // of its last failed load; a first page that landed anew rebuilds the rows.
  template <typename Item>
  void show(const engine::PagedListState<Item>& state) {
    if (!state.loadingFirstPage && state.pages > 0 && state.generation != landedGeneration_) {
      landedGeneration_ = state.generation;
      reload();
    }
    update(state.items.size(), !state.atEnd, state.loading(),
           state.firstPageError ? state.firstPageError : state.nextPageError);
  }

  // Starts a refresh (as F5 does); nothing while one runs or without onRefresh.
  void refresh();
  bool refreshing() const { return refreshing_; }

  LazyRows& rows() { return rows_; }
  const LazyRows& rows() const { return rows_; }
  Gtk::ScrolledWindow& scroller() { return scroller_; }
  const PageRequests& requests() const { return requests_; }
  // The footer's spinner (running while a page is on its way) and whether the footer slot is there.
  Gtk::Spinner& footerSpinner() { return spinner_; }
  bool footerPresent() const { return rows_.footerPresent(); }
  Gtk::Widget& refreshIndicator() { return indicator_; }

 private:
  enum class Replacement { none, loading, error, empty };
  void updateReplacement();
  void updateFooter(bool hadMore, std::size_t previousCount);
  std::optional<bool> nearEnd() const;

  PaginatedListOptions options_;
  Gtk::ScrolledWindow scroller_;
  // Managed and owned by the scroller, which must outlive it (it still talks to the rows as it goes).
  LazyRows& rows_;
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner spinner_;
  Gtk::Box indicator_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner indicatorSpinner_;
  std::exception_ptr error_;
  Replacement replacement_ = Replacement::none;
  std::exception_ptr replacementError_;
  std::optional<std::size_t> keptFooterCount_;
  std::uint64_t landedGeneration_ = 0;
  bool refreshing_ = false;
  PageRequests requests_;
  engine::AliveToken alive_;
};

struct PaginatedScrollOptions {
  std::function<void()> onLoadMore;
  std::function<engine::Task<void>()> onRefresh;
  double loadThreshold = 200;
  int refreshIndicatorTop = 0;
};

class PaginatedScrollView : public Gtk::Overlay {
 public:
  // `segments` are stacked from the top (managed widgets; the view owns them).
  PaginatedScrollView(std::vector<Gtk::Widget*> segments, PaginatedScrollOptions options);
  ~PaginatedScrollView() override;

  void update(std::size_t itemCount, bool hasMore, bool isLoading);
  void refresh();
  bool refreshing() const { return refreshing_; }
  Gtk::ScrolledWindow& scroller() { return scroller_; }
  Gtk::Box& segments() { return segments_; }
  const PageRequests& requests() const { return requests_; }

 private:
  std::optional<bool> nearEnd() const;

  PaginatedScrollOptions options_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box segments_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box indicator_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner indicatorSpinner_;
  bool refreshing_ = false;
  PageRequests requests_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
