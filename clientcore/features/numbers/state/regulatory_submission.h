#pragma once

// RegulatorySubmission: drives the regulatory submission of one country over its journal
// (RegulatorySubmissionStore) and the submission protocol, one operation at a time. The requirements screen
// makes one per screen with its country and loads it at once; its recovery panel checks, resends, resumes,
// cancels and acknowledges through it.
//
// The form's values live only in this object (held values), as sent by submit(): after load() (the screen
// opened again, or the app restarted) they are gone, and the recovery offers checking, resuming, cancelling
// and acknowledging, never a resend of values the journal cannot vouch for.
//
// Every operation fails with StateError "Regulatory submission already running" while another runs,
// changing nothing; otherwise its failure becomes the last error and is rethrown, and a
// PendingRegulatorySubmission makes the submission it carries the pending request (dropping held values).

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "clientcore/features/numbers/state/regulatory_submission_store.h"
#include "engine/async/task.h"

namespace velmora::numbers {

using RegulatorySend =
    std::function<engine::Task<RegulatoryResult>(RegulatoryRequest, std::vector<nlohmann::json>)>;
using RegulatoryAction = std::function<engine::Task<RegulatoryResult>(RegulatoryRequest)>;
// Nothing: the service has no such group.
using RegulatoryCancel = std::function<engine::Task<std::optional<RegulatoryResult>>(RegulatoryRequest)>;
using RegulatoryStatus = std::function<engine::Task<std::optional<RegulatoryResult>>(RegulatoryRequest)>;

class RegulatorySubmission : public JournaledSubmission<RegulatoryRequest, PendingRegulatorySubmission> {
 public:
  RegulatorySubmission(std::shared_ptr<RegulatorySubmissionStore> store, UserIdSource userIds,
                       std::string country);

  // Journals a new submission of `values` and sends it.
  engine::Task<RegulatoryResult> submit(std::vector<nlohmann::json> values, RegulatorySend send);
  // Sends the held form again under the same request id (StateError "Original form is unavailable" when
  // canRetryOriginal() does not hold).
  engine::Task<RegulatoryResult> retry(RegulatorySend send);
  // Resumes the pending submission (one attempt more).
  engine::Task<RegulatoryResult> resume(RegulatoryAction action);
  // Cancels the pending submission (no attempt). When the service never saw it, nothing is pending: the
  // record is forgotten and nothing is returned.
  engine::Task<std::optional<RegulatoryResult>> cancel(RegulatoryCancel action);
  engine::Task<std::optional<RegulatoryResult>> check(RegulatoryStatus status);
  engine::Task<void> load();
  engine::Task<void> acknowledge();
  // Forgets an unreadable record or a submission with no sends left, at the user's explicit request.
  engine::Task<void> discard();

  bool canRetryOriginal() const;
  bool canDiscard() const;

  const std::string& country() const { return country_; }
  const std::optional<RegulatoryResult>& heldResult() const { return held_; }
  const std::optional<std::vector<nlohmann::json>>& heldValues() const { return values_; }

 private:
  engine::Task<RegulatoryResult> sendOriginal(RegulatorySend send);
  void accept(const RegulatoryResult& result);
  engine::Task<void> forget();
  // A submission journaled elsewhere comes without the form's values.
  void pendingAdopted() override { values_.reset(); }

  std::shared_ptr<RegulatorySubmissionStore> store_;
  std::string country_;
  std::optional<RegulatoryResult> held_;
  std::optional<std::vector<nlohmann::json>> values_;
};

bool isUnreadableRegulatoryRecord(const std::exception_ptr& error);

}  // namespace velmora::numbers
