/*
 * Reads rental countries through JsonReader. listFromJson hands each object entry to fromJson, and
 * a failure inside one entry ends the whole reading.
 */
#include "clientcore/core/models/numbers/rental_country.h"

#include <optional>

namespace velmora {

RentalCountry RentalCountry::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("phone_number_type");
  // A country whose "requires_documents" is missing counts as needing documents.
  return RentalCountry{
      .code = in.optionalOr<std::string>("code", ""),
      .requiresDocuments = in.optionalOr<bool>("requires_documents", true),
      .documentsStatus = in.optionalOr<std::string>("documents_status", ""),
  };
}

std::vector<RentalCountry> RentalCountry::listFromJson(const nlohmann::json& body) {
  const engine::JsonReader in(body);
  if (!in.isObject()) in.fail("expected an object");
  std::vector<RentalCountry> countries;
  if (const std::optional<engine::JsonReader> list = in.optional<engine::JsonReader>("countries")) {
    for (const engine::JsonReader& entry : list->elements()) {
      // Tested before the call because fromJson fails on a non-object, which would lose the whole
      // list instead of one entry.
      if (!entry.isObject()) continue;
      RentalCountry country = fromJson(entry);
      if (!country.code.empty()) countries.push_back(std::move(country));
    }
  }
  return countries;
}

}  // namespace velmora
