#pragma once

// ConversationDetailScreen: one conversation: a header with its title and date, the summary with copy and
// share, the receptionist's captured details, the recording player, the action items and events of the call
// (their rows, sheets and operations are the actions feature's, handed in through actionItemViewsProvider),
// and the transcript, live while the call runs. Opened by "/conversation/:id", pushed by the feed on narrow
// windows, or embedded in the feed's detail pane.
//
// A record that already has "Title" (a feed row) shows at once while the full record is fetched, and a
// failed fetch then shows nothing; a record of only its id shows the loading view, and a failure the error
// view with a retry. The record follows the conversation's detail state (live updates, the final
// transcript); the action items are fetched again when conversationActionsChangedProvider names its call.
// From the expanded width on, the overflow menu asks the AI and adds action items and events; narrower
// windows carry these on the app's quick-actions button bound to the call (ConversationDetailHooks). A toggle
// or a delete shows at once and is put back, with a message, when the service refuses it. The record, its
// fetch and the live turns are conversationDetailProvider's; the items and events
// conversationActionsProvider's: the page renders them and asks.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/state/conversation_actions_notifier.h"
#include "clientcore/features/conversations/widgets/transcript_view.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::conversations {

class RecordingPlayerCard;

// What the app adds to the detail from its own chrome: on windows narrower than expanded, the quick-actions
// button bound to the call (new action item, new event, ask the AI about this conversation). `onAskAi` enters
// the ask-AI mode; `onCreated` gets what the button created (nothing: fetch the actions again). Empty in the
// tests of the feature alone.
struct ConversationQuickActionsFor {
  std::string callId;
  std::string actor;
  std::function<void()> onAskAi;
  std::function<void(std::optional<ActionResponse> created)> onCreated;
};
struct ConversationDetailHooks {
  std::function<Gtk::Widget*(ConversationQuickActionsFor call)> quickActions;
};
inline const engine::Provider<ConversationDetailHooks> conversationDetailHooksProvider{
    "conversationDetailHooksProvider", [](engine::Ref&) { return ConversationDetailHooks{}; }};

struct ConversationDetailOptions {
  bool embedded = false;
  std::function<void()> onBack;
  std::function<void()> onDeleted;
};

class ConversationDetailScreen : public Gtk::Box {
 public:
  ConversationDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container, ConversationSeed conversation,
                           ConversationDetailOptions options = {});
  ~ConversationDetailScreen() override;

  const std::string& conversationId() const { return id_; }
  const ConversationDetail& record() const { return record_; }
  // The full record is on its way (always, for a record without an id).
  bool loading() const;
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
  // The action items and events of the call, as shown.
  std::vector<ActionResponse> actions() const;
  bool actionsLoaded() const;
  // What the rows and the overflow menu do; each completes when its sheet, question or request is done.
  engine::Task<void> fetchActions();
  engine::Task<void> toggleItem(std::string id);
  engine::Task<void> deleteItem(std::string id);
  engine::Task<void> openItem(std::string id);
  engine::Task<void> newActionItem();
  engine::Task<void> newEvent();

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  // What the page was last drawn from: a change of any of it draws the page again, else only the
  // transcript's live buffer is shown again.
  struct Rendered {
    ConversationDetail record;
    bool loading = false;
    bool failed = false;
    ConversationActionsState actions;
    bool operator==(const Rendered&) const = default;
  };

  void buildLayout();
  void followState();
  ConversationDetailState detailState() const;
  ConversationActionsState actionsState() const;
  void render();
  void renderHeader();
  std::vector<widgets::AppHeaderAction> overflowActions();
  void renderLoading();
  void renderFailure(std::exception_ptr failure);
  void renderRecord(const ConversationDetailState& state, bool loading);
  Gtk::Widget* transcriptSection(const ConversationDetailState& state, bool loading);
  TranscriptViewOptions transcriptOptions();
  void placeQuickActions();
  widgets::ModalContext modal();
  engine::Task<void> deleteConversation();
  void goBack();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  ConversationDetailOptions options_;
  ConversationSeed seed_;
  ConversationDetail record_;
  std::string id_;
  std::string callId_;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Overlay body_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 0};
  TranscriptView* transcript_ = nullptr;
  RecordingPlayerCard* player_ = nullptr;
  Gtk::Box askSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* askPanel_ = nullptr;
  Gtk::Widget* quickActions_ = nullptr;
  bool wide_ = false;
  std::optional<Rendered> rendered_;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
