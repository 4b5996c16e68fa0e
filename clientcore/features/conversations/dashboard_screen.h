#pragma once

// DashboardScreen: the conversations view of the Activity tab and of "/dashboard": the activity header (a
// type shortcut that cycles All, AI assistant, AI receptionist, Outgoing AI calls; search; filter; refresh),
// the first-result banner when the first run led here, and the feed (or the search results) beside the
// selected conversation on wide windows. A row opens its conversation in the pane, or on a page of its own
// on narrower windows; Delete (or the row's menu) deletes it after a confirmation; F5 refreshes. An empty
// feed shows the first-use checklist.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/features/conversations/records/conversation_row.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "clientcore/features/conversations/state/conversations_search_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::conversations {

class DashboardScreen : public Gtk::Box {
 public:
  DashboardScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container, std::optional<FirstResultHandoff> handoff,
                  std::optional<std::string> source);
  ~DashboardScreen() override;

  widgets::PaginatedListView* list() const { return list_; }
  adaptive::MasterDetailLayout& layout() { return *layout_; }
  void deleteWithConfirmation(const std::string& id);

 private:
  void renderHeader();
  void renderBanner();
  // The banner's notification prompt: shown at once when the last answer was no, then after a fresh one.
  engine::Task<void> checkNotificationPrompt();
  engine::Task<void> requestNotifications();
  // A first-run event of the hand-off's capability; nothing without a hand-off.
  void recordFirstResult(FirstRunEvent event);
  void renderList();
  // What the list shows now (the feed, a search, or the loading, error, empty or checklist views), with the
  // rows it shows.
  std::string listModeOf(const ConversationsState& feed, const ConversationsSearchState& search,
                         std::vector<ConversationRow>& rows);
  Gtk::Widget* listContent(const std::string& mode, const ConversationsState& feed,
                           const ConversationsSearchState& search);
  widgets::PaginatedListView* feedList(const ConversationsState& feed,
                                       const ConversationsSearchState& search);
  // The list's count of rows and its state of pages.
  void updateList(const ConversationsState& feed, const ConversationsSearchState& search);
  void renderDetail();
  Gtk::Widget* rowFor(const ConversationRow& row, bool deletable, Gtk::Widget* reuse = nullptr);
  std::string checklistMode();
  void open(const ConversationRow& row);
  void setFilters(std::optional<std::string> actor, std::optional<std::string> type);
  engine::Task<void> deleteConversation(std::string id);
  void showFilterSheet();
  void closeSearch();
  // A "/dashboard" location: its hand-off shows the banner, its source switches the feed to its type.
  void followLocation(const std::string& location);
  void scheduleActivityRefresh(std::optional<std::string> activity);
  const std::vector<ConversationRow>& shownRows() const { return rows_; }

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::optional<FirstResultHandoff> handoff_;
  bool showBanner_ = false;
  bool showNotificationPrompt_ = false;
  bool requestingNotifications_ = false;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  // What the header shows: it is built again only when one of these changes, not for every page of rows.
  struct HeaderInputs {
    std::optional<std::string> typeFilter;
    std::optional<std::string> actorFilter;
    bool searchExpanded = false;
    bool searchFiltered = false;
    bool operator==(const HeaderInputs&) const = default;
  };
  std::optional<HeaderInputs> headerShown_;
  Gtk::Box bannerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box master_{Gtk::ORIENTATION_VERTICAL};
  adaptive::MasterDetailLayout* layout_ = nullptr;
  widgets::PaginatedListView* list_ = nullptr;
  std::vector<ConversationRow> rows_;
  bool searchRows_ = false;
  // What each row shows, so that a change (a next page, a new conversation, another selection) builds only
  // the rows whose look it changes.
  struct RowLook {
    std::string id;
    // Into rows_ (the buffer moves with the vector).
    const ConversationRow* row = nullptr;
    bool selected = false;
    bool deletable = false;
    bool operator==(const RowLook& other) const {
      return id == other.id && selected == other.selected && deletable == other.deletable &&
             *row == *other.row;
    }
  };
  // Takes in the rows to show, and tells the list shown which of them changed.
  void takeRows(std::vector<ConversationRow> rows, bool searching, const std::string& selectedId);
  std::vector<RowLook> looks_;
  std::string listMode_;
  std::string detailId_;
  std::optional<std::string> source_;
  engine::Subscription locations_;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
