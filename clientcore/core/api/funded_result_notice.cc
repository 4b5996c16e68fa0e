#include "clientcore/core/api/funded_result_notice.h"

namespace velmora {

std::optional<std::string> fundedResultNotice(const nlohmann::json& result, const AppLocalizations& catalog) {
  if (!result.is_object()) return std::nullopt;
  const auto reservation = result.find("reservation_id");
  if (reservation == result.end() || !reservation->is_string()) return std::nullopt;

  std::string notice;
  const auto partial = result.find("partial");
  if (partial != result.end() && partial->is_boolean() && partial->get<bool>()) {
    notice = catalog.prepaidResultPartial();
  }
  const auto billing = result.find("billing_status");
  if (billing != result.end() && billing->is_string() &&
      billing->get_ref<const std::string&>() == "pending") {
    if (!notice.empty()) notice += ' ';
    notice += catalog.prepaidAccountingPending();
  }
  if (notice.empty()) return std::nullopt;
  return notice;
}

}  // namespace velmora
