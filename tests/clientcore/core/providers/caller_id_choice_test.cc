// The caller-id rules of outbound calls: usable candidates, the same number with and without the North
// American country code, the pick with and without the registered numbers, the refused digits written to a
// real preferences file, the message when nothing can be used, and the refused choice reset with the account.
#include "clientcore/core/providers/caller_id_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/platform/json_preferences.h"
#include "engine/state/provider_container.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using Numbers = std::vector<ProfileRegisteredNumber>;

// A number the user verified for outbound calls; `eligible` false makes it one a prepaid call refuses.
ProfileRegisteredNumber verified(std::string number, bool eligible = true,
                                 std::optional<std::string> e164 = std::nullopt) {
  ProfileRegisteredNumber registered;
  registered.label = "Work";
  registered.number = std::move(number);
  // The status and the eligibility are independent of each other: a number can be verified and
  // still be refused for prepaid calls, and the tests need both combinations.
  registered.outboundStatus = "verified";
  registered.prepaidCallerEligible = eligible;
  registered.phoneE164 = std::move(e164);
  return registered;
}

// Differs from a selectable number in its status alone, since eligibility stays true. When such a
// row is left out, the pending status must be the reason.
ProfileRegisteredNumber unverified(std::string number) {
  ProfileRegisteredNumber registered = verified(std::move(number));
  registered.outboundStatus = "pending";
  return registered;
}

TEST(CallerIdChoice, candidatesAndTheSameNumber) {
  struct Usable {
    std::optional<std::string> candidate;
    bool usable;
  };
  // The fourth row consists of a no-break, an ideographic and an em space, so trimming has to go
  // beyond ASCII to see it as blank. In the last row a space comes before the prefix: the prefix
  // is looked for in the text as given, not in a trimmed copy.
  const Usable usable[] = {
      {std::nullopt, false},         {"", false},        {"   \t", false},
      {"\u00A0\u3000\u2003", false}, {"gencred", false}, {"gencred_+14155550100", false},
      {"+14155550100", true},        {" gencred", true},  // only a leading prefix marks a generated
                                                          // credential
  };
  for (const Usable& c : usable)
    EXPECT_EQ(isUsableCallerIdCandidate(c.candidate), c.usable) << c.candidate.value_or("(none)");

  struct Same {
    std::string a;
    std::string b;
    bool same;
  };
  // Punctuation is ignored, and a leading 1 may be missing on one side when ten digits follow it.
  // `24155550100` ends in the same ten digits but starts with a 2, so it stays different. Texts
  // without digits do not match, not even when they are identical.
  const Same same[] = {
      {"+1 (415) 555-0100", "4155550100", true},
      {"14155550100", "4155550100", true},
      {"4155550100", "14155550100", true},
      {"030 1234 5678", "+49 30 1234 5678", false},  // no other national prefix is matched
      {"24155550100", "4155550100", false},
      {"", "", false},
      {"+", "+", false},
      {"415555010", "1415555010", false},  // the country code 1 only in front of ten digits
  };
  for (const Same& c : same) EXPECT_EQ(sameCallerNumber(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(CallerIdChoice, selectableRowsAreEligibleNumbersFoundByNumberOrE164) {
  // One row for each way to pass or fail: not verified, verified but refused, usable by its
  // number, and usable only by its E.164 form because `number` holds no digits.
  const Numbers numbers{unverified("+14155550101"), verified("+14155550102", false),
                        verified("(415) 555-0103", true, "+14155550103"),
                        verified("Office line", true, "+14155550104")};
  // The rows keep the order they had among the registered numbers.
  EXPECT_EQ(selectableCallerIds(numbers), (Numbers{numbers[2], numbers[3]}));
  // Blocked means verified but refused for prepaid calls. The pending number is therefore in
  // neither list.
  EXPECT_EQ(blockedCallerIds(numbers), (Numbers{numbers[1]}));
  struct Case {
    std::optional<std::string> id;
    std::optional<std::size_t> row;
  };
  // The generated id in the fifth case contains all the digits of row 2. It still finds nothing,
  // because its prefix rules it out before any digits count.
  const Case cases[] = {
      {"4155550103", 2},
      {"+1 415 555 0104", 3},          // by its E.164 form only
      {"+14155550102", std::nullopt},  // verified but refused for prepaid calls
      {"+14155550101", std::nullopt},  // not verified
      {"gencred+14155550103", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ProfileRegisteredNumber> row = selectableCallerIdRow(numbers, c.id);
    EXPECT_EQ(row, c.row ? std::optional(numbers[*c.row]) : std::nullopt) << c.id.value_or("(none)");
  }
}

TEST(CallerIdChoice, thePickOfACallStart) {
  // The refused number stands first on purpose: the fallback to the first eligible number has to
  // skip it and give the second.
  const Numbers numbers{verified("+14155550101", false), verified("+14155550102"), verified("+14155550103")};
  const Numbers noneEligible{verified("+14155550101", false)};
  // `remembered` is the expected answer of `pickIsRememberedAsPreferred`, which is asked about the
  // same input and the pick made from it.
  struct Case {
    const char* name;
    CallerIdPickInput input;
    OutboundCallerIdPick pick;
    bool remembered;
  };
  // A requested id decides before a saved one, a saved one before the current one, and the first
  // eligible number comes last. A requested id that cannot be used is reported as refused and not
  // replaced, whereas an unusable current id gives way silently. Where `registered` is left out
  // the numbers are not known, and only the `knownRefused` digits can rule an id out.
  const std::vector<Case> cases{
      {"a requested selectable id is used as given",
       {.requested = "4155550103", .registered = numbers},
       {.callerId = "4155550103"},
       false},
      {"a requested id that is refused is never swapped for another",
       {.requested = "+14155550101", .registered = numbers, .saved = "+14155550102"},
       {.refusedCallerId = "+14155550101"},
       false},
      {"a requested unknown number is refused",
       {.requested = "+447700900123", .registered = numbers},
       {.refusedCallerId = "+447700900123"},
       false},
      {"the saved id when nothing is requested",
       {.requested = "  ", .registered = numbers, .saved = "+14155550103"},
       {.callerId = "+14155550103"},
       false},
      {"a saved generated credential is no choice",
       {.registered = numbers, .current = "+14155550103", .saved = "gencred-1"},
       {.callerId = "+14155550103"},
       true},
      {"a current id that is not eligible gives the first eligible number",
       {.registered = numbers, .current = "+14155550101"},
       {.callerId = "+14155550102"},
       true},
      {"nothing eligible gives an empty pick",
       {.registered = noneEligible, .current = "+14155550101"},
       {},
       false},
      {"without the numbers a known-refused saved id is refused",
       {.knownRefused = {"14155550101"}, .saved = "(415) 555-0101"},
       {.refusedCallerId = "(415) 555-0101"},
       false},
      {"without the numbers a requested id is used",
       {.requested = "+14155550109", .knownRefused = {"14155550101"}},
       {.callerId = "+14155550109"},
       false},
      {"without the numbers a known-refused current id gives an empty pick",
       {.knownRefused = {"4155550101"}, .current = "+14155550101"},
       {},
       false},
      {"without the numbers the current id is kept",
       {.knownRefused = {"14155550101"}, .current = "+14155550102"},
       {.callerId = "+14155550102"},
       false},
      {"without the numbers or any id nothing", {}, {}, false},
  };
  // Both functions run on each case, the second with the pick the first one really made. Only
  // picks of the current or the first eligible id, made with the numbers known, are remembered.
  for (const Case& c : cases) {
    const OutboundCallerIdPick pick = pickOutboundCallerId(c.input);
    EXPECT_EQ(pick, c.pick) << c.name;
    EXPECT_EQ(pickIsRememberedAsPreferred(c.input, pick), c.remembered) << c.name;
  }
}

TEST(CallerIdChoice, refusedDigitsAreWrittenSortedAndDistinct) {
  const std::string folder = testing::makeTempDir("caller-id-choice");
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(folder);
  // Only the first and the third number end up in the list. The second is eligible, the fourth is
  // not verified, and the last is refused but has no digits to write.
  const Numbers numbers{verified("+44 7700 900123", false, "+447700900123"), verified("+14155550102"),
                        verified("+1 415 555 0101", false), unverified("+14155550100"),
                        verified("no digits", false, std::nullopt)};
  // The input has the 44 number before the 1 415 one, so the expected order shows the sorting. The
  // entries are digits only, without the plus sign.
  EXPECT_EQ(refusedCallerIdDigits(numbers), (std::vector<std::string>{"14155550101", "447700900123"}));

  publishRefusedCallerIds(*preferences, numbers);
  // The second instance below reads from the folder, so the write has to be finished before it is
  // opened.
  ASSERT_TRUE(testing::runUntilDone(preferences->flush()));
  // A separate instance on the same folder shows that the list reached the file and not merely the
  // memory of the first instance.
  engine::platform::JsonPreferences reopened(folder);
  EXPECT_EQ(reopened.getStringList(kPrepaidRefusedCallerIdsKey),
            (std::vector<std::string>{"14155550101", "447700900123"}));
  // Nothing blocked any more: the earlier entries go.
  publishRefusedCallerIds(*preferences, {verified("+14155550102")});
  EXPECT_EQ(preferences->getStringList(kPrepaidRefusedCallerIdsKey), std::vector<std::string>{});
}

TEST(CallerIdChoice, theMessageNamesBlockedNumbersOnlyWhenTheyAreKnown) {
  // Keeps the texts alive for the calls below, which receive them by reference.
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::string fallback = "Verify a number to make calls.";
  EXPECT_EQ(noSelectableCallerIdMessage(*texts, Numbers{verified("+14155550101", false)}, fallback),
            "Your verified numbers can\u2019t be used as caller ID yet");
  // A number that is still pending is not blocked, so the caller's own text remains the right
  // advice. Unknown numbers, in the next check, are treated the same way.
  EXPECT_EQ(noSelectableCallerIdMessage(*texts, Numbers{unverified("+14155550101")}, fallback), fallback);
  EXPECT_EQ(noSelectableCallerIdMessage(*texts, std::nullopt, fallback), fallback);
}

TEST(CallerIdChoice, theRefusedChoiceIsResetWithTheAccount) {
  engine::ProviderContainer container;
  UserScopedResets resets;
  registerCallerIdChoiceResets(resets);
  // Needs a value in place first, as the holder also reads as empty when nothing was ever set.
  container.read(refusedCallerIdChoiceProvider.notifier()).set(std::string("+14155550101"));
  EXPECT_EQ(container.read(refusedCallerIdChoiceProvider), "+14155550101");
  resetUserScopedProviders(container, resets);
  EXPECT_EQ(container.read(refusedCallerIdChoiceProvider), std::nullopt);
}

}  // namespace
}  // namespace velmora
