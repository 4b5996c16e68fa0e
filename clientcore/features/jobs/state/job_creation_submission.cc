/*
 * Carries one job request from draft to verified reply under a fixed request id. submit() stamps
 * the id into the body, looks up an earlier attempt if there was one, journals the entry, marks it
 * started and then sends; the entry is cleared once a reply has proved to name the id. recover()
 * does the lookup alone. Between calls, pending_ holds the journal entry, lastBody_ the unresolved
 * body and confirmedBody_ the body whose calling window was waived, while busy_ keeps operations
 * from overlapping.
 */
#include "clientcore/features/jobs/state/job_creation_submission.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

constexpr const char* kBusy = "A job submission is already in progress.";

// Clears the single-flight flag on every way out of an operation, cancellation included.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

// Treats a JSON null like a missing member, and a non-object like an empty one.
const json* memberOf(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

bool ignoresCallingWindow(const json& body) {
  const json* scheduling = memberOf(body, "scheduling");
  const json* flag = scheduling ? memberOf(*scheduling, "ignore_calling_window") : nullptr;
  return flag && flag->is_boolean() && flag->get<bool>();
}

// A `scheduling` that is missing or not an object is replaced by a new object; an existing object
// keeps its other members.
void setIgnoreCallingWindow(json& body) {
  json* scheduling =
      body.contains("scheduling") && body["scheduling"].is_object() ? &body["scheduling"] : nullptr;
  if (!scheduling) {
    body["scheduling"] = json::object();
    scheduling = &body["scheduling"];
  }
  (*scheduling)["ignore_calling_window"] = true;
}

// Also drops a `scheduling` left empty, so that a body whose scheduling held just this flag equals
// one without scheduling.
json withoutCallingWindowFlag(json body) {
  if (body.is_object() && body.contains("scheduling") && body["scheduling"].is_object()) {
    json& scheduling = body["scheduling"];
    scheduling.erase("ignore_calling_window");
    if (scheduling.empty()) body.erase("scheduling");
  }
  return body;
}

// None means that the failure carries no HTTP status. `body` is set to point into the error's
// response, so the caller must still hold the failure while reading it.
std::optional<int> statusOf(const std::exception_ptr& failure, const json** body) {
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    if (body && error.response() && error.response()->isJson()) *body = &error.response()->json();
    return error.statusCode();
  } catch (...) {
    return std::nullopt;
  }
}

// The service's answer that it never accepted this request.
bool isRequestNotFound(const std::exception_ptr& failure) {
  const json* body = nullptr;
  // A 404 alone proves nothing about the request; without the matching code it counts as a failed
  // lookup, and the request stays unresolved.
  if (statusOf(failure, &body) != 404 || !body || !body->is_object()) return false;
  const json* code = memberOf(*body, "code");
  return code && code->is_string() && code->get<std::string>() == "job_request_not_found";
}

}  // namespace

JobCreationSubmission::JobCreationSubmission(std::shared_ptr<JobSubmissionStore> store, UserIdSource userId,
                                             std::string requestId)
    : store_(std::move(store)), userIdSource_(std::move(userId)), requestId_(std::move(requestId)) {}

std::shared_ptr<JobCreationSubmission> JobCreationSubmission::make(std::shared_ptr<JobSubmissionStore> store,
                                                                   UserIdSource userId,
                                                                   std::optional<std::string> requestId) {
  return std::shared_ptr<JobCreationSubmission>(new JobCreationSubmission(
      std::move(store), std::move(userId), requestId ? *requestId : utils::uuidV7()));
}

std::shared_ptr<JobCreationSubmission> JobCreationSubmission::restore(
    const PendingJobSubmission& pending, std::shared_ptr<JobSubmissionStore> store, UserIdSource userId) {
  std::shared_ptr<JobCreationSubmission> out = make(std::move(store), std::move(userId), pending.requestId());
  out->userId_ = pending.userId();
  out->pending_ = pending;
  out->lastBody_ = pending.body();
  // A journaled body with the flag shows that the window was already waived, so the waiver
  // survives a restart.
  if (ignoresCallingWindow(*out->lastBody_)) out->confirmedBody_ = out->lastBody_;
  return out;
}

bool JobCreationSubmission::definitivelyRejected(const std::exception_ptr& failure) {
  // Tested before the status because 409 is not in the list below: a 409 that is no calling-window
  // prompt leaves the outcome open.
  if (CallingWindowPrompt::tryParse(failure)) return true;
  const std::optional<int> status = statusOf(failure, nullptr);
  // Without a status, as after a lost connection, the service may still have taken the request.
  if (!status) return false;
  switch (*status) {
    case 400:
    case 401:
    case 402:
    case 403:
    case 422:
    case 429:
      return true;
    default:
      return false;
  }
}

bool JobCreationSubmission::sameDefinition(const json& a, const json& b) {
  // JSON equality compares objects member by member and numbers by value (1 equals 1.0).
  return withoutCallingWindowFlag(a) == withoutCallingWindowFlag(b);
}

void JobCreationSubmission::validateResult(const JobCreationReply& reply) const {
  if (!reply.names(requestId_)) throw StateError("Job response identity could not be verified.");
}

// The journal goes first: if clearing it throws, pending_ and lastBody_ still describe the
// unresolved request. confirmedBody_ is left as it is.
engine::Task<void> JobCreationSubmission::clearPending() {
  if (pending_) {
    engine::Task<void> clearing = store_->clear(*pending_);
    co_await std::move(clearing);
  }
  pending_.reset();
  lastBody_.reset();
}

// Ends in one of three ways: a verified reply with the entry cleared, none when the service does
// not know the id, or a throw that leaves the entry in place.
engine::Task<std::optional<JobCreationReply>> JobCreationSubmission::lookupSaved(const Lookup& lookup) {
  engine::Task<JobCreationReply> asking = lookup(requestId_);
  engine::JobOutcome<JobCreationReply> answer = co_await engine::settle(std::move(asking));
  if (answer.failed()) {
    if (isRequestNotFound(answer.error())) co_return std::nullopt;
    std::rethrow_exception(answer.error());
  }
  JobCreationReply reply = answer.take();
  validateResult(reply);
  engine::Task<void> clearing = clearPending();
  co_await std::move(clearing);
  co_return reply;
}

engine::Task<std::string> JobCreationSubmission::journalUser() {
  // Asked for once and then kept; a restored instance already has the journaled user and never
  // asks.
  if (!userId_) {
    engine::Task<std::optional<std::string>> reading = userIdSource_();
    std::optional<std::string> found = co_await std::move(reading);
    if (!found || found->empty()) throw StateError("A signed-in account is required.");
    userId_ = std::move(found);
  }
  co_return *userId_;
}

engine::Task<JobCreationReply> JobCreationSubmission::submit(json body, Lookup lookup, Send send) {
  // Must come before BusyScope: a refused second call that had built one would clear the running
  // call's flag on its way out.
  if (busy_) throw StateError(kBusy);
  // Declared before the scope so that it is destroyed after it; the scope writes to busy_, which
  // must still exist then.
  const std::shared_ptr<JobCreationSubmission> self = shared_from_this();
  BusyScope scope(busy_);

  if (!body.is_object()) throw ArgumentError("body", "A job request object is required", "");
  if (const json* echoed = memberOf(body, "request_id");
      echoed && !(echoed->is_string() && echoed->get<std::string>() == requestId_))
    throw StateError("Job submission identity changed.");
  body["request_id"] = requestId_;

  // Must run before the comparison with lastBody_. Say a body was sent with the flag and timed
  // out: the wizard's retry without the flag gets it back here, equals lastBody_ and may be sent
  // again.
  if (confirmedBody_ && sameDefinition(body, *confirmedBody_)) setIgnoreCallingWindow(body);

  bool resumed = false;
  if (lastBody_) {
    // The lookup comes before the comparison, so a job that already exists is returned even if the
    // draft has changed since.
    engine::Task<std::optional<JobCreationReply>> looking = lookupSaved(lookup);
    std::optional<JobCreationReply> known = co_await std::move(looking);
    if (known) co_return std::move(*known);
    if (body != *lastBody_)
      throw StateError(
          "The previous job submission is unresolved. Restore its original details or check request " +
          requestId_ + " before creating another.");
    resumed = true;
  }
  if (ignoresCallingWindow(body)) confirmedBody_ = body;
  // Set before the first step that can fail from here on, so the next submit() starts with a
  // lookup.
  lastBody_ = body;

  engine::Task<std::string> user = journalUser();
  const std::string userId = co_await std::move(user);
  PendingJobSubmission fresh = PendingJobSubmission::create(body, requestId_, userId);

  // The entry this instance works on only once the journal holds it.
  engine::Task<std::optional<PendingJobSubmission>> preparing = store_->prepare(fresh);
  std::optional<PendingJobSubmission> stored = co_await std::move(preparing);
  pending_ = stored ? std::move(*stored) : std::move(fresh);
  if (stored) {
    // The journal already held an entry that this call has not asked about, so an earlier run may
    // have sent it; a resumed call did its lookup above.
    if (!resumed) {
      engine::Task<std::optional<JobCreationReply>> looking = lookupSaved(lookup);
      std::optional<JobCreationReply> known = co_await std::move(looking);
      if (known) co_return std::move(*known);
    }
  }
  // Marked as started before sending, so that an interruption during the send leaves a trace in
  // the journal. The returned entry replaces the old one for the later clear or reject.
  engine::Task<PendingJobSubmission> starting = store_->start(*pending_);
  pending_ = co_await std::move(starting);

  engine::Task<JobCreationReply> sending = send(body);
  engine::JobOutcome<JobCreationReply> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    const std::exception_ptr failure = sent.error();
    if (definitivelyRejected(failure) && pending_) {
      engine::Task<bool> rejecting = store_->reject(*pending_);
      // The request is forgotten only if the store agrees to drop it; otherwise the next submit()
      // looks it up first. The caller gets the failure either way.
      if (co_await std::move(rejecting)) {
        pending_.reset();
        lastBody_.reset();
      }
    }
    std::rethrow_exception(failure);
  }
  JobCreationReply reply = sent.take();
  // Checked before clearing: a reply for another request throws and leaves the entry to be looked
  // up later.
  validateResult(reply);
  engine::Task<void> clearing = clearPending();
  co_await std::move(clearing);
  co_return reply;
}

engine::Task<std::optional<JobCreationReply>> JobCreationSubmission::recover(Lookup lookup) {
  if (busy_) throw StateError(kBusy);
  // Nothing journaled gives the same answer as a request the service never received.
  if (!pending_) co_return std::nullopt;
  const std::shared_ptr<JobCreationSubmission> self = shared_from_this();
  BusyScope scope(busy_);
  engine::Task<std::optional<JobCreationReply>> looking = lookupSaved(lookup);
  co_return co_await std::move(looking);
}

}  // namespace velmora::jobs
