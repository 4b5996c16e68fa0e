/*
 * Checks the stored result of a receptionist preview call and decides whether a later reading may
 * replace an earlier one. ReceptionistCallResult::fromJson tests the envelope and the HTTP status,
 * then passes the result object to the snapshot reader, which reads the authorization and the
 * outcome and finally tests that the facts agree. Each reader gathers its members first and throws
 * FormatError when one is unfit, so callers get a complete object or none. accept compares two
 * readings through identity(), and the toJson methods write the checked values back under the same
 * keys.
 */
#include "clientcore/core/models/agents/receptionist_call_result.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 3> kStates = {"pending", "completed", "incomplete"};
constexpr std::array<std::string_view, 3> kServices = {"receptionist", "receptionist_internal",
                                                       "receptionist_preview"};
constexpr std::array<std::string_view, 7> kConfirmedOutcomes = {
    "appointment_booked", "appointment_rescheduled", "appointment_cancelled", "message_taken",
    "escalated",          "caller_hung_up",          "ai_system_error"};

// The array length is a template parameter so that the lists of different sizes share this test.
// An absent text matches nothing, which lets callers skip a separate check.
template <std::size_t N>
bool isOneOf(const std::optional<std::string>& text, const std::array<std::string_view, N>& choices) {
  return text && std::find(choices.begin(), choices.end(), *text) != choices.end();
}

// Call ids, stop reasons and failure codes: 1 to 128 letters, digits, "_" or "-".
bool isCode(std::string_view text) { return contract::isWordOf(text, 1, 128, "_-"); }

// A text that is not blank and takes at most `maxBytes` bytes in UTF-8.
std::optional<std::string> boundedText(const nlohmann::json& object, std::string_view name,
                                       std::size_t maxBytes) {
  std::optional<std::string> text = contract::textOfBytes(contract::member(object, name), 1, maxBytes);
  // Trimming serves only the blank test; the text is returned with its outer white space. The
  // limit counts bytes, so 256 bytes hold 128 characters of two bytes each.
  if (!text || contract::trimWhiteSpace(*text).empty()) return std::nullopt;
  return text;
}

// The optional keeps an unreadable flag apart from false. In the readers below, !answered and the
// like therefore ask whether the flag was given, not whether it is false.
std::optional<bool> flag(const nlohmann::json& object, std::string_view name) {
  return contract::boolean(contract::member(object, name));
}

// Absent and null both mean none; a value that is not a code fails.
bool readOptionalCode(const nlohmann::json& object, std::string_view name, std::optional<std::string>& out) {
  // out is written only for a valid code. It stays as it was both when there is none, which
  // returns true, and when the value is refused, which returns false.
  const nlohmann::json* value = contract::member(object, name);
  if (!value || value->is_null()) return true;
  if (!value->is_string() || !isCode(value->get_ref<const std::string&>())) return false;
  out = value->get<std::string>();
  return true;
}

// The keys of a live credit hold, which a record of what was authorised must not carry.
bool holdsLiveHoldKeys(const nlohmann::json& object) {
  return contract::has(object, "reserved_credits") || contract::has(object, "deadline");
}

}  // namespace

ReceptionistResultTarget ReceptionistResultTarget::preview(std::string requestId) {
  // "." and ".." consist of permitted characters but mean the current and the parent directory in
  // a path, and percent-encoding leaves dots as they are, so they are refused by name.
  if (!contract::isWordOf(requestId, 1, 128, "_.-") || requestId == "." || requestId == "..") {
    throw FormatError("Invalid original receptionist request");
  }
  return ReceptionistResultTarget(std::move(requestId));
}

std::string ReceptionistResultTarget::path() const {
  return "/me/receptionist/previews/" + engine::http::encodePathSegment(requestId_) + "/result";
}

ReceptionistOriginalAuthorization ReceptionistOriginalAuthorization::fromJson(const nlohmann::json& object) {
  const auto reservationId = boundedText(object, "reservation_id", 256);
  // Credits start at 1, so an authorization of nothing is invalid; the duration runs from 1 to
  // 7200 seconds, which is two hours.
  const auto authorizedCredits = contract::integerIn(contract::member(object, "authorized_credits"), 1);
  const auto initialMaxDuration =
      contract::integerIn(contract::member(object, "initial_max_duration_seconds"), 1, 7200);
  const auto originalDeadline = contract::instant(contract::member(object, "original_deadline"));
  // The keys of a live hold make the record invalid even when all four members are fine.
  if (!reservationId || !authorizedCredits || !initialMaxDuration || !originalDeadline ||
      holdsLiveHoldKeys(object)) {
    throw FormatError("Invalid historical authorization");
  }
  ReceptionistOriginalAuthorization authorization;
  authorization.reservationId_ = *reservationId;
  authorization.authorizedCredits_ = *authorizedCredits;
  authorization.initialMaxDurationSeconds_ = *initialMaxDuration;
  authorization.originalDeadline_ = *originalDeadline;
  return authorization;
}

// The deadline is written from the parsed instant, not from the text that was received.
nlohmann::json ReceptionistOriginalAuthorization::toJson() const {
  return {{"reservation_id", reservationId_},
          {"authorized_credits", authorizedCredits_},
          {"initial_max_duration_seconds", initialMaxDurationSeconds_},
          {"original_deadline", utils::formatUtcInstant(originalDeadline_)}};
}

ReceptionistSavedOutcome ReceptionistSavedOutcome::fromJson(const nlohmann::json& object) {
  const auto title = boundedText(object, "title", 256);
  const auto summary = boundedText(object, "summary", 8192);
  const auto processingIncomplete = flag(object, "processing_incomplete");
  const auto confirmedOutcome = contract::text(contract::member(object, "confirmed_outcome"));
  // processing_incomplete must be given, but false is a valid value. The outcome must be one of
  // the listed words, so an unknown one fails the whole result.
  if (!title || !summary || !processingIncomplete || !isOneOf(confirmedOutcome, kConfirmedOutcomes)) {
    throw FormatError("Invalid saved receptionist outcome");
  }
  ReceptionistSavedOutcome outcome;
  outcome.title_ = *title;
  outcome.summary_ = *summary;
  outcome.confirmedOutcome_ = *confirmedOutcome;
  outcome.processingIncomplete_ = *processingIncomplete;
  return outcome;
}

nlohmann::json ReceptionistSavedOutcome::toJson() const {
  return {{"title", title_},
          {"summary", summary_},
          {"confirmed_outcome", confirmedOutcome_},
          {"processing_incomplete", processingIncomplete_}};
}

// The state comes from the enclosing body, because the consistency test at the end depends on it.
// The caller has checked by then that it is a known state other than "pending".
ReceptionistResultSnapshot ReceptionistResultSnapshot::fromJson(const nlohmann::json& result,
                                                                const std::string& state) {
  // Only builds the exception; the throw stands at the place of use.
  const auto invalid = [] { return FormatError("Invalid receptionist result snapshot"); };
  const auto agentId = boundedText(result, "agent_id", 128);
  const auto service = contract::text(contract::member(result, "service"));
  const auto answered = flag(result, "answered");
  const auto humanAnswered = flag(result, "human_answered");
  const auto terminationConfirmed = flag(result, "termination_confirmed");
  const auto reconciliationRequired = flag(result, "reconciliation_required");
  const auto billingPendingAsRecorded = flag(result, "billing_pending_as_recorded");
  const auto captureIncomplete = flag(result, "capture_incomplete");
  const auto outcomeIncomplete = flag(result, "outcome_incomplete");
  ReceptionistResultSnapshot snapshot;
  // The two optional codes are written straight into the snapshot while the condition runs. That
  // is harmless on failure, since the throw discards the snapshot. The credit and billing keys at
  // the end describe a current state and are refused; the recorded form is
  // billing_pending_as_recorded.
  if (!agentId || !isOneOf(service, kServices) || !answered || !humanAnswered || !terminationConfirmed ||
      !reconciliationRequired || !billingPendingAsRecorded || !captureIncomplete || !outcomeIncomplete ||
      !readOptionalCode(result, "stop_reason", snapshot.stopReason_) ||
      !readOptionalCode(result, "failure", snapshot.failure_) || contract::has(result, "reserved_credits") ||
      contract::has(result, "available_credits") || contract::has(result, "billing_pending")) {
    throw invalid();
  }

  const nlohmann::json* authorization = contract::member(result, "original_authorization");
  const nlohmann::json* outcome = contract::member(result, "outcome");
  // Null and absent both mean none. Any other value must be an object, which is tested before
  // either nested reader runs.
  const bool hasAuthorization = authorization && !authorization->is_null();
  const bool hasOutcome = outcome && !outcome->is_null();
  if ((hasAuthorization && !authorization->is_object()) || (hasOutcome && !outcome->is_object())) {
    throw FormatError("Invalid receptionist result details");
  }
  // These readers throw their own FormatError, so a bad nested record fails the whole snapshot.
  if (hasAuthorization)
    snapshot.originalAuthorization_ = ReceptionistOriginalAuthorization::fromJson(*authorization);
  if (hasOutcome) snapshot.outcome_ = ReceptionistSavedOutcome::fromJson(*outcome);

  snapshot.agentId_ = *agentId;
  snapshot.service_ = *service;
  snapshot.answered_ = *answered;
  snapshot.humanAnswered_ = *humanAnswered;
  snapshot.terminationConfirmed_ = *terminationConfirmed;
  snapshot.reconciliationRequired_ = *reconciliationRequired;
  snapshot.billingPendingAsRecorded_ = *billingPendingAsRecorded;
  snapshot.captureIncomplete_ = *captureIncomplete;
  snapshot.outcomeIncomplete_ = *outcomeIncomplete;

  // Most clauses below read as "not A, or B": they demand B only where A holds. They run on the
  // filled snapshot, so they must stay after the assignments above.
  const ReceptionistResultSnapshot& s = snapshot;
  // A failure code is present exactly when the state is not "completed". A completed result also
  // needs an authorization, an answered and terminated call, no billing pending, and nothing
  // incomplete.
  const bool completed = state == "completed";
  // A human answer needs an answered call and excludes an outcome. Required reconciliation needs
  // pending billing and an unconfirmed termination. An outcome needs an answered, terminated call,
  // and if its processing is incomplete, outcome_incomplete must say so. A result without an
  // outcome needs outcome_incomplete or a human answer as its reason. Without an authorization,
  // nothing may be answered, terminated, reconciled, billed or saved.
  const bool consistent =
      completed == !s.failure_ && (!s.humanAnswered_ || (s.answered_ && !s.outcome_)) &&
      (!s.reconciliationRequired_ || (s.billingPendingAsRecorded_ && !s.terminationConfirmed_)) &&
      (!s.outcome_ || (s.answered_ && s.terminationConfirmed_ &&
                       (!s.outcome_->processingIncomplete() || s.outcomeIncomplete_))) &&
      (s.outcome_ || s.outcomeIncomplete_ || s.humanAnswered_) &&
      (s.originalAuthorization_ || (!s.answered_ && !s.terminationConfirmed_ && !s.reconciliationRequired_ &&
                                    !s.billingPendingAsRecorded_ && !s.outcome_)) &&
      (!completed || (s.originalAuthorization_ && s.answered_ && s.terminationConfirmed_ &&
                      !s.billingPendingAsRecorded_ && !s.outcomeIncomplete_ && !s.captureIncomplete_));
  // For example, a completed, authorized, answered and terminated call without an outcome passes
  // if a human answered. If no human did, it fails here, since outcome_incomplete cannot explain
  // the gap in a completed result.
  if (!consistent) throw FormatError("Contradictory receptionist result");
  return snapshot;
}

// Lists the facts that accept compares, in a fixed order with null for what is absent, so that
// equal arrays mean equal snapshots. A new snapshot field must be added here too, or accept would
// let it change unnoticed.
nlohmann::json ReceptionistResultSnapshot::identity() const {
  const auto orNull = [](const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
  };
  const auto& a = originalAuthorization_;
  const auto& o = outcome_;
  return nlohmann::json::array(
      {agentId_, service_, a ? nlohmann::json(a->reservationId()) : nullptr,
       a ? nlohmann::json(a->authorizedCredits()) : nullptr,
       a ? nlohmann::json(a->initialMaxDurationSeconds()) : nullptr,
       a ? nlohmann::json(utils::formatUtcInstant(a->originalDeadline())) : nullptr, answered_,
       humanAnswered_, terminationConfirmed_, reconciliationRequired_, billingPendingAsRecorded_,
       captureIncomplete_, outcomeIncomplete_, orNull(stopReason_), orNull(failure_),
       o ? nlohmann::json(o->title()) : nullptr, o ? nlohmann::json(o->summary()) : nullptr,
       o ? nlohmann::json(o->confirmedOutcome()) : nullptr,
       o ? nlohmann::json(o->processingIncomplete()) : nullptr});
}

nlohmann::json ReceptionistResultSnapshot::toJson() const {
  nlohmann::json out{{"agent_id", agentId_},
                     {"service", service_},
                     {"answered", answered_},
                     {"human_answered", humanAnswered_},
                     {"termination_confirmed", terminationConfirmed_},
                     {"reconciliation_required", reconciliationRequired_},
                     {"billing_pending_as_recorded", billingPendingAsRecorded_},
                     {"capture_incomplete", captureIncomplete_},
                     {"outcome_incomplete", outcomeIncomplete_}};
  // Optional parts are left out instead of written as null; the reader takes both as none.
  if (originalAuthorization_) out["original_authorization"] = originalAuthorization_->toJson();
  if (stopReason_) out["stop_reason"] = *stopReason_;
  if (failure_) out["failure"] = *failure_;
  if (outcome_) out["outcome"] = outcome_->toJson();
  return out;
}

ReceptionistCallResult ReceptionistCallResult::fromJson(const nlohmann::json& body,
                                                        const ReceptionistResultTarget& target, int status) {
  const auto callId = contract::text(contract::member(body, "call_id"));
  const auto revisionNumber = contract::integerIn(contract::member(body, "revision"), 1);
  const auto state = contract::text(contract::member(body, "state"));
  const nlohmann::json* result = contract::member(body, "result");
  // An absent state compares unequal and counts as not pending here; isOneOf refuses it below.
  const bool pending = state == "pending";
  // A pending call comes with status 202 and no result member, not even a null one; a finished one
  // comes with 200 and a result object. Any other pairing is refused.
  const bool fitsTheState =
      pending ? status == 202 && !result : status == 200 && result && result->is_object();
  // The body must name the request that was asked for, so an answer about another preview is not
  // taken for this one. An absent id compares unequal and fails as well.
  if (!callId || !isCode(*callId) ||
      contract::text(contract::member(body, "preview_request_id")) != target.requestId() || !revisionNumber ||
      !isOneOf(state, kStates) || !fitsTheState || holdsLiveHoldKeys(body)) {
    throw FormatError("Invalid original receptionist result");
  }
  ReceptionistCallResult reading(target);
  if (!pending) {
    // Both dereferences rely on the checks above: result is an object for every state but
    // "pending", and state holds a value.
    ReceptionistResultSnapshot snapshot = ReceptionistResultSnapshot::fromJson(*result, *state);
    // The snapshot reader accepts three services, but a target made for a preview may only get a
    // preview's result.
    if (snapshot.service() != "receptionist_preview") throw FormatError("Not the original preview result");
    reading.snapshot_ = std::move(snapshot);
  }
  reading.callId_ = *callId;
  reading.revision_ = *revisionNumber;
  reading.state_ = *state;
  return reading;
}

// Returns the reading to keep, or throws if next contradicts this one. Neither object is changed,
// so the caller must store the returned value.
ReceptionistCallResult ReceptionistCallResult::accept(const ReceptionistCallResult& next) const {
  const auto changed = [] { return FormatError("Original receptionist result changed"); };
  // Both readings must concern the same request and call, and the revision may not go back.
  if (next.target_ != target_ || next.callId_ != callId_ || next.revision_ < revision_) throw changed();
  // While this reading is pending, a higher revision may bring anything, such as revision 2
  // pending followed by revision 3 completed.
  if (next.revision_ > revision_ && pending()) return next;
  const auto identityOf = [](const ReceptionistCallResult& r) {
    // A pending reading has no snapshot and compares as null, so two pending readings of the same
    // revision agree.
    return r.snapshot_ ? r.snapshot_->identity() : nlohmann::json(nullptr);
  };
  // From here on only the revision may differ. After completed revision 3, revision 4 with the
  // same facts passes, but a changed title throws; so does a pending revision 2 that turns
  // completed without a new number.
  if (next.state_ != state_ || identityOf(next) != identityOf(*this)) throw changed();
  return next;
}

nlohmann::json ReceptionistCallResult::toJson() const {
  nlohmann::json out{{"call_id", callId_},
                     {"preview_request_id", target_.requestId()},
                     {"revision", revision_},
                     {"state", state_}};
  // Without a snapshot the key is left out altogether, which is the form fromJson demands of a
  // pending body.
  if (snapshot_) out["result"] = snapshot_->toJson();
  return out;
}

}  // namespace velmora
