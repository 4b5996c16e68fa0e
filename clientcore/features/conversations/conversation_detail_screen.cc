/*
 * Draws one conversation from the seed it was opened with and from two providers keyed by its id,
 * one for the details and one for the action items. The constructor starts the fetches and
 * subscribes, and each change arrives in render(), which either feeds the transcript alone or
 * rebuilds the column. The item handlers are coroutines that ask through a modal, act through the
 * actions notifier and fetch the list again or report a failure. Without an id nothing is fetched
 * or followed and the page counts as loading.
 */
#include "clientcore/features/conversations/conversation_detail_screen.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/ask_ai_chat_panel.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/recurrence_scope_dialogs.h"
#include "clientcore/core/views/transcript_tool_activity_row.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "clientcore/features/conversations/state/call_share_formatter.h"
#include "clientcore/features/conversations/state/conversation_actions_notifier.h"
#include "clientcore/features/conversations/state/conversation_live_events.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "clientcore/features/conversations/widgets/collected_data_panel.h"
#include "clientcore/features/conversations/widgets/conversation_action_lists.h"
#include "clientcore/features/conversations/widgets/conversation_delete.h"
#include "clientcore/features/conversations/widgets/conversation_summary_section.h"
#include "clientcore/features/conversations/widgets/recording_player_card.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

constexpr std::string_view kLogger = "ConversationDetail";

// The items as the shared document lists them.
std::vector<ShareItem> shareItems(const std::vector<ActionResponse>& actions) {
  std::vector<ShareItem> items;
  items.reserve(actions.size());
  for (const ActionResponse& item : actions)
    items.push_back(
        {.type = item.type, .title = item.title, .done = item.isCompleted(), .eventTime = item.eventTime});
  return items;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list: record_ reads
// seed_, and id_ and callId_ read record_, so the declarations have to keep that order. Until the
// details arrive the page works with the seed's record.
ConversationDetailScreen::ConversationDetailScreen(std::shared_ptr<const AppLocalizations> texts,
                                                   RouteContext context, engine::ProviderContainer& container,
                                                   ConversationSeed conversation,
                                                   ConversationDetailOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      options_(std::move(options)),
      seed_(std::move(conversation)),
      record_(seed_.detail),
      id_(record_.id),
      callId_(record_.callId()) {
  widgets::setAutomationId(*this, "conversation.detail");
  // Lets the page itself hold the keyboard focus, so that its shortcuts can work while no child
  // has it.
  set_can_focus(true);
  buildLayout();
  if (!id_.empty()) {
    container_.read(openedConversationsProvider)->insert(id_);
    auto& detail = container_.read(conversationDetailProvider(id_).notifier());
    engine::spawn(detail.fetchIfNeeded(seed_.record), alive_, "conversation seed");
    engine::spawn(detail.fetchDetails(), alive_, "conversation details");
    followState();
    engine::spawn(fetchActions(), alive_, "conversation actions");
  } else {
    devLog("Fetching details", kLogger, {.payload = LogPayload{{"id", id_}}});
    devLog("No conversation ID found", kLogger, {.level = LogLevel::error});
  }
  // The overflow menu and the quick-actions button follow the window across the expanded breakpoint.
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    const bool wide = adaptive::isExpandedOrLarger(*this);
    // The signal comes with each allocation, so only a crossing of the breakpoint goes further.
    // Widening a window that is expanded already stops here.
    if (wide == wide_) return;
    wide_ = wide;
    // Replacing children during an allocation would ask for a new layout while one is running, so
    // the rebuild waits for the main loop to be idle. track_obj drops the callback if the screen
    // is destroyed first.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          renderHeader();
          placeQuickActions();
        },
        *this));
  });
  // Read once up front, so that the first allocation rebuilds the header only if the size class
  // differs from this reading.
  wide_ = adaptive::isExpandedOrLarger(*this);
  render();
  show_all();
  placeQuickActions();
}

ConversationDetailScreen::~ConversationDetailScreen() = default;

void ConversationDetailScreen::buildLayout() {
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  // Without horizontal scrolling the column's minimum width becomes the scroller's own, so what is
  // put into the column has to wrap or ellipsize to let the window get narrow.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  // Room at the end for the quick-actions button above the last turn.
  column_.set_margin_bottom(160);
  column_.set_spacing(24);
  column_.set_halign(Gtk::ALIGN_FILL);
  scroller_.add(column_);
  // The scroller is the overlay's main child. The quick-actions button is laid over it later and
  // therefore stays in place while the column scrolls.
  body_.add(scroller_);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  askSlot_.set_margin_start(16);
  askSlot_.set_margin_end(16);
  askSlot_.set_margin_bottom(16);
  // Keeps the constructor's show_all from revealing the empty slot; enterAskAiMode lifts the flag
  // once there is a panel to show.
  askSlot_.set_no_show_all(true);
  pack_start(askSlot_, Gtk::PACK_EXPAND_WIDGET);
}

// Needs a non-empty id_, since two of the watched providers are keyed by it; the constructor calls
// it only in that case. The third provider is a marker shared by all conversations and has to be
// filtered by call.
void ConversationDetailScreen::followState() {
  engine::watchWidget(ref_, conversationDetailProvider(id_), GTK_WIDGET(gobj()),
                      [this](const ConversationDetailState& state) {
                        // A state without a record leaves the seed's on the page, so it does not
                        // go blank while the details load. Dropping rendered_ takes away the basis
                        // of render()'s short cut, so a changed record gets a full rebuild.
                        if (state.hasRecord() && state.detail != record_) {
                          record_ = state.detail;
                          rendered_.reset();
                        }
                        render();
                      });
  engine::watchWidget(ref_, conversationActionsProvider(id_), GTK_WIDGET(gobj()),
                      [this](const ConversationActionsState&) { render(); });
  engine::watchWidget(
      ref_, conversationActionsChangedProvider, GTK_WIDGET(gobj()),
      [this](const std::optional<std::string>& changed) {
        const std::optional<std::string>& callSid = record_.callSid;
        // The marker names one call, so a mark for another call, or a record without a callSid, is
        // ignored. The test for an empty marker also stops the notification that clearing it below
        // can cause.
        if (!changed || !callSid || *changed != *callSid) return;
        // Clearing the provider right here would change it while its watchers are still being
        // told, so the reset and the new fetch wait for the main loop to be idle. The screen may
        // be gone by then, and track_obj drops the callback in that case.
        Glib::signal_idle().connect_once(sigc::track_obj(
            [this] {
              container_.read(conversationActionsChangedProvider.notifier()).set(std::nullopt);
              engine::spawn(fetchActions(), alive_, "conversation actions");
            },
            *this));
      });
}

// Read from the container at each call, so callers see the present state. An empty id gets a
// default state, and no provider is created for the key "".
ConversationDetailState ConversationDetailScreen::detailState() const {
  return id_.empty() ? ConversationDetailState{} : container_.read(conversationDetailProvider(id_));
}

// A missing id counts as loading, so the page shows placeholders and not an error.
bool ConversationDetailScreen::loading() const { return id_.empty() || detailState().fetching; }

// Rebuilds the whole header. render() calls it as part of a full rebuild; a change of width or of
// the ask-AI mode calls it alone, because the back button and the menu depend on those while the
// column does not.
void ConversationDetailScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  widgets::clear(headerSlot_);
  const std::string title = record_.title.empty() ? t.conversationDetailTitleFallback() : record_.title;
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* heading = detailTextLabel(title, TextRole::titleLarge, theme::css::kTextPrimary);
  heading->set_line_wrap(false);
  heading->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*heading);
  widgets::setAutomationId(*heading, "conversation.detail.title");
  titles->pack_start(*heading, Gtk::PACK_SHRINK);
  // A known date is shown even during a fetch. The placeholder line stands in only while one may
  // still arrive; after a fetch that brought no date the line is left out.
  if (const auto& at = record_.createdAt) {
    // In the app's language, as every other date of the app.
    const i18n::FormatScope scope = widgets::formatScopeOf(t);
    titles->pack_start(
        *detailTextLabel(
            i18n::formatDateTime(
                scope, std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at), true),
            TextRole::bodySmall, theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
  } else if (loading()) {
    titles->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(120.0, 12), Gtk::PACK_SHRINK);
  }
  // An embedded page whose host gave no onBack has nowhere to go back to, so the button is hidden
  // there. The ask-AI mode brings it back, as it leads out of the mode: with embedded set and
  // onBack empty the first part is false and askAiMode() alone decides.
  const bool showBack = !(options_.embedded && !options_.onBack) || askAiMode();
  // Going back counts as local when it stays inside the page or its host, and such a button must
  // not be hidden under the title bar.
  const bool localBack = options_.embedded || askAiMode();
  // The back button runs goBack alone (which leaves the ask-AI mode before it leaves the page).
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { goBack(); }, .hideUnderTitleBar = !localBack});
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{.title = titles,
                                       .leading = back,
                                       .showBack = showBack,
                                       .localBack = localBack,
                                       .overflowActions = overflowActions(),
                                       .router = &context_.router()});
  headerSlot_.pack_start(*header, Gtk::PACK_SHRINK);
  headerSlot_.show_all();
}

std::vector<widgets::AppHeaderAction> ConversationDetailScreen::overflowActions() {
  const AppLocalizations& t = *texts_;
  std::vector<widgets::AppHeaderAction> overflow;
  // Narrower windows carry these on the quick-actions button instead.
  if (adaptive::isExpandedOrLarger(*this)) {
    // Left out when the mode is on already, when the conversation is itself a talk with the AI,
    // and without an id, which the panel is opened with.
    if (!askAiMode() && !record_.isAiTalk() && !id_.empty()) {
      overflow.push_back({t.dashboardConversationdetailscreenAskAi(), widgets::Glyph::sparkle,
                          [this] { enterAskAiMode(); }});
    }
    const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
    // The views are optional functions, and an entry appears only when its function was supplied.
    // The handlers read the views again at the click and repeat the test.
    if (views.sheet) {
      overflow.push_back({t.actionItemNewAction(), widgets::Glyph::checkSquare,
                          [this] { engine::spawn(newActionItem(), alive_, "new action item"); }});
    }
    if (views.eventSheet) {
      overflow.push_back({t.dashboardCalendarEventDetailSheetNewEvent(), widgets::Glyph::calendarPlus,
                          [this] { engine::spawn(newEvent(), alive_, "new event"); }});
    }
  }
  // Offered at every width, unlike the entries above.
  overflow.push_back({t.dashboardScreenDeleteConversationConfirm(), widgets::Glyph::trash,
                      [this] { confirmDelete(); }, true});
  return overflow;
}

// The one way from state to the column's widgets. It compares a snapshot of what the column
// depends on with the last one drawn. A new live turn leaves the snapshot equal, so only the
// transcript is fed and a running player is left alone; a fetch that ends flips `loading`, and the
// column is built anew.
void ConversationDetailScreen::render() {
  const ConversationDetailState state = detailState();
  const bool pending = id_.empty() || state.fetching;
  Rendered now{.record = record_,
               .loading = pending,
               .failed = state.fetchError != nullptr,
               .actions = actionsState()};
  // transcript_ is tested as well because a page showing a failure, or one still waiting for its
  // actions, has none. There an equal snapshot leads to a rebuild too.
  if (rendered_ && *rendered_ == now && transcript_) {
    // Only the live buffer moved.
    transcript_->show(record_, state, pending);
    return;
  }
  rendered_ = std::move(now);
  renderHeader();
  widgets::clear(column_);
  // The widgets behind these two pointers went with the column's children. Both are reset before
  // the branches below, which set them again only where they build such a widget.
  transcript_ = nullptr;
  player_ = nullptr;
  // hasTitle decides whether the record is worth showing. A titled seed is drawn during the fetch
  // and stays when the fetch fails; placeholders and the error view replace only an untitled one.
  // An untitled record whose fetch ended without an error is drawn as it is.
  if (pending && !record_.hasTitle) {
    renderLoading();
  } else if (state.fetchError && !record_.hasTitle) {
    renderFailure(state.fetchError);
  } else {
    renderRecord(state, pending);
  }
  column_.show_all();
}

void ConversationDetailScreen::renderLoading() {
  const AppLocalizations& t = *texts_;
  auto* pending = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  widgets::setAutomationId(*pending, "conversation.detail.loading");
  pending->pack_start(
      *detailTextLabel(t.conversationSummaryInProgress(), TextRole::bodyMedium, theme::css::kTextSecondary),
      Gtk::PACK_SHRINK);
  for (double width : {280.0, 280.0, 180.0})
    pending->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(width, 14), Gtk::PACK_SHRINK);
  column_.pack_start(*Gtk::make_managed<widgets::AppCard>(*pending), Gtk::PACK_SHRINK);
  // Kept in transcript_, unlike the placeholder in renderRecord, so further states with an equal
  // snapshot reach this view without a rebuild.
  transcript_ = Gtk::make_managed<TranscriptView>(t, TranscriptViewOptions{});
  transcript_->show(ConversationDetail{}, ConversationDetailState{}, true);
  column_.pack_start(*transcript_, Gtk::PACK_SHRINK);
}

void ConversationDetailScreen::renderFailure(std::exception_ptr failure) {
  const AppLocalizations& t = *texts_;
  // The retry only starts the request. The state followed by the screen then leads to render(),
  // which takes this view down, so nothing has to be removed here.
  auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
      failure,
      [this] {
        auto& detail = container_.read(conversationDetailProvider(id_).notifier());
        engine::spawn(detail.fetchDetails(), alive_, "conversation details");
      },
      t, widgets::RecoveryErrorOptions{.errorTitle = t.phoneSmsHistoryLoadFailed()});
  widgets::setAutomationId(*error, "conversation.detail.error");
  column_.pack_start(*error, Gtk::PACK_SHRINK);
}

void ConversationDetailScreen::renderRecord(const ConversationDetailState& state, bool loading) {
  const AppLocalizations& t = *texts_;
  // Without a recording player_ stays null, which also switches off the playback keys and the
  // start of playback from a turn.
  if (!record_.recordingUrl.empty()) {
    player_ = Gtk::make_managed<RecordingPlayerCard>(texts_, container_, record_);
    // Reads transcript_ when it is called, not now: the player is built before the transcript, and
    // while the actions are still loading there is no transcript to highlight.
    player_->onCurrentTurn = [this](std::optional<std::size_t> turn) {
      if (transcript_) transcript_->setHighlightedTurn(turn);
    };
    column_.pack_start(*player_, Gtk::PACK_SHRINK);
  }
  if (Gtk::Widget* captured = collectedDataPanelFor(t, record_))
    column_.pack_start(*captured, Gtk::PACK_SHRINK);
  column_.pack_start(
      *conversationSummarySection(
          t, record_,
          SummarySectionHooks{
              .onCopy = [this] { copyConversation(); },
              .onShare = [this] { engine::spawn(shareConversation(), alive_, "share conversation"); },
              .openLink =
                  [this](const std::string& url) {
                    engine::spawn(widgets::openHttpsLink(container_.read(urlLauncherProvider), url), alive_,
                                  "summary link");
                  }}),
      Gtk::PACK_SHRINK);
  const ConversationActionsState actions = actionsState();
  if (!actions.loaded) {
    // The transcript waits for the actions, so that the lists do not push it down once they arrive.
    auto* pending = Gtk::make_managed<TranscriptView>(t, TranscriptViewOptions{});
    // Not stored in transcript_, so the render() that follows the arrival of the actions cannot
    // take its short cut and builds the lists and the real transcript.
    pending->show(ConversationDetail{}, ConversationDetailState{}, true);
    column_.pack_start(*pending, Gtk::PACK_SHRINK);
    return;
  }
  // The hooks pass ids and not items. openItem and deleteItem look the item up when they run, so a
  // click on a row that has since left the list does nothing.
  const ActionListsHooks hooks{
      .onOpen = [this](const std::string& id) { engine::spawn(openItem(id), alive_, "open action item"); },
      .onToggle =
          [this](const std::string& id) { engine::spawn(toggleItem(id), alive_, "toggle action item"); },
      .onDelete =
          [this](const std::string& id) { engine::spawn(deleteItem(id), alive_, "delete action item"); }};
  if (Gtk::Widget* lists =
          conversationActionLists(texts_, actions.items, ref_.read(widgets::actionItemViewsProvider), hooks))
    column_.pack_start(*lists, Gtk::PACK_SHRINK);
  column_.pack_start(*transcriptSection(state, loading), Gtk::PACK_SHRINK);
}

Gtk::Widget* ConversationDetailScreen::transcriptSection(const ConversationDetailState& state, bool loading) {
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(
      texts_->dashboardConversationdetailscreenTranscript(), nullptr, widgets::Insets{0, 0, 0, 4});
  widgets::markHeading(heading->titleView());
  section->pack_start(*heading, Gtk::PACK_SHRINK);
  // Setting transcript_ gives render() a view for its short cut and the player one to highlight
  // turns in.
  transcript_ = Gtk::make_managed<TranscriptView>(*texts_, transcriptOptions());
  transcript_->show(record_, state, loading);
  section->pack_start(*transcript_, Gtk::PACK_SHRINK);
  return section;
}

TranscriptViewOptions ConversationDetailScreen::transcriptOptions() {
  // Keeps only the ASCII digits of the default number: "+1 (555) 010-0199" becomes "15550100199".
  // The text stays empty while the numbers are not loaded or none is the default. The provider is
  // read and not watched, so a number that arrives later counts from the next time the transcript
  // is built.
  std::string aiDigits;
  const engine::AsyncValue<AINumbersData> aiNumbers = ref_.read(aiNumbersProvider);
  if (const AINumbersData* numbers = aiNumbers.valueOrNull()) {
    if (const auto number = numbers->defaultNumber())
      for (char c : number->number)
        if (c >= '0' && c <= '9') aiDigits += c;
  }
  // For a record without a recording onTurnActivated is an empty function, not one that does
  // nothing, so the view can test whether turns may be activated.
  return TranscriptViewOptions{
      .resolver = contactsCacheNameResolver(container_),
      .aiNumberDigits = aiDigits,
      .onTurnActivated = record_.recordingUrl.empty() ? std::function<void(std::size_t, std::int64_t)>()
                                                      : [this](std::size_t, std::int64_t offsetMs) {
                                                          // Tested at the click, because the player belongs to
                                                          // the column and is replaced with it.
                                                          if (player_)
                                                            player_->playFrom(std::chrono::milliseconds(offsetMs));
                                                        },
      .activityRow = [this](const TranscriptToolActivity& activity) -> Gtk::Widget* {
        // The navigation callback captures the router and not the screen, so it depends only on
        // the router outliving the row.
        engine::Router* router = &context_.router();
        return Gtk::make_managed<widgets::TranscriptToolActivityRow>(
            ref_, texts_,
            widgets::ToolItemNavigation{&router->rootNavigator(),
                                        [router](const std::string& to, std::any extra) {
                                          router->push(to, std::move(extra));
                                        }},
            activity);
      }};
}

widgets::ModalContext ConversationDetailScreen::modal() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

// Without an id there is nothing to wait for, so the empty list counts as loaded. Otherwise
// renderRecord would hold the transcript back for good.
ConversationActionsState ConversationDetailScreen::actionsState() const {
  return id_.empty() ? ConversationActionsState{.loaded = true}
                     : container_.read(conversationActionsProvider(id_));
}

std::vector<ActionResponse> ConversationDetailScreen::actions() const { return actionsState().items; }

bool ConversationDetailScreen::actionsLoaded() const { return actionsState().loaded; }

engine::Task<void> ConversationDetailScreen::fetchActions() {
  // Callers such as newActionItem and newEvent also run on a page without an id, so the test is
  // made here for all of them.
  if (id_.empty()) co_return;
  engine::Task<void> fetch = container_.read(conversationActionsProvider(id_).notifier()).fetch();
  co_await std::move(fetch);
}

engine::Task<void> ConversationDetailScreen::toggleItem(std::string id) {
  // A copy held in the coroutine's frame, so that its functions stay valid across the suspensions
  // below.
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (id_.empty() || !views.setStatus) co_return;
  auto& actions = container_.read(conversationActionsProvider(id_).notifier());
  engine::Task<void> toggling = actions.toggle(std::move(id), views.setStatus);
  // settle turns an exception into an outcome, so a failed change is shown to the user here and
  // does not leave the coroutine.
  const engine::JobOutcome<void> toggled = co_await engine::settle(std::move(toggling));
  if (!toggled.failed()) co_return;
  widgets::showApiErrorNotification(*this, *texts_, toggled.error(),
                                    {.fallbackMessage = texts_->calendarActionItemUpdateFailed()});
}

namespace {

// The actions feature's removal of `item`, as the list's notifier sends it.
engine::Task<std::vector<std::string>> removeWith(widgets::ActionItemViews views,
                                                  std::optional<RecurrenceEditScope> scope,
                                                  ActionResponse item) {
  // `views`, `scope` and `item` are parameters taken by value, so they live in this coroutine's
  // frame until the request ends, whatever becomes of the lambda that started it.
  engine::Task<std::vector<std::string>> request = views.deleteItem(std::move(item), scope);
  co_return co_await std::move(request);
}

}  // namespace

engine::Task<void> ConversationDetailScreen::deleteItem(std::string id) {
  const AppLocalizations& t = *texts_;
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (id_.empty() || !views.deleteItem) co_return;
  // Taken as a value before the dialog opens: the list can change while the user decides, and the
  // item removed has to be the one that was asked about.
  const std::optional<ActionResponse> found =
      container_.read(conversationActionsProvider(id_).notifier()).item(id);
  if (!found) co_return;
  const ActionResponse item = *found;
  std::optional<RecurrenceEditScope> scope;
  // The scope dialog is also the confirmation, so no answer from it means cancel. It is shown only
  // for recurring items that are not actions; a single event, or an action of whatever kind, gets
  // the yes-or-no question and is removed with an empty scope.
  if (!item.isAction() && item.isRecurring) {
    engine::Task<std::optional<RecurrenceEditScope>> asking =
        widgets::showRecurrenceDeleteScopePlain(modal());
    scope = co_await std::move(asking);
    if (!scope) co_return;
  } else {
    engine::Task<bool> asking = widgets::confirmItemDelete(modal(), item);
    if (!co_await std::move(asking)) co_return;
  }
  // Read after the dialog has closed, so that no reference to the notifier is held while the user
  // decides.
  auto& actions = container_.read(conversationActionsProvider(id_).notifier());
  engine::Task<void> removing = actions.remove(
      item, [views, scope](ActionResponse removed) { return removeWith(views, scope, std::move(removed)); });
  const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
  if (!removed.failed()) co_return;
  widgets::showApiErrorNotification(
      *this, t, removed.error(),
      {.prefix = item.isAction() ? t.actionsDeleteActionItemFailed() : t.actionsDeleteEventFailed()});
}

engine::Task<void> ConversationDetailScreen::openItem(std::string id) {
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (id_.empty()) co_return;
  const std::optional<ActionResponse> found =
      container_.read(conversationActionsProvider(id_).notifier()).item(id);
  if (!found) co_return;
  // A copy that can be replaced, since the loop below puts the series' master in its place.
  ActionResponse item = *found;
  if (item.isEvent()) {
    if (!views.eventSheet) co_return;
    // "View series" opens the series' master next, for as long as the user asks.
    for (;;) {
      engine::Task<widgets::EventSheetOutcome> sheet = views.eventSheet(modal(), item, std::nullopt);
      const widgets::EventSheetOutcome outcome = co_await std::move(sheet);
      if (outcome.series) {
        item = *outcome.series;
        continue;
      }
      if (outcome.changed) {
        engine::Task<void> fetch = fetchActions();
        co_await std::move(fetch);
      }
      co_return;
    }
  }
  // An item that is neither an event nor an action opens nothing, and neither does an action when
  // no sheet was supplied.
  if (!item.isAction() || !views.sheet) co_return;
  engine::Task<bool> sheet = views.sheet(modal(), item, std::nullopt, std::nullopt);
  // False means there is nothing new to read, so the list is left as it is and no request is made.
  if (!co_await std::move(sheet)) co_return;
  engine::Task<void> fetch = fetchActions();
  co_await std::move(fetch);
}

engine::Task<void> ConversationDetailScreen::newActionItem() {
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (!views.sheet) co_return;
  // The empty first argument stands where openItem passes an existing item. The call and the actor
  // tie the new item to this conversation.
  engine::Task<bool> sheet = views.sheet(modal(), std::nullopt, callId_, record_.actor);
  if (!co_await std::move(sheet)) co_return;
  engine::Task<void> fetch = fetchActions();
  co_await std::move(fetch);
}

engine::Task<void> ConversationDetailScreen::newEvent() {
  const widgets::ActionItemViews views = ref_.read(widgets::actionItemViewsProvider);
  if (!views.eventSheet) co_return;
  engine::Task<widgets::EventSheetOutcome> sheet = views.eventSheet(modal(), std::nullopt, callId_);
  const widgets::EventSheetOutcome outcome = co_await std::move(sheet);
  if (!outcome.changed) co_return;
  engine::Task<void> fetch = fetchActions();
  co_await std::move(fetch);
}

// Brings the button in line with the window's width and the ask-AI mode and can be called any
// number of times. It is built once when first wanted, only hidden during the ask-AI mode, and
// destroyed when the window becomes expanded, where the header's menu takes over.
void ConversationDetailScreen::placeQuickActions() {
  const ConversationDetailHooks hooks = ref_.read(conversationDetailHooksProvider);
  const bool wanted = hooks.quickActions && !adaptive::isExpandedOrLarger(*this);
  if (!wanted) {
    // Destroying the widget also takes it out of the overlay. The pointer is reset so that a later
    // call for a narrow window builds a new button.
    if (quickActions_) gtk_widget_destroy(quickActions_->gobj());
    quickActions_ = nullptr;
    return;
  }
  if (quickActions_) {
    // Out of sight in the ask-AI mode.
    quickActions_->set_visible(!askAiMode());
    return;
  }
  // The call and the actor are passed as they stand when the button is built, with an empty text
  // for no actor. Whether this is a talk with the AI is tested at the click, since the record can
  // change once the details arrive.
  quickActions_ = hooks.quickActions(ConversationQuickActionsFor{
      .callId = callId_,
      .actor = record_.actor.value_or(""),
      .onAskAi =
          [this] {
            if (!record_.isAiTalk()) enterAskAiMode();
          },
      .onCreated =
          [this](std::optional<ActionResponse> created) {
            // A created item that was handed over goes to the head of the list without a request.
            // When none was, or the page has no id, the fetch is tried instead.
            if (created && !id_.empty()) {
              container_.read(conversationActionsProvider(id_).notifier()).prepend(std::move(*created));
              return;
            }
            engine::spawn(fetchActions(), alive_, "conversation actions");
          }});
  // The hook may return no widget. quickActions_ is then still null, so the next call asks the
  // hook again.
  if (!quickActions_) return;
  quickActions_->set_halign(Gtk::ALIGN_END);
  quickActions_->set_valign(Gtk::ALIGN_END);
  quickActions_->set_margin_end(16);
  quickActions_->set_margin_bottom(16);
  body_.add_overlay(*quickActions_);
  quickActions_->show_all();
  // show_all has just made the button visible whatever the mode, so its real visibility has to be
  // set after it.
  quickActions_->set_visible(!askAiMode());
}

void ConversationDetailScreen::copyConversation() {
  const AppLocalizations& t = *texts_;
  try {
    const std::shared_ptr<engine::platform::Clipboard> clipboard = container_.read(clipboardProvider);
    // Thrown inside the try, so a desktop without a clipboard is reported like a failed copy.
    if (!clipboard) throw std::runtime_error("no clipboard on this desktop");
    const ShareDocument doc = formatConversationShare(shareItems(actions()), seed_, detailState(),
                                                      t.dashboardConversationDetailCallSummaryFallback(), t);
    // Both forms are offered, so a program that takes no HTML can still paste the plain text.
    clipboard->setHtml(doc.html, doc.plainText);
    widgets::AppNotificationOverlay::show(*this, t.dashboardConversationDetailScreenCopiedPaste(), false,
                                          true);
  } catch (...) {
    widgets::showApiErrorNotification(*this, t, std::current_exception(),
                                      {.prefix = t.dashboardConversationdetailscreenFailedToCopy()});
  }
}

engine::Task<void> ConversationDetailScreen::shareConversation() {
  const AppLocalizations& t = *texts_;
  // The desktop's share facility is its mail composer.
  const auto open = [this, &t]() -> engine::Task<void> {
    // Built inside the inner coroutine, so that an error in formatting reaches settle below just
    // as a failed launch does.
    const ShareDocument doc = formatConversationShare(shareItems(actions()), seed_, detailState(),
                                                      t.dashboardConversationDetailCallSummaryFallback(), t);
    const std::shared_ptr<engine::platform::UrlLauncher> launcher = container_.read(urlLauncherProvider);
    if (!launcher) throw std::runtime_error("no URL launcher on this desktop");
    co_await launcher->launch(shareMailLink(doc));
  };
  // A coroutine made from a lambda reads its captures from the lambda object, which has to outlive
  // the await. `open` is a local of this frame and does.
  const engine::JobOutcome<void> outcome = co_await engine::settle(open);
  if (outcome.failed())
    widgets::showApiErrorNotification(*this, t, outcome.error(),
                                      {.prefix = t.dashboardConversationdetailscreenFailedToShare()});
}

// Serves the header's menu and the Delete key alike. Only the question is started here; nothing is
// removed before it is confirmed.
void ConversationDetailScreen::confirmDelete() {
  if (id_.empty()) return;
  engine::spawn(deleteConversation(), alive_, "delete conversation");
}

engine::Task<void> ConversationDetailScreen::deleteConversation() {
  engine::Task<bool> deleting =
      confirmAndDeleteConversation(*this, texts_, context_.router(), container_, id_);
  if (!co_await std::move(deleting)) co_return;
  // An embedding page decides for itself what to show next. Without its callback the screen leaves
  // on its own, with the dashboard as popOrGo's target.
  if (options_.onDeleted) {
    options_.onDeleted();
  } else {
    BackNavigation::popOrGo(context_, std::string(routes::dashboard.str()));
  }
}

void ConversationDetailScreen::enterAskAiMode() {
  // A second call while the panel is open would add another one to the slot, so it ends here.
  if (askAiMode() || id_.empty()) return;
  askPanel_ = Gtk::make_managed<widgets::AskAiChatPanel>(
      texts_, container_, widgets::AskAiChatPanelConfig{.conversationId = id_, .autofocus = true});
  askSlot_.pack_start(*askPanel_, Gtk::PACK_EXPAND_WIDGET);
  // Hidden and not cleared, so the column and its player are still there when the mode ends.
  body_.hide();
  // Has to come first, because show_all passes over a widget that carries this flag.
  askSlot_.set_no_show_all(false);
  askSlot_.show_all();
  // The header and the quick-actions button both ask askAiMode(), so they are redone once the
  // panel is in place.
  renderHeader();
  placeQuickActions();
}

void ConversationDetailScreen::exitAskAiMode() {
  if (!askAiMode()) return;
  // The exchange goes with the panel.
  gtk_widget_destroy(askPanel_->gobj());
  // Reset before the redraw below, so nothing works with the destroyed panel, and the next entry
  // into the mode builds a fresh one.
  askPanel_ = nullptr;
  askSlot_.hide();
  body_.show();
  renderHeader();
  placeQuickActions();
}

// Undoes one layer per call: the ask-AI mode, then the host's onBack, then the page itself. In an
// embedded page with the panel open the first press returns to the conversation and the second
// calls onBack.
void ConversationDetailScreen::goBack() {
  if (askAiMode()) {
    exitAskAiMode();
    return;
  }
  if (options_.onBack) {
    options_.onBack();
    return;
  }
  BackNavigation::popOrGo(context_, std::string(routes::dashboard.str()));
}

bool ConversationDetailScreen::on_key_press_event(GdkEventKey* event) {
  // A key gets here after the focused child has passed it on, and the base class is asked next, so
  // the shortcuts take only keys that had no other use. A text field that handles a space or an
  // arrow keeps it.
  if (Gtk::Box::on_key_press_event(event)) return true;
  if (event->keyval == GDK_KEY_Delete && !id_.empty()) {
    confirmDelete();
    return true;
  }
  // With no player the playback keys are not consumed and reach the end of the method.
  if (player_ && event->keyval == GDK_KEY_space) {
    player_->togglePlay();
    return true;
  }
  if (player_ && (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_Right)) {
    player_->seekBy(std::chrono::seconds(event->keyval == GDK_KEY_Left ? -5 : 5));
    return true;
  }
  // False lets the key travel on to the parent widgets.
  return false;
}

}  // namespace velmora::conversations
