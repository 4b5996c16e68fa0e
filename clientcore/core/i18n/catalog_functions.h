#pragma once

// The messages that callers hold as function values instead of calling them on a catalog: the first-offer
// rates (a formatted price to "price/mo" or "price/yr", picked by billing cadence and applied to two prices)
// and the join of two status texts (folded over a list of status texts from the left). Each value keeps its
// catalog alive, so it may outlive the scope that looked the catalog up.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::i18n {

using TextFunction = std::function<std::string(std::string_view)>;
using TextPairFunction = std::function<std::string(std::string_view, std::string_view)>;

// catalog->stripeFirstMonthRate, bound to the catalog.
TextFunction stripeFirstMonthRateFunction(std::shared_ptr<const AppLocalizations> catalog);

// catalog->stripeFirstYearRate, bound to the catalog.
TextFunction stripeFirstYearRateFunction(std::shared_ptr<const AppLocalizations> catalog);

// catalog->profileNumbersStatusPair, bound to the catalog.
TextPairFunction profileNumbersStatusPairFunction(std::shared_ptr<const AppLocalizations> catalog);

}  // namespace velmora::i18n
