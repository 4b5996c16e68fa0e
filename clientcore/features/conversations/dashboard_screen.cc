/*
 * Draws the conversation feed beside the selected conversation and keeps both in step with shared
 * providers. Watches on the feed, the search, the selection, the contact check and the profile
 * call the render methods; clicks mostly write to the notifiers and come back through those
 * watches. The list has a named mode: while a list of rows stays in its mode it is patched in
 * place, and otherwise the master pane is built anew. The location is followed too, since its
 * queries can carry a first-result hand-off or a source that picks the type filter. Coroutines are
 * spawned with alive_, which ties them to the screen.
 */
#include "clientcore/features/conversations/dashboard_screen.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/notifications/first_result_notification_status.h"
#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/utils/markdown_markup.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/softphone_call.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/search/search_bar_binding.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/features/conversations/records/conversation_row.h"
#include "clientcore/features/conversations/state/contact_check.h"
#include "clientcore/features/conversations/state/feed_types.h"
#include "clientcore/features/conversations/widgets/actor_filter_section.h"
#include "clientcore/features/conversations/widgets/collected_data_panel.h"
#include "clientcore/features/conversations/widgets/conversation_delete.h"
#include "clientcore/features/conversations/widgets/conversation_feed_row.h"
#include "clientcore/features/conversations/widgets/dashboard_checklist.h"
#include "clientcore/features/conversations/widgets/feed_filter_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/router/route_location.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

}  // namespace

DashboardScreen::DashboardScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container,
                                 std::optional<FirstResultHandoff> handoff, std::optional<std::string> source)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      handoff_(handoff),
      showBanner_(handoff.has_value()) {
  // The contacts are dropped as well as the feed refreshed, so the filter sheet does not show the
  // old ones after F5. The list's own refresh further down leaves the contacts alone.
  widgets::refreshOnF5(*this, [this] {
    container_.invalidate(actorsProvider(kConversationActorsKind));
    container_.read(conversationsProvider.notifier()).refresh();
  });
  widgets::setAutomationId(*this, "dashboard");
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  pack_start(bannerSlot_, Gtk::PACK_SHRINK);
  // The layout has to exist before the watches below, because renderList() and renderDetail() both
  // reach the panes through layout_.
  layout_ = Gtk::make_managed<adaptive::MasterDetailLayout>(
      master_, texts_->masterDetailLayoutSelectAnItemToViewDetails(), texts_->commonClose());
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);

  // The filter sheet's contacts are loaded again for each visit of the feed.
  container_.invalidate(actorsProvider(kConversationActorsKind));
  // The header depends on the feed only through its two filters and returns early when they are
  // unchanged, so a new page of rows costs a list update and no new header.
  engine::watchWidget(ref_, conversationsProvider, GTK_WIDGET(gobj()), [this](const ConversationsState&) {
    renderHeader();
    renderList();
  });
  // Starting or clearing a search can swap the rows between feed records and search hits, so the
  // list is drawn along with the header.
  engine::watchWidget(ref_, conversationsSearchProvider, GTK_WIDGET(gobj()),
                      [this](const ConversationsSearchState&) {
                        renderHeader();
                        renderList();
                      });
  engine::watchWidget(ref_, selectedConversationProvider, GTK_WIDGET(gobj()),
                      [this](const std::optional<ConversationSeed>&) {
                        renderDetail();
                        renderList();
                      });
  // The checklist's contact step follows the AI numbers and the contacts as they load and change; the
  // checklist itself waits for the profile.
  engine::watchWidget(ref_, contactCheckProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<bool>&) { renderList(); });
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>&) { renderList(); });
  renderBanner();
  // The shown event and the permission check belong to one hand-off. followLocation() runs the
  // same two steps when a different hand-off arrives while the screen stays open.
  if (handoff_) {
    recordFirstResult(FirstRunEvent::firstResultShown);
    engine::spawn(checkNotificationPrompt(), alive_, "notification prompt");
  }

  source_ = source;
  // Opening the view refreshes the feed, or switches it to the source's type.
  const std::string now = context_.router().location();
  // The router may already stand at a location with a hand-off that the constructor was not given.
  // followLocation() then treats it as new, which draws the banner, records the event and
  // schedules the refresh; otherwise the refresh is scheduled here directly.
  if (!handoff_ && FirstResultHandoff::fromUri(now)) {
    followLocation(now);
  } else {
    scheduleActivityRefresh(activitySourceOf(handoff_, source));
  }
  // Listening starts after the current location has been dealt with, so the callback has only
  // later changes to handle.
  locations_ = context_.router().locationChanges().listen(
      [this](const std::string& location) { followLocation(location); });
  show_all();
}

DashboardScreen::~DashboardScreen() = default;

void DashboardScreen::recordFirstResult(FirstRunEvent event) {
  // followLocation() can clear the hand-off while a permission request is still waiting. An event
  // that comes after that has no capability to name and is dropped.
  if (!handoff_) return;
  const VelmoraCapability capability = handoff_->capability();
  recordFirstRunEvent(container_, event, capability, {capability});
}

void DashboardScreen::scheduleActivityRefresh(std::optional<std::string> activity) {
  // The work waits for an idle step, so it runs after the constructor or the location callback has
  // returned. track_obj disconnects the call when the screen is destroyed first, which keeps the
  // captured this valid.
  Glib::signal_idle().connect_once(
      sigc::track_obj(
          [this, activity] {
            const ConversationsState state = container_.read(conversationsProvider);
            // An activity means the feed with that type alone. With type A wanted, a feed filtered
            // by B, or by A and a contact, goes to setFilters() and returns; a feed already on A
            // with no contact falls through to the plain refresh. The selection is cleared in
            // either case, as it may not belong to the new rows.
            if (activity) {
              container_.read(selectedConversationProvider.notifier()).set(std::nullopt);
              if (state.typeFilter != activity || state.actorFilter) {
                setFilters(std::nullopt, activity);
                return;
              }
            }
            // A first load still on its way brings fresh rows by itself, so no refresh is added to
            // it.
            if (state.firstLoad()) return;
            container_.read(conversationsProvider.notifier()).refresh();
          },
          *this),
      Glib::PRIORITY_DEFAULT_IDLE);
}

void DashboardScreen::followLocation(const std::string& location) {
  const engine::RouteLocation parsed = engine::RouteLocation::parse(location);
  // Locations of other pages leave handoff_ and source_ as they were. Coming back with the same
  // queries is therefore not new and starts no refresh.
  if (parsed.path() != routes::dashboard.str()) return;
  const std::optional<FirstResultHandoff> handoff = FirstResultHandoff::fromUri(location);
  std::optional<std::string> source;
  // When the query names source more than once, the first value counts.
  for (const auto& [name, value] : parsed.query())
    if (name == "source" && !source) source = value;
  // Both tests compare with the values of the last dashboard location and must run before those
  // are overwritten. As an absent source is stored too, going from source A to none and then to A
  // again counts as new, while A followed by A does not.
  const bool newHandoff = handoff && (!handoff_ || *handoff != *handoff_);
  const bool newSource = source && source != source_;
  handoff_ = handoff;
  source_ = source;
  // The banner is drawn again when it has to appear or go, or when another hand-off replaces the
  // one shown. The prompt starts hidden each time, and checkNotificationPrompt() brings it back if
  // permission is missing.
  if (showBanner_ != handoff.has_value() || newHandoff) {
    showBanner_ = handoff.has_value();
    showNotificationPrompt_ = false;
    renderBanner();
    if (newHandoff) {
      recordFirstResult(FirstRunEvent::firstResultShown);
      engine::spawn(checkNotificationPrompt(), alive_, "notification prompt");
    }
  }
  // Losing the hand-off or the source schedules nothing, so the filters and rows stay as they are.
  if (newHandoff || newSource) scheduleActivityRefresh(activitySourceOf(handoff, source));
}

void DashboardScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  // The feed's state where it stands: a copy would copy every record of the feed, on each of its changes.
  const ConversationsState& feed = container_.read(conversationsProvider.notifier()).state();
  const ConversationsSearchState search = ref_.read(conversationsSearchProvider);
  // These four values decide whether the header is built again. Feed pages and search results that
  // change none of them leave the header in place, and with it the search field and its focus. A
  // new part of the header that depends on other state needs its input added here.
  const HeaderInputs inputs{.typeFilter = feed.typeFilter,
                            .actorFilter = feed.actorFilter,
                            .searchExpanded = search.isExpanded,
                            .searchFiltered = search.hasFilters()};
  if (headerShown_ == inputs) return;
  headerShown_ = inputs;
  widgets::clear(headerSlot_);
  Gtk::Widget* searchField = nullptr;
  if (search.isExpanded) {
    searchField = Gtk::make_managed<widgets::SearchBarWidget>(
        texts_, widgets::SearchType::conversations,
        widgets::bindSearchBar(
            ref_, conversationsSearchProvider,
            [](const ConversationsSearchState& s) {
              return widgets::SearchBarState{s.fullTextQuery, s.filters.size(), s.isExpanded};
            }),
        [this] { closeSearch(); });
  }
  // The shortcut's hint names the type that the next press would choose, while its icon and label
  // show the current one.
  const std::optional<std::string> next = nextShortcutType(feed.typeFilter);
  // The callbacks read the providers when they run and do not use feed, which is a reference meant
  // for this render only. The filter count runs from 0 to 2: a type alone gives 1, a type with a
  // contact gives 2.
  widgets::ActivityHeaderOptions options{
      .view = 0,
      .onSearch =
          [this] {
            // The button opens the field only when no search is open or in force. A collapsed
            // field whose filters still apply is cleared by one press, not opened again.
            const ConversationsSearchState now = container_.read(conversationsSearchProvider);
            if (!now.isExpanded && !now.hasFilters()) {
              container_.read(conversationsSearchProvider.notifier()).setExpanded(true);
            } else {
              closeSearch();
            }
          },
      .onShortcut =
          [this] {
            // The shortcut steps the type and keeps the contact, unlike a pick in the filter
            // sheet, which sets one and clears the other. The search is closed first because
            // listModeOf() puts search hits before the feed, so the new type would not be seen.
            const ConversationsState now = container_.read(conversationsProvider);
            closeSearch();
            setFilters(now.actorFilter, nextShortcutType(now.typeFilter));
          },
      .shortcutIcon =
          feed.typeFilter ? feedGlyphOf(conversationTypeIcon(*feed.typeFilter)) : widgets::Glyph::chatsCircle,
      .shortcutLabel = t.activityTypeShortcutTooltip(typeLabel(t, feed.typeFilter)),
      .shortcutHint = t.activityTypeShortcutHint(typeLabel(t, next)),
      .shortcutActive = feed.typeFilter.has_value(),
      .onFilter = [this] { showFilterSheet(); },
      .menuItems = {{"refresh", t.deviceNotificationsRefresh()}},
      .onMenuSelected =
          [this](const std::string&) { container_.read(conversationsProvider.notifier()).refresh(); },
      .filterCount = (feed.typeFilter ? 1 : 0) + (feed.actorFilter ? 1 : 0),
      .searchActive = search.isExpanded || search.hasFilters(),
      .searchField = searchField};
  headerSlot_.pack_start(*Gtk::make_managed<widgets::ActivityHeader>(t, std::move(options)),
                         Gtk::PACK_SHRINK);
  headerSlot_.show_all();
}

// Draws the whole banner from showBanner_, handoff_, showNotificationPrompt_ and
// requestingNotifications_. Callers set those fields first and then call this; with no banner to
// show it leaves the slot empty, whatever the prompt's flag says.
void DashboardScreen::renderBanner() {
  const AppLocalizations& t = *texts_;
  widgets::clear(bannerSlot_);
  if (!showBanner_ || !handoff_) return;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* done = widgets::makeGlyph(widgets::Glyph::checkCircle, 24);
  theme::setCssClass(*done, theme::css::kSuccessText);
  row->pack_start(*done, Gtk::PACK_SHRINK);
  auto* title = feedLine(t.firstRunResultReadyTitle(), TextRole::titleSmall, theme::css::kTextPrimary);
  widgets::setAutomationId(*title, "first_result.banner.title");
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* close = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*close, widgets::Glyph::close, 20, t.commonClose());
  theme::setCssClass(*close, theme::css::kIconButton);
  widgets::setAutomationId(*close, "first_result.banner.close");
  // The flags change at once, but the redraw waits for an idle step because it destroys the very
  // button whose click is being handled. Going to the bare dashboard route then lets
  // followLocation() drop the hand-off, and as showBanner_ is already false the banner is not
  // drawn a second time.
  close->signal_clicked().connect([this] {
    showBanner_ = false;
    showNotificationPrompt_ = false;
    // The hand-off's queries go with the banner.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          renderBanner();
          context_.router().go(routes::dashboard.str());
        },
        *this));
  });
  row->pack_start(*close, Gtk::PACK_SHRINK);
  widgets::markLiveRegion(*title);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->pack_start(*row, Gtk::PACK_SHRINK);
  if (showNotificationPrompt_) {
    // The text and the button share a line while there is room.
    auto* prompt = Gtk::make_managed<widgets::WrapBox>(8, 8);
    prompt->add(*feedLine(t.firstRunNotificationsPrompt(), TextRole::bodyMedium, theme::css::kTextSecondary));
    auto* enable = Gtk::make_managed<Gtk::Button>(t.onboardingNotifPermissionRequiredTitle());
    theme::setCssClass(*enable, theme::css::kOutlinedButton);
    // The button is insensitive while a request is open; requestNotifications() draws the banner
    // again at its start and end to switch this.
    enable->set_sensitive(!requestingNotifications_);
    widgets::setAutomationId(*enable, "first_result.notifications.enable");
    enable->signal_clicked().connect(
        [this] { engine::spawn(requestNotifications(), alive_, "notifications"); });
    prompt->add(*enable);
    content->pack_start(*prompt, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(
      *content, widgets::AppCardOptions{.margin = widgets::Insets{16, 8, 16, 8}});
  widgets::setAutomationId(*card, "first_result.banner");
  bannerSlot_.pack_start(*card, Gtk::PACK_SHRINK);
  bannerSlot_.show_all();
}

// Works in two steps: the last known answer can show the prompt at once, and the refreshed answer
// then confirms or removes it. If the last answer was a refusal and permission has been given
// since, the prompt appears first and goes when the refresh completes.
engine::Task<void> DashboardScreen::checkNotificationPrompt() {
  const std::shared_ptr<FirstResultNotificationStatus> status =
      container_.read(firstResultNotificationStatusProvider);
  if (status->lastKnownGranted() == false && !showNotificationPrompt_) {
    showNotificationPrompt_ = true;
    renderBanner();
  }
  engine::Task<bool> refreshing = status->refresh();
  const bool granted = co_await std::move(refreshing);
  if (!granted) {
    // The event is recorded on a refused refresh even when the first step already shows the
    // prompt, so each check counts at most once. Only the redraw depends on whether the prompt is
    // new.
    recordFirstResult(FirstRunEvent::notificationsPrompted);
    if (!showNotificationPrompt_) {
      showNotificationPrompt_ = true;
      renderBanner();
    }
  } else if (showNotificationPrompt_) {
    showNotificationPrompt_ = false;
    renderBanner();
  }
}

engine::Task<void> DashboardScreen::requestNotifications() {
  // The flag is set before the first suspension, so a second click during the request returns here
  // and asks nothing.
  if (requestingNotifications_) co_return;
  requestingNotifications_ = true;
  renderBanner();
  engine::Task<NotificationPermissionResult> asking =
      container_.read(notificationPermissionProvider)->request();
  // settle() turns a failure into an outcome instead of an exception. The lines below therefore
  // run either way, and the flag that blocks further requests is cleared again.
  const engine::JobOutcome<NotificationPermissionResult> outcome = co_await engine::settle(std::move(asking));
  // A request that fails counts as refused.
  const NotificationPermissionResult result =
      outcome.failed() ? NotificationPermissionResult::denied : outcome.value();
  const bool granted = result == NotificationPermissionResult::granted;
  // The answer is stored for the first step of the next checkNotificationPrompt(). A permanent
  // refusal is stored and recorded like a simple one; it differs only in the dialog below.
  container_.read(firstResultNotificationStatusProvider)->setLastKnownGranted(granted);
  recordFirstResult(granted ? FirstRunEvent::notificationsGranted : FirstRunEvent::notificationsDeclined);
  // Both flags are cleared and the banner drawn before the dialog is awaited, so the banner does
  // not stay in its requesting state while the dialog is open.
  requestingNotifications_ = false;
  showNotificationPrompt_ = false;
  renderBanner();
  if (result == NotificationPermissionResult::permanentlyDenied) {
    const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
    engine::Task<bool> dialog =
        widgets::showPermissionSettingsDialog(modal, texts_->onboardingNotifPermissionRequiredTitle(),
                                              texts_->onboardingNotifPermissionRequiredBody());
    // This desktop has no settings page of the application to open.
    (void)co_await std::move(dialog);
  }
}

// The row of `row`, or `reuse` (a row that went) made to show it; null when `reuse` cannot.
Gtk::Widget* DashboardScreen::rowFor(const ConversationRow& row, bool deletable, Gtk::Widget* reuse) {
  const std::optional<ConversationSeed> selected = ref_.read(selectedConversationProvider);
  // The delete callback keeps its own copy of the id, as row may be an element of rows_, which
  // takeRows() replaces.
  const std::string id = row.id;
  // Three things must hold for the mark: the window is wide enough for the detail pane, the row
  // has an id, and the selection has the same one. The open callback holds the row by value, so a
  // click still has its record after the feed's rows have been replaced.
  FeedRowOptions options{.selected = adaptive::isExpandedOrLarger(*this) && !id.empty() && selected &&
                                     selected->selectionId() == id,
                         .deletable = deletable,
                         .resolver = contactsCacheNameResolver(container_),
                         .onOpen = [this, row] { open(row); },
                         .onDelete = [this, id] { deleteWithConfirmation(id); },
                         .menuHost = this};
  if (!reuse) return conversationFeedRow(*texts_, row, std::move(options));
  return rebindConversationFeedRow(*reuse, *texts_, row, std::move(options)) ? reuse : nullptr;
}

void DashboardScreen::takeRows(std::vector<ConversationRow> rows, bool searching,
                               const std::string& selectedId) {
  // rowFor marks the selected row only where the detail pane stands beside the list.
  const bool marks = adaptive::isExpandedOrLarger(*this);
  // A look holds what decides whether a row's widget can stay: the id, the record, the selection
  // mark and whether it can be deleted. Search hits are not deletable, so the last value is the
  // opposite of searching.
  std::vector<RowLook> looks;
  looks.reserve(rows.size());
  for (const ConversationRow& row : rows) {
    // The test for an empty id matters because selectedId is empty when nothing is selected.
    // Without it, every row lacking an id would then be marked.
    const bool selected = marks && !row.id.empty() && row.id == selectedId;
    looks.push_back({row.id, &row, selected, !searching});
  }
  // The rows of the list shown that look as they did stay: a next page adds its rows, a new conversation its
  // own, another selection builds the two rows it marks and unmarks.
  if (list_)
    list_->rows().apply(
        widgets::rowChanges(looks_, looks, [](const RowLook& look) { return std::string_view(look.id); }));
  // The looks point into the rows' buffer, which moves with them.
  rows_ = std::move(rows);
  looks_ = std::move(looks);
  // This tells which kind of rows rows_ holds. The list's callbacks use it instead of the current
  // search state, so that paging and recycling fit the rows on screen.
  searchRows_ = searching;
}

// The checklist shows once the profile has loaded (its data is not used): the skeleton while it first
// loads, the error view while it failed with no earlier profile, the steps otherwise.
std::string DashboardScreen::checklistMode() {
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  // An earlier profile wins over a later failure or reload, so the steps do not vanish during
  // either. An error that is being retried counts as loading and shows the skeleton again.
  if (profile.hasValue()) return "checklist";
  if (profile.hasError() && !profile.isLoading()) return "checklist-error";
  return "checklist-loading";
}

// Fills rows and names the view for them. The order of the tests is the rule: an active search
// comes before the feed, and rows already at hand come before loading and errors. A refresh that
// fails with 12 rows shown still gives the feed mode; the same failure with none gives the error
// mode.
std::string DashboardScreen::listModeOf(const ConversationsState& feed,
                                        const ConversationsSearchState& search,
                                        std::vector<ConversationRow>& rows) {
  if (search.hasFilters()) {
    for (const ConversationSearchResult& hit : search.results)
      rows.push_back(ConversationRow::ofSearchHit(hit));
    if (search.isLoading && rows.empty()) return "loading";
    if (search.error && rows.empty()) return "search-error";
    if (rows.empty()) return "search-empty";
    return "search";
  }
  // The feed's rows shown read again only where their records changed (search results are other rows).
  static const std::vector<ConversationRow> kNone;
  // The earlier rows are offered for reuse, except when they are search hits. kNone is a named
  // object because a temporary in this conditional would make the other branch copy all of rows_.
  rows = ConversationRow::listOf(feed.items(), searchRows_ ? kNone : rows_);
  if (rows.empty() && feed.firstLoad()) return "loading";
  if (rows.empty() && feed.error()) return "error";
  // An empty result under a filter does not mean an empty account, so it must be caught before the
  // checklist. The checklist is reached only with no filter, no error and nothing loading.
  if (rows.empty() && (feed.typeFilter || feed.actorFilter))
    return feed.isLoading() ? "loading" : "filtered-empty";
  if (rows.empty() && feed.isLoading()) return "loading";
  if (rows.empty()) return checklistMode();
  return "feed";
}

void DashboardScreen::renderList() {
  // Read where it stands, not copied with every record, as each page that arrives renders the list.
  const ConversationsState& feed = container_.read(conversationsProvider.notifier()).state();
  const ConversationsSearchState search = ref_.read(conversationsSearchProvider);
  const bool searching = search.hasFilters();
  std::vector<ConversationRow> rows;
  const std::string mode = listModeOf(feed, search, rows);
  const bool listMode = mode == "feed" || mode == "search";
  const std::optional<ConversationSeed> selected = ref_.read(selectedConversationProvider);
  const std::string selectionKey = selected ? selected->selectionId().value_or("") : "";
  // The quick way: the same kind of list is already up, so its rows are patched and the scrolling
  // widget stays. A change between feed and search has another mode and takes the rebuild below,
  // as does any view without rows.
  if (listMode && list_ && listMode_ == mode) {
    takeRows(std::move(rows), searching, selectionKey);
    updateList(feed, search);
    layout_->setSinglePane(false);
    return;
  }
  listMode_ = mode;
  // The pointer is cleared before clear() destroys the list it points to. It also makes takeRows()
  // skip the comparison with a list that is about to go.
  list_ = nullptr;
  // The rows must be in place before listContent(), because feedList() passes their number on and
  // its builder reads them by index.
  takeRows(std::move(rows), searching, selectionKey);
  widgets::clear(master_);
  Gtk::Widget* content = listContent(mode, feed, search);
  detailId_ = selectionKey;
  master_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  master_.show_all();
  // Outside a search only the feed mode has two panes, so loading, errors, empty views and the
  // checklist take the full width. A search keeps two panes while it loads or has hits and goes to
  // one when it ends with none.
  const bool single = searching ? (rows_.empty() && !search.isLoading) : (mode != "feed");
  layout_->setSinglePane(single);
  // While rows load there is nothing to choose yet, so an empty box takes the place of the text
  // that asks for a choice.
  layout_->setPlaceholder(mode == "loading" ? Gtk::make_managed<Gtk::Box>() : nullptr);
  if (!rows_.empty() && !searching) {
    // Lets the layout ask for a first selection. The handler reads both providers when it is
    // called, so it does not replace a choice made in the meantime and takes the first
    // conversation of that moment. Search results set no handler, so a search does not select a
    // conversation by itself.
    layout_->setOnDetailMissing([this] {
      const std::optional<ConversationSeed> now = container_.read(selectedConversationProvider);
      const ConversationsState state = container_.read(conversationsProvider);
      if (!now && !state.items().empty())
        container_.read(selectedConversationProvider.notifier()).set(ConversationSeed(state.items().front()));
    });
  } else {
    layout_->setOnDetailMissing(nullptr);
  }
}

Gtk::Widget* DashboardScreen::listContent(const std::string& mode, const ConversationsState& feed,
                                          const ConversationsSearchState& search) {
  const AppLocalizations& t = *texts_;
  Gtk::Widget* content = nullptr;
  if (mode == "loading") {
    content = Gtk::make_managed<widgets::DashboardSkeleton>();
  } else if (mode == "error" || mode == "search-error") {
    // The retry callback keeps its own copy of mode, as the parameter is gone by the time of the
    // click. The feed retries through its notifier, while a search is a coroutine and has to be
    // spawned.
    content = Gtk::make_managed<widgets::RecoveryErrorView>(
        mode == "error" ? feed.error() : search.error,
        [this, mode] {
          if (mode == "error")
            container_.read(conversationsProvider.notifier()).retry();
          else
            engine::spawn(container_.read(conversationsSearchProvider.notifier()).search(), alive_, "search");
        },
        t,
        widgets::RecoveryErrorOptions{.errorTitle = mode == "error"
                                                        ? t.activityConversationsLoadFailed()
                                                        : t.dashboardDashboardscreenSearchFailed(),
                                      .padding = widgets::Insets::all(16)});
  } else if (mode == "filtered-empty" || mode == "search-empty") {
    widgets::EmptyStateOptions empty{.title = t.dashboardFilteredEmpty()};
    // The query is quoted in the message only when it has more than white space; a blank one keeps
    // the general text.
    const std::string query = search.fullTextQuery;
    if (mode == "search-empty" && !utils::trimWhiteSpace(query).empty()) {
      empty.title = t.activitySearchNoResults(query);
    }
    // Only the filtered feed gets the button. An empty search has its own way out, through the
    // search button in the header.
    if (mode == "filtered-empty") {
      empty.actionLabel = t.commonClearFilters();
      empty.onAction = [this] { setFilters(std::nullopt, std::nullopt); };
    }
    content = Gtk::make_managed<widgets::EmptyState>(std::move(empty));
  } else if (mode == "checklist-loading") {
    content = Gtk::make_managed<widgets::DashboardSkeleton>();
    widgets::setAutomationId(*content, "dashboard.checklist.loading");
  } else if (mode == "checklist-error") {
    // Invalidating the profile is enough for a retry: the watch on it in the constructor calls
    // renderList(), which chooses the mode again.
    content = Gtk::make_managed<widgets::RecoveryErrorView>(
        ref_.read(profileProvider).error(), [this] { container_.invalidate(profileProvider); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.activitySetupLoadFailed(),
                                      .padding = widgets::Insets::all(16)});
    widgets::setAutomationId(*content, "dashboard.checklist.error");
  } else if (mode == "checklist") {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*dashboardChecklist(ChecklistContext{texts_, ref_, container_, context_.router(), *this}));
    content = scroller;
  } else {
    content = feedList(feed, search);
  }
  return content;
}

// Needs a list: renderList() calls it only with list_ set, and feedList() right after making one.
// Rows must already have been taken, since their number is passed on.
void DashboardScreen::updateList(const ConversationsState& feed, const ConversationsSearchState& search) {
  if (search.hasFilters()) {
    // More pages need both the flag and a cursor to ask with; hasMore without a cursor is passed
    // on as false.
    list_->update(rows_.size(), search.hasMore && search.nextCursor, search.isLoadingMore);
  } else {
    // A refresh is left out of the loading flag because it reloads the feed from the top, while
    // this flag is about the next page.
    list_->update(rows_.size(), feed.hasMore(), feed.isLoading() && !feed.isRefreshing(),
                  feed.list.nextPageError);
  }
}

widgets::PaginatedListView* DashboardScreen::feedList(const ConversationsState& feed,
                                                      const ConversationsSearchState& search) {
  list_ = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
      .itemBuilder = [this](std::size_t i) -> Gtk::Widget* {
        // The list asks for rows by index at times of its own, so the index is checked against the
        // current rows_ and an empty box stands in for one out of range.
        return i < rows_.size() ? rowFor(rows_[i], !searchRows_) : Gtk::make_managed<Gtk::Box>();
      },
      .onLoadMore =
          [this] {
            // searchRows_ and not the search state picks the source, so the next page is of the
            // same kind as the rows on screen.
            if (searchRows_) {
              engine::spawn(container_.read(conversationsSearchProvider.notifier()).loadMore(), alive_,
                            "search page");
            } else {
              container_.read(conversationsProvider.notifier()).loadMore();
            }
          },
      .onRefresh = [this]() -> engine::Task<void> {
        // The task is returned and not spawned, so the list can tell when the refresh is done.
        if (searchRows_) return container_.read(conversationsSearchProvider.notifier()).search();
        return container_.read(conversationsProvider.notifier()).refreshed();
      },
      // The last row scrolls clear of the quick-actions button, and of the bar of a compact window.
      .padding = {.bottom = static_cast<int>(theme::adaptiveBottomPadding(*this, true))}});
  widgets::setAutomationId(*list_, "dashboard.list");
  // A row that scrolls away is handed to the next row of its kind, which shows its own conversation in it.
  list_->rows().setRecycling(
      [this](std::size_t i) {
        return i < rows_.size() ? conversationFeedRowKind(rows_[i], !searchRows_) : "";
      },
      [this](Gtk::Widget& row, std::size_t i) {
        return i < rows_.size() && rowFor(rows_[i], !searchRows_, &row);
      });
  updateList(feed, search);
  return list_;
}

void DashboardScreen::renderDetail() {
  const std::optional<ConversationSeed> selected = ref_.read(selectedConversationProvider);
  if (!selected) {
    layout_->setDetail(nullptr);
    return;
  }
  const std::string id = selected->selectionId().value_or("");
  if (layout_->detail() && id == detailId_) return;
  const bool fromActions = selected->openedFromActions();
  // Deleting from inside the detail only clears the selection; the watch on it then calls this
  // method again, which empties the pane.
  ConversationDetailOptions options{
      .embedded = true,
      .onDeleted = [this] { container_.read(selectedConversationProvider.notifier()).set(std::nullopt); }};
  // A conversation opened from the actions goes back there in any layout. Otherwise a back button
  // is needed only where the panes take turns, and there clearing the selection returns to the
  // list; side by side the list is in view already.
  if (fromActions) {
    options.onBack = [this] { context_.router().go(routes::actions.str()); };
  } else if (adaptive::MasterDetailLayout::panesTakeTurns(*layout_)) {
    options.onBack = [this] { container_.read(selectedConversationProvider.notifier()).set(std::nullopt); };
  }
  auto* detail = Gtk::make_managed<ConversationDetailScreen>(texts_, context_, container_, *selected,
                                                             std::move(options));
  widgets::setAutomationId(*detail, "detail-" + id);
  layout_->setDetail(detail);
}

void DashboardScreen::open(const ConversationRow& row) {
  // A wide window shows the conversation in the pane by selecting it, with no change of route. A
  // narrower one pushes a page, which needs an id for its path, so a row without one does nothing
  // there. The seed goes along as the extra, so the page can start from the record the feed
  // already has.
  if (adaptive::isExpandedOrLarger(*this)) {
    container_.read(selectedConversationProvider.notifier()).set(row.seed);
    return;
  }
  const std::optional<std::string> id = conversationIdOf(row.seed.record);
  if (!id) return;
  context_.router().push(routes::conversation(*id), row.seed.asExtra());
}

// The contact comes first and the type second. Both are optional strings, so swapped arguments
// would compile and filter by the wrong thing; an empty optional removes that filter.
void DashboardScreen::setFilters(std::optional<std::string> actor, std::optional<std::string> type) {
  container_.read(conversationsProvider.notifier()).setFilters(std::move(actor), std::move(type));
}

void DashboardScreen::closeSearch() {
  // The focus is released first, because clearing the search can rebuild the header and destroy
  // the field that holds it. The cast gives null while the screen is not inside a window, since
  // get_toplevel() then returns some other widget.
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  container_.read(conversationsSearchProvider.notifier()).clearSearch();
}

namespace {

// What the filter sheet closes with: a type chip or a contact row.
struct FilterPick {
  // A pick sets just one of the two, depending on which callback of the sheet closed it. Closing
  // without a pick gives no FilterPick at all.
  std::optional<std::string> type;
  std::optional<std::string> actor;
};

}  // namespace

void DashboardScreen::showFilterSheet() {
  // The filters are copied when the sheet opens, so the pick is compared with what the sheet
  // showed as current.
  const ConversationsState feed = container_.read(conversationsProvider);
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  // The lambda captures nothing and gets all it needs as parameters. Its closure is a temporary
  // that is gone after this statement, while the coroutine's frame keeps copies of the parameters
  // until the sheet has closed.
  engine::spawn(
      [](DashboardScreen* self, widgets::ModalContext modal, std::optional<std::string> currentType,
         std::optional<std::string> currentActor) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        widgets::BottomSheetOptions options{.title = t.activityFilter()};
        if (currentType || currentActor) {
          options.trailing = [self, &t](engine::DialogHandle handle) -> Gtk::Widget* {
            auto* clear = Gtk::make_managed<Gtk::Button>(t.commonClear());
            theme::setCssClass(*clear, theme::css::kTextButton);
            clear->signal_clicked().connect([self, handle] {
              // The filters are cleared here and the sheet is closed without a value, so the code
              // after the await finds no pick and does not set them again.
              self->setFilters(std::nullopt, std::nullopt);
              handle.close();
            });
            return clear;
          };
        }
        engine::Task<std::optional<FilterPick>> choosing = widgets::showAppBottomSheet<FilterPick>(
            modal,
            [self, currentType, currentActor](engine::DialogHandle handle) -> Gtk::Widget* {
              return feedFilterSheetContent(
                  self->container_, self->texts_, currentType, currentActor,
                  [handle](std::string type) { handle.close(FilterPick{.type = std::move(type)}); },
                  [handle](std::string actor) { handle.close(FilterPick{.actor = std::move(actor)}); });
            },
            std::move(options));
        // Picking the type that is already set changes nothing and starts no new load. With type A
        // set, a pick of B gives B with no contact.
        const std::optional<FilterPick> chosen = co_await std::move(choosing);
        if (!chosen) co_return;
        // A type clears the contact and a contact the type; the chosen contact again clears both.
        if (chosen->type && chosen->type != currentType) self->setFilters(std::nullopt, chosen->type);
        if (chosen->actor)
          self->setFilters(chosen->actor == currentActor ? std::nullopt : chosen->actor, std::nullopt);
      }(this, modal, feed.typeFilter, feed.actorFilter),
      alive_, "filter sheet");
}

void DashboardScreen::deleteWithConfirmation(const std::string& id) {
  // The id is passed on by value, as the coroutine outlives this call and the caller's string.
  engine::spawn(deleteConversation(id), alive_, "delete conversation");
}

engine::Task<void> DashboardScreen::deleteConversation(std::string id) {
  engine::Task<bool> deleting =
      confirmAndDeleteConversation(*this, texts_, context_.router(), container_, id);
  // False means that nothing was deleted, so the selection is left as it is.
  if (!co_await std::move(deleting)) co_return;
  // The selection is read after the await because it may have changed while the question was open.
  // It is cleared only when it is the deleted conversation, so deleting another row leaves the
  // detail pane alone.
  const std::optional<ConversationSeed> selected = container_.read(selectedConversationProvider);
  if (selected && selected->selectionId() == id)
    container_.read(selectedConversationProvider.notifier()).set(std::nullopt);
}

}  // namespace velmora::conversations
