/*
 * Builds a preview only once its quote id has been read, so each parsed preview has one; the
 * answer is stored whole beside it, quote_id included.
 */
#include "clientcore/core/models/billing/change_preview.h"

#include <optional>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

ChangePreview ChangePreview::fromJson(const nlohmann::json& object) {
  std::optional<std::string> quoteId = lenient_json::text(object, "quote_id");
  if (!quoteId) throw FormatError("Missing plan change quote");
  return ChangePreview(std::move(*quoteId), object);
}

}  // namespace velmora
