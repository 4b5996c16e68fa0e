/*
 * Fills the screen registry with one builder for each jobs screen. A builder makes its screen only
 * when it is called, with the router and state of that moment, while the container is fixed at
 * registration.
 */
#include "clientcore/features/jobs/jobs_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/jobs/blocked_numbers/blocked_numbers_screen.h"
#include "clientcore/features/jobs/create_job_screen.h"
#include "clientcore/features/jobs/job_detail_screen.h"
#include "clientcore/features/jobs/jobs_home_screen.h"
#include "clientcore/features/jobs/templates/edit_job_template_screen.h"
#include "clientcore/features/jobs/templates/job_templates_screen.h"

namespace velmora::jobs {
namespace {

// Fits a screen whose constructor takes the texts, the route context and the container, in that
// order.
template <typename Screen>
ScreenBuilder jobsScreen(engine::ProviderContainer& container) {
  // The container is captured by reference and has to outlive the builder. The texts are read on
  // each call, so each new screen gets those current then.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

void registerJobsScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::jobsHome, jobsScreen<JobsHomeScreen>(container));
  registry.add(screens::jobDetail, jobsScreen<JobDetailScreen>(container));
  registry.add(screens::blockedNumbers, jobsScreen<BlockedNumbersScreen>(container));
  registry.add(screens::jobTemplates, jobsScreen<JobTemplatesScreen>(container));
  registry.add(screens::editJobTemplate, jobsScreen<EditJobTemplateScreen>(container));
  registry.add(screens::createJob, jobsScreen<CreateJobScreen>(container));
}

}  // namespace velmora::jobs
