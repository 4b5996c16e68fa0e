/*
 * Reduces a JSON result to three flags and builds the note from the flags alone, so a result
 * already decoded elsewhere gets the same wording through the second overload.
 */
#include "clientcore/core/api/funded_result_notice.h"

namespace velmora {

std::optional<std::string> fundedResultNotice(const nlohmann::json& result, const AppLocalizations& catalog) {
  if (!result.is_object()) return std::nullopt;
  const auto reservation = result.find("reservation_id");
  const auto partial = result.find("partial");
  const auto billing = result.find("billing_status");
  // A member that is missing or of another type leaves its flag false and never throws: "partial"
  // given as the text "true" does not count.
  return fundedResultNotice(
      FundedResultMarks{.fromReservation = reservation != result.end() && reservation->is_string(),
                        .partial = partial != result.end() && partial->is_boolean() && partial->get<bool>(),
                        .accountingPending = billing != result.end() && billing->is_string() &&
                                             billing->get_ref<const std::string&>() == "pending"},
      catalog);
}

std::optional<std::string> fundedResultNotice(const FundedResultMarks& marks,
                                              const AppLocalizations& catalog) {
  if (!marks.fromReservation) return std::nullopt;
  std::string notice;
  if (marks.partial) notice = catalog.prepaidResultPartial();
  if (marks.accountingPending) {
    // The partial note comes first, and the space goes in only between two notes, so a single note
    // has no leading blank.
    if (!notice.empty()) notice += ' ';
    notice += catalog.prepaidAccountingPending();
  }
  if (notice.empty()) return std::nullopt;
  return notice;
}

}  // namespace velmora
