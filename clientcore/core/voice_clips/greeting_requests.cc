/*
 * Keeps one journaled greeting request per API address and user, so that a request whose outcome
 * is unknown can be repeated under its own id. GreetingRequestStore makes the journal changes:
 * prepare() writes a record with no attempts, start() counts an attempt, and resolve(),
 * rejectFirst() and discard() remove it. GreetingSubmission drives the store for the current user,
 * holding the record in pending_ and letting one operation run at a time through busy_. A
 * successful submit() leaves the record in place; acknowledge() removes it.
 */
#include "clientcore/core/voice_clips/greeting_requests.h"

#include <glib.h>

#include <chrono>
#include <mutex>
#include <utility>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/utils/wall_clock.h"
#include "engine/async/failure_is.h"
#include "engine/http/http_error.h"
#include "engine/json/json_number.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxUserIdLength = 256;

using Journal = JournalStore<PendingGreetingRequest, UnreadableGreetingRecord>;

// Counted in characters: a user id may be any UTF-8 text without blanks.
constexpr JournalRecordShape kShape{
    .maxLength = kMaxGreetingRecordLength, .length = JournalRecordShape::Length::characters, .members = 6};

constexpr const char* kInProgress = "Greeting request already in progress.";

[[noreturn]] void invalid(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

bool isUserId(std::string_view userId) {
  // Comes first because the character count below expects valid UTF-8. A NUL byte inside the id
  // fails here as well.
  if (!g_utf8_validate(userId.data(), static_cast<gssize>(userId.size()), nullptr)) return false;
  const auto length =
      static_cast<std::size_t>(g_utf8_strlen(userId.data(), static_cast<gssize>(userId.size())));
  if (length < 1 || length > kMaxUserIdLength) return false;
  for (char c : userId) {
    const auto byte = static_cast<unsigned char>(c);
    // Testing single bytes is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none can be taken for a blank, a control character or a comma.
    if (byte <= 0x20 || byte == 0x7F || c == ',') return false;
  }
  return true;
}

// Reads a record's object back as a request of this user.
Journal::Decode requestOf(std::string userId) {
  // Types are checked before values are taken out, and the value ranges last. One failed check
  // rejects the whole record; nothing is repaired or given a default.
  return [userId = std::move(userId)](const nlohmann::json& object) -> std::optional<PendingGreetingRequest> {
    const auto requestId = object.find("request_id");
    const auto created = object.find("created_at_ms");
    const auto attempts = object.find("attempts");
    if (requestId == object.end() || !requestId->is_string()) return std::nullopt;
    if (created == object.end() || !created->is_number_integer()) return std::nullopt;
    if (attempts == object.end() || !attempts->is_number_integer()) return std::nullopt;
    const auto user = object.find("user_id");
    // A record that names another user is refused even though it was found under this user's key.
    if (user == object.end() || !user->is_string() || user->get<std::string>() != userId) return std::nullopt;
    const auto textKey = object.find("text");
    if (textKey == object.end() || !textKey->is_string() || !textKey->get<std::string>().empty()) {
      return std::nullopt;
    }
    PendingGreetingRequest record{.userId = userId,
                                  .requestId = requestId->get<std::string>(),
                                  .createdAtMs = *engine::saturatedInteger<std::int64_t>(*created),
                                  .attempts = *engine::saturatedInteger<std::int64_t>(*attempts)};
    if (!journal_fields::isRequestId(record.requestId)) return std::nullopt;
    if (record.createdAtMs <= 0) return std::nullopt;
    if (!journal_fields::isAttempts(record.attempts)) return std::nullopt;
    return record;
  };
}

// The body of an HTTP error's answer when it is a JSON object.
const nlohmann::json* errorBody(const engine::http::HttpError& error) {
  // Null for an error without a response, a body that is not JSON, or JSON such as an array.
  // Callers test for null before they look up a code.
  if (!error.response() || !error.response()->isJson()) return nullptr;
  const nlohmann::json& body = error.response()->json();
  return body.is_object() ? &body : nullptr;
}

bool hasCode(const nlohmann::json& body, std::string_view code) {
  const auto found = body.find("code");
  // A code that is absent or not a string is simply no match, so an odd answer does not throw
  // here.
  return found != body.end() && found->is_string() && found->get<std::string>() == code;
}

// A refusal after which the very first attempt's record goes: the greeting itself was refused, or the
// credits were short before anything was admitted.
bool definitiveFirstRefusal(const engine::http::HttpError& error) {
  const nlohmann::json* body = errorBody(error);
  if (!body) return false;
  // The status alone does not decide: a 400 with another code goes on to the prepaid check below,
  // which accepts only the insufficient credits kind.
  if (error.statusCode() == 400 && hasCode(*body, "invalid_greeting")) return true;
  return isDefinitivePreAdmissionRefusal(error.statusCode(), *body,
                                         {PrepaidRefusalKind::insufficientCredits});
}

// Accepts "generated" and "superseded", and both need a non-empty url: a status of "generated"
// without a url makes submit() fail.
bool isGeneratedAnswer(const nlohmann::json& answer) {
  const auto status = answer.find("status");
  const auto url = answer.find("url");
  if (status == answer.end() || !status->is_string()) return false;
  const std::string value = status->get<std::string>();
  if (value != "generated" && value != "superseded") return false;
  return url != answer.end() && url->is_string() && !url->get<std::string>().empty();
}

// A state outside this list makes check() throw, so its caller never receives a state this code
// does not know.
bool isKnownState(const nlohmann::json& answer) {
  const auto state = answer.find("state");
  if (state == answer.end() || !state->is_string()) return false;
  const std::string value = state->get<std::string>();
  for (const char* known : {"pending", "output_saved", "completed", "interrupted", "rejected"}) {
    if (value == known) return true;
  }
  return false;
}

}  // namespace

// Starts at 0 attempts because nothing has been sent; start() raises it to 1 before the first
// send.
PendingGreetingRequest PendingGreetingRequest::create(std::string userId) {
  return {.userId = std::move(userId),
          .requestId = utils::uuidV7(),
          .createdAtMs = utils::wallClockMs(),
          .attempts = 0};
}

PendingGreetingRequest PendingGreetingRequest::decode(std::string_view text, std::string_view userId) {
  return Journal::decodeText(text, kShape, requestOf(std::string(userId)));
}

std::string PendingGreetingRequest::storedText() const {
  // Writes six members, the number kShape demands on reading; a member added here needs that count
  // and requestOf() changed with it.
  const nlohmann::ordered_json record{
      {"version", kJournalRecordVersion}, {"user_id", userId},    {"request_id", requestId},
      {"created_at_ms", createdAtMs},     {"attempts", attempts}, {"text", ""}};
  return record.dump();
}

bool PendingGreetingRequest::same(const PendingGreetingRequest& other) const {
  // Attempts are left out on purpose of the comparison: a copy taken before start() is still the
  // same request after the count has gone up.
  return userId == other.userId && requestId == other.requestId && createdAtMs == other.createdAtMs;
}

GreetingRequestStore::GreetingRequestStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                           std::string apiBaseUrl)
    : journal_(std::move(storage), std::string(kGreetingStoreName), kShape,
               [](const PendingGreetingRequest& request) { return request.storedText(); }),
      apiBaseUrl_(std::move(apiBaseUrl)) {
  // The address becomes part of every journal key, so a bad one is refused before the store can be
  // used.
  if (!journal_fields::isApiBaseUrl(apiBaseUrl_)) invalid("Invalid API base URL for the greeting journal");
}

std::string GreetingRequestStore::key(std::string_view userId) const {
  // Checked before the key is built, so each operation that takes a user refuses a bad id before
  // it touches the journal.
  if (!isUserId(userId)) invalid("Invalid greeting request user");
  return journal_fields::journalKey(apiBaseUrl_, userId);
}

// The user id is taken by value, which keeps it alive in the coroutine while the journal is
// awaited.
engine::Task<std::optional<PendingGreetingRequest>> GreetingRequestStore::read(std::string userId) {
  const std::string recordKey = key(userId);
  engine::Task<std::optional<PendingGreetingRequest>> found = journal_.read(recordKey, requestOf(userId));
  co_return co_await std::move(found);
}

engine::Task<PendingGreetingRequest> GreetingRequestStore::prepare(std::string userId) {
  const std::string recordKey = key(userId);
  PendingGreetingRequest candidate = PendingGreetingRequest::create(userId);
  engine::Task<PendingGreetingRequest> written = journal_.update(
      recordKey, requestOf(userId),
      [candidate](const std::optional<PendingGreetingRequest>& stored, Journal::Write& write) {
        // An earlier request is never overwritten. The exception carries the stored record, which
        // submit() then takes over as its pending one.
        if (stored) throw PendingGreetingExists(*stored);
        write(candidate);
        return candidate;
      });
  co_return co_await std::move(written);
}

engine::Task<PendingGreetingRequest> GreetingRequestStore::start(PendingGreetingRequest request) {
  const std::string recordKey = key(request.userId);
  engine::Task<PendingGreetingRequest> started =
      journal_.update(recordKey, requestOf(request.userId),
                      [request](const std::optional<PendingGreetingRequest>& stored, Journal::Write& write) {
                        if (!stored) invalid("The greeting request is no longer journaled");
                        if (!stored->same(request)) throw PendingGreetingExists(*stored);
                        // Tested before the count goes up, so the stored number cannot pass
                        // kMaxAttempts.
                        if (stored->attempts >= journal_fields::kMaxAttempts)
                          invalid("The greeting request used all attempts");
                        // Counts on from the journal's record and not from the caller's copy: if
                        // the copy says 1 and the journal 2, the result is 3.
                        PendingGreetingRequest next = *stored;
                        ++next.attempts;
                        write(next);
                        return next;
                      });
  co_return co_await std::move(started);
}

engine::Task<void> GreetingRequestStore::resolve(PendingGreetingRequest request) {
  const std::string recordKey = key(request.userId);
  engine::Task<void> done =
      journal_.update(recordKey, requestOf(request.userId),
                      [request](const std::optional<PendingGreetingRequest>& stored, Journal::Write& write) {
                        // A record already gone counts as resolved, so a repeated call does no
                        // harm; a different request under the key is an error and stays.
                        if (!stored) return;
                        if (!stored->same(request)) throw PendingGreetingExists(*stored);
                        write.erase();
                      });
  co_await std::move(done);
}

engine::Task<bool> GreetingRequestStore::rejectFirst(PendingGreetingRequest request) {
  // After a second attempt a refusal no longer proves that the first one had no effect, so the
  // record has to stay.
  if (request.attempts != 1) co_return false;
  const std::string recordKey = key(request.userId);
  engine::Task<bool> decided =
      journal_.update(recordKey, requestOf(request.userId),
                      [request](const std::optional<PendingGreetingRequest>& stored, Journal::Write& write) {
                        if (!stored) return false;
                        // The journal is asked again because the stored count may have moved on
                        // since the caller's copy was made. A mismatch gives false here, where
                        // resolve() throws.
                        if (!stored->same(request) || stored->attempts != 1) return false;
                        write.erase();
                        return true;
                      });
  co_return co_await std::move(decided);
}

engine::Task<void> GreetingRequestStore::discard(std::string userId) {
  const std::string recordKey = key(userId);
  // Goes by the key alone: no decoder is passed and no request is compared, unlike in resolve().
  engine::Task<void> done = journal_.discard(recordKey);
  co_await std::move(done);
}

std::shared_ptr<GreetingRequestStore> sharedGreetingRequestStore(const std::string& apiBaseUrl) {
  static std::mutex guard;
  static std::shared_ptr<GreetingRequestStore> store;
  const std::lock_guard lock(guard);
  // One store is kept, for the address asked for last. Another address replaces it, while holders
  // of the old store keep it alive through their own pointers. The lock covers both the test and
  // the replacement.
  if (!store || store->apiBaseUrl() != apiBaseUrl) {
    std::shared_ptr<TransactionalRecordStorage> storage = createRecordStorage(kGreetingStoreName);
    store = std::make_shared<GreetingRequestStore>(std::move(storage), apiBaseUrl);
  }
  return store;
}

GreetingSubmission::GreetingSubmission(std::shared_ptr<GreetingRequestStore> store, GreetingUserIds userIds)
    : store_(std::move(store)), userIds_(std::move(userIds)) {}

engine::Task<std::string> GreetingSubmission::currentUser() {
  engine::Task<std::optional<std::string>> reading = userIds_();
  std::optional<std::string> user = co_await std::move(reading);
  // An empty id is treated like no account, before it reaches the store.
  if (!user || user->empty()) throw StateError("A signed-in account is required.");
  co_return std::move(*user);
}

void GreetingSubmission::verifyIdentity(const nlohmann::json& answer) const {
  const auto id = answer.is_object() ? answer.find("request_id") : answer.end();
  // Without a pending request, or with an answer that is no object, the check fails too. Only an
  // exact match of the id passes, so an answer to another request is never taken for this one.
  if (!pending_ || !answer.is_object() || id == answer.end() || !id->is_string() ||
      id->get<std::string>() != pending_->requestId) {
    throw StateError("Greeting response identity could not be verified.");
  }
}

engine::Task<void> GreetingSubmission::load() {
  if (busy_) throw StateError(kInProgress);
  // Set before the first suspension, so a second call made while this one waits is refused. Both
  // ways out below clear it again.
  busy_ = true;
  try {
    engine::Task<std::string> reading = currentUser();
    std::string user = co_await std::move(reading);
    engine::Task<std::optional<PendingGreetingRequest>> found = store_->read(std::move(user));
    // Becomes empty when the journal holds nothing for the user; if the read throws, the earlier
    // value stays.
    pending_ = co_await std::move(found);
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
}

engine::Task<nlohmann::json> GreetingSubmission::submit(bool retry, GreetingSend send) {
  if (busy_) throw StateError(kInProgress);
  busy_ = true;
  // Failures are kept here and thrown at the end, so that busy_ is cleared in one place for all of
  // them.
  std::exception_ptr failure;
  try {
    if (retry) {
      // A retry reuses the record in pending_, and so its request id; only a new request goes
      // through prepare().
      if (!pending_) throw StateError("Original greeting request is required.");
    } else {
      engine::Task<std::string> reading = currentUser();
      std::string user = co_await std::move(reading);
      engine::Task<PendingGreetingRequest> preparing = store_->prepare(std::move(user));
      pending_ = co_await std::move(preparing);
    }
    // The attempt is journaled before anything is sent. If the program ends during the send, the
    // record still shows that an attempt was made.
    engine::Task<PendingGreetingRequest> starting = store_->start(*pending_);
    pending_ = co_await std::move(starting);
    std::exception_ptr refused;
    try {
      engine::Task<nlohmann::json> sending = send(pending_->requestId);
      nlohmann::json answer = co_await std::move(sending);
      // The identity is checked before the content, so a well-formed result of another request is
      // refused as well.
      verifyIdentity(answer);
      if (!isGeneratedAnswer(answer)) throw StateError("Greeting result could not be verified.");
      // pending_ is kept on success: the record stays until the caller confirms with
      // acknowledge().
      busy_ = false;
      co_return answer;
    } catch (const engine::http::HttpError& error) {
      // Other HTTP errors leave the outcome open. They go to the outer handler with the record
      // kept, ready for a retry under the same id.
      if (!definitiveFirstRefusal(error)) throw;
      // Stored so that the journal can be awaited after the handler: C++ does not allow co_await
      // inside a catch block.
      refused = std::current_exception();
    }
    engine::Task<bool> settling = store_->rejectFirst(*pending_);
    // False means the record was not removed, for instance on a second attempt, and then pending_
    // has to stay as well.
    if (co_await std::move(settling)) pending_.reset();
    std::rethrow_exception(refused);
  } catch (const PendingGreetingExists& exists) {
    // Takes over the request found in the journal, so the caller can next check or retry that one;
    // the failure is still thrown.
    pending_ = exists.journaled();
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  busy_ = false;
  std::rethrow_exception(failure);
}

engine::Task<std::optional<nlohmann::json>> GreetingSubmission::check(GreetingCheck checker) {
  if (busy_) throw StateError(kInProgress);
  busy_ = true;
  // An empty result has two meanings: nothing is pending here, or the server does not know the
  // request. In the second case pending_ is left as it was.
  if (!pending_) {
    busy_ = false;
    co_return std::nullopt;
  }
  std::exception_ptr failure;
  try {
    engine::Task<nlohmann::json> asking = checker(pending_->requestId);
    nlohmann::json answer = co_await std::move(asking);
    verifyIdentity(answer);
    if (!isKnownState(answer)) throw StateError("Greeting request state could not be verified.");
    busy_ = false;
    co_return answer;
  } catch (const engine::http::HttpError& error) {
    const nlohmann::json* body = errorBody(error);
    // The code is needed besides the status: a plain 404, such as one for a wrong path, is thrown
    // as a failure.
    if (error.statusCode() == 404 && body && hasCode(*body, "greeting_request_not_found")) {
      busy_ = false;
      co_return std::nullopt;
    }
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  busy_ = false;
  std::rethrow_exception(failure);
}

engine::Task<void> GreetingSubmission::acknowledge() {
  if (busy_) throw StateError(kInProgress);
  // Nothing pending means nothing to confirm, so this returns without touching the journal.
  if (!pending_) co_return;
  busy_ = true;
  try {
    engine::Task<void> resolving = store_->resolve(*pending_);
    co_await std::move(resolving);
  } catch (...) {
    busy_ = false;
    throw;
  }
  // Cleared only after the journal has let go of the record; if resolve() throws, the request
  // stays pending and can be acknowledged again.
  pending_.reset();
  busy_ = false;
}

engine::Task<void> GreetingSubmission::discard() {
  if (busy_) throw StateError(kInProgress);
  busy_ = true;
  try {
    // Asks for the user instead of using pending_, so a record can be dropped even when load()
    // failed on it and left nothing pending.
    engine::Task<std::string> reading = currentUser();
    std::string user = co_await std::move(reading);
    engine::Task<void> removing = store_->discard(std::move(user));
    co_await std::move(removing);
  } catch (...) {
    busy_ = false;
    throw;
  }
  pending_.reset();
  busy_ = false;
}

bool isGreetingStorageFailure(const std::exception_ptr& error) {
  return engine::failureIs<RecordStorageException>(error);
}

bool isUnreadableGreetingRecord(const std::exception_ptr& error) {
  // A record that does not decode, or a damaged journal file that was set aside.
  return isUnreadableJournalFailure(error);
}

bool greetingNeedsNewRequest(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    // An exception_ptr can be inspected only by throwing it again, so the handlers below sort out
    // the type.
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    const nlohmann::json* body = errorBody(http);
    if (http.statusCode() != 409 || !body || !hasCode(*body, "processing_interrupted")) return false;
    const auto flag = body->find("retry_requires_new_request");
    // The flag must be the boolean true: a 409 with the right code but the flag absent, false or
    // the string "true" gives false.
    return flag != body->end() && flag->is_boolean() && flag->get<bool>();
  } catch (...) {
  }
  return false;
}

}  // namespace velmora
