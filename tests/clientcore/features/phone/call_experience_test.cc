/*
 * Checks two decisions through tables of inputs: which experience a call gets, and how a failed
 * recording start is reported. The first part goes from the sentinel check on a number, through
 * the resolver that weighs number, type and flag, to the entry point that fetches the type through
 * a lookup callback. The second turns an error object into an optional code and that code into an
 * optional message, with nullopt standing for nothing specific to report. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/models/calls/recording_start_failure.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations_en.h"
#include "engine/http/http_error.h"

namespace velmora::phone {
namespace {

namespace http = engine::http;
using E = VoIPCallExperience;
using std::nullopt;

// The whole number has to match once blanks at both ends are dropped and case is ignored. "  AI  "
// therefore counts as "ai", while "a i" keeps its inner blank and "ai_live" is longer than the
// sentinel, so neither is internal.
TEST(VoIPCallExperience, internalPseudoNumbers) {
  struct Case {
    std::string number;
    bool internal;
  };
  for (const Case& c : std::vector<Case>{{"ai", true},
                                         {"  AI  ", true},
                                         {"\tRecording\n", true},
                                         {"Job_Test", true},
                                         {"inbound_agent_test", true},
                                         {"\xc2\xa0"
                                          "ai\xe3\x80\x80",
                                          true},  // no-break and ideographic spaces
                                         {"+4930123456", false},
                                         {"", false},
                                         {"a i", false},
                                         {"ai_live", false},
                                         {"job-test", false},
                                         {"\xe2\x80\x8b"
                                          "ai",
                                          false}}) {  // a zero-width space is no blank
    EXPECT_EQ(isInternalCallSentinel(c.number), c.internal) << c.number;
  }
}

// The rows fix the precedence: an agent-test number wins over everything, then "recording" as
// number or type, then "ai" as number or type or the flag, and phone is what remains. The type can
// thus override a sentinel number: "ai" with type "recording" is a voice memo, not the assistant.
TEST(VoIPCallExperience, resolvesByNumberThenTypeThenFlag) {
  struct Case {
    std::optional<std::string> number;
    std::optional<std::string> type;
    bool flag;
    E expected;
  };
  for (const Case& c : std::vector<Case>{
           {"job_test", "ai", true, E::agentTest},
           {" INBOUND_AGENT_TEST ", "recording", false, E::agentTest},
           {"ai", "recording", false, E::voiceMemo},
           {"recording", nullopt, true, E::voiceMemo},
           {"+4930123456", " Recording ", true, E::voiceMemo},
           {"ai", nullopt, false, E::aiAssistant},
           {"+4930123456", "ai", false, E::aiAssistant},
           {"+4930123456", nullopt, true, E::aiAssistant},
           {"+4930123456", nullopt, false, E::phone},
           {"+4930123456", "landline", false, E::phone},
           {nullopt, nullopt, false, E::phone},
           {nullopt, nullopt, true, E::aiAssistant},
           {nullopt, "recording", false, E::voiceMemo},
       }) {
    // Takes the optional by reference because the returned string_view points into the case's own
    // string, which lives until the loop body ends. A by-value parameter would leave the view
    // dangling.
    const auto view = [](const std::optional<std::string>& s) {
      return s ? std::optional<std::string_view>(*s) : nullopt;
    };
    EXPECT_EQ(resolveVoIPCallExperience(view(c.number), view(c.type), c.flag), c.expected)
        << c.number.value_or("(none)") << " " << c.type.value_or("(none)") << " " << c.flag;
  }
  EXPECT_EQ(toString(E::phone), "VoIPCallExperience.phone");
  EXPECT_EQ(toString(E::aiAssistant), "VoIPCallExperience.aiAssistant");
  EXPECT_EQ(toString(E::voiceMemo), "VoIPCallExperience.voiceMemo");
  EXPECT_EQ(toString(E::agentTest), "VoIPCallExperience.agentTest");
}

TEST(VoIPCallExperience, asksTheAiNumbersOnlyForARemoteNumber) {
  std::vector<std::string> asked;
  // Records each number it is asked about, so the test can check the calls made to the lookup as
  // well as the results.
  const AINumberTypeLookup cache = [&](const std::string& number) -> std::optional<std::string> {
    asked.push_back(number);
    if (number == "+15550001") return "recording";
    return nullopt;
  };
  // The lookup's "recording" outranks the flag, which is true here and would otherwise give
  // aiAssistant.
  EXPECT_EQ(voipCallExperience("+15550001", cache, true), E::voiceMemo);
  EXPECT_EQ(voipCallExperience("+15550002", cache, false), E::phone);
  // Without a number there is nothing to look up, so the flag alone decides.
  EXPECT_EQ(voipCallExperience(nullopt, cache, true), E::aiAssistant);
  // Comparing the whole list proves one lookup per number, in call order, and none for the call
  // without a number.
  EXPECT_EQ(asked, (std::vector<std::string>{"+15550001", "+15550002"}));
}

// Builds the error of an answered request. The tests pass 402 for each body, so any difference in
// the resulting code comes from the body alone.
http::HttpError refusal(int status, http::ResponseData body) {
  http::HttpRequest request;
  request.method = "POST";
  request.path = "/call/record";
  http::HttpResponse response;
  response.statusCode = status;
  response.data = std::move(body);
  return http::HttpError(http::HttpErrorKind::badResponse, "refused", request, response);
}

TEST(RecordingStartFailure, codesOfThePaidRefusals) {
  struct Case {
    const char* name;
    http::ResponseData body;
    std::optional<std::string> code;
  };
  // The reason only refines funds_reserved: "credits_held" replaces the code, while any other,
  // missing or non-text reason leaves "funds_reserved". The same "credits_held" sent as the code
  // gives nullopt, as do unlisted codes and bodies that are not JSON objects.
  const std::vector<Case> cases{
      {"credits held", nlohmann::json{{"code", "funds_reserved"}, {"reason", "credits_held"}},
       "credits_held"},
      {"funds reserved, other reason", nlohmann::json{{"code", "funds_reserved"}, {"reason", "call_active"}},
       "funds_reserved"},
      {"funds reserved, no reason", nlohmann::json{{"code", "funds_reserved"}}, "funds_reserved"},
      {"funds reserved, reason not a text", nlohmann::json{{"code", "funds_reserved"}, {"reason", 1}},
       "funds_reserved"},
      {"insufficient credits", nlohmann::json{{"code", "insufficient_credits"}}, "insufficient_credits"},
      {"pricing unavailable", nlohmann::json{{"code", "pricing_unavailable"}}, "pricing_unavailable"},
      {"billing unavailable", nlohmann::json{{"code", "billing_unavailable"}}, "billing_unavailable"},
      {"credits held is no code of its own", nlohmann::json{{"code", "credits_held"}}, nullopt},
      {"another code", nlohmann::json{{"code", "rate_limited"}}, nullopt},
      {"a code that is no text", nlohmann::json{{"code", 402}}, nullopt},
      {"no code", nlohmann::json::object(), nullopt},
      {"a text body", std::string("funds_reserved"), nullopt},
      {"a JSON text body", nlohmann::json("funds_reserved"), nullopt},
      {"an array body", nlohmann::json::array({"funds_reserved"}), nullopt},
      {"no body", std::monostate{}, nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordingStartFailureCode(refusal(402, c.body)), c.code) << c.name;
  }
  http::HttpRequest request;
  // A timeout carries no response, so there is no body to take a code from.
  EXPECT_EQ(
      recordingStartFailureCode(http::HttpError(http::HttpErrorKind::receiveTimeout, "timeout", request)),
      nullopt);
  // An exception that is no HttpError gives no code, even though its message spells a known one.
  EXPECT_EQ(recordingStartFailureCode(std::runtime_error("funds_reserved")), nullopt);
}

TEST(RecordingStartFailure, onlyFundsReservedHasItsOwnText) {
  const AppLocalizationsEn en;
  EXPECT_EQ(recordingStartFailureMessage(en, "funds_reserved"),
            "Another call or request on your account is still in progress. Try again when it finishes.");
  // The other known codes give nullopt just like a missing code, so a caller has to be ready for
  // no message even when it holds a code.
  for (const std::optional<std::string>& code :
       {std::optional<std::string>("credits_held"), std::optional<std::string>("insufficient_credits"),
        std::optional<std::string>("pricing_unavailable"), std::optional<std::string>("billing_unavailable"),
        std::optional<std::string>()}) {
    EXPECT_EQ(recordingStartFailureMessage(en, code), nullopt) << code.value_or("(none)");
  }
}

}  // namespace
}  // namespace velmora::phone
