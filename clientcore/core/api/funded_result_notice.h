#pragma once

// fundedResultNotice: the note shown under a result that was paid from a credit reservation (an assistant
// chat answer, an Ask AI answer, a generated greeting). It says when the result is incomplete because no
// more paid work could be authorised, and when its final usage is still being accounted; both notes are
// joined by one space. Nothing for a result that came from no reservation ("reservation_id" is not a text)
// or that needs no note.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::optional<std::string> fundedResultNotice(const nlohmann::json& result, const AppLocalizations& catalog);

// What the note is made of, for a result already read into a record.
struct FundedResultMarks {
  bool fromReservation = false;    // "reservation_id" is a text
  bool partial = false;            // "partial" is true
  bool accountingPending = false;  // "billing_status" is "pending"
};
std::optional<std::string> fundedResultNotice(const FundedResultMarks& marks,
                                              const AppLocalizations& catalog);

}  // namespace velmora
