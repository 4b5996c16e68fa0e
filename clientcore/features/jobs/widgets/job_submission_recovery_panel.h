#pragma once

// JobSubmissionRecoveryPanel: what the create-job wizard shows instead of its pages while a journaled job
// request needs the user: the title and explanation, what the request would create (its objective and
// recipients, read from the journaled body), "not found yet" after a status check, the error in the error
// colour (a live region), and the actions: "Load saved request" without a record, "Check status" and "Retry
// original request" with one; for a record that cannot be read or ran out of attempts, "Discard saved
// request" under the text that says what is unknown. While busy every button is disabled and the filled one
// shows progress. A stateless view: the wizard builds a new one for every change.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/features/jobs/state/job_submission_store.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobSubmissionRecoveryOptions {
  std::optional<PendingJobSubmission> pending;
  bool busy = false;
  bool notReceived = false;
  std::optional<std::string> errorMessage;
  bool discardable = false;
  std::function<void()> onLoad;
  std::function<void()> onCheck;
  std::function<void()> onRetry;
  std::function<void()> onDiscard;
};

class JobSubmissionRecoveryPanel : public Gtk::Box {
 public:
  JobSubmissionRecoveryPanel(const AppLocalizations& texts, JobSubmissionRecoveryOptions options);
};

}  // namespace velmora::jobs
