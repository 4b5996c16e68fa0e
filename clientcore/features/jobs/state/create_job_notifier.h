#pragma once

// CreateJobNotifier (createJobProvider): the create-job wizard's work. It holds the submission flow of the
// draft being composed (the journal read when the wizard opens, the launch, the recovery actions and the
// discard of a journaled request), reads the service's reply to a created job (the new row lands in the jobs
// list, the activity feeds refresh), saves the draft as a template, places the rehearsal call of the draft,
// and gives the cost estimate its target and loader. The state says what runs; the draft itself is the
// wizard's.
//
//   CreateJobNotifier& wizard = ref.read(createJobProvider.notifier());
//   wizard.begin();                                                    // a blank draft's request id
//   co_await wizard.loadPending();                                     // state().submission.blocked()
//   std::optional<CreatedJob> made = co_await wizard.launch(draft, name, confirm);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/views/state/call_quote_preview_controller.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/features/jobs/state/job_submission_flow.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::jobs {

struct CreateJobState {
  JobSubmissionFlowState submission;
  // Counts the changes of `submission`, so that a watcher tells them from those of the flags below.
  std::uint64_t submissionRevision = 0;
  // The draft is being saved as a template.
  bool savingTemplate = false;
  // The rehearsal call is being placed.
  bool testCalling = false;
};

// What the service made of a launched or recovered draft.
struct CreatedJob {
  // The new job's id; none when the reply names none.
  std::optional<std::string> jobId;

  bool operator==(const CreatedJob&) const = default;
};

class CreateJobNotifier : public engine::Notifier<CreateJobState> {
 public:
  static constexpr std::string_view kLogName = "CreateJob";
  using Confirm = JobSubmissionFlow::Confirm;

  explicit CreateJobNotifier(engine::Ref ref);
  ~CreateJobNotifier() override;

  // Starts the submission of a blank draft: a fresh request id, the journal not read yet.
  void begin();
  // The request id every request of the draft carries.
  const std::string& requestId() const;

  // Reads the account's journal (see JobSubmissionFlow::loadPending).
  engine::Task<void> loadPending();
  // Sends the draft's job request. The created job; none when the user declined the calling-window question
  // or a journaled request moved the wizard into recovery. A failure is thrown.
  engine::Task<std::optional<CreatedJob>> launch(CreateJobDraft draft, std::optional<std::string> profileName,
                                                 Confirm confirm);
  // The recovery panel's check (resend false) and retry (resend true); `consent` is asked before a resend.
  engine::Task<std::optional<CreatedJob>> recover(bool resend, Confirm confirm,
                                                  std::function<engine::Task<bool>()> consent);
  // Deletes the journaled request the panel may discard.
  engine::Task<void> discard();

  // Saves `made` as a new template, or over the template of its id when `update`; the service's template.
  // None without sending while a save runs. A failure is thrown.
  engine::Task<std::optional<JobTemplate>> saveTemplate(JobTemplate made, bool update);
  // Places the rehearsal call of the draft; nothing while one is being placed. A failure is thrown.
  engine::Task<void> testCall(CreateJobDraft draft, std::optional<std::string> profileName);

  // What the cost estimate quotes: the draft's job request; none when the draft does not make one.
  std::optional<CallQuoteTarget> quoteTarget(const CreateJobDraft& draft,
                                             const std::optional<std::string>& profileName) const;
  // The loader the estimate asks the service with.
  CallQuoteLoader quoteLoader();

 private:
  std::optional<CreatedJob> created(const std::optional<JobCreationReply>& reply);
  engine::Task<std::optional<JobTemplate>> save(JobTemplate made, bool update);
  engine::Task<void> placeTestCall(CreateJobDraft draft, std::optional<std::string> profileName);
  void setFlag(bool CreateJobState::*which, bool value);
  void followFlow();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<JobSubmissionFlow> flow_;
};

inline const engine::NotifierProvider<CreateJobNotifier> createJobProvider{"createJobProvider",
                                                                           engine::autoDispose};

}  // namespace velmora::jobs
