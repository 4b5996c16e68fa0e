/*
 * Decides when a scrolling view asks its owner for another page, and shows the owner's state
 * around the rows. An owner's update stores its counts in PageRequests and books a check for after
 * the next painted frame; scroll movement takes a second path through an idle callback. Both paths
 * ask the view's nearEnd and call onLoadMore when it answers true. The list view also derives its
 * footer and replacement from those stored counts. Both views share one refresh routine, whose
 * flag and indicator last as long as the refresh task.
 */
#include "clientcore/core/widgets/paginated_list_view.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/viewport.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/page_frame.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

// With the footer's margins of 16 above and below, the footer slot takes at least 24 + 16 + 16 =
// 56 pixels.
constexpr int kSpinnerSize = 24;
// How far below its resting place the refresh indicator appears (the pull's displacement).
constexpr int kRefreshDisplacement = 40;

void setUpIndicator(Gtk::Overlay& overlay, Gtk::Box& indicator, Gtk::Spinner& spinner, int top) {
  theme::setCssClass(indicator, theme::css::kRefreshIndicator);
  indicator.set_halign(Gtk::ALIGN_CENTER);
  indicator.set_valign(Gtk::ALIGN_START);
  indicator.set_margin_top(top + kRefreshDisplacement);
  spinner.set_size_request(20, 20);
  indicator.pack_start(spinner, Gtk::PACK_SHRINK);
  overlay.add_overlay(indicator);
  overlay.set_overlay_pass_through(indicator, true);
  // The views' constructors end with show_all, which would otherwise reveal the indicator before a
  // refresh begins.
  indicator.set_no_show_all(true);
  indicator.hide();
}

// Runs the owner's refresh with the indicator up; `refreshing` says whether one runs.
void startRefresh(const std::function<engine::Task<void>()>& onRefresh, bool& refreshing, Gtk::Box& indicator,
                  Gtk::Spinner& spinner, engine::AliveToken& alive) {
  if (!onRefresh || refreshing) return;
  refreshing = true;
  indicator.show();
  // show_all passed over the indicator together with its child, so the spinner needs a show of its
  // own.
  spinner.show();
  spinner.start();
  // What the coroutine needs comes in as parameters, which live in its frame; captures would die
  // with the temporary lambda once this statement ends.
  engine::spawn(
      [](engine::Task<void> task, bool* refreshing, Gtk::Box* indicator,
         Gtk::Spinner* spinner) -> engine::Task<void> {
        // The indicator goes when the refresh ends, whether it succeeded or not; a failure is the owner's to
        // report (its state carries the error) and is logged by spawn.
        struct Done {
          bool* refreshing;
          Gtk::Box* indicator;
          Gtk::Spinner* spinner;
          ~Done() {
            *refreshing = false;
            spinner->stop();
            indicator->hide();
          }
        } done{refreshing, indicator, spinner};
        co_await std::move(task);
      }(onRefresh(), &refreshing, &indicator, &spinner),
      alive, "list refresh");
}

}  // namespace

PageRequests::PageRequests(Gtk::Widget& view, std::function<std::optional<bool>()> nearEnd,
                           std::function<void()> onLoadMore)
    : view_(view), nearEnd_(std::move(nearEnd)), onLoadMore_(std::move(onLoadMore)) {
  mapped_ = view_.signal_map().connect([this] { scheduleFillCheck(); });
}

// The view outlives this object, which is its member, and the callbacks hold a bare `this`, so
// they are cut here.
PageRequests::~PageRequests() {
  scrollPending_.disconnect();
  mapped_.disconnect();
  stopWaiting();
}

// Disconnects before giving up the reference that scheduleFillCheck took. A null clock_ means
// nothing is waited for, and the call then changes nothing.
void PageRequests::stopWaiting() {
  if (clock_) {
    g_signal_handler_disconnect(clock_, afterPaint_);
    g_object_unref(clock_);
  }
  clock_ = nullptr;
  afterPaint_ = 0;
}

void PageRequests::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto* requests = static_cast<PageRequests*>(self);
  // Comes before the check: onLoadMore may lead straight to an update that books the next frame,
  // and stopping afterwards would cancel that new booking.
  requests->stopWaiting();
  requests->fillCheck();
}

void PageRequests::update(std::size_t itemCount, bool hasMore, bool isLoading) {
  // -1 matches no count, so fillCheck may ask again. An update that repeats both values keeps the
  // memory: after asking at 20 items, another update with 20 and the same loading state asks for
  // nothing.
  if (itemCount != itemCount_ || isLoading != isLoading_) lastFillCheckCount_ = -1;
  itemCount_ = itemCount;
  hasMore_ = hasMore;
  isLoading_ = isLoading;
}

void PageRequests::scrolled() {
  // The position also moves while the list lays itself out; the owner hears of it once that is over.
  if (scrollPending_.connected()) return;
  // Position changes that arrive before this runs collapse into one call. The owner's state is
  // read when it runs, not when the scroll happened.
  scrollPending_ = Glib::signal_idle().connect(
      [this] {
        if (!isLoading_ && hasMore_ && onLoadMore_) {
          const std::optional<bool> near = nearEnd_();
          if (near && *near) onLoadMore_();
        }
        // Ends the connection, so that the next scroll can book a new callback.
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void PageRequests::scheduleFillCheck() {
  // A second booking would overwrite afterPaint_ and leave the first handler connected with its id
  // lost.
  if (!hasMore_ || isLoading_ || scheduled_) return;
  // A view that is not shown has no position to check; showing it schedules the check.
  GdkFrameClock* clock = view_.get_mapped() ? gtk_widget_get_frame_clock(GTK_WIDGET(view_.gobj())) : nullptr;
  // scheduled_ is still false here, which lets the map handler book the check later.
  if (!clock) return;
  scheduled_ = true;
  // The reference keeps the clock valid for the disconnect, even if the window lets go of it
  // first.
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  afterPaint_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&PageRequests::onAfterPaint), this);
  // An idle window may paint no further frame by itself, and the check would then go on waiting.
  gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void PageRequests::fillCheck() {
  // Cleared before onLoadMore runs, so that an update made from within that call can book the next
  // check.
  scheduled_ = false;
  if (isLoading_ || !hasMore_ || !onLoadMore_) return;
  if (lastFillCheckCount_ == static_cast<long>(itemCount_)) return;
  const std::optional<bool> near = nearEnd_();
  // Returning before the count is recorded lets a later check still ask at this count.
  if (!near || !*near) return;
  // Recorded before the call: if the owner appends rows at once, update resets this to -1, and
  // recording afterwards would mark the new count as already asked for.
  lastFillCheckCount_ = static_cast<long>(itemCount_);
  onLoadMore_();
}

// The initialisers read options_, not the parameter, which has been moved from by then. This
// relies on options_ being declared ahead of rows_ and requests_.
PaginatedListView::PaginatedListView(PaginatedListOptions options)
    : options_(std::move(options)),
      rows_(*Gtk::make_managed<LazyRows>(options_.itemBuilder)),
      requests_(
          *this, [this] { return nearEnd(); }, options_.onLoadMore) {
  if (options_.onRefresh) refreshOnF5(*this, [this] { refresh(); });
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.set_can_focus(false);
  scroller_.set_hexpand(true);
  scroller_.set_vexpand(true);
  rows_.setPadding(options_.padding);
  rows_.setReverse(options_.reverse);
  if (options_.itemKey) rows_.setRowKey(options_.itemKey);
  scroller_.add(rows_);
  add(scroller_);

  footer_.set_margin_start(16);
  footer_.set_margin_end(16);
  footer_.set_margin_top(16);
  footer_.set_margin_bottom(16);
  spinner_.set_size_request(kSpinnerSize, kSpinnerSize);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  footer_.pack_start(spinner_, Gtk::PACK_SHRINK);
  hideFromAssistiveTechnology(footer_);
  rows_.setFooter(&footer_);
  // Opacity rather than hiding, because a hidden spinner would give up its room.
  spinner_.set_opacity(0);

  setUpIndicator(*this, indicator_, indicatorSpinner_, options_.refreshIndicatorTop);
  if (options_.onRefresh) {
    scroller_.signal_edge_overshot().connect([this](Gtk::PositionType edge) {
      // A reversed list has its newest end at the bottom, so the pull that refreshes it goes past
      // that edge.
      if (edge == (options_.reverse ? Gtk::POS_BOTTOM : Gtk::POS_TOP)) refresh();
    });
  }
  scroller_.get_vadjustment()->signal_value_changed().connect([this] { requests_.scrolled(); });
  show_all();
}

// footer_ is destroyed before scroller_, which owns the rows, so they have to let go of it while
// it still exists.
PaginatedListView::~PaginatedListView() { rows_.setFooter(nullptr); }

// Nothing means the position is unknown, which callers treat as no reason to load. With the
// default threshold of 200, 150 remaining is near and exactly 200 is not.
std::optional<bool> PaginatedListView::nearEnd() const {
  if (!get_mapped()) return std::nullopt;
  const std::optional<double> remaining = rows_.remainingExtent();
  if (!remaining) return std::nullopt;
  return *remaining < options_.loadThreshold;
}

void PaginatedListView::update(std::size_t itemCount, bool hasMore, bool isLoading,
                               std::exception_ptr error) {
  // Both old values are read before requests_.update overwrites them; updateFooter needs them to
  // recognise a last page that brought no rows.
  const bool hadMore = requests_.hasMore();
  const std::size_t previousCount = requests_.itemCount();
  error_ = std::move(error);
  rows_.setCount(itemCount);
  requests_.update(itemCount, hasMore, isLoading);
  updateFooter(hadMore, previousCount);
  updateReplacement();
  requests_.scheduleFillCheck();
}

void PaginatedListView::reload() { rows_.reload(); }

void PaginatedListView::updateFooter(bool hadMore, std::size_t previousCount) {
  const std::size_t count = requests_.itemCount();
  if (keptFooterCount_ && *keptFooterCount_ != count) keptFooterCount_.reset();
  // With 40 rows and more expected, an update to 40 rows and no more keeps the footer's room. A
  // later update to 41 clears the memory above.
  if (hadMore && !requests_.hasMore() && count == previousCount && count > 0) keptFooterCount_ = count;
  // An empty keptFooterCount_ compares unequal to any count, so without a kept count the footer
  // depends on hasMore.
  rows_.setFooterPresent(count >= 1 && (requests_.hasMore() || keptFooterCount_ == count));
  const bool spinning = requests_.hasMore() && requests_.isLoading();
  spinner_.set_opacity(spinning ? 1 : 0);
  if (spinning) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
}

// Loading wins over an error left from an earlier attempt. With no rows, nothing loading, no error
// and more to come, the choice stays none.
void PaginatedListView::updateReplacement() {
  Replacement wanted = Replacement::none;
  if (requests_.itemCount() == 0) {
    if (requests_.isLoading() && options_.loadingBuilder) {
      wanted = Replacement::loading;
    } else if (!requests_.isLoading() && error_ && options_.errorBuilder) {
      wanted = Replacement::error;
    } else if (!requests_.isLoading() && !error_ && !requests_.hasMore() && options_.emptyBuilder) {
      wanted = Replacement::empty;
    }
  }
  // An unchanged choice keeps the widget already shown instead of building it on each update.
  // Errors are compared by exception object, so a new failure builds a new error view.
  if (wanted == replacement_ && (wanted != Replacement::error || error_ == replacementError_)) return;
  replacement_ = wanted;
  replacementError_ = wanted == Replacement::error ? error_ : nullptr;
  switch (wanted) {
    case Replacement::none:
      rows_.setReplacement(nullptr);
      break;
    case Replacement::loading:
      rows_.setReplacement(options_.loadingBuilder());
      break;
    case Replacement::error:
      rows_.setReplacement(options_.errorBuilder(error_));
      break;
    case Replacement::empty:
      rows_.setReplacement(options_.emptyBuilder());
      break;
  }
  if (Gtk::Widget* shown = rows_.replacement()) shown->show_all();
}

void PaginatedListView::refresh() {
  startRefresh(options_.onRefresh, refreshing_, indicator_, indicatorSpinner_, alive_);
}

PaginatedScrollView::PaginatedScrollView(std::vector<Gtk::Widget*> segments, PaginatedScrollOptions options)
    : options_(std::move(options)),
      requests_(
          *this, [this] { return nearEnd(); }, options_.onLoadMore) {
  if (options_.onRefresh) refreshOnF5(*this, [this] { refresh(); });
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.set_can_focus(false);
  scroller_.set_hexpand(true);
  scroller_.set_vexpand(true);
  for (Gtk::Widget* segment : segments) segments_.pack_start(*segment, Gtk::PACK_SHRINK);
  scroller_.add(segments_);
  // The box cannot scroll by itself, so GTK wraps it in a viewport, which has a shadow separate
  // from the scroller's.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller_.get_child()))
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  add(scroller_);
  setUpIndicator(*this, indicator_, indicatorSpinner_, options_.refreshIndicatorTop);
  if (options_.onRefresh) {
    scroller_.signal_edge_overshot().connect([this](Gtk::PositionType edge) {
      if (edge == Gtk::POS_TOP) refresh();
    });
  }
  scroller_.get_vadjustment()->signal_value_changed().connect([this] { requests_.scrolled(); });
  show_all();
}

PaginatedScrollView::~PaginatedScrollView() = default;

std::optional<bool> PaginatedScrollView::nearEnd() const {
  auto adjustment = const_cast<Gtk::ScrolledWindow&>(scroller_).get_vadjustment();
  // The page size is 0 until the view has been given its room, and the numbers mean nothing before
  // that.
  if (!get_mapped() || adjustment->get_page_size() <= 0) return std::nullopt;
  // An upper bound of 1000, a page of 600 and a position of 250 leave 150, which is within the
  // default threshold.
  const double remaining =
      std::max(0.0, adjustment->get_upper() - adjustment->get_page_size() - adjustment->get_value());
  return remaining < options_.loadThreshold;
}

void PaginatedScrollView::update(std::size_t itemCount, bool hasMore, bool isLoading) {
  // Stored first, because scheduleFillCheck decides from these values.
  requests_.update(itemCount, hasMore, isLoading);
  requests_.scheduleFillCheck();
}

void PaginatedScrollView::refresh() {
  startRefresh(options_.onRefresh, refreshing_, indicator_, indicatorSpinner_, alive_);
}

}  // namespace velmora::widgets
