#pragma once

// ConversationDetailScreen: one conversation: a header with its title and date, the summary with copy and
// share, the receptionist's captured details, the recording player, the action items and events of the call
// (ConversationDetailHooks, the actions and calendar features fill them), and the transcript, live while the
// call runs. Opened by "/conversation/:id", pushed by the feed on narrow windows, or embedded in the feed's
// detail pane.
//
// A record that already has "Title" (a feed row) shows at once while the full record is fetched, and a
// failed fetch then shows nothing; a record of only its id shows the loading view, and a failure the error
// view with a retry. The record follows the conversation's detail state (live updates, the final
// transcript); the action items are fetched again when conversationActionsChangedProvider names its call.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/dashboard/widgets/transcript_view.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::conversations {

class RecordingPlayerCard;

// Where the action items and events of a call join the detail, once their features exist: a section built
// for the call (null for none), and the sheets of a new item and a new event. Each may be left empty.
struct ConversationDetailHooks {
  std::function<Gtk::Widget*(const std::string& conversationId, const std::string& callId)> actionsSection;
  std::function<void(const std::string& callId, const std::string& actor)> newActionItem;
  std::function<void(const std::string& callId, const std::string& actor)> newEvent;
};
// The process's hooks; the actions and calendar features set them at start-up.
ConversationDetailHooks& conversationDetailHooks();

struct ConversationDetailOptions {
  bool embedded = false;
  std::function<void()> onBack;
  std::function<void()> onDeleted;
};

class ConversationDetailScreen : public Gtk::Box {
 public:
  ConversationDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container, nlohmann::json conversation,
                           ConversationDetailOptions options = {});
  ~ConversationDetailScreen() override;

  const std::string& conversationId() const { return id_; }
  const nlohmann::json& record() const { return record_; }
  bool loading() const { return loading_; }
  TranscriptView* transcript() const { return transcript_; }
  RecordingPlayerCard* player() const { return player_; }
  // Asks to delete the conversation (the overflow menu and the Delete key).
  void confirmDelete();
  void copyConversation();
  // Hands the conversation as text to the desktop's mail composer.
  engine::Task<void> shareConversation();
  // The ask-AI mode: the content shows the questions about this conversation instead of the details; the
  // header stays and its back leaves the mode.
  void enterAskAiMode();
  void exitAskAiMode();
  bool askAiMode() const { return askPanel_ != nullptr; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void render();
  void renderHeader();
  Gtk::Widget* summarySection();
  Gtk::Widget* collectedDataSection();
  engine::Task<void> fetchDetails();
  engine::Task<void> deleteConversation();
  void goBack();
  const nlohmann::json& shownRecord() const;

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  ConversationDetailOptions options_;
  nlohmann::json record_;
  std::string id_;
  std::string callId_;
  bool loading_ = true;
  std::exception_ptr error_;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 0};
  TranscriptView* transcript_ = nullptr;
  RecordingPlayerCard* player_ = nullptr;
  Gtk::Box askSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* askPanel_ = nullptr;
  std::string renderedKey_;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
