/*
 * Decides from the service's availability and the user's numbers whether rentals are offered, and
 * recognises the service's refusal of one.
 */
#include "clientcore/features/billing/records/phone_rental_offer.h"

#include <algorithm>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::billing {

std::optional<std::int64_t> phoneRentalCountOf(std::string_view planId) {
  return phoneRentalCountFromPlanId(utils::trimWhiteSpace(planId));
}

bool phoneRentalCountOffered(const ServiceAvailability& services, const RegisteredNumbersData* numbers,
                             std::int64_t currentCount, std::int64_t count) {
  if (services.isAvailable(kNumberProvisionService)) return true;
  const std::int64_t held = numbers ? numbers->heldRentedNumberCount() : 0;
  // While provisioning is unavailable, a present count of 2 with 3 numbers held lets 3 through and
  // refuses 4.
  return count <= std::max(currentCount, held);
}

bool phoneRentalOffered(const ServiceAvailability& services, const RegisteredNumbersData* numbers,
                        bool rentalRefused) {
  // isReported is asked as well because an unreported service counts as available, which would
  // bring the card back too early.
  if (rentalRefused)
    return services.isReported(kNumberProvisionService) && services.isAvailable(kNumberProvisionService);
  if (services.isAvailable(kNumberProvisionService)) return true;
  return numbers && numbers->ownsNumber();
}

bool isPhoneRentalUnavailable(const std::exception_ptr& error) {
  // Both must match, as a 409 with another code is a different conflict.
  return engine::http::hasHttpStatus(error, 409) &&
         engine::http::httpErrorCodeOf(error) == "phone_rental_unavailable";
}

}  // namespace velmora::billing
