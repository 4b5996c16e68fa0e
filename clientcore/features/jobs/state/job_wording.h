#pragma once

// The texts of a job's machine codes: why the service refused, paused or failed a call, how an attempt
// ended, what came of a recipient, and collected values. Pure functions of the catalog; a code they do not
// know gives no text and the caller falls back as it sees fit.
//
//   jobRefusalMessage(t, "credits_held")          -> "Your available credits aren't enough ..."
//   jobAttemptFailureMessage(t, attempt)          -> the code's text, else the service's reason, else none
//   humanizeJobToken("AI_follow-up")              -> "AI follow up"
//   formatCollectedValue(t, json(1234.5), "en")   -> "1,234.5"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/state/collected_value_text.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

std::optional<std::string> jobRefusalMessage(const AppLocalizations& t, std::string_view code);
std::optional<std::string> jobDialFailureMessage(const AppLocalizations& t, std::string_view code);
std::optional<std::string> jobAttemptFailureMessage(const AppLocalizations& t, const JobAttempt& attempt);
// The short label of a disposition that is a refusal code.
std::optional<std::string> jobRefusalDispositionLabel(const AppLocalizations& t, std::string_view code);
// The pause banner's text; none for a job that is not paused or whose reason needs no text.
std::optional<std::string> jobPauseMessage(const AppLocalizations& t, const JobResponse& job);
// The pause banner offers the plans.
bool jobPauseOffersPlans(const JobResponse& job);
std::string humanizeJobDisposition(const AppLocalizations& t, std::string_view disposition);
std::string humanizeJobOutcome(const AppLocalizations& t, std::string_view outcome);
// Words of a snake_case or kebab-case token, the first capitalised; short all-capital words kept.
std::string humanizeJobToken(std::string_view token);
// A collected value as text (null: none); numbers in the decimal pattern of `localeTag`; nested values past
// kMaxCollectedValueDepth levels are left out.
std::optional<std::string> formatCollectedValue(const AppLocalizations& t, const nlohmann::json& value,
                                                std::string_view localeTag);
// A number as formatCollectedValue shows it.
std::optional<std::string> formatCollectedNumber(const AppLocalizations& t, double value,
                                                 std::string_view localeTag);

}  // namespace velmora::jobs
