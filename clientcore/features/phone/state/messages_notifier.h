#pragma once

// MessagesNotifier (messagesProvider): the SMS side of the phone tab: the conversation list, the open thread
// and its pages, sends and their receipts, and the live SMS events. The service is the authority on every
// message: a send shows its local copy at once ("sending"), bound to a fresh request id that is also the
// Idempotency-Key, and every answer about it merges through SMSMessage::withReceipt, so a weaker answer never
// undoes a known outcome. A send never throws: it ends "sent", "failed" (the service refused the request) or
// "unknown" (the answer was lost or unusable: the text may have gone out), and its text stays in the thread
// either way. Loads that fail keep what is shown and record their error for the views.
//
// One list load and one thread load at a time; a thread load whose thread was closed or reopened meanwhile
// is dropped (a LatestWins ticket); one receipt check per request at a time.
//
// What events and pages fill is bounded: the list keeps the kMaxConversations with the newest activity and
// the open thread its kMaxThreadMessages newest messages (a flood of texts to the open thread drops the
// oldest and ends its older pages there, so that no gap opens behind them); both are edited where they stand,
// not copied per event. The thread's older pages stop at a cursor handed out before since its first page, at
// an empty page that still hands out a cursor and at kMaxThreadPages, with one log line.

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/page_guard.h"

namespace velmora::phone {

struct MessagesState {
  std::vector<SMSConversation> conversations;  // newest activity first
  bool isLoading = false;
  std::exception_ptr error;               // the last send that ended failed by an error
  std::exception_ptr conversationsError;  // the last list load
  std::exception_ptr messagesError;       // the last thread load
  std::optional<std::string> selectedPhone;
  std::vector<SMSMessage> messages;  // the open thread, oldest first
  std::optional<std::string> messagesCursor;
  bool hasMoreMessages = true;
  bool isLoadingMessages = false;
  // Counts finished list loads, so a view tells "not loaded yet" from "loaded and empty".
  std::uint64_t conversationLoads = 0;

  bool operator==(const MessagesState&) const = default;
};

class MessagesNotifier : public engine::Notifier<MessagesState> {
 public:
  static constexpr const char* kLogName = "Messages";
  static constexpr std::size_t kMaxConversations = 500;
  static constexpr std::size_t kMaxThreadMessages = 2'000;
  static constexpr std::size_t kMaxThreadPages = 100;

  explicit MessagesNotifier(engine::Ref ref);

  engine::Task<void> loadConversations();
  engine::Task<void> refresh();
  engine::Task<void> selectConversation(std::string phone);
  engine::Task<void> loadMessages(std::string phone, bool loadMore = false);
  void closeConversation();
  engine::Task<SMSSendOutcome> sendMessage(std::string phone, std::string body, std::string from);
  // What the service would charge for `body` from `from` to `phone`, asked before the send is confirmed.
  engine::Task<SMSQuote> quoteMessage(std::string from, std::string body, std::string phone);
  engine::Task<void> checkMessageStatus(SMSMessage message);

  // Live events: the conversation moves to the top with `lastMessage`; the message joins the open thread
  // when it is that thread's and not shown yet.
  void upsertConversation(const std::string& phone, const std::string& lastMessage);
  void addReceivedMessage(SMSMessage message);
  // One "sms_received" or "sms_sent" payload: "from", "to", "text", "direction" (absent: "inbound") and
  // "message_id". The counterpart is "from" of an inbound message and "to" of the user's own, which is
  // filed under that number as sent.
  void applyLiveMessage(const nlohmann::json& payload, bool sentByUser);

 private:
  utils::UtcInstant now();
  void replaceMessage(const std::string& knownAs, const SMSMessage& next);

  std::shared_ptr<ApiClient> api_;
  std::set<std::string> checking_;
  engine::LatestWins threadLoads_;
  // The stop rules of the open thread's pages, from its first page on.
  engine::PageGuard<std::string> threadPages_{"SMS thread",
                                              {.pages = kMaxThreadPages, .items = kMaxThreadMessages}};
};

inline const engine::NotifierProvider<MessagesNotifier> messagesProvider{"messagesProvider"};

}  // namespace velmora::phone
