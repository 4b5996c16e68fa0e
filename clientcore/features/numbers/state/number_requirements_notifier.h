#pragma once

// NumberRequirementsNotifier (numberRequirementsProvider(country)): the regulatory requirements of one
// country as the requirements page collects them, and the country's regulatory submission over its journal
// (RegulatorySubmission). It reads the requirements and loads the journaled submission when first read. The
// send of the collected values, every recovery action, a document's upload and an address's creation are its
// own work, so that what the user started lands also when the page went meanwhile; an acknowledged result
// has the rental countries (and their documents status) read again. One send or recovery action runs at a
// time. The provider lets the notifier go with the last page that watches it once its work has ended.
//
//   NumberRequirementsNotifier& requirements = container.read(numberRequirementsProvider("DE").notifier());
//   engine::Task<void> sending = requirements.submit({{"req_1", "doc_1"}});   // throws the failure

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/regulatory_submission.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::numbers {

struct NumberRequirementsState {
  // None until read; a failed read (but one refused for a signed-out session) holds its failure.
  std::optional<std::vector<NumberRequirement>> requirements;
  std::exception_ptr loadError;
  // The submission's values.
  std::optional<RegulatoryRequest> pending;
  std::optional<RegulatoryResult> held;
  std::exception_ptr lastError;
  bool canRetryOriginal = false;
  bool canDiscard = false;
  bool loadingSubmission = true;
  // A send or a recovery action runs.
  bool busy = false;
  // The requirement whose document is being uploaded.
  std::optional<std::string> uploading;

  // Nothing runs, nothing is journaled and nothing failed: the form may change and be sent.
  bool canEdit() const { return !busy && !loadingSubmission && !pending && !lastError; }
};

// What the recovery panel offers.
enum class RegulatoryRecovery { check, retry, resume, cancel, acknowledge, discard };

// A requirement's collected value: its id and the value sent as its "field_value".
using RequirementValue = std::pair<std::string, std::string>;

class NumberRequirementsNotifier : public engine::Notifier<NumberRequirementsState> {
 public:
  NumberRequirementsNotifier(engine::Ref& ref, const std::string& country);

  const std::string& country() const { return country_; }
  // Reads the requirements again (the read's failure goes first).
  void reloadRequirements();
  // Loads the journaled submission again.
  engine::Task<void> loadSubmission();
  // Journals and sends the collected values (one per requirement, in its order); the failure is thrown.
  engine::Task<void> submit(std::vector<RequirementValue> values);
  // One recovery action; nothing while another runs or the journal loads. True when it acknowledged a
  // completed review (the page is done). A failure is the submission's last error.
  engine::Task<bool> recover(RegulatoryRecovery action);
  // Uploads the file as the requirement's document; its id, or the failure.
  engine::Task<RegulatoryDocument> upload(std::string requirementId, std::string filePath);
  // Creates the address of an address requirement.
  engine::Task<RegulatoryAddress> createAddress(RegulatoryAddressDraft draft);

 private:
  void publish();
  engine::Task<void> loadRequirements();
  engine::Task<void> send(std::vector<RequirementValue> values);
  engine::Task<bool> runRecovery(RegulatoryRecovery action);
  engine::Task<void> recoveryStep(RegulatoryRecovery action);
  engine::Task<RegulatoryDocument> sendDocument(std::string requirementId, std::string filePath);

  std::string country_;
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<RegulatorySubmission> submission_;
};

inline const engine::NotifierProviderFamily<NumberRequirementsNotifier, std::string>
    numberRequirementsProvider{"numberRequirementsProvider", engine::autoDispose};

}  // namespace velmora::numbers
