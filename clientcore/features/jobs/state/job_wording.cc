/*
 * Maps machine codes to catalog texts through small inline tables, searched by lookUp for an exact
 * match. A lookup without a match gives nullopt, which lets callers chain sources: a refusal text,
 * then a dial failure text, then the service's own reason. The humanize functions for dispositions
 * and outcomes do return a string, because they end in humanizeJobToken, which rebuilds the code
 * itself as words. Collected values take a separate path through collectedValueText.
 */
#include "clientcore/features/jobs/state/job_wording.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::jobs {
namespace {

using Message = const std::string& (AppLocalizations::*)() const;

// Codes in one row share a text. The lists don't own their elements, so a table is written inside
// the lookUp call, where it lives until the call is done; a row kept longer could point at arrays
// that are gone.
struct CodeRow {
  std::initializer_list<std::string_view> codes;
  Message message;
};

// The first row holding the code wins. The message is a member function pointer, called on t only
// for that row, so the text comes from the catalog passed in.
std::optional<std::string> lookUp(const AppLocalizations& t, std::string_view code,
                                  std::initializer_list<CodeRow> table) {
  for (const CodeRow& row : table) {
    if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) return (t.*row.message)();
  }
  return std::nullopt;
}

bool isOneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// Go by the rows, not by similar names: credits_held uses the jobRefusalFundsReserved text, while
// funds_reserved uses jobRefusalBusy.
std::optional<std::string> jobRefusalMessage(const AppLocalizations& t, std::string_view code) {
  using A = AppLocalizations;
  return lookUp(
      t, code,
      {
          {{"subscription_required"}, &A::jobRefusalSubscriptionRequired},
          {{"insufficient_credits"}, &A::jobRefusalInsufficientCredits},
          {{"credits_held"}, &A::jobRefusalFundsReserved},
          {{"funds_reserved"}, &A::jobRefusalBusy},
          {{"concurrency_limit"}, &A::jobRefusalConcurrencyLimit},
          {{"pricing_unavailable"}, &A::jobRefusalPricingUnavailable},
          {{"billing_unavailable", "billing_capacity_exceeded"}, &A::jobRefusalBillingUnavailable},
          {{"budget_expired"}, &A::jobRefusalBudgetExpired},
          {{"did_reconciliation_required"}, &A::jobRefusalNumberReview},
          {{"payment_review_required"}, &A::jobRefusalPaymentReview},
          {{"destination_unsupported"}, &A::jobRefusalDestinationUnsupported},
          {{"no_verified_caller", "no_caller_id", "no_outbound_number"}, &A::jobRefusalNoVerifiedCaller},
          {{"calling_unavailable", "dnc_unavailable", "account_unavailable"},
           &A::jobRefusalCallingUnavailable},
          {{"reconciliation_required"}, &A::jobRefusalReconciliationRequired},
          {{"outside_calling_window"}, &A::jobRefusalOutsideCallingWindow},
          {{"schedule_expired", "invalid_schedule"}, &A::jobRefusalScheduleEnded},
          {{"dnc_suppressed"}, &A::jobRefusalDoNotCall},
          {{"account_inactive"}, &A::jobRefusalAccountInactive},
          {{"dependency_unavailable"}, &A::jobRefusalDependencyUnavailable},
      });
}

// The codes "rejected" and "call_rejected" have different texts, so they can't share a row.
std::optional<std::string> jobDialFailureMessage(const AppLocalizations& t, std::string_view code) {
  using A = AppLocalizations;
  return lookUp(t, code,
                {
                    {{"busy"}, &A::jobDispositionBusy},
                    {{"no_answer"}, &A::jobsJobdetailscreenQuestionNoAnswer},
                    {{"voicemail"}, &A::jobDispositionVoicemail},
                    {{"rejected"}, &A::jobDispositionRejected},
                    {{"call_rejected"}, &A::jobAttemptCarrierRejected},
                    {{"timeout"}, &A::jobAttemptTimeout},
                    {{"sip_resolve", "auth_rejected", "dialer_unavailable", "internal_error"},
                     &A::jobAttemptServiceProblem},
                    {{"failed", "unknown"}, &A::jobsResultFailedNoReason},
                });
}

// A known code hides the service's reason, even a general one such as "failed". The two tables
// have no code in common, so their order doesn't affect the result.
std::optional<std::string> jobAttemptFailureMessage(const AppLocalizations& t, const JobAttempt& attempt) {
  if (attempt.failureCode) {
    if (auto message = jobRefusalMessage(t, *attempt.failureCode)) return message;
    if (auto message = jobDialFailureMessage(t, *attempt.failureCode)) return message;
  }
  if (attempt.failureReason) {
    std::string reason = utils::trimmedCopy(*attempt.failureReason);
    // A reason made only of white space counts as none.
    if (!reason.empty()) return reason;
  }
  return std::nullopt;
}

// Covers fewer codes than jobRefusalMessage. "dnc_suppressed", for one, gets no label here, so
// humanizeJobDisposition shows it as "Dnc suppressed".
std::optional<std::string> jobRefusalDispositionLabel(const AppLocalizations& t, std::string_view code) {
  if (isOneOf(code, {"subscription_required", "did_reconciliation_required", "destination_unsupported"}))
    return t.jobDispositionNotCalled();
  if (isOneOf(code, {"insufficient_credits", "funds_reserved", "credits_held", "concurrency_limit",
                     "pricing_unavailable", "billing_unavailable", "billing_capacity_exceeded",
                     "budget_expired", "payment_review_required"}))
    return t.jobPausedTitle();
  return std::nullopt;
}

std::optional<std::string> jobPauseMessage(const AppLocalizations& t, const JobResponse& job) {
  if (!job.isPaused()) return std::nullopt;
  // Comes before the reason is looked at, so this text appears even when the job has no pause
  // reason.
  if (job.reconciliationRequired) return t.jobRefusalReconciliationRequired();
  if (!job.pauseReason || job.pauseReason->empty()) return std::nullopt;
  const std::string& reason = *job.pauseReason;
  // Must precede the lookup: insufficient_credits, credits_held and budget_expired have refusal
  // texts, and the other three would get the general text below.
  if (isOneOf(reason, {"user_paused", "insufficient_credits", "credits_held", "credits_paced",
                       "budget_expired", "budget_exhausted"}))
    return std::nullopt;
  if (auto message = jobRefusalMessage(t, reason)) return message;
  return t.jobPausedGeneric();
}

// A missing reason compares unequal to the literal, so it gives false. The reconciliation test
// matches jobPauseMessage, where that state replaces the subscription text.
bool jobPauseOffersPlans(const JobResponse& job) {
  return job.isPaused() && !job.reconciliationRequired && job.pauseReason == "subscription_required";
}

// The table comes first, then the refusal labels, then the plain words of the token:
// "credits_held" gives the paused title, not "Credits held".
std::string humanizeJobDisposition(const AppLocalizations& t, std::string_view disposition) {
  using A = AppLocalizations;
  if (auto label = lookUp(t, disposition,
                          {
                              {{"no_answer"}, &A::jobsJobdetailscreenQuestionNoAnswer},
                              {{"busy"}, &A::jobDispositionBusy},
                              {{"voicemail"}, &A::jobDispositionVoicemail},
                              {{"failed"}, &A::jobDispositionFailed},
                              {{"answered"}, &A::jobDispositionAnsweredFailed},
                              {{"suppressed"}, &A::jobDispositionNotCalled},
                              {{"rejected"}, &A::jobDispositionRejected},
                          }))
    return *label;
  if (auto label = jobRefusalDispositionLabel(t, disposition)) return *label;
  return humanizeJobToken(disposition);
}

// Refusal labels aren't consulted here, so "credits_held" as an outcome does read "Credits held".
std::string humanizeJobOutcome(const AppLocalizations& t, std::string_view outcome) {
  using A = AppLocalizations;
  if (auto label = lookUp(t, outcome,
                          {
                              {{"completed"}, &A::jobStatusCompleted},
                              {{"extraction_failed"}, &A::jobOutcomeExtractionFailed},
                              {{"callback_requested"}, &A::jobOutcomeCallbackRequested},
                              {{"voicemail"}, &A::jobDispositionVoicemail},
                              {{"no_answer"}, &A::jobsJobdetailscreenQuestionNoAnswer},
                              {{"busy"}, &A::jobDispositionBusy},
                              {{"failed"}, &A::jobDispositionFailed},
                              {{"suppressed"}, &A::jobDispositionNotCalled},
                              {{"rejected"}, &A::jobDispositionRejected},
                          }))
    return *label;
  return humanizeJobToken(outcome);
}

std::string humanizeJobToken(std::string_view token) {
  // Tokens come from the service and from the user's own data keys, so they may be in any script: the case
  // mapping is ICU's (as in the other texts of the app), and lengths count characters, not bytes.
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(token.data(), static_cast<int32_t>(token.size())));
  std::vector<icu::UnicodeString> parts;
  icu::UnicodeString part;
  // Steps by whole code points, so a character stored as two UTF-16 units isn't split.
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (c == '_' || c == '-' || u_isUWhiteSpace(c)) {
      // Leading, trailing and repeated separators add no empty words: "a__b" has two parts.
      if (!part.isEmpty()) parts.push_back(part);
      part.remove();
    } else {
      part.append(c);
    }
  }
  if (!part.isEmpty()) parts.push_back(part);
  // A token that is empty or only separators, such as "__", is returned as it came.
  if (parts.empty()) return std::string(token);
  // The root locale keeps the result independent of the device language: "id_number" becomes "Id
  // number", where Turkish rules would give a dotted capital I.
  const icu::Locale& root = icu::Locale::getRoot();
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    icu::UnicodeString word = parts[i];
    icu::UnicodeString upper = word;
    icu::UnicodeString lower = word;
    upper.toUpper(root);
    lower.toLower(root);
    // "SMS" is kept at any position, while "NASA" has four characters and becomes "Nasa" as the
    // first word or "nasa" later. Digits such as "123" equal their own lower case, so they aren't
    // acronyms and pass through the mapping unchanged.
    const bool acronym = word.countChar32() <= 3 && word == upper && word != lower;
    if (!acronym) {
      if (i == 0) {
        // The index after the first code point, which may be 2 when that character takes two
        // units.
        const int32_t rest = word.moveIndex32(0, 1);
        icu::UnicodeString first(word, 0, rest);
        icu::UnicodeString tail(word, rest);
        word = first.toUpper(root);
        word += tail.toLower(root);
      } else {
        word = lower;
      }
    }
    if (i > 0) out += ' ';
    // Appends to out, so the words and spaces build up in order.
    word.toUTF8String(out);
  }
  return out;
}

// Wraps the number as JSON so that both functions share one formatting path and can't drift apart.
std::optional<std::string> formatCollectedNumber(const AppLocalizations& t, double value,
                                                 std::string_view localeTag) {
  return formatCollectedValue(t, nlohmann::json(value), localeTag);
}

// Adds only the catalog's yes and no words; the conversion itself is done by collectedValueText.
std::optional<std::string> formatCollectedValue(const AppLocalizations& t, const nlohmann::json& value,
                                                std::string_view localeTag) {
  return collectedValueText(value, localeTag, {t.jobsCollectedDataYes(), t.jobsCollectedDataNo()});
}

}  // namespace velmora::jobs
