/*
 * Shows the jobs list of one filter and keeps the screen attached to the notifier for that filter.
 * Provider changes and a chosen chip both end in render(), which reads the filter's entry and
 * redraws the status area, the rows and the footer from it. The row callbacks given to LazyRows
 * work by index into shownJobs_, so that vector and the list have to change together. Attaching
 * runs later from an idle callback, with one at most pending, and the destructor cancels it before
 * detaching.
 */
#include "clientcore/features/jobs/jobs_home_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <sigc++/adaptors/track_obj.h>

#include <string_view>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/widgets/job_row.h"
#include "clientcore/features/jobs/widgets/job_skeletons.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

constexpr const char* kBuildPage = "/build/recruiting_outreach";

// Names the filter in the chip's automation id: no filter gives "jobs.home.filter.all", "failed"
// gives "jobs.home.filter.failed".
std::string filterKey(const std::optional<std::string>& filter) { return filter ? *filter : "all"; }

// A row of the list: the task's row in its place in the card.
struct HomeRowParts {
  // Points at the tap target inside the card row, so that rebindRow() can give the row another job
  // without building it anew.
  widgets::TapTarget* target = nullptr;
};

// rowAt() stores the parts under this key and rebindRow() looks them up by it, so both have to use
// the same one.
constexpr const char* kPartsKey = "velmora-jobs-home-row";

}  // namespace

// The order is tied to the labels in renderChips(), which are matched by index: a filter added
// here needs its label at the same place there.
const std::vector<std::optional<std::string>>& JobsHomeScreen::filters() {
  static const std::vector<std::optional<std::string>> all{std::nullopt, "scheduled", "in_progress",
                                                           "completed", "failed"};
  return all;
}

// The base class is initialised before the members, so the texts are read for the page options
// before texts_ takes the pointer over.
JobsHomeScreen::JobsHomeScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{
                  .title = texts->jobsHomeTitle(),
                  .automationId = "jobs.home",
                  .fallbackLocation = kBuildPage,
                  .onRefresh = [this] { container_.read(jobsListProvider.notifier()).reload(filter_); },
                  .spacing = 16,
                  .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  rows_ = Gtk::make_managed<widgets::LazyRows>([this](std::size_t index) { return rowAt(index); });
  rows_->setRowKey([this](std::size_t index) {
    // The place in the card is part of a row's look: a row that becomes the first or last is built anew.
    const std::string& id = shownJobs_[index].jobId;
    // Three jobs a, b and c get the keys "a/first", "b" and "c/last"; a single job a gets
    // "a/first/last".
    return id + (index == 0 ? "/first" : "") + (index + 1 == shownJobs_.size() ? "/last" : "");
  });
  // rowKind() says which rows may be exchanged, and rebindRow() then fills such a row with another
  // job.
  rows_->setRecycling([this](std::size_t index) { return rowKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  rows_->setPadding(widgets::Insets{16, 8, 16, 24});
  rows_->setMaxRowWidth(widgets::ConstrainedContent::kPageWidth - 32);
  widgets::setAutomationId(*rows_, "jobs.home.rows");
  setList(*rows_);
  status_.set_spacing(8);
  top().pack_end(status_, Gtk::PACK_SHRINK);
  renderChips();
  // render() depends on both providers: the list gives the rows and the status area, the
  // availability gives the footer button and the message of the empty state.
  engine::watchWidget(ref_, jobsListProvider, GTK_WIDGET(gobj()), [this](const JobsListState&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  syncAttachment();
  show_all();
}

JobsHomeScreen::~JobsHomeScreen() {
  // The idle callback holds a plain `this`, so it has to be gone before the members are.
  pendingAttach_.disconnect();
  // The attached notifier may have been replaced (a reset); only the current one is told.
  if (attached_ && attached_ == &container_.read(jobsListProvider.notifier()))
    attached_->detach(attachedFilter_);
}

// Moves the attachment to the current notifier and filter. A callback already waiting is enough
// for several choices in a row, since it reads filter_ only when it runs: choosing "scheduled" and
// then "failed" before the idle attaches to "failed" alone.
void JobsHomeScreen::syncAttachment() {
  JobsListNotifier& notifier = container_.read(jobsListProvider.notifier());
  if (attached_ == &notifier && attachedFilter_ == filter_) return;
  if (pendingAttach_.connected()) return;
  // Never from inside a render: after the current frame, with the filter then chosen.
  pendingAttach_ = Glib::signal_idle().connect([this] {
    // Read again, because the notifier or the filter may have changed since the callback was
    // queued; going back to the attached filter leaves nothing to do.
    JobsListNotifier& now = container_.read(jobsListProvider.notifier());
    if (attached_ == &now && attachedFilter_ == filter_) return false;
    // A notifier that has been replaced is only compared by address and not called, as it may no
    // longer exist.
    if (attached_ == &now) attached_->detach(attachedFilter_);
    // Rows remembered from before another notifier was attached must not stand in for its lists
    // while they load.
    if (attached_ != &now) lastShown_.reset();
    attached_ = &now;
    attachedFilter_ = filter_;
    now.attach(filter_);
    // Returning false removes the idle source, so pendingAttach_ no longer counts as connected and
    // a later choice can queue the next one.
    return false;
  });
}

// Draws the new filter at once from whatever its entry already holds; the attachment follows from
// the idle callback. Choosing the current filter again does nothing.
void JobsHomeScreen::select(std::optional<std::string> filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  renderChips();
  render();
  syncAttachment();
}

void JobsHomeScreen::renderChips() {
  const AppLocalizations& t = *texts_;
  // Destroys the whole old strip with its chips, which is why a tap must not reach this call
  // directly.
  if (chips_) gtk_widget_destroy(GTK_WIDGET(chips_->gobj()));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // One label for each entry of filters(), in the same order.
  const std::vector<std::string> labels{t.jobsFilterAll(), t.jobsHomeFilterScheduled(),
                                        t.jobsHomeFilterActive(), t.jobsHomeFilterCompleted(),
                                        t.jobsFilterFailed()};
  for (std::size_t i = 0; i < filters().size(); ++i) {
    // A copy for the tap closure, which runs long after this turn of the loop.
    const std::optional<std::string> filter = filters()[i];
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = labels[i], .selected = filter == filter_, .onTap = [this, filter] {
                 // The chips are rebuilt by the choice: not from inside a chip's own tap.
                 Glib::signal_idle().connect_once(sigc::track_obj([this, filter] { select(filter); }, *this));
               }});
    widgets::setAutomationId(*chip, "jobs.home.filter." + filterKey(filter));
    row->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->add(*row);
  scroll->set_propagate_natural_height(true);
  widgets::setAutomationId(*scroll, "jobs.home.filters");
  top().pack_start(*scroll, Gtk::PACK_SHRINK);
  // The new strip was appended, so it is moved back to the front, ahead of the other children of
  // the page's top area.
  top().reorder_child(*scroll, 0);
  chips_ = scroll;
  top().show_all();
}

// Redraws everything below the chips from the entry of filter_. The status area and the footer are
// emptied and built again each time, while the rows are only changed where the list differs from
// shownJobs_.
void JobsHomeScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobsListEntry entry = ref_.read(jobsListProvider)[filter_];
  const engine::AsyncValue<std::vector<JobSummary>> value = entry.asAsyncValue();
  const bool available = ref_.read(serviceAvailabilityProvider).isAvailable("job_call");
  // Kept across a change of filter, so the rows of the previous filter can stay on view until the
  // new list arrives.
  if (const std::vector<JobSummary>* jobs = value.valueOrNull()) lastShown_ = *jobs;
  // Above the rows, under the chips: the pulse of a reload over shown rows and a failed load's retry.
  widgets::clear(status_);
  // Two cases show the bar: the entry has a list and is loading again, or it has neither list nor
  // error and older rows stand in for it. Going from three rows under "all" to a "failed" list not
  // yet loaded keeps those three rows under the bar.
  const bool reloading =
      value.valueOrNull() ? entry.isLoading : !value.hasError() && lastShown_ && !lastShown_->empty();
  if (reloading) {
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->pulse();
    widgets::setAutomationId(*bar, "jobs.home.reloading");
    status_.pack_start(*bar, Gtk::PACK_SHRINK);
  }
  if (value.hasError()) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.read(jobsListProvider.notifier()).reload(filter_); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsHomeLoadError()});
    widgets::setAutomationId(*error, "jobs.home.error");
    status_.pack_start(*error, Gtk::PACK_SHRINK);
  }
  status_.show_all();

  // The rows: what the entry holds, else the last list shown while the next one loads; a list that never
  // loaded shows its skeleton, an empty one its empty state.
  std::vector<JobSummary> shown;
  // Stays null when there are rows to show, and also when a load failed without a list: then the
  // error view in the status area is all that is shown.
  Gtk::Widget* replacement = nullptr;
  if (const std::vector<JobSummary>* jobs = value.valueOrNull()) {
    shown = *jobs;
    if (shown.empty()) replacement = empty();
  } else if (!value.hasError()) {
    if (lastShown_ && !lastShown_->empty()) {
      shown = *lastShown_;
    } else {
      auto* skeleton = Gtk::make_managed<JobListSkeleton>(t, widgets::Insets{});
      widgets::setAutomationId(*skeleton, "jobs.home.loading");
      widgets::setAccessibleName(*skeleton, t.jobsHomeTitle());
      replacement = skeleton;
    }
  }
  rows_->setReplacement(replacement);
  // An unchanged list skips the comparison and leaves the rows alone, for example when only the
  // availability changed.
  if (shown != shownJobs_) {
    // The rows of the tasks that look as they did, in the same place of the card, stay.
    const widgets::RowChanges changes =
        widgets::rowChanges(widgets::withGroupedPlaces(shownJobs_), widgets::withGroupedPlaces(shown),
                            [](const auto& look) { return std::string_view(look.first.jobId); });
    // The changes are worked out from the old and new lists first, then shownJobs_ is replaced,
    // and only then are they applied: the row callbacks read shownJobs_ by index and must find the
    // new jobs there.
    shownJobs_ = std::move(shown);
    rows_->apply(changes);
  }

  widgets::clear(footer());
  // Without the service the footer stays empty, so no new task can be started from here.
  if (available) {
    auto* create = Gtk::make_managed<Gtk::Button>();
    create->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::plus, 16), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(t.jobsHomeNewTask()), Gtk::PACK_SHRINK);
    create->add(*content);
    widgets::setAccessibleName(*create, t.jobsHomeNewTask());
    widgets::setAutomationId(*create, "jobs.home.create");
    create->signal_clicked().connect([this] { routeContext().router().push(routes::jobCreate.str()); });
    footer().pack_start(*create, Gtk::PACK_SHRINK);
  }
  footer().show_all();
}

// Builds a fresh row for the list; an index past the end of shownJobs_ gives null.
Gtk::Widget* JobsHomeScreen::rowAt(std::size_t index) {
  if (index >= shownJobs_.size()) return nullptr;
  auto* target = row(shownJobs_[index]);
  auto* made = Gtk::make_managed<widgets::GroupedCardRow>(
      *target, widgets::groupedPlace(index, shownJobs_.size()), JobRowGeometry::dividerIndent);
  widgets::keepRowParts(*made, kPartsKey, new HomeRowParts{.target = target});
  return made;
}

// Joins the place in the card and the kind of job with a dot, so a row is reused only where both
// are the same. An index past the end gives an empty kind.
std::string JobsHomeScreen::rowKind(std::size_t index) const {
  if (index >= shownJobs_.size()) return {};
  return std::to_string(static_cast<int>(widgets::groupedPlace(index, shownJobs_.size()))) + "." +
         jobRowKind(shownJobs_[index]);
}

// Turns an existing row into that of job `index`. It returns false when the row carries no parts,
// the index is out of range or rebindJobRow() declines.
bool JobsHomeScreen::rebindRow(Gtk::Widget& row, std::size_t index) {
  // The list hands on only a row of the kind of row `index` (rowKind).
  auto* parts = widgets::rowPartsOf<HomeRowParts>(row, kPartsKey);
  if (!parts || index >= shownJobs_.size()) return false;
  // The closure keeps its own copy of the id, since shownJobs_ may be replaced before the row is
  // tapped.
  const std::string id = shownJobs_[index].jobId;
  if (!rebindJobRow(*texts_, *parts->target, shownJobs_[index],
                    [this, id] { routeContext().router().push(routes::job(id)); }))
    return false;
  // The row still bears the automation id of the job it showed before.
  widgets::setAutomationId(*parts->target, "jobs.home.row." + id);
  return true;
}

// Without a filter the message depends on whether calls are available; with one, the account may
// still have other jobs, so the view offers to show them all.
Gtk::Widget* JobsHomeScreen::empty() {
  const AppLocalizations& t = *texts_;
  widgets::EmptyStateOptions options;
  if (!filter_) {
    options.title = t.jobsHomeEmptyTitle();
    options.message = ref_.read(serviceAvailabilityProvider).isAvailable("job_call")
                          ? t.jobsHomeEmptySubtitle()
                          : t.jobsHomeEmptyUnavailable();
  } else {
    options.title = t.jobsHomeEmptyFilteredTitle();
    options.secondaryActionLabel = t.jobsHomeShowAll();
    options.onSecondaryAction = [this] {
      // select() replaces this very view, so it waits until the tap has returned; track_obj drops
      // the call if the screen is gone by then.
      Glib::signal_idle().connect_once(sigc::track_obj([this] { select(std::nullopt); }, *this));
    };
  }
  auto* state = Gtk::make_managed<widgets::EmptyState>(std::move(options));
  widgets::setAutomationId(*state, "jobs.home.empty");
  return state;
}

// The tap action and automation id set here are set again in rebindRow(), so a change to one
// belongs in both.
widgets::TapTarget* JobsHomeScreen::row(const JobSummary& summary) {
  const std::string id = summary.jobId;
  widgets::TapTarget* target =
      makeJobRow(*texts_, summary, [this, id] { routeContext().router().push(routes::job(id)); });
  widgets::setAutomationId(*target, "jobs.home.row." + id);
  return target;
}

}  // namespace velmora::jobs
