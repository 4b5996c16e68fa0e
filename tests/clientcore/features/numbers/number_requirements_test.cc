// The readers of the number search and requirements answers, and the checks of a text requirement's value:
// lengths, acceptable values and the service's pattern, compiled once and bounded against hostile patterns
// and inputs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_requirements_pattern.h"
#include "clientcore/features/numbers/state/number_search_results.h"
#include "engine/http/http_error.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;

// Goes through fromJson so that the criteria are read just as they are from an answer. No
// field_type is given; the list test below shows that a blank or unknown type is read as text too.
NumberRequirement textRequirement(json criteria) {
  return NumberRequirement::fromJson({{"id", "rq"}, {"name", "Value"}, {"acceptance_criteria", criteria}});
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores, as GoogleTest requires.
struct ValueCase {
  const char* name;
  json criteria;
  const char* value;
  bool valid;
};

// A length of 0 sets no bound. The emoji is four bytes but two UTF-16 units, so it exceeds a
// maximum of 1. A pattern may match anywhere unless it is anchored: "[0-9]+" finds "12" in "12a4",
// while "^[0-9]+$" refuses it. A pattern that does not compile lets every value through. "^.{3}$"
// accepts a text of five bytes because it counts the three characters.
const ValueCase kValueCases[] = {
    {"emptyIsInvalid", json::object(), "", false},
    {"noRulesAcceptsText", json::object(), "anything", true},
    {"zeroLengthsAreNoBounds", {{"min_length", 0}, {"max_length", 0}}, "x", true},
    {"belowMinimum", {{"min_length", 5}}, "abcd", false},
    {"atMinimum", {{"min_length", 5}}, "abcde", true},
    {"aboveMaximum", {{"max_length", 3}}, "abcd", false},
    {"fractionalLengthIsTruncated", {{"max_length", 3.9}}, "abcd", false},
    // Lengths count UTF-16 code units: one emoji is two.
    {"lengthInUtf16Units", {{"max_length", 1}}, "\xF0\x9F\x98\x80", false},
    {"acceptableValueExact", {{"acceptable_values", {"A", "B"}}}, "B", true},
    {"acceptableValueIsCaseSensitive", {{"acceptable_values", {"A", "B"}}}, "a", false},
    {"nonTextAcceptableValuesDropped", {{"acceptable_values", {1, "A"}}}, "A", true},
    {"anchoredDigitsBlockALetter", {{"regex", "^[0-9]+$"}}, "12a4", false},
    {"anchoredDigitsAcceptDigits", {{"regex", "^[0-9]+$"}}, "1234", true},
    {"unanchoredDigitsMatchSomewhere", {{"regex", "[0-9]+"}}, "12a4", true},
    {"patternIsCaseSensitive", {{"regex", "^[A-Z]{2}$"}}, "de", false},
    {"unclosedBracketNeverBlocks", {{"regex", "[0-9"}}, "letters", true},
    {"unbalancedGroupNeverBlocks", {{"regex", "(ab"}}, "zz", true},
    {"notMultiLine", {{"regex", "^b$"}}, "a\nb", false},
    {"unicodeLetters", {{"regex", "^.{3}$"}}, "\xC3\xA9t\xC3\xA9", true},
};

class RequirementValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RequirementValueTest, followsTheCarriersRules) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(textRequirement(c.criteria).acceptsText(c.value), c.valid);
}

// Names each test after its case, so a failing run shows which rule broke.
INSTANTIATE_TEST_SUITE_P(Rules, RequirementValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Patterns whose naive matching takes exponential time, on inputs made to make them fail late. Each match
// stops at its limit and the value is not blocked; the test would hang, not fail, without the limits.
TEST(RequirementPatternTest, catastrophicBacktrackingStaysBounded) {
  // The short text must be accepted, which proves that the limits leave ordinary matches alone.
  // The long one holds a run that could match and fails only at its end.
  struct Hostile {
    const char* pattern;
    std::string matching;
    std::string failingLate;
  };
  // Forty letters can be cut into non-empty runs in 2^39 ways. For "^(a+)+$" a naive matcher may
  // try them all before it gives up at the final "!". The last pattern needs no wrong ending: its
  // text simply never reaches the "y" it asks for.
  const Hostile hostile[] = {
      {"^(a+)+$", "aaaa", std::string(40, 'a') + "!"},
      {"^(a|a)*$", "aa", std::string(40, 'a') + "!"},
      {"^(a|aa)+$", "aaa", std::string(60, 'a') + "!"},
      {"^(.*a){20}$", std::string(20, 'a'), std::string(60, 'a') + "!"},
      {"(x+x+)+y", "xxy", std::string(40, 'x')},
  };
  for (const Hostile& h : hostile) {
    const std::shared_ptr<const RequirementPattern> pattern = RequirementPattern::compile(h.pattern);
    // Checked first because a pattern that was not compiled accepts everything, and the
    // expectations after it would then prove nothing about matching.
    ASSERT_TRUE(pattern->compiled()) << h.pattern;
    EXPECT_TRUE(pattern->satisfiedBy(h.matching)) << h.pattern;
    // Every keystroke of a value that makes the pattern fail late: each match ends at its limits (the
    // program would hang here without them), and ends the same way each time.
    const bool first = pattern->satisfiedBy(h.failingLate);
    for (int keystroke = 0; keystroke < 50; ++keystroke)
      EXPECT_EQ(pattern->satisfiedBy(h.failingLate), first);
  }
}

TEST(RequirementPatternTest, hostileLengthsAreBounded) {
  // A pattern past its bound is not compiled and never blocks a value.
  const std::shared_ptr<const RequirementPattern> huge =
      RequirementPattern::compile(std::string(kMaxRequirementPatternLength + 1, 'a'));
  EXPECT_FALSE(huge->compiled());
  // A literal run of "a" could never match "b", so acceptance here can come only from the pattern
  // being left out.
  EXPECT_TRUE(huge->satisfiedBy("b"));
  // A text past the input bound is never a carrier's value, however permissive the pattern.
  const std::shared_ptr<const RequirementPattern> any = RequirementPattern::compile(".*");
  // The bound is inclusive: a text of exactly this length is still matched, and one unit more is
  // refused. An overlong text therefore blocks, while an overlong pattern does not.
  EXPECT_TRUE(any->satisfiedBy(std::string(kMaxRequirementInputLength, 'a')));
  EXPECT_FALSE(any->satisfiedBy(std::string(kMaxRequirementInputLength + 1, 'a')));
  // Deep nesting of the pattern itself is refused by the compiler, not by a crash.
  std::string nested;
  // Builds 300 groups, one inside the other, around a single "a". As above, "b" does not match
  // that pattern, so accepting it shows that the pattern is not applied.
  for (int i = 0; i < 300; ++i) nested += "(";
  nested += "a";
  for (int i = 0; i < 300; ++i) nested += ")";
  EXPECT_TRUE(RequirementPattern::compile(nested)->satisfiedBy("b"));
}

TEST(RequirementPatternTest, isCompiledOnceWithItsRequirement) {
  const NumberRequirement requirement = textRequirement({{"regex", "^[0-9]{9}$"}});
  const RequirementPattern* compiled = requirement.pattern.get();
  ASSERT_NE(compiled, nullptr);
  // Copying the requirement copies the pointer and not the pattern, so comparing addresses is
  // enough to prove that nothing was compiled a second time.
  const NumberRequirement copy = requirement;
  EXPECT_EQ(copy.pattern.get(), compiled) << "a copy compiled the pattern again";
  EXPECT_TRUE(copy.acceptsText("123456789"));
  EXPECT_FALSE(copy.acceptsText("12345678"));
}

TEST(NumberRequirementsListTest, readsKindsDefaultsAndTheServicesOrder) {
  // Six entries go in and four come out: the bare string and r3 with its empty name are dropped,
  // and the others keep their order. That is why r4 is found at index 2.
  const std::vector<NumberRequirement> list = NumberRequirement::listFromJson(json::parse(R"({
    "requirements": [
      {"id": "r1", "name": "ID card", "field_type": "document", "description": null},
      "not an object",
      {"id": "r2", "name": "Address", "field_type": "address_id"},
      {"id": "r3", "name": "", "field_type": "document"},
      {"id": "r4", "name": "Tax number", "field_type": "", "example": "DE123",
       "acceptance_criteria": {"min_length": 2.7, "regex": "^DE"}},
      {"id": "r5", "name": "Other", "field_type": "mystery", "acceptance_criteria": null}
    ]})"));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].id, "r1");
  EXPECT_TRUE(list[0].isDocument());
  EXPECT_TRUE(list[1].isAddress());
  EXPECT_EQ(list[2].id, "r4");
  EXPECT_TRUE(list[2].isText());
  // 2.7 is truncated to 2, not rounded to 3.
  EXPECT_EQ(list[2].minLength, 2);
  EXPECT_EQ(list[2].example, "DE123");
  // This is r5: its unknown type "mystery" falls back to text, as the empty type of r4 does, and
  // its null criteria are accepted as none.
  EXPECT_TRUE(list[3].isText());
  // A missing list and a null one both read as no requirements, whereas a list of the wrong type
  // throws, as the next test shows.
  EXPECT_TRUE(NumberRequirement::listFromJson(json::object()).empty());
  EXPECT_TRUE(NumberRequirement::listFromJson({{"requirements", nullptr}}).empty());
}

TEST(NumberRequirementsListTest, aMemberOfTheWrongTypeFailsTheWholeList) {
  // An entry that is not an object or has an empty name is merely skipped, but a member of the
  // wrong type inside an entry throws and no list comes back at all. The last two bodies have the
  // wrong shape further out: an object in place of the list, and an array in place of the whole
  // answer.
  for (
      const char* body : {
          R"({"requirements": [{"id": "r1", "name": 7}]})",
          R"({"requirements": [{"id": "r1", "name": "A", "acceptance_criteria": "strict"}]})",
          R"({"requirements": [{"id": "r1", "name": "A", "acceptance_criteria": {"min_length": "5"}}]})",
          R"({"requirements": [{"id": "r1", "name": "A", "acceptance_criteria": {"regex": 1}}]})",
          R"({"requirements": [{"id": "r1", "name": "A", "acceptance_criteria": {"acceptable_values": "A"}}]})",
          R"({"requirements": [{"id": true, "name": "A"}]})",
          R"({"requirements": {"id": "r1"}})",
          R"([])",
      }) {
    EXPECT_THROW(NumberRequirement::listFromJson(json::parse(body)), FormatError) << body;
  }
}

TEST(NumberRequirementsListTest, aMissingCardIsScrolledALittleBelowTheTop) {
  // The offset is the card's top, less the inset, less a tenth of the room left. In the second
  // case the room is 600 - 60 - 100 = 440, so the result is 900 - 60 - 44 = 796. In the fifth the
  // room would be -30 and counts as 0, which gives 820. A card at least as tall as the whole
  // viewport skips all this, inset included. The result is not clamped: 20 - 50 gives -30.
  const struct {
    const char* name;
    double top, height, viewport, inset, offset;
  } cases[] = {
      {"a tenth of the room left beside the card", 900, 100, 600, 0, 850},
      {"the inset comes first and is not part of the room", 900, 100, 600, 60, 900 - 60 - 44},
      {"a card as tall as the viewport goes to the top", 900, 600, 600, 60, 900},
      {"a card taller than the viewport goes to the top", 900, 800, 600, 0, 900},
      {"no room once the inset is taken: the card sits under the inset", 900, 550, 600, 80, 820},
      {"a card near the start may ask for an offset above the content", 20, 100, 600, 0, -30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(requirementCardScrollOffset(c.top, c.height, c.viewport, c.inset), c.offset);
  }
}

TEST(NumberSearchResultsTest, readsTheAnswerAndGroupsNorthAmericanNumbers) {
  // The bare 7 among the numbers is dropped, like a non-object in the requirements, so the German
  // number moves up to index 1.
  const AvailableNumbersResponse answer = AvailableNumbersResponse::fromJson(json::parse(R"({
    "numbers": [
      {"phone_number": "+14155550123", "country": "US", "region": "CA", "city": "San Francisco",
       "features": {"sms": true, "voice": true}, "phone_number_type": "local"},
      7,
      {"phone_number": "+4930123456", "country": "DE"}
    ],
    "total": 41.9, "requires_documents": true, "documents_status": "pending-approval"})"));
  ASSERT_EQ(answer.numbers.size(), 2u);
  EXPECT_EQ(answer.total, 41);
  EXPECT_TRUE(answer.requiresDocuments);
  EXPECT_EQ(answer.documentsStatus, "pending-approval");
  // Grouping applies to +1 followed by ten digits. The German number below comes back as it was
  // sent.
  EXPECT_EQ(answer.numbers[0].formattedNumber(), "+1 (415) 555-0123");
  EXPECT_TRUE(answer.numbers[0].sms);
  EXPECT_EQ(answer.numbers[1].formattedNumber(), "+4930123456");
  // This entry has no features at all, which reads as not supported and is no error.
  EXPECT_FALSE(answer.numbers[1].sms);
  // Only nine digits follow the +1 here, so the number is left ungrouped.
  EXPECT_EQ(AvailableNumber::fromJson({{"phone_number", "+1415555012"}}).formattedNumber(), "+1415555012");
  // Each body puts a wrong type where the reader expects another: text for a count or a flag, a
  // number for a flag, an object for a list. None is converted, not even the text "3" or the
  // number 1.
  for (const char* body : {R"({"numbers": [{"phone_number": 1}]})", R"({"total": "3"})",
                           R"({"numbers": [{"features": {"sms": "yes"}}]})", R"({"numbers": {}})",
                           R"({"requires_documents": 1})", R"("numbers")"}) {
    EXPECT_THROW(AvailableNumbersResponse::fromJson(json::parse(body)), FormatError) << body;
  }
}

}  // namespace
}  // namespace velmora::numbers

namespace velmora::numbers {
namespace {

// The refusal texts by the service's code, and where the rental slots stand, in English.
class NumberOrderTextsTest : public ::testing::Test {
 protected:
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));

  // Wraps the body in the bad-response error of the HTTP layer and hands it over as an exception
  // pointer, the form localizedOrderError takes. An empty result means that it has no text of its
  // own for this refusal.
  std::optional<std::string> forHttpCode(const nlohmann::json& body, int status = 409) {
    engine::http::HttpResponse response;
    response.statusCode = status;
    response.data = body;
    return localizedOrderError(
        std::make_exception_ptr(engine::http::HttpError(engine::http::HttpErrorKind::badResponse, "refused",
                                                        engine::http::HttpRequest{}, response)),
        *texts);
  }
};

TEST_F(NumberOrderTextsTest, refusalsByTheirCode) {
  // Codes are compared with their case: REGULATORY_REQUIREMENTS_NOT_MET has a text and its
  // lower-case form has none. A next-slot time of the wrong type, here 7, does not fail the
  // lookup; the general cooldown text is used. A code that is not text, or a body that is a list,
  // gives no text.
  const struct {
    nlohmann::json body;
    std::optional<std::string> text;
  } cases[] = {
      {{{"code", "REGULATORY_REQUIREMENTS_NOT_MET"}},
       "You need approved documents to get a number in this country. Add them, then try again once they’re "
       "approved."},
      {{{"code", "TOLL_FREE_NOT_SUPPORTED"}}, "Toll-free numbers aren’t supported."},
      {{{"code", "DID_LIMIT_REACHED"}},
       "You don’t have a free number slot. Upgrade your plan for more numbers."},
      {{{"code", "did_slot_cooldown"}},
       "You can rent one new number per slot every 30 days, even if you release it sooner."},
      {{{"code", "did_slot_cooldown"}, {"did_next_slot_available_at", 7}},
       "You can rent one new number per slot every 30 days, even if you release it sooner."},
      {{{"code", "regulatory_requirements_not_met"}}, std::nullopt},
      {{{"code", 5}}, std::nullopt},
      {nlohmann::json::array(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(forHttpCode(c.body), c.text) << c.body.dump();
  // An error that did not come from HTTP has no code to look up, so it gives no text either.
  EXPECT_EQ(localizedOrderError(std::make_exception_ptr(std::runtime_error("x")), *texts), std::nullopt);

  // The rejections below need an order to refer to; the same one serves them all, since only the
  // code and the reason vary.
  const NumberOrderRequest order =
      NumberOrderRequest::create("https://api.velmora.example/api/v1", "user_1",
                                 "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "+4930123456", 1, 1);
  // This path knows the slot limit by its lower-case code, while the HTTP path above is given it
  // in upper case; both lead to the same text. The reason matters too: funds_reserved alone speaks
  // of another request in progress, but with credits_held it falls back to the general refusal, as
  // insufficient_credits does.
  const struct {
    const char* code;
    std::optional<std::string> reason;
    const char* text;
  } rejections[] = {
      {"did_limit_reached", std::nullopt,
       "You don’t have a free number slot. Upgrade your plan for more numbers."},
      {"funds_reserved", std::nullopt,
       "Another call or request on your account is still in progress. Try again when it finishes."},
      {"funds_reserved", "credits_held",
       "This order was refused before any purchase started. Check your plan or the number you chose, then "
       "try "
       "again."},
      {"insufficient_credits", std::nullopt,
       "This order was refused before any purchase started. Check your plan or the number you chose, then "
       "try "
       "again."},
  };
  for (const auto& r : rejections) {
    EXPECT_EQ(numberOrderRejectedMessage(*texts, NumberOrderRejected(order, r.code, r.reason, std::nullopt)),
              r.text)
        << r.code;
  }
}

TEST_F(NumberOrderTextsTest, slotStatusJoinsWhatIsKnown) {
  // The free slots are the limit less the count: 3 - 1 gives "2 more", and 1 - 1 gives the limit
  // text. A cooling slot is added as a second part after the dot and does not lower the 2. When
  // purchases are marked unavailable, that message stands alone.
  const struct {
    nlohmann::json numbers;
    const char* text;
  } cases[] = {
      {{{"did_purchase_availability_unavailable", true}}, "New numbers aren’t available right now."},
      {{{"did_limit", 3}, {"did_count", 1}}, "You can get 2 more Velmora numbers"},
      {{{"did_limit", 3}, {"did_count", 1}, {"did_cooling_slots", 1}},
       "You can get 2 more Velmora numbers · 1 slot in its 30-day waiting period"},
      {{{"did_limit", 1}, {"did_count", 1}}, "Velmora number limit reached"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberRentalSlotStatus(*texts, RegisteredNumbersData::fromJson(c.numbers)), c.text)
        << c.numbers.dump();
  }
}

}  // namespace
}  // namespace velmora::numbers
