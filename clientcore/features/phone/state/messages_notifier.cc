/*
 * Holds the conversation list and the open thread in one state value and brings requests and live
 * events together in it. Loads and sends publish a busy or local state first, settle the request
 * so that a failure comes back as a value, and read state() again after the wait, since other work
 * may have changed it meanwhile. Thread loads and receipts match entries by message id or request
 * id, which lets a local copy take on the service's version of itself. Live events edit the state
 * in place through updateState.
 */
#include "clientcore/features/phone/state/messages_notifier.h"

#include <algorithm>
#include <unordered_set>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/phone/api/phone_requests.h"
#include "engine/async/errors.h"
#include "engine/async/failure_is.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"

namespace velmora::phone {
namespace {

constexpr const char* kLog = MessagesNotifier::kLogName;

// The JSON body of an HTTP error answer, when it has one.
const nlohmann::json* errorBody(const std::exception_ptr& error, std::optional<int>* status = nullptr) {
  // Rethrowing is the way to see the type inside an exception_ptr. `status` is filled for an HTTP
  // error even when its body is not JSON. The returned pointer refers into the response of that
  // error, so callers use it while they still hold the exception.
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    if (status) *status = http.statusCode();
    if (http.response() && http.response()->isJson()) return &http.response()->json();
  } catch (...) {
  }
  return nullptr;
}

// An error answer that still is a receipt of this request: it names the request and a message.
bool carriesReceipt(const nlohmann::json* body, const std::optional<std::string>& requestId) {
  // The request id must equal the one sent, so an error body about another request, or one that
  // names none, is not taken for a receipt.
  if (!body || !body->is_object() || !requestId) return false;
  const auto request = body->find("request_id");
  const auto message = body->find("message_id");
  return request != body->end() && request->is_string() && request->get<std::string>() == *requestId &&
         message != body->end() && message->is_string();
}

// `message` with `receipt` merged in, or as it was when the receipt does not fit it.
SMSMessage mergedOr(const SMSMessage& message, const SMSReceipt& receipt) {
  try {
    return message.withReceipt(receipt);
  } catch (const std::exception&) {
    return message;
  }
}

// The same for the body of an error answer; one that does not read as a receipt changes nothing.
SMSMessage mergedBodyOr(const SMSMessage& message, const nlohmann::json& body) {
  try {
    return message.withReceipt(SMSReceipt::fromJson(body));
  } catch (const std::exception&) {
    return message;
  }
}

}  // namespace

MessagesNotifier::MessagesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), {}), api_(this->ref().watch(apiClientProvider)) {
  // The first list load starts with the notifier, so no view has to ask for it.
  engine::spawn(loadConversations(), alive(), "sms conversations");
}

utils::UtcInstant MessagesNotifier::now() { return ref().read(wallClockProvider)(); }

engine::Task<void> MessagesNotifier::loadConversations() {
  // A second caller returns at once and does not wait for the running load. The flag is set below
  // before the first co_await, so two loads cannot both pass this check.
  if (state().isLoading) co_return;
  MessagesState loading = state();
  loading.isLoading = true;
  // `error` belongs to the last send; a new list load clears it together with the list's own
  // error.
  loading.error = nullptr;
  loading.conversationsError = nullptr;
  setState(std::move(loading));
  devLog("Loading conversations", kLog);
  engine::Task<std::vector<SMSConversation>> request =
      getSMSConversations(api_, ref().read(wallClockProvider));
  engine::JobOutcome<std::vector<SMSConversation>> answer = co_await engine::settle(std::move(request));
  // Taken afresh and not from `loading`: sends and live events may have changed the state during
  // the wait.
  MessagesState next = state();
  next.isLoading = false;
  // Failed loads count too: after a first load that fails, the count is 1, the list is empty and
  // conversationsError is set.
  ++next.conversationLoads;
  const std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  if (!failure) {
    next.conversations = answer.take();
    // The cut takes the tail, so it relies on the service answering newest first; nothing here
    // sorts the list.
    if (next.conversations.size() > kMaxConversations) {
      devWarn("Kept the newest conversations only", kLog,
              {{"count", next.conversations.size()}, {"kept", kMaxConversations}});
      next.conversations.erase(next.conversations.begin() + static_cast<std::ptrdiff_t>(kMaxConversations),
                               next.conversations.end());
    }
  }
  if (failure) {
    devLog("Error loading conversations", kLog,
           {.level = LogLevel::error, .error = engine::describeException(failure)});
    // The conversations are left as they were, so a failed reload does not empty the list.
    next.conversationsError = failure;
  } else {
    devLog("Loaded conversations", kLog, {.payload = {{"count", next.conversations.size()}}});
  }
  setState(std::move(next));
}

engine::Task<void> MessagesNotifier::refresh() {
  engine::Task<void> load = loadConversations();
  co_await std::move(load);
}

engine::Task<void> MessagesNotifier::selectConversation(std::string phone) {
  // Choosing the open thread again does nothing while it shows messages; an empty one is reset and
  // loaded again.
  if (state().selectedPhone == phone && !state().messages.empty()) co_return;
  MessagesState next = state();
  next.selectedPhone = phone;
  next.messages.clear();
  next.messagesCursor.reset();
  next.hasMoreMessages = true;
  // A load of the previous thread may still be running with this flag set, and loadMessages would
  // then return at its first check. The new load's ticket makes the old one stale.
  next.isLoadingMessages = false;
  next.messagesError = nullptr;
  setState(std::move(next));
  engine::Task<void> load = loadMessages(std::move(phone));
  co_await std::move(load);
}

void MessagesNotifier::closeConversation() {
  // Makes the ticket of a running load stale, so its answer cannot fill a thread opened later.
  threadLoads_.reset();
  MessagesState next = state();
  next.selectedPhone.reset();
  next.messages.clear();
  next.messagesCursor.reset();
  // The dropped load returns before it would clear this flag, so it is cleared here.
  next.isLoadingMessages = false;
  next.hasMoreMessages = true;
  next.messagesError = nullptr;
  setState(std::move(next));
}

engine::Task<void> MessagesNotifier::loadMessages(std::string phone, bool loadMore) {
  // Only the open thread is loaded, one page at a time, and an older page only while more are
  // expected.
  if (state().selectedPhone != phone || state().isLoadingMessages || (loadMore && !state().hasMoreMessages))
    co_return;
  MessagesState loading = state();
  loading.isLoadingMessages = true;
  loading.messagesError = nullptr;
  setState(std::move(loading));
  const engine::LatestWins::Ticket ticket = threadLoads_.begin();
  devLog("Loading messages", kLog);
  // Without loadMore the cursor stays empty and the request asks for the first page, even when a
  // cursor is held.
  std::optional<std::string> cursor = loadMore ? state().messagesCursor : std::nullopt;
  engine::Task<SMSMessagesPage> request =
      getSMSMessages(api_, phone, std::move(cursor), ref().read(wallClockProvider));
  engine::JobOutcome<SMSMessagesPage> answer = co_await engine::settle(std::move(request));
  // Both checks count: the number alone would let an old answer through when the same thread was
  // closed and opened again. A stale answer leaves the state alone, including the loading flag,
  // which now belongs to a newer load or was already cleared.
  if (!ticket.current() || state().selectedPhone != phone) co_return;
  const std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  SMSMessagesPage page;
  if (!failure) page = answer.take();
  MessagesState next = state();
  next.isLoadingMessages = false;
  if (failure) {
    devLog("Error loading messages", kLog,
           {.level = LogLevel::error, .error = engine::describeException(failure)});
    next.messagesError = failure;
    setState(std::move(next));
    co_return;
  }
  // What the service sent, before the merge: an empty page ends the thread.
  const std::size_t received = page.messages.size();
  std::vector<SMSMessage> result = std::move(page.messages);
  // An older page is joined with all messages shown. They go behind the page's entries, so where
  // both have the same message the page's entry is found first below and receives the merge.
  if (loadMore) result.insert(result.end(), state().messages.begin(), state().messages.end());
  // Brings what is already known into the new result. For a first page, held messages it does not
  // contain stay only if they are still being sent, unconfirmed or pending in billing; the others
  // give way to the page.
  for (const SMSMessage& held : state().messages) {
    const auto same = std::find_if(result.begin(), result.end(), [&held](const SMSMessage& entry) {
      // The test of held.requestId matters: two empty optionals compare equal, so without it
      // messages that have no request id would all match each other.
      return entry.messageId == held.messageId || (held.requestId && entry.requestId == held.requestId);
    });
    if (same != result.end()) {
      *same = same->preferKnownReceipt(held);
    } else if (held.isSending() || held.isUnconfirmed() || held.billingStatus == "pending") {
      result.push_back(held);
    }
  }
  // Keeps the first entry of each key, which is the one merged above. The prefixes keep a request
  // id from colliding with an equal message id.
  std::unordered_set<std::string> keys;
  std::erase_if(result, [&keys](const SMSMessage& message) {
    return !keys.insert(message.requestId ? "request:" + *message.requestId : "message:" + message.messageId)
                .second;
  });
  // The sort comes before the cut because the cut removes from the front: with 2,050 messages the
  // 50 oldest go. Being stable, it keeps the order of messages with equal times.
  std::stable_sort(result.begin(), result.end(),
                   [](const SMSMessage& a, const SMSMessage& b) { return a.createdAt < b.createdAt; });
  // The newest ones stay; the older pages end with the oldest kept.
  if (result.size() > kMaxThreadMessages)
    result.erase(result.begin(), result.end() - static_cast<std::ptrdiff_t>(kMaxThreadMessages));
  // A first page starts the count of pages and cursors anew; this has to happen before next()
  // judges the page.
  if (!loadMore) threadPages_.restart();
  next.messages = std::move(result);
  next.messagesCursor = threadPages_.next(received, next.messages.size(), std::move(page.nextCursor));
  // Derived from the cursor, so the two agree: once the guard gives no cursor, loadMore stops at
  // the check on top.
  next.hasMoreMessages = next.messagesCursor.has_value();
  devLog("Loaded messages", kLog, {.payload = {{"count", next.messages.size()}}});
  setState(std::move(next));
}

// `knownAs` is the id the entry had before the receipt, as a receipt may replace a temporary id.
// preferKnownReceipt weighs the new version against the entry held now, which may have changed
// during the wait. If the message is no longer in the thread, nothing matches and the messages
// stay as they are.
void MessagesNotifier::replaceMessage(const std::string& knownAs, const SMSMessage& next) {
  MessagesState changed = state();
  for (SMSMessage& entry : changed.messages) {
    if (entry.messageId == knownAs || (next.requestId && entry.requestId == next.requestId))
      entry = next.preferKnownReceipt(entry);
  }
  // Has to stay last: checkMessageStatus may pass a `knownAs` that refers into the current state.
  setState(std::move(changed));
}

// Touches no state; a failure is not settled here and reaches the caller.
engine::Task<SMSQuote> MessagesNotifier::quoteMessage(std::string from, std::string body, std::string phone) {
  engine::Task<SMSQuote> asking = getSMSQuote(api_, std::move(from), std::move(body), std::move(phone));
  co_return co_await std::move(asking);
}

engine::Task<SMSSendOutcome> MessagesNotifier::sendMessage(std::string phone, std::string body,
                                                           std::string from) {
  // One id ties the send together: it is part of the temporary message id, goes out with the
  // request and is what later receipts are matched by.
  const std::string requestId = utils::uuidV4();
  SMSMessage local;
  local.messageId = std::string(SMSMessage::kTemporaryPrefix) + requestId;
  local.conversationPhone = phone;
  local.direction = "outbound";
  local.fromPhone = from;
  local.toPhone = phone;
  local.body = body;
  local.status = sms_status::sending;
  local.createdAt = now();
  local.requestId = requestId;
  {
    MessagesState next = state();
    // Shown before the request starts, so the text is in the state whatever the answer will be.
    next.messages.push_back(local);
    next.error = nullptr;
    setState(std::move(next));
  }
  devLog("Sending message", kLog);
  engine::Task<SMSReceipt> request = sendSMS(api_, body, from, requestId, phone);
  const engine::JobOutcome<SMSReceipt> answer = co_await engine::settle(std::move(request));
  std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  if (!failure) {
    const SMSReceipt& receipt = answer.value();
    devLog("SMS submission response", kLog, {.payload = {{"messageId", receipt.messageId.value_or("null")}}});
    // A receipt that does not fit the message throws in withReceipt; the exception is kept as the
    // failure, and the send continues below like one whose request failed.
    try {
      const SMSMessage merged = local.withReceipt(receipt);
      replaceMessage(local.messageId, merged);
      // Runs on its own: the outcome is returned without waiting for the list.
      engine::spawn(loadConversations(), alive(), "sms conversations");
      co_return merged.outcome();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  devLog("Error sending message", kLog,
         {.level = LogLevel::error, .error = engine::describeException(failure)});
  // Starts from "unknown", and only an answer from the service can change that. A lost connection
  // says nothing about whether the text went out, so it stays "unknown".
  SMSMessage result = mergedOr(local, SMSReceipt{.status = sms_status::unknown});
  std::optional<int> status;
  const nlohmann::json* answerBody = errorBody(failure, &status);
  if (engine::failureIs<engine::http::HttpError>(failure)) {
    static const std::set<int> refused = {400, 401, 402, 403, 404, 413, 422};
    // Checked before the status code: an error answer that names this request and a message is a
    // receipt, so a 402 that carries one is judged by its content and not as a plain refusal.
    if (carriesReceipt(answerBody, local.requestId)) {
      result = mergedBodyOr(result, *answerBody);
    } else if ((status && refused.contains(*status)) ||
               isDefinitivePreAdmissionRefusal(
                   status, answerBody ? *answerBody : nlohmann::json(),
                   {PrepaidRefusalKind::insufficientCredits, PrepaidRefusalKind::fundsReserved,
                    PrepaidRefusalKind::pricingUnavailable})) {
      // Reached for a listed status or a body that proves a prepaid refusal. A 422 without a
      // receipt ends "failed"; a 503 without one stays "unknown" unless its body is such a
      // refusal.
      result = mergedOr(local, SMSReceipt{.status = sms_status::failed});
    }
  }
  replaceMessage(local.messageId, result);
  // Only a failed send sets `error`. An unknown one shows in the message's own status and can be
  // settled later by checkMessageStatus.
  if (result.isFailed()) {
    MessagesState next = state();
    next.error = failure;
    setState(std::move(next));
  }
  co_return result.outcome();
}

engine::Task<void> MessagesNotifier::checkMessageStatus(SMSMessage message) {
  // Without a request id, as for messages built from live events, there is nothing to ask the
  // service about.
  if (!message.requestId || message.requestId->empty()) co_return;
  const std::string requestId = *message.requestId;
  // insert() reports false when the id is already there, which means a check of this request is
  // still waiting.
  if (!checking_.insert(requestId).second) co_return;
  engine::Task<SMSReceipt> request = getSMSRequestResult(api_, requestId);
  const engine::JobOutcome<SMSReceipt> answer = co_await engine::settle(std::move(request));
  // Released right after the wait, before anything below can throw or return, so a rejected
  // receipt does not block later checks.
  checking_.erase(requestId);
  try {
    // The answer about this request, or an error answer that still is its receipt; a refusal that is none
    // leaves the message to a later check.
    std::optional<SMSReceipt> receipt;
    if (!answer.failed()) {
      // An answer about another request leaves `receipt` empty and the message unchanged.
      if (answer.value().requestId == requestId) receipt = answer.value();
    } else if (const nlohmann::json* body = errorBody(answer.error());
               carriesReceipt(body, message.requestId)) {
      receipt = SMSReceipt::fromJson(*body);
    } else if (!engine::failureIs<engine::http::HttpError>(answer.error())) {
      // Failures other than HTTP errors go to the handler below, which logs standard exceptions.
      // An HTTP error without a receipt ends quietly at the next check.
      std::rethrow_exception(answer.error());
    }
    if (!receipt) co_return;
    const auto current =
        std::find_if(state().messages.begin(), state().messages.end(),
                     [&requestId](const SMSMessage& held) { return held.requestId == requestId; });
    // The entry in the thread is preferred to the caller's copy, which may be older. The copy
    // serves when the message is no longer shown.
    const SMSMessage& base = current != state().messages.end() ? *current : message;
    const SMSMessage merged = base.withReceipt(*receipt);
    replaceMessage(base.messageId, merged);
  } catch (const std::exception& rejected) {
    devLog("SMS receipt rejected", kLog, {.level = LogLevel::warn, .error = rejected.what()});
  }
}

void MessagesNotifier::upsertConversation(const std::string& phone, const std::string& lastMessage) {
  SMSConversation top{phone, lastMessage, now(), 0};
  // Edited where it stands: the list is the notifier's own (what readers hold are copies).
  updateState([&top](MessagesState& state) {
    std::vector<SMSConversation>& list = state.conversations;
    auto found = std::find_if(list.begin(), list.end(),
                              [&top](const SMSConversation& held) { return held.phone == top.phone; });
    // Since the newest activity stands first, the last entry is the one that makes room.
    if (found == list.end()) {
      // A new number: the one with the oldest activity makes room when the list is full.
      if (list.size() >= kMaxConversations) list.pop_back();
      list.insert(list.begin(), std::move(top));
    } else {
      // Moves the entry to the front and shifts those before it by one: A, B, C with C found
      // becomes C, A, B. The front is then overwritten with the new text and time.
      std::rotate(list.begin(), found, found + 1);
      list.front() = std::move(top);
    }
    return true;
  });
}

void MessagesNotifier::addReceivedMessage(SMSMessage message) {
  // A message for a thread that is not open is not kept here; selecting that thread loads its
  // messages from the service.
  if (state().selectedPhone != message.conversationPhone) return;
  updateState([&message](MessagesState& state) {
    std::vector<SMSMessage>& thread = state.messages;
    if (std::any_of(thread.begin(), thread.end(),
                    [&message](const SMSMessage& held) { return held.messageId == message.messageId; }))
      return false;
    thread.push_back(std::move(message));
    // The newest message was added at the end, so the surplus is taken from the front: at 2,001
    // messages the first one goes.
    if (thread.size() > kMaxThreadMessages) {
      thread.erase(thread.begin(), thread.end() - static_cast<std::ptrdiff_t>(kMaxThreadMessages));
      // An older page would join behind the messages dropped: the thread ends at its oldest kept.
      state.messagesCursor.reset();
      state.hasMoreMessages = false;
    }
    return true;
  });
}

void MessagesNotifier::applyLiveMessage(const nlohmann::json& payload, bool sentByUser) {
  if (!payload.is_object()) return;
  // A missing member and one that is not a string both read as "", so the checks below treat them
  // alike.
  const auto text = [&payload](const char* key) -> std::string {
    const auto found = payload.find(key);
    return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string direction = text("direction");
  // Only an absent direction is filled in from the kind of event; a direction in the payload wins.
  if (direction.empty()) direction = sentByUser ? "outbound" : "inbound";
  const std::string from = text("from");
  const std::string to = text("to");
  const std::string body = text("text");
  const std::string id = text("message_id");
  const std::string counterpart = direction == "inbound" ? from : to;
  // Without the other side's number there is no conversation to file the message under.
  if (counterpart.empty()) return;
  upsertConversation(counterpart, body);
  // The conversation has moved up by now, but without an id a repeated event could not be
  // recognised in the thread, so the message itself is left out.
  if (id.empty()) return;
  SMSMessage message;
  message.messageId = id;
  message.conversationPhone = counterpart;
  message.direction = direction;
  message.fromPhone = from;
  message.toPhone = to;
  message.body = body;
  message.status = sentByUser ? sms_status::sent : sms_status::received;
  // The time is when the event was handled, by the local clock, not a time from the payload.
  message.createdAt = now();
  addReceivedMessage(std::move(message));
}

}  // namespace velmora::phone
