#include "clientcore/features/jobs/jobs_home_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <sigc++/adaptors/track_obj.h>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/widgets/job_row.h"
#include "clientcore/features/jobs/widgets/job_skeletons.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {
namespace {

constexpr const char* kBuildPage = "/build/recruiting_outreach";

std::string filterKey(const std::optional<std::string>& filter) { return filter ? *filter : "all"; }

}  // namespace

const std::vector<std::optional<std::string>>& JobsHomeScreen::filters() {
  static const std::vector<std::optional<std::string>> all{std::nullopt, "scheduled", "in_progress",
                                                           "completed", "failed"};
  return all;
}

JobsHomeScreen::JobsHomeScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : JobsPage(*texts, context,
               JobsPageOptions{
                   .title = texts->jobsHomeTitle(),
                   .automationId = "jobs.home",
                   .fallbackLocation = kBuildPage,
                   .onRefresh = [this] { container_.read(jobsListProvider.notifier()).reload(filter_); }}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  renderChips();
  engine::watchWidget(ref_, jobsListProvider, GTK_WIDGET(gobj()), [this](const JobsListState&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  syncAttachment();
  show_all();
}

JobsHomeScreen::~JobsHomeScreen() {
  pendingAttach_.disconnect();
  // The attached notifier may have been replaced (a reset); only the current one is told.
  if (attached_ && attached_ == &container_.read(jobsListProvider.notifier()))
    attached_->detach(attachedFilter_);
}

void JobsHomeScreen::syncAttachment() {
  JobsListNotifier& notifier = container_.read(jobsListProvider.notifier());
  if (attached_ == &notifier && attachedFilter_ == filter_) return;
  if (pendingAttach_.connected()) return;
  // Never from inside a render: after the current frame, with the filter then chosen.
  pendingAttach_ = Glib::signal_idle().connect([this] {
    JobsListNotifier& now = container_.read(jobsListProvider.notifier());
    if (attached_ == &now && attachedFilter_ == filter_) return false;
    if (attached_ == &now) attached_->detach(attachedFilter_);
    if (attached_ != &now) lastShown_.reset();
    attached_ = &now;
    attachedFilter_ = filter_;
    now.attach(filter_);
    return false;
  });
}

void JobsHomeScreen::select(std::optional<std::string> filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  renderChips();
  render();
  syncAttachment();
}

void JobsHomeScreen::renderChips() {
  const AppLocalizations& t = *texts_;
  for (Gtk::Widget* child : top().get_children()) gtk_widget_destroy(child->gobj());
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const std::vector<std::string> labels{t.jobsFilterAll(), t.jobsHomeFilterScheduled(),
                                        t.jobsHomeFilterActive(), t.jobsHomeFilterCompleted(),
                                        t.jobsFilterFailed()};
  for (std::size_t i = 0; i < filters().size(); ++i) {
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
  top().show_all();
}

void JobsHomeScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobsListEntry entry = ref_.read(jobsListProvider)[filter_];
  const engine::AsyncValue<std::vector<JobSummary>> value = entry.asAsyncValue();
  const bool available = ref_.read(serviceAvailabilityProvider).isAvailable("job_call");
  clearColumn();
  for (Gtk::Widget* child : footer().get_children()) gtk_widget_destroy(child->gobj());
  Gtk::Box& box = column();
  if (const std::vector<JobSummary>* jobs = value.valueOrNull()) lastShown_ = *jobs;
  if (value.hasError()) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.read(jobsListProvider.notifier()).reload(filter_); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsHomeLoadError()});
    widgets::setAutomationId(*error, "jobs.home.error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  }
  if (const std::vector<JobSummary>* jobs = value.valueOrNull()) {
    box.pack_start(*list(*jobs, entry.isLoading), Gtk::PACK_SHRINK);
  } else if (!value.hasError()) {
    if (lastShown_ && !lastShown_->empty()) {
      box.pack_start(*list(*lastShown_, true), Gtk::PACK_SHRINK);
    } else {
      auto* skeleton = Gtk::make_managed<JobListSkeleton>(t, widgets::Insets{});
      widgets::setAutomationId(*skeleton, "jobs.home.loading");
      widgets::setAccessibleName(*skeleton, t.jobsHomeTitle());
      box.pack_start(*skeleton, Gtk::PACK_SHRINK);
    }
  }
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
  box.show_all();
  footer().show_all();
}

Gtk::Widget* JobsHomeScreen::list(const std::vector<JobSummary>& jobs, bool reloading) {
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  if (reloading) {
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->pulse();
    widgets::setAutomationId(*bar, "jobs.home.reloading");
    holder->pack_start(*bar, Gtk::PACK_SHRINK);
  }
  if (jobs.empty()) {
    holder->pack_start(*empty(), Gtk::PACK_SHRINK);
    return holder;
  }
  std::vector<Gtk::Widget*> rows;
  for (const JobSummary& summary : jobs) rows.push_back(row(summary));
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, JobRowGeometry::dividerIndent);
  widgets::setAutomationId(*card, "jobs.home.rows");
  holder->pack_start(*card, Gtk::PACK_SHRINK);
  return holder;
}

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
      Glib::signal_idle().connect_once(sigc::track_obj([this] { select(std::nullopt); }, *this));
    };
  }
  auto* state = Gtk::make_managed<widgets::EmptyState>(std::move(options));
  widgets::setAutomationId(*state, "jobs.home.empty");
  return state;
}

Gtk::Widget* JobsHomeScreen::row(const JobSummary& summary) {
  const std::string id = summary.jobId;
  widgets::TapTarget* target =
      makeJobRow(*texts_, summary, [this, id] { routeContext().router().push(routes::job(id)); });
  widgets::setAutomationId(*target, "jobs.home.row." + id);
  return target;
}

}  // namespace velmora
