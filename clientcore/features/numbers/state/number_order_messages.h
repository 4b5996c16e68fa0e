#pragma once

// The texts that explain why a number search or order was refused, shared by the number search screen and
// the order recovery panel. Each refusal the service gives a code for has its own text; anything else gives
// nothing, and the caller falls back on the shared error text. The rental slot texts themselves
// (numberRentalSlotStatus, numberRentalCooldownRefusal) are the numbers section's, in
// registered_numbers_rules.h.

#include <exception>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "clientcore/features/numbers/state/registered_numbers_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::numbers {

// The refusal's code: of a NumberOrderRejected, or the string "code" of an HTTP error's JSON object body.
std::optional<std::string> orderErrorCode(const std::exception_ptr& error);
// The text for a refusal with a known code; nothing for anything else.
std::optional<std::string> localizedOrderError(const std::exception_ptr& error,
                                               const AppLocalizations& texts);
// The text of a definitive refusal of an order.
std::string numberOrderRejectedMessage(const AppLocalizations& texts, const NumberOrderRejected& rejected);

}  // namespace velmora::numbers
