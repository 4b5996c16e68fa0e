// The caller-id block of the create-job wizard over registered numbers built in the test: which state it
// shows, which choice it keeps or sends back to automatic, and the texts of its field and of its card.

#include "clientcore/features/jobs/state/job_caller_id.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/phone_number_service.h"

namespace velmora::jobs {
namespace {

// The lookup runs on the first call, and the static pointer then owns the texts until the process
// ends, so the returned reference stays valid across tests.
const AppLocalizations& t() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// Outbound status and prepaid eligibility are set apart because a number must pass both to be
// selectable. `prepaid` defaults to true, so a call names it just where the number is to be
// refused for that reason alone.
ProfileRegisteredNumber number(const std::string& digits, const std::string& label, bool outbound,
                               bool prepaid = true) {
  ProfileRegisteredNumber one;
  one.number = digits;
  one.label = label;
  one.outboundStatus = outbound ? "verified" : "pending";
  one.prepaidCallerEligible = prepaid;
  return one;
}

// Wraps the numbers in the finished state of an async value. The loading and failed states carry
// no numbers and are built directly in the table.
engine::AsyncValue<RegisteredNumbersData> loaded(std::vector<ProfileRegisteredNumber> numbers) {
  RegisteredNumbersData data;
  data.registeredNumbers = std::move(numbers);
  return engine::AsyncValue<RegisteredNumbersData>::data(std::move(data));
}

TEST(JobCallerId, TheBlockForEachStateOfTheNumbers) {
  const ProfileRegisteredNumber mobile = number("+14155550100", "Mobile", true);
  const ProfileRegisteredNumber office = number("+14155550101", "", true);
  const ProfileRegisteredNumber pending = number("+14155550102", "Home", false);
  const ProfileRegisteredNumber refused = number("+14155550103", "Shop", true, false);
  struct Row {
    const char* name;
    engine::AsyncValue<RegisteredNumbersData> numbers;
    std::optional<std::string> callerId;
    CallerIdBlockKind kind;
    // Whether the block asks its owner to put the stored choice back to automatic. The block just
    // reports this, and the choice passed in stays as it was.
    bool reset;
    std::string text;
  };
  const std::string automatic = "Auto (recommended)";
  // The number goes through the same formatter as the field's, so the test fixes the wording
  // around it and not how digits are grouped.
  const std::string fromMobile = "From Mobile · " + PhoneNumberService::formatForDisplayLtr("+14155550100");
  // A choice is judged only once the numbers are there: +14155550100 survives loading and failure,
  // though the field then reads automatic. With numbers loaded, +14155550199 is in no list and
  // +14155550103 is refused for prepaid, so both ask for a reset. The text then names Mobile, the
  // first selectable number, or automatic when none is left.
  const Row rows[] = {
      {"loading keeps the choice", engine::AsyncValue<RegisteredNumbersData>::loading(), "+14155550100",
       CallerIdBlockKind::loading, false, automatic},
      {"failed keeps the choice",
       engine::AsyncValue<RegisteredNumbersData>::error(std::make_exception_ptr(std::runtime_error("down"))),
       "+14155550100", CallerIdBlockKind::failed, false, automatic},
      {"automatic", loaded({pending, mobile}), std::nullopt, CallerIdBlockKind::choose, false, automatic},
      {"a selectable choice", loaded({pending, mobile}), "+14155550100", CallerIdBlockKind::choose, false,
       fromMobile},
      {"an empty label", loaded({office}), "+14155550101", CallerIdBlockKind::choose, false,
       "From  · " + PhoneNumberService::formatForDisplayLtr("+14155550101")},
      // Released elsewhere: the first selectable number is named until the reset takes effect.
      {"a choice no longer selectable", loaded({mobile, office}), "+14155550199", CallerIdBlockKind::choose,
       true, fromMobile},
      {"a choice refused for prepaid calls", loaded({mobile, refused}), "+14155550103",
       CallerIdBlockKind::choose, true, fromMobile},
      {"nothing selectable", loaded({pending, refused}), "+14155550103", CallerIdBlockKind::none, true,
       automatic},
      {"no numbers", loaded({}), std::nullopt, CallerIdBlockKind::none, false, automatic},
  };
  for (const Row& row : rows) {
    const CallerIdBlock block = callerIdBlock(row.numbers, row.callerId);
    EXPECT_EQ(block.kind, row.kind) << row.name;
    EXPECT_EQ(block.resetChoice, row.reset) << row.name;
    // The field text gets the choice as it was stored, even in rows that ask for a reset, because
    // the field is drawn before the owner has acted on that request.
    EXPECT_EQ(callerIdFieldText(t(), block, row.callerId), row.text) << row.name;
  }
}

TEST(JobCallerId, WhyNothingCanBeChosen) {
  const CallerIdBlock none = callerIdBlock(loaded({}), std::nullopt);
  EXPECT_EQ(noCallerIdTitle(t(), none), "No caller ID");
  EXPECT_EQ(noCallerIdHint(t(), none), "Verify a number to make calls");
  // A verified number that prepaid calls refuse is listed in `blocked`, and that changes both
  // texts: the user is asked for another number instead of a first one.
  const CallerIdBlock blocked =
      callerIdBlock(loaded({number("+14155550103", "Shop", true, false)}), std::nullopt);
  EXPECT_EQ(blocked.blocked.size(), 1u);
  EXPECT_EQ(noCallerIdTitle(t(), blocked), t().prepaidCallerIdNoneEligible());
  EXPECT_EQ(noCallerIdHint(t(), blocked), "Add and verify another number to place calls.");
}

}  // namespace
}  // namespace velmora::jobs
