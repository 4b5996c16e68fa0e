#pragma once

// The two request bodies of a plan change: the preview of a change (ChangePreviewRequest) and the
// confirmation of an accepted preview by its quote (ChangeConfirmRequest). Members that are not set are left
// out of the body, never sent as null.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/billing/plan_target.h"

namespace velmora {

// When a previewed change would take effect.
enum class PreviewMode { now, atRenewal };

// "now", "at_renewal".
std::string_view wire(PreviewMode mode);

struct ChangePreviewRequest {
  PlanTarget target;
  PreviewMode mode = PreviewMode::now;
  // Number plans only.
  std::optional<std::int64_t> phoneCount;
  // The number assignment ids the user keeps; an empty list is sent as an empty list.
  std::optional<std::vector<std::string>> keepNumbers;

  // {"target", "mode"} and, when set, "phone_count" and "keep_numbers".
  nlohmann::json toJson() const;

  bool operator==(const ChangePreviewRequest&) const = default;
};

struct ChangeConfirmRequest {
  std::string quoteId;
  std::optional<std::vector<std::string>> keepNumbers;

  // {"quote_id"} and, when set, "keep_numbers".
  nlohmann::json toJson() const;

  bool operator==(const ChangeConfirmRequest&) const = default;
};

}  // namespace velmora
