// Reads the input as the readings and hints of a job's call to one target, the way the job detail screen
// follows them: the first two lines are the job and target ids, the next two two readings of that target,
// the last a budget hint of the event stream.
//
// Properties: every refusal is one of the fixed format errors of the target, the reading, the budget, the
// accounting or the hint; what is read is written back so that it reads back to itself; a merge keeps the
// target and gives the held reading, the newer one, or the newer one in the held execution with the same
// budget (keeping a stop reason once set and the hints applied); a hint never throws, never lowers the
// sequence applied and changes at most the stop reason of the budget.

#include "clientcore/core/models/jobs/job_budget.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::FormatError;
using velmora::JobBudgetHint;
using velmora::JobBudgetStatus;
using velmora::JobBudgetTarget;
using velmora::fuzz::require;

namespace {

const std::set<std::string> kReadingMessages{
    "Unverified job execution status",    "Unverified job budget",
    "Missing original job authorization", "Job budget and accounting disagree",
    "Invalid shared call limit",          "Invalid shared call deadline",
    "Invalid server call budget",         "Unverified billing status",
    "Inconsistent billing accounting",    "Original billing authorization unavailable"};
const std::set<std::string> kHintMessages{"Invalid job budget hint",     "Inconsistent job budget hint",
                                          "Unverified job budget",       "Missing original job authorization",
                                          "Invalid server call budget",  "Invalid shared call limit",
                                          "Invalid shared call deadline"};
const std::set<std::string> kMergeMessages{"Job budget account changed", "Original job budget changed",
                                           "Billing response identity changed", "Billing status regressed",
                                           "Conflicting billing snapshot"};

// What a field holds; null when it does not parse.
nlohmann::json parse(const std::string& text) { return velmora::fuzz::parseAnswer(text).value_or(nullptr); }

std::optional<JobBudgetStatus> readStatus(const std::string& text, const JobBudgetTarget& target) {
  try {
    JobBudgetStatus status = JobBudgetStatus::fromJson(parse(text), target);
    require(status.target() == target, "a reading is of the target asked for");
    require(status.hintSequence() == 0, "a reading has no hint applied");
    require(JobBudgetStatus::fromJson(status.toJson(), target) == status, "a reading reads back to itself");
    require(status.serverRemainingSeconds() >= 0 &&
                status.serverRemainingSeconds() <= status.budget().maxDurationSeconds(),
            "the seconds left lie within the maximum");
    return status;
  } catch (const FormatError& error) {
    require(kReadingMessages.count(error.what()) == 1, "a refused reading says so in fixed words");
  }
  return std::nullopt;
}

bool sameBudget(const JobBudgetStatus& a, const JobBudgetStatus& b) {
  return a.budget().callId() == b.budget().callId() &&
         a.budget().reservationId() == b.budget().reservationId() &&
         a.budget().reservedCredits() == b.budget().reservedCredits() &&
         a.budget().maxDurationSeconds() == b.budget().maxDurationSeconds() &&
         a.budget().deadline() == b.budget().deadline();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(5);
  std::optional<JobBudgetTarget> target;
  try {
    target = JobBudgetTarget::create(fields[0], fields[1]);
  } catch (const FormatError& error) {
    require(std::string(error.what()) == "Invalid job budget target", "a refused target says so");
    return 0;
  }
  require(target->path().rfind("/me/jobs/", 0) == 0 && target->path().find('?') == std::string::npos,
          "a target's path stays under its job");

  std::optional<JobBudgetStatus> held = readStatus(fields[2], *target);
  const std::optional<JobBudgetStatus> next = readStatus(fields[3], *target);
  if (held && next) {
    try {
      const JobBudgetStatus merged = held->accept(*next);
      require(merged.target() == *target, "a merge keeps the target");
      if (!(merged == *held) && !(merged == *next)) {
        require(merged.executionId() == held->executionId() && sameBudget(merged, *held) &&
                    merged.hintSequence() == held->hintSequence(),
                "a merge within one execution keeps its budget and its hints");
      }
      if (merged.executionId() == held->executionId() && held->budget().stopReason()) {
        require(merged.budget().stopReason() == held->budget().stopReason(), "a stop reason stays");
      }
      held = merged;
    } catch (const FormatError& error) {
      require(kMergeMessages.count(error.what()) == 1, "a refused merge says so in fixed words");
    }
  }

  std::optional<JobBudgetHint> hint;
  try {
    hint = JobBudgetHint::fromJson(parse(fields[4]));
  } catch (const FormatError& error) {
    require(kHintMessages.count(error.what()) == 1, "a refused hint says so in fixed words");
    return 0;
  }
  require(JobBudgetHint::fromJson(hint->toJson()) == *hint, "a hint reads back to itself");
  require(hint->sequence() >= 1 && hint->sequence() <= 4, "a hint is one of four");
  if (!held) return 0;
  const JobBudgetStatus after = held->applyHint(*hint);
  require(after.hintSequence() >= held->hintSequence(), "a hint never lowers the sequence applied");
  require(sameBudget(after, *held) && after.executionId() == held->executionId() &&
              after.accounting() == held->accounting(),
          "a hint changes at most the stop reason");
  return 0;
}
