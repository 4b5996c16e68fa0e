// How an item's contact reads in the event form and its picker: personal, a name, a saved contact's number,
// an unknown number.
#include "clientcore/core/views/state/contact_label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::widgets {
namespace {

ContactLookupResult savedContacts(std::string_view number) {
  if (number == "+14155550134") return {"Dana Whitfield", "+14155550134", "c-1", false};
  // A saved contact without a name reads as its number.
  if (number == "+14155550199") return {"", "+14155550199", "c-2", false};
  return resolveWithoutContacts(number, "Unknown");
}

TEST(ContactLabel, personalNamesAndNumbers) {
  struct Case {
    std::optional<std::string> actor;
    ContactLabel shown;
  };
  const Case cases[] = {
      {std::nullopt, {"Personal", std::nullopt, false}},
      {"", {"Personal", std::nullopt, false}},
      {"  ", {"Personal", std::nullopt, false}},
      {"PERSONAL", {"Personal", std::nullopt, false}},
      {"Acme Catering", {"Acme Catering", std::nullopt, false}},
      {"+14155550134", {"Dana Whitfield", "+1 415-555-0134", false}},
      {"+1 (415) 555-0134", {"+1 415-555-0134", std::nullopt, true}},
      {"+14155550199", {"+1 415-555-0199", std::nullopt, true}},
      {"+442079460958", {"+44 20 7946 0958", std::nullopt, true}},
      // Too short, or starting with 0: not a number of anyone's.
      {"12345", {"12345", std::nullopt, false}},
      {"0123456789", {"0123456789", std::nullopt, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contactLabel(c.actor, savedContacts, "Personal"), c.shown) << c.actor.value_or("(none)");
  }
  EXPECT_EQ(contactLabel("+14155550134", nullptr, "Personal"),
            (ContactLabel{"+1 415-555-0134", std::nullopt, true}))
      << "without the contacts, a number is only formatted";
}

}  // namespace
}  // namespace velmora::widgets
