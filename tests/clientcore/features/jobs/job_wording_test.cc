// The wording of job codes as tables: refusals, dial failures, attempt failures with the service's own
// reason, pause banners, disposition and outcome labels, token humanising and collected values.

#include "clientcore/features/jobs/state/job_wording.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

// Loads the English texts on the first call and keeps them for the rest of the run, so the
// returned reference stays valid. Rows that compare against t() check which message is chosen.
// Rows with a literal string also pin its wording.
const AppLocalizations& t() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// Sets only the fields the pause functions are tested on. A std::nullopt reason stands for a
// paused job that reports none, which is a different case from a reason the app doesn't recognise.
JobResponse paused(std::optional<std::string> reason, bool reconciliation = false) {
  JobResponse job;
  job.jobId = "j";
  job.status = "paused";
  job.pauseReason = std::move(reason);
  job.reconciliationRequired = reconciliation;
  return job;
}

TEST(JobWording, RefusalMessages) {
  struct Row {
    const char* code;
    std::optional<std::string> text;
  };
  // Codes and message names cross here: credits_held gets the funds-reserved text, while
  // funds_reserved gets the busy text. A code without a refusal text, such as busy or the empty
  // string, gives std::nullopt and not an empty string.
  const Row rows[] = {
      {"subscription_required", t().jobRefusalSubscriptionRequired()},
      {"insufficient_credits", t().jobRefusalInsufficientCredits()},
      {"credits_held", t().jobRefusalFundsReserved()},
      {"funds_reserved", t().jobRefusalBusy()},
      {"billing_capacity_exceeded", t().jobRefusalBillingUnavailable()},
      {"no_outbound_number", t().jobRefusalNoVerifiedCaller()},
      {"dnc_unavailable", t().jobRefusalCallingUnavailable()},
      {"invalid_schedule", t().jobRefusalScheduleEnded()},
      {"dnc_suppressed", "This number is in Blocked numbers, so it wasn’t called."},
      {"dependency_unavailable", t().jobRefusalDependencyUnavailable()},
      {"busy", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(jobRefusalMessage(t(), row.code), row.text) << row.code;
}

// The order of precedence is what counts: a code with its own text wins over the service's reason,
// and the reason is used only when the code has no text.
TEST(JobWording, AttemptFailures) {
  struct Row {
    std::optional<std::string> code;
    std::optional<std::string> reason;
    std::optional<std::string> text;
  };
  // In the first row timeout has a text, so "SIP 408" is ignored. sip_503 has none, so the trimmed
  // reason is shown, or nothing if trimming leaves it blank. Trimming has to cover Unicode spaces
  // too: the no-break space U+00A0, the em space U+2003 and the ideographic space U+3000.
  const Row rows[] = {
      {"timeout", "SIP 408", t().jobAttemptTimeout()},
      {"credits_held", std::nullopt, t().jobRefusalFundsReserved()},
      {"busy", std::nullopt, "Line was busy"},
      {"unknown", std::nullopt, t().jobsResultFailedNoReason()},
      {"sip_503", "  SIP 503 \n", "SIP 503"},
      {"sip_503", "   ", std::nullopt},
      {"sip_503", "\u00A0SIP 503\u3000", "SIP 503"},
      {"sip_503", "\u2003\u00A0", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    JobAttempt attempt;
    attempt.failureCode = row.code;
    attempt.failureReason = row.reason;
    EXPECT_EQ(jobAttemptFailureMessage(t(), attempt), row.text) << row.code.value_or("(none)");
  }
}

// A banner needs the paused status and a reason. Reasons such as user_paused stay silent, an
// unrecognised reason gets the generic text, and a required reconciliation overrides the reason,
// even a silent one.
TEST(JobWording, PauseMessages) {
  EXPECT_EQ(jobPauseMessage(t(), paused("user_paused")), std::nullopt);
  EXPECT_EQ(jobPauseMessage(t(), paused("budget_exhausted")), std::nullopt);
  EXPECT_EQ(jobPauseMessage(t(), paused("dnc_unavailable")), t().jobRefusalCallingUnavailable());
  EXPECT_EQ(jobPauseMessage(t(), paused("solar_flare")), t().jobPausedGeneric());
  EXPECT_EQ(jobPauseMessage(t(), paused("user_paused", true)), t().jobRefusalReconciliationRequired());
  EXPECT_EQ(jobPauseMessage(t(), paused(std::nullopt)), std::nullopt);
  // The pause reason stays set while the status changes, which shows that a leftover reason gives
  // no banner once the job runs again.
  JobResponse running = paused("dnc_unavailable");
  running.status = "in_progress";
  EXPECT_EQ(jobPauseMessage(t(), running), std::nullopt);

  // Plans are offered for a missing subscription, but not while reconciliation is required,
  // because then the banner is about something else. Running out of credits doesn't offer them.
  EXPECT_TRUE(jobPauseOffersPlans(paused("subscription_required")));
  EXPECT_FALSE(jobPauseOffersPlans(paused("subscription_required", true)));
  EXPECT_FALSE(jobPauseOffersPlans(paused("insufficient_credits")));
}

// The same token can read differently in each role: "answered" as the disposition means the call
// failed afterwards, as an outcome it is simply "Answered". Dispositions also map refusal codes to
// short labels, which outcomes don't.
TEST(JobWording, DispositionAndOutcomeLabels) {
  EXPECT_EQ(humanizeJobDisposition(t(), "answered"), "Answered, then failed");
  EXPECT_EQ(humanizeJobOutcome(t(), "answered"), "Answered");
  EXPECT_EQ(humanizeJobDisposition(t(), "credits_held"), "Calling paused");
  EXPECT_EQ(humanizeJobDisposition(t(), "subscription_required"), "Not called");
  EXPECT_EQ(humanizeJobOutcome(t(), "callback_requested"), "Callback requested");
  EXPECT_EQ(humanizeJobOutcome(t(), "credits_held"), "Credits held") << "outcomes know no refusals";
  EXPECT_EQ(humanizeJobOutcome(t(), "completed"), "Completed");
}

// Underscores and hyphens become spaces, the first letter is raised and the rest lowered. Capital
// words of two or three letters are kept, so AI and SMS survive while VOICEMAIL becomes
// "Voicemail". A token made only of separators comes back unchanged, not as blanks.
TEST(JobWording, HumanizeTokens) {
  const std::pair<const char*, const char*> rows[] = {
      {"no_answer", "No answer"},
      {"AI_follow-up", "AI follow up"},
      {"VOICEMAIL", "Voicemail"},
      {"sms", "Sms"},
      {"call SMS", "Call SMS"},
      {"42", "42"},
      {"___", "___"},
      {"", ""},
      {"A1_slot", "A1 slot"},
  };
  for (const auto& [token, label] : rows) EXPECT_EQ(humanizeJobToken(token), label) << token;
}

// Tokens in other scripts are mapped as letters, not bytes: the first letter is capitalised whatever its
// script, the rest lowered, and a short all-capital word counts its letters.
TEST(JobWording, HumanizeTokensOfAnyScript) {
  // ÉTÉ is three letters but five bytes in UTF-8, and the Greek ΑΙ is two letters but four bytes,
  // so a limit counted in bytes would wrongly lower both. ÉLAN has four letters and is lowered.
  // Scripts without case, as in 予約_確認, change only in the separator.
  const std::pair<const char*, const char*> rows[] = {
      {"ÉLAN_VITAL", "Élan vital"},
      {"été_SOLDES", "Été soldes"},
      {"ÉTÉ_SOLDES", "ÉTÉ soldes"},  // three capitals, as SMS: kept
      {"ÜBERWEISUNG_offen", "Überweisung offen"},
      {"çok-GÜZEL", "Çok güzel"},
      {"ΟΔΟΣ_ΑΘΗΝΑΣ", "Οδος αθηνας"},  // the final sigma takes its final form
      {"ΑΙ_κλήση", "ΑΙ κλήση"},
      {"МОСКВА_call", "Москва call"},
      {"予約_確認", "予約 確認"},
      {"é", "É"},
  };
  for (const auto& [token, label] : rows) EXPECT_EQ(humanizeJobToken(token), label) << token;
}

// The last argument is the locale for numbers and is independent of the texts in t(): "de" swaps
// the separators of 1234.5 while t() stays English. Values with nothing to show give std::nullopt,
// so a caller can tell them from text.
TEST(JobWording, CollectedValues) {
  EXPECT_EQ(formatCollectedValue(t(), json(true), "en"), "Yes");
  EXPECT_EQ(formatCollectedValue(t(), json(false), "en"), "No");
  EXPECT_EQ(formatCollectedValue(t(), json(1234.5), "en"), "1,234.5");
  EXPECT_EQ(formatCollectedValue(t(), json(1234.5), "de"), "1.234,5");
  // Fractions are rounded to three decimals: 0.6666… becomes 0.667.
  EXPECT_EQ(formatCollectedValue(t(), json(2.0 / 3.0), "en"), "0.667");
  EXPECT_EQ(formatCollectedValue(t(), json(12000), "en"), "12,000");
  EXPECT_EQ(formatCollectedValue(t(), json("   "), "en"), std::nullopt);
  EXPECT_EQ(formatCollectedValue(t(), json("\u00A0\u3000"), "en"), std::nullopt);
  EXPECT_EQ(formatCollectedValue(t(), json("\u2003Friday\u00A0"), "en"), "Friday");
  // The null is left out before joining, so no empty slot appears between the commas.
  EXPECT_EQ(formatCollectedValue(t(), json::array({"a", nullptr, 2}), "en"), "a, 2");
  EXPECT_EQ(formatCollectedValue(t(), json::array(), "en"), std::nullopt);
  // Only the values of an object are joined, without their keys. The default json object keeps its
  // keys sorted, so the order here is a, then b.
  EXPECT_EQ(formatCollectedValue(t(), json({{"a", "x"}, {"b", 3}}), "en"), "x, 3");
  EXPECT_EQ(formatCollectedValue(t(), json(nullptr), "en"), std::nullopt);
}

// Wraps `inner` in that many arrays: nested(2, "1") is "[[1]]". `levels` must not be negative,
// since it becomes a string length.
std::string nested(int levels, std::string_view inner) {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

// Analysis texts and collected values come from the service: a value nested tens of thousands of levels
// deep is neither parsed into a tree nor walked level by level (either would overflow the stack).
TEST(JobWording, NestedValuesStopAtTheBound) {
  // Parsed by the library's own parser, which keeps no stack of ours, as the tree a reader might be given.
  EXPECT_EQ(formatCollectedValue(t(), json::parse(nested(50000, "1")), "en"), std::nullopt);
  // The bound is inclusive: a value inside exactly kMaxCollectedValueDepth arrays is still read,
  // and one array more gives nothing.
  EXPECT_EQ(formatCollectedValue(t(), json::parse(nested(kMaxCollectedValueDepth, "1")), "en"), "1");
  EXPECT_EQ(formatCollectedValue(t(), json::parse(nested(kMaxCollectedValueDepth + 1, "1")), "en"),
            std::nullopt);
  // The 2 lies under 41 arrays, the outer one included. Only that branch is dropped, and its
  // shallow neighbour 3 is still shown.
  EXPECT_EQ(formatCollectedValue(t(), json::parse("[" + nested(40, "2") + ",3]"), "en"), "3");

  // `findings` is std::nullopt where the text must not be taken as structured findings. `name`
  // labels a failing row, because the analysis itself can be 100 KB long.
  struct Case {
    const char* name;
    std::string analysis;
    std::optional<json> findings;
  };
  // Only a complete JSON object counts as findings; a list, plain text or cut-off JSON does not.
  // The object itself uses up one level, so the row at the bound holds kMaxCollectedValueDepth - 1
  // arrays.
  const Case cases[] = {
      {"findings", R"({"mood":"calm","callback":true})", json{{"mood", "calm"}, {"callback", true}}},
      {"plain text", "Calm and friendly", std::nullopt},
      {"a list", R"(["calm"])", std::nullopt},
      {"cut short", R"({"mood":)", std::nullopt},
      {"50,000 levels in 100 KB", R"({"a":)" + nested(50000, "1") + "}", std::nullopt},
      {"at the bound", R"({"a":)" + nested(kMaxCollectedValueDepth - 1, "1") + "}",
       json{{"a", json::parse(nested(kMaxCollectedValueDepth - 1, "1"))}}},
  };
  for (const Case& c : cases) EXPECT_EQ(jobAnalysisFindings(c.analysis), c.findings) << c.name;
}

}  // namespace
}  // namespace velmora::jobs
