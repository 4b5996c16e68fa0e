/*
 * Builds the JSON bodies for previewing and confirming a plan change, adding optional members only
 * when set.
 */
#include "clientcore/core/models/billing/change_requests.h"

namespace velmora {

std::string_view wire(PreviewMode mode) { return mode == PreviewMode::atRenewal ? "at_renewal" : "now"; }

nlohmann::json ChangePreviewRequest::toJson() const {
  nlohmann::json json = {{"target", target.toJson()}, {"mode", wire(mode)}};
  if (phoneCount) json["phone_count"] = *phoneCount;
  // Tests whether the list is set, not whether it has elements: an empty one goes out as [].
  if (keepNumbers) json["keep_numbers"] = *keepNumbers;
  return json;
}

nlohmann::json ChangeConfirmRequest::toJson() const {
  nlohmann::json json = {{"quote_id", quoteId}};
  if (keepNumbers) json["keep_numbers"] = *keepNumbers;
  return json;
}

}  // namespace velmora
