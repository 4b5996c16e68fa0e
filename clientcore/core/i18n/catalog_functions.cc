/*
 * Binds single catalog messages into function values by moving the shared pointer into the lambda.
 * A value made before a language change therefore keeps answering in its old language, and the
 * catalog passed in must not be null.
 */
#include "clientcore/core/i18n/catalog_functions.h"

#include <utility>

namespace velmora::i18n {

TextFunction stripeFirstMonthRateFunction(std::shared_ptr<const AppLocalizations> catalog) {
  return
      [catalog = std::move(catalog)](std::string_view price) { return catalog->stripeFirstMonthRate(price); };
}

TextFunction stripeFirstYearRateFunction(std::shared_ptr<const AppLocalizations> catalog) {
  return
      [catalog = std::move(catalog)](std::string_view price) { return catalog->stripeFirstYearRate(price); };
}

TextPairFunction profileNumbersStatusPairFunction(std::shared_ptr<const AppLocalizations> catalog) {
  return [catalog = std::move(catalog)](std::string_view first, std::string_view second) {
    return catalog->profileNumbersStatusPair(first, second);
  };
}

}  // namespace velmora::i18n
