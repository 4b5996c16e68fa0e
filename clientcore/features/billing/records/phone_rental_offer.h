#pragma once

// Whether number rental plans are offered while numbers cannot be provisioned: a plan that needs no new
// number (it covers no more numbers than the user's present plan or the rented numbers still held) is still
// offered; after the service refused a number plan as unavailable, the rental card waits until the service
// reports provisioning as available again.
//
//   if (!phoneRentalCountOffered(services, numbers, currentCount, *phoneRentalCountOf(planId)))
//   unavailable();

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/numbers/registered_numbers.h"

namespace velmora::billing {

inline constexpr std::string_view kNumberProvisionService = "number_provision";

// The numbers a rental plan id covers (trimmed, lower-cased): "phone_rental" 1, "phone_rental_<n>" n;
// nothing for any other id.
std::optional<std::int64_t> phoneRentalCountOf(std::string_view planId);

// True while "number_provision" is available (unreported counts as available); otherwise only for a count
// within the larger of the present plan's count and the rented numbers held (0 while they are not loaded).
bool phoneRentalCountOffered(const ServiceAvailability& services, const RegisteredNumbersData* numbers,
                             std::int64_t currentCount, std::int64_t count);

// Whether the rental card shows: after a refusal only once "number_provision" is reported and available;
// otherwise while it is available, else when the user owns a rented number (false while the numbers load).
bool phoneRentalOffered(const ServiceAvailability& services, const RegisteredNumbersData* numbers,
                        bool rentalRefused);

// A 409 answer whose object body has the code "phone_rental_unavailable".
bool isPhoneRentalUnavailable(const std::exception_ptr& error);

}  // namespace velmora::billing
