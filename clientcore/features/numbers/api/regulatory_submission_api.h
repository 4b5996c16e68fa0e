#pragma once

// RegulatorySubmissionApi: the protocol that creates a journaled regulatory requirement group at most once,
// and resumes or cancels it. Every operation first asks the service what it knows of the submission, so a
// group that exists is never created twice and a group at the provider is never cancelled behind its back.
// Every request and every answer it takes carries the request id as "Idempotency-Key" and
// "X-Regulatory-Submission-Protocol: journal-v1", and a journaled submission is only ever sent to the API
// base URL that journaled it (see journaled_request_options.h). A decoded answer's HTTP status must fit the
// result: 200 or 201 for a settled one, 202 for one still under way.
//
// It holds only the HTTP client of ApiClient (shared, not owned) and serves one call: a feature's typed
// requests make one for each creation, status check, resume and cancel of a submission.
//
//   RegulatorySubmissionApi submissions(api.httpClient());
//   RegulatoryResult result = co_await submissions.submit(journaled.starting(), values);
//
// Failures: FormatError "Original environment changed" and "Original form changed" (nothing is sent),
// "Regulatory recovery protocol unavailable" (no protocol header), "Missing original regulatory result" (no
// echoed key or no object body), the reading errors of RegulatoryResult and "Inconsistent regulatory
// acknowledgement"; StateError "No known unsubmitted group" and "Provider work may already have started";
// every other HttpError unchanged.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora::numbers {

class RegulatorySubmissionApi {
 public:
  // `client` must outlive every call of this object.
  explicit RegulatorySubmissionApi(engine::http::HttpClient& client) : client_(client) {}

  // GET "/me/numbers/requirement-groups" with the query "country" and "request_id": the submission as the
  // service knows it, or nothing when it answers 404 "regulatory_submission_not_found" (with the protocol
  // header).
  engine::Task<std::optional<RegulatoryResult>> status(RegulatoryRequest request);

  // Creates the group: POST "/me/numbers/requirement-groups" {"country", "values" in the order given}, unless
  // the service already has the submission beyond "prepared", whose status is then the result. The values
  // must have the request's digest.
  engine::Task<RegulatoryResult> submit(RegulatoryRequest request, std::vector<nlohmann::json> values);

  // Hands a created, unapproved group on to the provider: POST ".../<request id>/resume".
  engine::Task<RegulatoryResult> resume(RegulatoryRequest request);

  // Cancels a submission on which no provider work has started: POST ".../<request id>/cancel". A settled
  // submission is returned as it is, without a request. Nothing when the service never saw the group and
  // answers its cancel with 404: there is nothing to cancel, and nothing pending.
  engine::Task<std::optional<RegulatoryResult>> cancel(RegulatoryRequest request);

 private:
  engine::Task<RegulatoryResult> post(RegulatoryRequest request, std::string action);

  engine::http::HttpClient& client_;
};

}  // namespace velmora::numbers
