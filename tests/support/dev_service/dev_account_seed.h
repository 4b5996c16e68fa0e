#pragma once

// The demo account's data as the service would answer it: the profile, the registered and AI numbers, the
// countries where numbers can be rented, the plan catalogue and the address book. The account is on the "pro"
// plan, so its limits (three devices, three registered numbers, one rented number) are the plan's. Phone
// numbers come from the ranges kept for fiction (555-01xx in North America, 020 7946 0xxx in London).

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::testing::dev_seed {

// The consent version the account accepted, equal to the current one of every type but "age_18_plus".
inline constexpr const char* kConsentVersion = "2026-05-16";

struct Identity {
  std::string userId;
  std::string email;
  std::string name;
  // When the account was made and the consents accepted (ISO 8601, UTC).
  std::string createdAt;
};

nlohmann::json profile(const Identity& who);
nlohmann::json registeredNumbers(const Identity& who);
nlohmann::json aiNumbers();
nlohmann::json rentalCountries();
nlohmann::json plans();
// The address book: contact objects as GET /me/contacts lists them, each created and last changed when the
// account was made, so the list's version is its size and its last change the account's creation.
std::vector<nlohmann::json> contacts(const Identity& who);

// One live event of the account's event stream: its name and its data object.
struct LiveEvent {
  std::string name;
  nlohmann::json data;
};
// What happens on the account while the app watches, one after the other: a call becomes a conversation,
// a text message comes in, a contact is added (its "contact" member is the new entry of the address book,
// which the account files before it announces the new version), a calendar event is booked and a call task
// finishes.
std::vector<LiveEvent> liveEvents(const Identity& who);

}  // namespace velmora::testing::dev_seed
