#pragma once

// AskAiController: the exchange of the Ask AI panel, questions about one conversation and the AI's
// answers, held only while the panel is shown. Each question is one paid request with a new request id; a
// failed one becomes an error row that a Retry sends again, with the same request id only when the failure
// says the first attempt may have reached the service. One request at a time. Shared by the conversation
// detail and the in-call views (AskAiChatPanel shows it).
//
//   AskAiController ask(api, texts, {.onChanged = [this] { render(); }});
//   ask.setConversation("cv-1", /*isLive=*/false);
//   if (ask.send(field.text())) field.clear();

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora {

struct AskAiMessage {
  std::string text;  // the question, the answer (Markdown) or the error message
  std::optional<std::string> notice;
  bool isUser = false;
  bool isError = false;
  std::optional<std::string> retryQuestion;   // error rows: what Retry sends; none: no Retry
  std::optional<std::string> retryRequestId;  // error rows: the id Retry reuses; none: a new one

  static AskAiMessage error(std::string text, std::optional<std::string> notice,
                            std::optional<std::string> retryQuestion,
                            std::optional<std::string> retryRequestId) {
    return {std::move(text),          std::move(notice),        false, true,
            std::move(retryQuestion), std::move(retryRequestId)};
  }
  bool operator==(const AskAiMessage&) const = default;
};

struct AskAiHooks {
  std::function<void()> onChanged;
  // The field's text, and putting a refused question back into it (caret at the end).
  std::function<std::string()> fieldText;
  std::function<void(const std::string&)> returnToField;
  std::function<void()> scrollToBottom;
};

class AskAiController {
 public:
  AskAiController(std::shared_ptr<ApiClient> api, std::shared_ptr<const AppLocalizations> texts,
                  AskAiHooks hooks);

  // The conversation asked about (none or empty: its transcript is not there yet); the exchange stays.
  void setConversation(std::optional<std::string> conversationId, bool isLive);
  bool hasConversation() const { return conversationId_ && !conversationId_->empty(); }
  bool isLive() const { return isLive_; }

  const std::vector<AskAiMessage>& messages() const { return messages_; }
  bool sending() const { return sending_; }
  // The index of the latest answer (announced when it arrives), if any.
  std::optional<std::size_t> latestAnswer() const;

  // Sends the trimmed question; false when nothing was sent (empty, past the limit, a request running, no
  // conversation). The caller clears the field on true.
  bool send(const std::string& question);
  // Sends the question of error row `index` again.
  void retry(std::size_t index);

 private:
  bool start(const std::string& question, std::optional<std::size_t> row);
  engine::Task<void> ask(std::string question, std::string requestId, bool reused);
  void changed();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<const AppLocalizations> texts_;
  AskAiHooks hooks_;
  std::optional<std::string> conversationId_;
  bool isLive_ = false;
  std::vector<AskAiMessage> messages_;
  bool sending_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora
