#include "clientcore/features/phone/state/messages_notifier.h"

#include <algorithm>
#include <unordered_set>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"

namespace velmora::phone {
namespace {

constexpr const char* kLog = MessagesNotifier::kLogName;

// The JSON body of an HTTP error answer, when it has one.
const nlohmann::json* errorBody(const std::exception_ptr& error, std::optional<int>* status = nullptr) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    if (status) *status = http.statusCode();
    if (http.response() && http.response()->isJson()) return &http.response()->json();
  } catch (...) {
  }
  return nullptr;
}

bool isHttpError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError&) {
    return true;
  } catch (...) {
  }
  return false;
}

// An error answer that still is a receipt of this request: it names the request and a message.
bool carriesReceipt(const nlohmann::json* body, const std::optional<std::string>& requestId) {
  if (!body || !body->is_object() || !requestId) return false;
  const auto request = body->find("request_id");
  const auto message = body->find("message_id");
  return request != body->end() && request->is_string() && request->get<std::string>() == *requestId &&
         message != body->end() && message->is_string();
}

SMSMessage mergedOr(const SMSMessage& message, const nlohmann::json& receipt) {
  try {
    return message.withReceipt(receipt);
  } catch (const std::exception&) {
    return message;
  }
}

}  // namespace

MessagesNotifier::MessagesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), {}), api_(this->ref().watch(apiClientProvider)) {
  engine::spawn(loadConversations(), alive(), "sms conversations");
}

utils::UtcInstant MessagesNotifier::now() { return ref().read(wallClockProvider)(); }

engine::Task<void> MessagesNotifier::loadConversations() {
  if (state().isLoading) co_return;
  MessagesState loading = state();
  loading.isLoading = true;
  loading.error = nullptr;
  loading.conversationsError = nullptr;
  setState(std::move(loading));
  devLog("Loading conversations", kLog);
  engine::Task<nlohmann::json> request = api_->getSMSConversations();
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(request));
  MessagesState next = state();
  next.isLoading = false;
  ++next.conversationLoads;
  std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  if (!failure) {
    try {
      next.conversations = smsConversationsFromJson(answer.value(), now());
      if (next.conversations.size() > kMaxConversations) {
        devWarn("Kept the newest conversations only", kLog,
                {{"count", next.conversations.size()}, {"kept", kMaxConversations}});
        next.conversations.erase(next.conversations.begin() + static_cast<std::ptrdiff_t>(kMaxConversations),
                                 next.conversations.end());
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    devLog("Error loading conversations", kLog,
           {.level = LogLevel::error, .error = engine::describeException(failure)});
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
  if (state().selectedPhone == phone && !state().messages.empty()) co_return;
  MessagesState next = state();
  next.selectedPhone = phone;
  next.messages.clear();
  next.messagesCursor.reset();
  next.hasMoreMessages = true;
  next.isLoadingMessages = false;
  next.messagesError = nullptr;
  setState(std::move(next));
  engine::Task<void> load = loadMessages(std::move(phone));
  co_await std::move(load);
}

void MessagesNotifier::closeConversation() {
  threadLoads_.reset();
  MessagesState next = state();
  next.selectedPhone.reset();
  next.messages.clear();
  next.messagesCursor.reset();
  next.isLoadingMessages = false;
  next.hasMoreMessages = true;
  next.messagesError = nullptr;
  setState(std::move(next));
}

engine::Task<void> MessagesNotifier::loadMessages(std::string phone, bool loadMore) {
  if (state().selectedPhone != phone || state().isLoadingMessages || (loadMore && !state().hasMoreMessages))
    co_return;
  MessagesState loading = state();
  loading.isLoadingMessages = true;
  loading.messagesError = nullptr;
  setState(std::move(loading));
  const engine::LatestWins::Ticket ticket = threadLoads_.begin();
  devLog("Loading messages", kLog);
  std::optional<std::string> cursor = loadMore ? state().messagesCursor : std::nullopt;
  engine::Task<nlohmann::json> request = api_->getSMSMessages(phone, std::move(cursor));
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(request));
  if (!ticket.current() || state().selectedPhone != phone) co_return;
  std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  SMSMessagesPage page;
  if (!failure) {
    try {
      page = smsMessagesPageFromJson(answer.value(), now());
    } catch (...) {
      failure = std::current_exception();
    }
  }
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
  if (loadMore) result.insert(result.end(), state().messages.begin(), state().messages.end());
  for (const SMSMessage& held : state().messages) {
    const auto same = std::find_if(result.begin(), result.end(), [&held](const SMSMessage& entry) {
      return entry.messageId == held.messageId || (held.requestId && entry.requestId == held.requestId);
    });
    if (same != result.end()) {
      *same = same->preferKnownReceipt(held);
    } else if (held.isSending() || held.isUnconfirmed() || held.billingStatus == "pending") {
      result.push_back(held);
    }
  }
  std::unordered_set<std::string> keys;
  std::erase_if(result, [&keys](const SMSMessage& message) {
    return !keys.insert(message.requestId ? "request:" + *message.requestId : "message:" + message.messageId)
                .second;
  });
  std::stable_sort(result.begin(), result.end(),
                   [](const SMSMessage& a, const SMSMessage& b) { return a.createdAt < b.createdAt; });
  // The newest ones stay; the older pages end with the oldest kept.
  if (result.size() > kMaxThreadMessages)
    result.erase(result.begin(), result.end() - static_cast<std::ptrdiff_t>(kMaxThreadMessages));
  if (!loadMore) threadPages_.restart();
  next.messages = std::move(result);
  next.messagesCursor = threadPages_.next(received, next.messages.size(), std::move(page.nextCursor));
  next.hasMoreMessages = next.messagesCursor.has_value();
  devLog("Loaded messages", kLog, {.payload = {{"count", next.messages.size()}}});
  setState(std::move(next));
}

void MessagesNotifier::replaceMessage(const std::string& knownAs, const SMSMessage& next) {
  MessagesState changed = state();
  for (SMSMessage& entry : changed.messages) {
    if (entry.messageId == knownAs || (next.requestId && entry.requestId == next.requestId))
      entry = next.preferKnownReceipt(entry);
  }
  setState(std::move(changed));
}

engine::Task<SMSQuote> MessagesNotifier::quoteMessage(std::string from, std::string body, std::string phone) {
  engine::Task<nlohmann::json> asking = api_->getSMSQuote(std::move(from), std::move(body), std::move(phone));
  const nlohmann::json answer = co_await std::move(asking);
  co_return SMSQuote::fromJson(answer);
}

engine::Task<SMSSendOutcome> MessagesNotifier::sendMessage(std::string phone, std::string body,
                                                           std::string from) {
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
    next.messages.push_back(local);
    next.error = nullptr;
    setState(std::move(next));
  }
  devLog("Sending message", kLog);
  engine::Task<nlohmann::json> request = api_->sendSMS(body, from, requestId, phone);
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(request));
  std::exception_ptr failure = answer.failed() ? answer.error() : nullptr;
  if (!failure) {
    const nlohmann::json& receipt = answer.value();
    const auto id = receipt.is_object() ? receipt.find("message_id") : receipt.end();
    devLog("SMS submission response", kLog,
           {.payload = {
                {"messageId", id != receipt.end() && id->is_string() ? id->get<std::string>() : "null"}}});
    try {
      const SMSMessage merged = local.withReceipt(receipt);
      replaceMessage(local.messageId, merged);
      engine::spawn(loadConversations(), alive(), "sms conversations");
      co_return merged.outcome();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  devLog("Error sending message", kLog,
         {.level = LogLevel::error, .error = engine::describeException(failure)});
  nlohmann::json unknown = {{"status", sms_status::unknown}};
  SMSMessage result = mergedOr(local, unknown);
  std::optional<int> status;
  const nlohmann::json* answerBody = errorBody(failure, &status);
  if (isHttpError(failure)) {
    static const std::set<int> refused = {400, 401, 402, 403, 404, 413, 422};
    if (carriesReceipt(answerBody, local.requestId)) {
      result = mergedOr(result, *answerBody);
    } else if ((status && refused.contains(*status)) ||
               isDefinitivePreAdmissionRefusal(
                   status, answerBody ? *answerBody : nlohmann::json(),
                   {PrepaidRefusalKind::insufficientCredits, PrepaidRefusalKind::fundsReserved,
                    PrepaidRefusalKind::pricingUnavailable})) {
      nlohmann::json failed = {{"status", sms_status::failed}};
      result = mergedOr(local, failed);
    }
  }
  replaceMessage(local.messageId, result);
  if (result.isFailed()) {
    MessagesState next = state();
    next.error = failure;
    setState(std::move(next));
  }
  co_return result.outcome();
}

engine::Task<void> MessagesNotifier::checkMessageStatus(SMSMessage message) {
  if (!message.requestId || message.requestId->empty()) co_return;
  const std::string requestId = *message.requestId;
  if (!checking_.insert(requestId).second) co_return;
  engine::Task<nlohmann::json> request = api_->getSMSRequestResult(requestId);
  const engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(request));
  checking_.erase(requestId);
  const nlohmann::json* receipt = nullptr;
  if (!answer.failed()) {
    const nlohmann::json& value = answer.value();
    const auto id = value.is_object() ? value.find("request_id") : value.end();
    if (id != value.end() && id->is_string() && id->get<std::string>() == requestId) receipt = &value;
  } else if (const nlohmann::json* body = errorBody(answer.error());
             carriesReceipt(body, message.requestId)) {
    receipt = body;
  }
  if (!receipt) co_return;
  const auto current =
      std::find_if(state().messages.begin(), state().messages.end(),
                   [&requestId](const SMSMessage& held) { return held.requestId == requestId; });
  const SMSMessage& base = current != state().messages.end() ? *current : message;
  try {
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
    if (found == list.end()) {
      // A new number: the one with the oldest activity makes room when the list is full.
      if (list.size() >= kMaxConversations) list.pop_back();
      list.insert(list.begin(), std::move(top));
    } else {
      std::rotate(list.begin(), found, found + 1);
      list.front() = std::move(top);
    }
    return true;
  });
}

void MessagesNotifier::addReceivedMessage(SMSMessage message) {
  if (state().selectedPhone != message.conversationPhone) return;
  updateState([&message](MessagesState& state) {
    std::vector<SMSMessage>& thread = state.messages;
    if (std::any_of(thread.begin(), thread.end(),
                    [&message](const SMSMessage& held) { return held.messageId == message.messageId; }))
      return false;
    thread.push_back(std::move(message));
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
  const auto text = [&payload](const char* key) -> std::string {
    const auto found = payload.find(key);
    return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string direction = text("direction");
  if (direction.empty()) direction = sentByUser ? "outbound" : "inbound";
  const std::string from = text("from");
  const std::string to = text("to");
  const std::string body = text("text");
  const std::string id = text("message_id");
  const std::string counterpart = direction == "inbound" ? from : to;
  if (counterpart.empty()) return;
  upsertConversation(counterpart, body);
  if (id.empty()) return;
  SMSMessage message;
  message.messageId = id;
  message.conversationPhone = counterpart;
  message.direction = direction;
  message.fromPhone = from;
  message.toPhone = to;
  message.body = body;
  message.status = sentByUser ? sms_status::sent : sms_status::received;
  message.createdAt = now();
  addReceivedMessage(std::move(message));
}

}  // namespace velmora::phone
