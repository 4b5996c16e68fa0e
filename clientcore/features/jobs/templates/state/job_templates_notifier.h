#pragma once

// JobTemplatesNotifier (jobTemplatesProvider): the user's job templates as the service last listed them (GET
// /me/job-templates?limit=50), in its order, with templates created in this process appended, and the
// operations that change templates on the service. The wizard, the templates screen and the template editor
// share it; every screen that shows templates refreshes it first.
//
//   JobTemplatesNotifier& templates = container.read(jobTemplatesProvider.notifier());
//   co_await templates.refresh();                           // never throws: a failure lands in state().error
//   JobTemplate made = co_await templates.create(draft);    // throws, and changes nothing, on failure
//   container.read(jobTemplatesProvider).userTemplates()
//
// Every operation reads the state current when the service has answered, so changes made meanwhile stay;
// overlapping refreshes are not serialised (the one that ends last sets the list). Templates are account
// data: the provider is rebuilt with the REST client and dropped with the user's data at every new signed-in
// stretch (registerJobsResets).

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_template.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::jobs {

struct JobTemplatesState {
  std::vector<JobTemplate> templates;
  bool isLoading = false;
  // The failure of the last refresh.
  std::exception_ptr error;

  // In the order of templates.
  std::vector<JobTemplate> systemTemplates() const;
  std::vector<JobTemplate> userTemplates() const;
  // The first template with the id.
  std::optional<JobTemplate> byId(const std::string& templateId) const;

  bool operator==(const JobTemplatesState&) const = default;
};

class JobTemplatesNotifier : public engine::Notifier<JobTemplatesState> {
 public:
  static constexpr const char* kLogName = "JobTemplates";

  explicit JobTemplatesNotifier(engine::Ref ref);

  engine::Task<void> refresh();
  // The four changes below run as this notifier's own work: a screen that asked and went away meanwhile only
  // stops waiting, and what the service did still lands in the list.
  // POST the template's toJson; the service's template is appended and returned.
  engine::Task<JobTemplate> create(JobTemplate jobTemplate);
  // PUT the template's toUpdateJson; every entry with the id is replaced by the service's template (none is
  // added when no entry has it), which is returned.
  engine::Task<JobTemplate> update(std::string templateId, JobTemplate jobTemplate);
  // DELETE, then every entry with the id goes.
  engine::Task<void> remove(std::string templateId);
  // The service's template under "Copy of <its name>" ("Copy of Template" without a name), created as a
  // user template.
  engine::Task<JobTemplate> clone(std::string templateId);

 private:
  engine::Task<JobTemplate> created(JobTemplate jobTemplate);
  engine::Task<JobTemplate> updated(std::string templateId, JobTemplate jobTemplate);
  engine::Task<void> removed(std::string templateId);
  engine::Task<JobTemplate> cloned(std::string templateId);

  std::shared_ptr<ApiClient> api_;
};

extern const engine::NotifierProvider<JobTemplatesNotifier> jobTemplatesProvider;

}  // namespace velmora::jobs
