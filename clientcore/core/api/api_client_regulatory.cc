// The regulatory operations of ApiClient: the journaled submission of a requirement group goes through a
// RegulatorySubmissionApi made for the one call; the requirement form's own requests (the country's group
// status, an address, a document) are plain endpoint operations that answer objects.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/file_upload_form.h"
#include "clientcore/core/api/regulatory_submission_api.h"

namespace velmora {

namespace http = engine::http;

engine::Task<RegulatoryResult> ApiClient::createRequirementGroup(RegulatoryRequest request,
                                                                 std::vector<nlohmann::json> values) {
  RegulatorySubmissionApi submissions(*client_);
  co_return co_await submissions.submit(std::move(request), std::move(values));
}

engine::Task<std::optional<RegulatoryResult>> ApiClient::getRegulatorySubmission(RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(*client_);
  co_return co_await submissions.status(std::move(request));
}

engine::Task<RegulatoryResult> ApiClient::resumeRegulatorySubmission(RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(*client_);
  co_return co_await submissions.resume(std::move(request));
}

engine::Task<RegulatoryResult> ApiClient::cancelRegulatorySubmission(RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(*client_);
  co_return co_await submissions.cancel(std::move(request));
}

engine::Task<nlohmann::json> ApiClient::getRequirementGroupStatus(std::string country) {
  http::HttpOptions options;
  options.query.emplace_back("country", std::move(country));
  co_return object(co_await send("GET", "/me/numbers/requirement-groups", {}, std::move(options)));
}

engine::Task<nlohmann::json> ApiClient::createRegulatoryAddress(nlohmann::json address) {
  co_return object(co_await send("POST", "/me/numbers/addresses", std::move(address)));
}

engine::Task<nlohmann::json> ApiClient::uploadRegulatoryDocument(std::string filePath,
                                                                 std::optional<std::string> fileName) {
  http::MultipartBody form = fileUploadForm(std::move(filePath));
  if (fileName) form.files.front().filename = std::move(*fileName);
  co_return object(co_await send("POST", "/me/numbers/documents", std::move(form)));
}

}  // namespace velmora
