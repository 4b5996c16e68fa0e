// Reads the input as the pending-request journals read back at start: the first line is the signed-in user's
// id, the second a stored job submission and the third a stored greeting request.
//
// Properties: a stored text that is not a record of the user fails only with RecordStorageException; a
// record that reads is the user's, and what it writes back reads as the same record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/voice_clips/greeting_requests.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(3);
  const std::string& user = fields[0];

  try {
    const velmora::jobs::PendingJobSubmission job =
        velmora::jobs::PendingJobSubmission::decode(fields[1], user);
    require(job.userId() == user, "a job submission is the user's");
    require(velmora::jobs::PendingJobSubmission::decode(job.encode(), user) == job,
            "a job submission reads back as written");
    require(job.body().is_object(), "a job submission's body is an object");
  } catch (const velmora::RecordStorageException&) {
  }

  try {
    const velmora::PendingGreetingRequest greeting = velmora::PendingGreetingRequest::decode(fields[2], user);
    require(greeting.userId == user, "a greeting request is the user's");
    require(velmora::PendingGreetingRequest::decode(greeting.storedText(), user) == greeting,
            "a greeting request reads back as written");
  } catch (const velmora::RecordStorageException&) {
  }
  return 0;
}
