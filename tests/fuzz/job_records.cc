// Reads the input as a job of the service (the first line), as one page of job summaries (the second line)
// and as the payload of a live job status event (the third), the way the job detail, the jobs list and the
// live dispatch read them.
//
// Properties: a job either reads whole or fails with a type error naming its path, nothing else; its
// summary never counts more finished recipients than it has; every part record it holds that the client
// writes back (questions, data fields, outcomes, constraints) writes a body that reads back to the same body;
// a summary page reads or fails with a type error, and a row that does not read is skipped; an event never
// fails, and a summary built from it or merged with it keeps its job id and counts of at least 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::JobResponse;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;
using velmora::jobs::JobSummary;

namespace {

template <typename Record>
void readsBack(const Record& record) {
  const nlohmann::json written = record.toJson();
  require(Record::fromJson(JsonReader(written)).toJson() == written,
          "a written part reads back to the same body");
}

void readJob(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const JobResponse job = JobResponse::fromJson(JsonReader(*body));
    require(!job.jobId.empty() || body->contains("job_id") || body->contains("JobId"), "an id was read");
    const JobSummary summary = JobSummary::fromJob(job);
    require(summary.finishedTargets <= summary.totalTargets, "finished recipients are recipients");
    if (job.mission) {
      for (const auto& field : job.mission->dataToCollect.value_or(std::vector<velmora::JobDataField>{}))
        readsBack(field);
      for (const auto& question : job.mission->questions.value_or(std::vector<velmora::JobQuestion>{}))
        readsBack(question);
    }
    if (job.successCriteria) {
      for (const auto& outcome :
           job.successCriteria->possibleOutcomes.value_or(std::vector<velmora::JobOutcome>{}))
        readsBack(outcome);
    }
    if (job.constraints) readsBack(*job.constraints);
  } catch (const JsonDecodeError&) {
  }
}

void readPage(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    std::size_t skipped = 0;
    const std::vector<JobSummary> rows =
        velmora::jobs::readJobSummaryPage(*body, [&skipped](const std::exception&) { ++skipped; });
    for (const JobSummary& row : rows) {
      require(!row.jobId.empty() && !row.status.empty(), "a row has an id and a status");
      require(row.totalTargets >= 0 && row.finishedTargets >= 0, "counts are never negative");
    }
  } catch (const JsonDecodeError&) {
  }
}

void readEvent(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  const velmora::utils::UtcInstant now{};
  JobSummary held;
  held.jobId = "held";
  const JobSummary merged = held.withEvent(*body, now);
  require(merged.jobId == "held" && merged.totalTargets >= 0 && merged.finishedTargets >= 0,
          "a merged event keeps the id and sane counts");
  if (const std::optional<JobSummary> fresh = JobSummary::fromEvent(*body, now)) {
    require(!fresh->jobId.empty() && fresh->countsReported, "a row from an event has an id and counts");
    require(JobSummary::eventHasCounts(*body), "only an event with counts makes a row");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(3);
  readJob(fields[0]);
  readPage(fields[1]);
  readEvent(fields[2]);
  return 0;
}
