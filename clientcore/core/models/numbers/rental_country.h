#pragma once

// RentalCountry: a country in which the account can rent numbers, as GET "/me/numbers/countries" lists it,
// with whether its numbers need approved regulatory documents and where the account's documents stand. The
// rental countries provider holds the list; the number search's country picker and its documents notice
// read it. A present key of another JSON type fails the reading with JsonDecodeError.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora {

struct RentalCountry {
  // ISO 3166-1 alpha-2.
  std::string code;
  bool requiresDocuments = true;
  // The account's documents status for the country ("approved", ...); empty when the service sends none.
  std::string documentsStatus;

  // "code", "requires_documents" and "documents_status"; "phone_number_type" is checked to be a text and
  // dropped.
  static RentalCountry fromJson(const engine::JsonReader& in);
  // The answer's "countries" list (empty when missing), without non-objects and without countries whose
  // code is empty, in the service's order. Throws JsonDecodeError as fromJson does.
  static std::vector<RentalCountry> listFromJson(const nlohmann::json& body);

  bool documentsApproved() const { return documentsStatus == "approved"; }

  bool operator==(const RentalCountry&) const = default;
};

}  // namespace velmora
