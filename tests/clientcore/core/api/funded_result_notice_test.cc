// The note under a result paid from a credit reservation.
#include "clientcore/core/api/funded_result_notice.h"

#include <gtest/gtest.h>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora {
namespace {

// Feeds result objects to fundedResultNotice and compares the optional note it returns. A string
// `reservation_id` opens the way to a note; then `partial` and `billing_status` each contribute a
// sentence, and nullopt means that there is nothing to show.
TEST(FundedResultNotice, NotesAnIncompleteOrUnsettledResultOfAReservation) {
  const std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::string partial = "This result is incomplete. No more AI or tool work could be authorized.";
  const std::string pending = "Your result is saved. Final usage charges are still processing.";
  struct Case {
    nlohmann::json result;
    std::optional<std::string> expected;
  };
  // With both conditions the incomplete sentence comes first, joined to the pending one by a
  // single space. Matching is strict: the string "true" is not the boolean, and "PENDING" is not
  // "pending", so that row has no note. A list or null as the whole result also gives nullopt
  // instead of an exception.
  const Case cases[] = {
      {{{"reservation_id", "R-1"}, {"partial", true}}, partial},
      {{{"reservation_id", "R-1"}, {"billing_status", "pending"}}, pending},
      {{{"reservation_id", "R-1"}, {"partial", true}, {"billing_status", "pending"}},
       partial + " " + pending},
      {{{"reservation_id", ""}, {"partial", true}}, partial},
      {{{"reservation_id", "R-1"}, {"partial", false}, {"billing_status", "settled"}}, std::nullopt},
      {{{"reservation_id", "R-1"}, {"partial", "true"}, {"billing_status", "PENDING"}}, std::nullopt},
      {{{"reservation_id", "R-1"}}, std::nullopt},
      // Not paid from a reservation: no note, whatever the rest says.
      {{{"reservation_id", 7}, {"partial", true}}, std::nullopt},
      {{{"reservation_id", nullptr}, {"billing_status", "pending"}}, std::nullopt},
      {{{"partial", true}, {"billing_status", "pending"}}, std::nullopt},
      {nlohmann::json::array({"reservation_id"}), std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fundedResultNotice(c.result, *texts), c.expected) << c.result.dump();
}

}  // namespace
}  // namespace velmora
