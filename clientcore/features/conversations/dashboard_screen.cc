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
#include "clientcore/core/models/velmora_capability_visuals.h"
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
#include "clientcore/core/widgets/search/search_bar_binding.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "clientcore/features/conversations/state/contact_check.h"
#include "clientcore/features/conversations/state/feed_types.h"
#include "clientcore/features/conversations/widgets/actor_filter_section.h"
#include "clientcore/features/conversations/widgets/collected_data_panel.h"
#include "clientcore/features/conversations/widgets/conversation_delete.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/router/route_location.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;
using theme::TextRole;

constexpr std::array<std::string_view, 7> kSheetTypes = {
    "ai_talk",   "inbound_ai_answered", "inbound_calls", "outbound_calls",
    "job_calls", "voice_notes",         "voice_mail"};

widgets::Glyph glyphOf(IconGlyph icon) {
  const auto glyph = static_cast<widgets::Glyph>(static_cast<std::uint32_t>(icon.codePoint));
  const auto& all = widgets::allGlyphs();
  return std::find(all.begin(), all.end(), glyph) != all.end() ? glyph : widgets::Glyph::chatCircle;
}

Gtk::Label* line(const std::string& text, TextRole role, std::string_view colour, int lines = 1) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  theme::applyTextRole(*label, role);
  theme::setCssClass(*label, colour);
  if (lines > 1) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_lines(lines);
  }
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

// Colours `widget` with `colour` for as long as it lives, following the palette.
void tint(Gtk::Widget& widget, widgets::ThemeColor colour) {
  auto* watch = new engine::Subscription(widgets::followPalette(
      widget, [&widget, colour](const theme::AppColors& colors, theme::Brightness brightness) {
        widgets::setWidgetCss(widget, "color: " + colour.resolve(colors, brightness).css() + ";");
      }));
  widget.set_data("velmora-tint", watch, [](void* data) { delete static_cast<engine::Subscription*>(data); });
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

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
  widgets::setAutomationId(*this, "dashboard");
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  pack_start(bannerSlot_, Gtk::PACK_SHRINK);
  layout_ = Gtk::make_managed<adaptive::MasterDetailLayout>(
      master_, texts_->masterDetailLayoutSelectAnItemToViewDetails(), texts_->commonClose());
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);

  // The filter sheet's contacts are loaded again for each visit of the feed.
  container_.invalidate(actorsProvider(kConversationActorsKind));
  engine::watchWidget(ref_, conversationsProvider, GTK_WIDGET(gobj()), [this](const ConversationsState&) {
    renderHeader();
    renderList();
  });
  engine::watchWidget(ref_, conversationsSearchProvider, GTK_WIDGET(gobj()),
                      [this](const ConversationsSearchState&) {
                        renderHeader();
                        renderList();
                      });
  engine::watchWidget(ref_, selectedConversationProvider, GTK_WIDGET(gobj()), [this](const json&) {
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
  if (handoff_) {
    recordFirstResult(FirstRunEvent::firstResultShown);
    engine::spawn(checkNotificationPrompt(), alive_, "notification prompt");
  }

  source_ = source;
  // Opening the view refreshes the feed, or switches it to the source's type.
  const std::string now = context_.router().location();
  if (!handoff_ && FirstResultHandoff::fromUri(now)) {
    followLocation(now);
  } else {
    scheduleActivityRefresh(activitySourceOf(handoff_, source));
  }
  locations_ = context_.router().locationChanges().listen(
      [this](const std::string& location) { followLocation(location); });
  show_all();
}

DashboardScreen::~DashboardScreen() = default;

void DashboardScreen::recordFirstResult(FirstRunEvent event) {
  if (!handoff_) return;
  const VelmoraCapability capability = handoff_->capability();
  recordFirstRunEvent(container_, event, capability, {capability});
}

void DashboardScreen::scheduleActivityRefresh(std::optional<std::string> activity) {
  Glib::signal_idle().connect_once(
      sigc::track_obj(
          [this, activity] {
            const ConversationsState state = container_.read(conversationsProvider);
            if (activity) {
              container_.read(selectedConversationProvider.notifier()).set(nullptr);
              if (state.typeFilter != activity || state.actorFilter) {
                setFilters(std::nullopt, activity);
                return;
              }
            }
            if (state.firstLoad()) return;
            container_.read(conversationsProvider.notifier()).refresh();
          },
          *this),
      Glib::PRIORITY_DEFAULT_IDLE);
}

void DashboardScreen::followLocation(const std::string& location) {
  const engine::RouteLocation parsed = engine::RouteLocation::parse(location);
  if (parsed.path() != routes::dashboard.str()) return;
  const std::optional<FirstResultHandoff> handoff = FirstResultHandoff::fromUri(location);
  std::optional<std::string> source;
  for (const auto& [name, value] : parsed.query())
    if (name == "source" && !source) source = value;
  const bool newHandoff = handoff && (!handoff_ || *handoff != *handoff_);
  const bool newSource = source && source != source_;
  handoff_ = handoff;
  source_ = source;
  if (showBanner_ != handoff.has_value() || newHandoff) {
    showBanner_ = handoff.has_value();
    showNotificationPrompt_ = false;
    renderBanner();
    if (newHandoff) {
      recordFirstResult(FirstRunEvent::firstResultShown);
      engine::spawn(checkNotificationPrompt(), alive_, "notification prompt");
    }
  }
  if (newHandoff || newSource) scheduleActivityRefresh(activitySourceOf(handoff, source));
}

void DashboardScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  const ConversationsState feed = ref_.read(conversationsProvider);
  const ConversationsSearchState search = ref_.read(conversationsSearchProvider);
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
  const std::optional<std::string> next = nextShortcutType(feed.typeFilter);
  widgets::ActivityHeaderOptions options{
      .view = 0,
      .onSearch =
          [this] {
            const ConversationsSearchState now = container_.read(conversationsSearchProvider);
            if (!now.isExpanded && !now.hasFilters()) {
              container_.read(conversationsSearchProvider.notifier()).setExpanded(true);
            } else {
              closeSearch();
            }
          },
      .onShortcut =
          [this] {
            const ConversationsState now = container_.read(conversationsProvider);
            closeSearch();
            setFilters(now.actorFilter, nextShortcutType(now.typeFilter));
          },
      .shortcutIcon =
          feed.typeFilter ? glyphOf(conversationTypeIcon(*feed.typeFilter)) : widgets::Glyph::chatsCircle,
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

void DashboardScreen::renderBanner() {
  const AppLocalizations& t = *texts_;
  widgets::clear(bannerSlot_);
  if (!showBanner_ || !handoff_) return;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* done = widgets::makeGlyph(widgets::Glyph::checkCircle, 24);
  theme::setCssClass(*done, theme::css::kSuccessText);
  row->pack_start(*done, Gtk::PACK_SHRINK);
  auto* title = line(t.firstRunResultReadyTitle(), TextRole::titleSmall, theme::css::kTextPrimary);
  widgets::setAutomationId(*title, "first_result.banner.title");
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* close = Gtk::make_managed<Gtk::Button>();
  close->add(*widgets::makeGlyph(widgets::Glyph::close, 20));
  theme::setCssClass(*close, theme::css::kIconButton);
  close->set_tooltip_text(t.commonClose());
  widgets::setAccessibleName(*close, t.commonClose());
  widgets::setAutomationId(*close, "first_result.banner.close");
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
    prompt->add(*line(t.firstRunNotificationsPrompt(), TextRole::bodyMedium, theme::css::kTextSecondary));
    auto* enable = Gtk::make_managed<Gtk::Button>(t.onboardingNotifPermissionRequiredTitle());
    theme::setCssClass(*enable, theme::css::kOutlinedButton);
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
  if (requestingNotifications_) co_return;
  requestingNotifications_ = true;
  renderBanner();
  engine::Task<NotificationPermissionResult> asking =
      container_.read(notificationPermissionProvider)->request();
  const engine::JobOutcome<NotificationPermissionResult> outcome = co_await engine::settle(std::move(asking));
  // A request that fails counts as refused.
  const NotificationPermissionResult result =
      outcome.failed() ? NotificationPermissionResult::denied : outcome.value();
  const bool granted = result == NotificationPermissionResult::granted;
  container_.read(firstResultNotificationStatusProvider)->setLastKnownGranted(granted);
  recordFirstResult(granted ? FirstRunEvent::notificationsGranted : FirstRunEvent::notificationsDeclined);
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

Gtk::Widget* DashboardScreen::rowFor(const json& record, bool deletable) {
  const AppLocalizations& t = *texts_;
  const std::string id = textAt(record, "ConversationId").value_or("");
  const std::string title =
      conversationTitle(record).empty() ? t.conversationDetailTitleFallback() : conversationTitle(record);
  const ConversationSummaryState state = conversationSummaryState(record);
  std::string summary;
  switch (state) {
    case ConversationSummaryState::ready:
      // The service writes the summary in Markdown: the preview reads its text, not its marks.
      summary = utils::markdownPlainText(textAt(record, "TranscriptSummary").value_or(""));
      break;
    case ConversationSummaryState::pending:
      summary = t.conversationSummaryInProgress();
      break;
    case ConversationSummaryState::unavailable:
      summary = t.conversationSummaryUnavailable();
      break;
    case ConversationSummaryState::none:
      summary = t.dashboardScreenNoSummaryAvailable();
      break;
  }
  std::string meta;
  if (const auto actor = conversationActor(record)) {
    const ContactInfo contact = getContactInfo(*actor, contactsCacheNameResolver(container_));
    meta = contact.phone ? "\u2066" + contact.displayName + "\u2069" : contact.displayName;
  }
  if (const auto at = conversationCreatedAt(record)) {
    const i18n::FormatScope scope = widgets::formatScopeOf(t);
    const std::string when = i18n::formatRelativeListTime(
        scope, std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
    meta = meta.empty() ? when : meta + " \u00b7 " + when;
  }

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  content->set_margin_start(16);
  content->set_margin_end(16);
  content->set_margin_top(12);
  content->set_margin_bottom(12);
  const std::optional<ConversationKind> kind = conversationKindOf(record);
  Gtk::Image* icon =
      widgets::makeGlyph(kind ? glyphOf(conversationKindIcon(*kind)) : widgets::Glyph::phone, 24);
  icon->set_size_request(28, -1);
  icon->set_valign(Gtk::ALIGN_START);
  const AppIconTone tone = kind ? conversationKindTone(*kind) : AppIconTone::blue;
  tint(*icon, widgets::ThemeColor::tone(tone));
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*line(title, TextRole::titleSmall, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
  auto* summaryRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (state == ConversationSummaryState::pending || state == ConversationSummaryState::unavailable) {
    Gtk::Image* mark = widgets::makeGlyph(
        state == ConversationSummaryState::pending ? widgets::Glyph::clock : widgets::Glyph::warningCircle,
        14);
    theme::setCssClass(*mark, theme::css::kTextTertiary);
    summaryRow->pack_start(*mark, Gtk::PACK_SHRINK);
  }
  const bool twoLines = state == ConversationSummaryState::ready || state == ConversationSummaryState::none;
  summaryRow->pack_start(
      *line(summary, TextRole::bodyMedium,
            state == ConversationSummaryState::ready ? theme::css::kTextSecondary : theme::css::kTextTertiary,
            twoLines ? 2 : 1),
      Gtk::PACK_EXPAND_WIDGET);
  texts->pack_start(*summaryRow, Gtk::PACK_SHRINK);
  if (!meta.empty())
    texts->pack_start(*line(meta, TextRole::bodySmall, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  if (lower(textAt(record, "conversation_type").value_or("")) == "inbound_ai_answered") {
    const std::string outcome = textAt(record, "outcome").value_or("");
    if (!outcome.empty()) {
      auto* badge = Gtk::make_managed<InboundOutcomeBadge>(t, outcome);
      badge->set_margin_top(4);
      texts->pack_start(*badge, Gtk::PACK_SHRINK);
    }
  }
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, 20);
  theme::setCssClass(*chevron, theme::css::kTextTertiary);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*chevron, Gtk::PACK_SHRINK);

  auto* target = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*target, theme::css::kListTile);
  target->add(*content);
  target->setRole(widgets::TapTarget::Role::button);
  const json selected = ref_.read(selectedConversationProvider);
  const bool isSelected =
      adaptive::isExpandedOrLarger(*this) && !id.empty() && textAt(selected, "ConversationId") == id;
  theme::setCssClass(*target, "selected", isSelected);
  target->setSelectedState(isSelected ? std::optional<bool>(true) : std::nullopt);
  widgets::setAccessibleName(*target, title);
  widgets::setAccessibleDescription(*target, summary + (meta.empty() ? "" : "\n" + meta));
  target->setOnTap([this, record] { open(record); });
  widgets::setAutomationId(*target, "dashboard.row." + id);
  if (deletable && !id.empty()) {
    target->signal_key_press_event().connect(
        [this, id](GdkEventKey* event) {
          if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
          deleteWithConfirmation(id);
          return true;
        },
        false);
    target->add_events(Gdk::BUTTON_PRESS_MASK);
    target->signal_button_press_event().connect(
        [this, id](GdkEventButton* event) {
          if (event->button != 3) return false;
          auto* menu = Gtk::make_managed<Gtk::Menu>();
          auto* remove = Gtk::make_managed<Gtk::MenuItem>(texts_->dashboardScreenDeleteConversationConfirm());
          remove->signal_activate().connect([this, id] { deleteWithConfirmation(id); });
          menu->append(*remove);
          menu->attach_to_widget(*this);
          menu->show_all();
          menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
          return true;
        },
        false);
  }
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->pack_start(*target, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  theme::setCssClass(*divider, theme::css::kRowDivider);
  divider->set_margin_start(60);
  holder->pack_start(*divider, Gtk::PACK_SHRINK);
  holder->show_all();
  return holder;
}

void DashboardScreen::takeRows(std::vector<json> rows, bool searching, const std::string& selectedId) {
  // rowFor marks the selected row only where the detail pane stands beside the list.
  const bool marks = adaptive::isExpandedOrLarger(*this);
  std::vector<RowLook> looks;
  looks.reserve(rows.size());
  for (const json& record : rows) {
    std::string id = textAt(record, "ConversationId").value_or("");
    const bool selected = marks && !id.empty() && id == selectedId;
    looks.push_back({std::move(id), &record, selected, !searching});
  }
  // The rows of the list shown that look as they did stay: a next page adds its rows, a new conversation its
  // own, another selection builds the two rows it marks and unmarks.
  if (list_)
    list_->rows().apply(
        widgets::rowChanges(looks_, looks, [](const RowLook& look) { return std::string_view(look.id); }));
  // The looks point into the rows' buffer, which moves with them.
  rows_ = std::move(rows);
  looks_ = std::move(looks);
  searchRows_ = searching;
}

// The checklist shows once the profile has loaded (its data is not used): the skeleton while it first
// loads, the error view while it failed with no earlier profile, the steps otherwise.
std::string DashboardScreen::checklistMode() {
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  if (profile.hasValue()) return "checklist";
  if (profile.hasError() && !profile.isLoading()) return "checklist-error";
  return "checklist-loading";
}

Gtk::Widget* DashboardScreen::checklist() {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_bottom(24);
  widgets::setAutomationId(*column, "dashboard.checklist");
  column->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                         .title = t.activityEmptyTitle(),
                         .message = t.activityEmptyMessage(),
                         .actionLabel = t.activityEmptyOpenBuild(),
                         .onAction = [this] { context_.router().go(routes::build.str()); }}),
                     Gtk::PACK_SHRINK);
  auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(t.activitySetupTitle());
  widgets::markHeading(heading->titleView());
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  const auto subscriptions = ref_.read(subscriptionsProvider);
  const auto registered = ref_.read(registeredNumbersProvider);
  const auto aiNumbers = ref_.read(aiNumbersProvider);
  const bool plan = subscriptions.valueOrNull() && subscriptions.valueOrNull()->hasEntitledPaidPlan();
  const bool number = registered.valueOrNull() && !registered.valueOrNull()->registeredNumbers.empty();
  std::string dialIn;
  if (const AINumbersData* numbers = aiNumbers.valueOrNull())
    if (const auto entry = numbers->defaultNumber()) dialIn = entry->number;
  const engine::AsyncValue<bool> contactCheck = ref_.read(contactCheckProvider);
  const bool saved = contactCheck.valueOrNull() && *contactCheck.valueOrNull();
  struct Step {
    widgets::Glyph icon;
    std::string title;
    bool done;
    std::function<void()> tap;
  };
  const std::vector<Step> steps = {
      {widgets::Glyph::creditCard, t.workflowChoosePlan(), plan,
       [this] { context_.router().go("/profile?tab=1"); }},
      {widgets::Glyph::phone, t.dashboardScreenStepRegisterNumberTitle(), number,
       [this] { context_.router().go("/profile?tab=2"); }},
      {widgets::Glyph::addressBook, t.dashboardScreenStepAddAiContactTitle(), saved,
       [this] { context_.router().go("/profile?tab=0"); }},
      {widgets::Glyph::headset, t.dashboardScreenStepStartTalkingTitle(), false,
       [this, dialIn] {
         if (dialIn.empty()) {
           widgets::AppNotificationOverlay::show(*this,
                                                 texts_->dashboardDashboardscreenNoAiNumberAvailableYet());
           return;
         }
         // No program on this desktop takes a tel: link: the app's own softphone dials the assistant.
         widgets::callWithSoftphone(*this, container_, *texts_, dialIn);
       }},
  };
  std::vector<Gtk::Widget*> rows;
  for (const Step& step : steps) {
    Gtk::Widget* trailing = nullptr;
    if (step.done) {
      auto* doneRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      Gtk::Image* mark = widgets::makeGlyph(widgets::Glyph::check, 16);
      theme::setCssClass(*mark, theme::css::kSuccessText);
      doneRow->pack_start(*mark, Gtk::PACK_SHRINK);
      doneRow->pack_start(*line(t.activitySetupStepDone(), TextRole::labelMedium, theme::css::kSuccessText),
                          Gtk::PACK_SHRINK);
      trailing = doneRow;
    }
    rows.push_back(
        Gtk::make_managed<widgets::AppListTile>(t, widgets::AppListTileOptions{.icon = step.icon,
                                                                               .title = step.title,
                                                                               .trailing = trailing,
                                                                               .chevron = !step.done,
                                                                               .onTap = step.tap}));
  }
  column->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  return column;
}

void DashboardScreen::renderList() {
  const AppLocalizations& t = *texts_;
  const ConversationsState feed = ref_.read(conversationsProvider);
  const ConversationsSearchState search = ref_.read(conversationsSearchProvider);
  const bool searching = search.hasFilters();
  std::string mode;
  std::vector<json> rows;
  if (searching) {
    for (const ConversationSearchResult& hit : search.results) rows.push_back(hit.toConversationRecord());
    if (search.isLoading && rows.empty())
      mode = "loading";
    else if (search.error && rows.empty())
      mode = "search-error";
    else if (rows.empty())
      mode = "search-empty";
    else
      mode = "search";
  } else {
    rows = feed.items();
    if (rows.empty() && feed.firstLoad())
      mode = "loading";
    else if (rows.empty() && feed.error())
      mode = "error";
    else if (rows.empty() && (feed.typeFilter || feed.actorFilter))
      mode = feed.isLoading() ? "loading" : "filtered-empty";
    else if (rows.empty() && feed.isLoading())
      mode = "loading";
    else if (rows.empty())
      mode = checklistMode();
    else
      mode = "feed";
  }
  const bool listMode = mode == "feed" || mode == "search";
  const json selected = ref_.read(selectedConversationProvider);
  const std::string selectionKey = textAt(selected, "ConversationId").value_or("");
  if (listMode && list_ && listMode_ == mode) {
    takeRows(std::move(rows), searching, selectionKey);
    if (searching) {
      list_->update(rows_.size(), search.hasMore && search.nextCursor, search.isLoadingMore);
    } else {
      list_->update(rows_.size(), feed.hasMore(), feed.isLoading() && !feed.isRefreshing(),
                    feed.list.nextPageError);
    }
    layout_->setSinglePane(false);
    return;
  }
  listMode_ = mode;
  list_ = nullptr;
  takeRows(std::move(rows), searching, selectionKey);
  widgets::clear(master_);
  Gtk::Widget* content = nullptr;
  if (mode == "loading") {
    content = Gtk::make_managed<widgets::DashboardSkeleton>();
  } else if (mode == "error" || mode == "search-error") {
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
    const std::string query = search.fullTextQuery;
    if (mode == "search-empty" && !utils::trimWhiteSpace(query).empty()) {
      empty.title = t.activitySearchNoResults(query);
    }
    if (mode == "filtered-empty") {
      empty.actionLabel = t.commonClearFilters();
      empty.onAction = [this] { setFilters(std::nullopt, std::nullopt); };
    }
    content = Gtk::make_managed<widgets::EmptyState>(std::move(empty));
  } else if (mode == "checklist-loading") {
    content = Gtk::make_managed<widgets::DashboardSkeleton>();
    widgets::setAutomationId(*content, "dashboard.checklist.loading");
  } else if (mode == "checklist-error") {
    content = Gtk::make_managed<widgets::RecoveryErrorView>(
        ref_.read(profileProvider).error(), [this] { container_.invalidate(profileProvider); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.activitySetupLoadFailed(),
                                      .padding = widgets::Insets::all(16)});
    widgets::setAutomationId(*content, "dashboard.checklist.error");
  } else if (mode == "checklist") {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*checklist());
    content = scroller;
  } else {
    list_ = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
        .itemBuilder = [this](std::size_t i) -> Gtk::Widget* {
          return i < rows_.size() ? rowFor(rows_[i], !searchRows_) : Gtk::make_managed<Gtk::Box>();
        },
        .onLoadMore =
            [this] {
              if (searchRows_) {
                engine::spawn(container_.read(conversationsSearchProvider.notifier()).loadMore(), alive_,
                              "search page");
              } else {
                container_.read(conversationsProvider.notifier()).loadMore();
              }
            },
        .onRefresh = [this]() -> engine::Task<void> {
          if (searchRows_) return container_.read(conversationsSearchProvider.notifier()).search();
          return container_.read(conversationsProvider.notifier()).refreshed();
        },
        // The last row scrolls clear of the quick-actions button, and of the bar of a compact window.
        .padding = {.bottom = static_cast<int>(theme::adaptiveBottomPadding(*this, true))}});
    widgets::setAutomationId(*list_, "dashboard.list");
    if (searching) {
      list_->update(rows_.size(), search.hasMore && search.nextCursor, search.isLoadingMore);
    } else {
      list_->update(rows_.size(), feed.hasMore(), feed.isLoading() && !feed.isRefreshing(),
                    feed.list.nextPageError);
    }
    content = list_;
  }
  detailId_ = selectionKey;
  master_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  master_.show_all();
  const bool single = searching ? (rows_.empty() && !search.isLoading) : (mode != "feed");
  layout_->setSinglePane(single);
  layout_->setPlaceholder(mode == "loading" ? Gtk::make_managed<Gtk::Box>() : nullptr);
  if (!rows_.empty() && !searching) {
    layout_->setOnDetailMissing([this] {
      const json now = container_.read(selectedConversationProvider);
      const ConversationsState state = container_.read(conversationsProvider);
      if (now.is_null() && !state.items().empty())
        container_.read(selectedConversationProvider.notifier()).set(state.items().front());
    });
  } else {
    layout_->setOnDetailMissing(nullptr);
  }
}

void DashboardScreen::renderDetail() {
  const json selected = ref_.read(selectedConversationProvider);
  if (selected.is_null()) {
    layout_->setDetail(nullptr);
    return;
  }
  const std::string id = textAt(selected, "ConversationId").value_or("");
  if (layout_->detail() && id == detailId_) return;
  const bool fromActions = selected.value("_openedFromActions", false);
  ConversationDetailOptions options{.embedded = true, .onDeleted = [this] {
                                      container_.read(selectedConversationProvider.notifier()).set(nullptr);
                                    }};
  if (fromActions) {
    options.onBack = [this] { context_.router().go(routes::actions.str()); };
  } else if (adaptive::MasterDetailLayout::panesTakeTurns(*layout_)) {
    options.onBack = [this] { container_.read(selectedConversationProvider.notifier()).set(nullptr); };
  }
  auto* detail =
      Gtk::make_managed<ConversationDetailScreen>(texts_, context_, container_, selected, std::move(options));
  widgets::setAutomationId(*detail, "detail-" + id);
  layout_->setDetail(detail);
}

void DashboardScreen::open(const json& record) {
  if (adaptive::isExpandedOrLarger(*this)) {
    container_.read(selectedConversationProvider.notifier()).set(record);
    return;
  }
  const std::optional<std::string> id = conversationIdOf(record);
  if (!id) return;
  context_.router().push(routes::conversation(*id), record);
}

void DashboardScreen::setFilters(std::optional<std::string> actor, std::optional<std::string> type) {
  container_.read(conversationsProvider.notifier()).setFilters(std::move(actor), std::move(type));
}

void DashboardScreen::closeSearch() {
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  container_.read(conversationsSearchProvider.notifier()).clearSearch();
}

namespace {

// What the filter sheet closes with: a type chip or a contact row.
struct FilterPick {
  std::optional<std::string> type;
  std::optional<std::string> actor;
};

}  // namespace

void DashboardScreen::showFilterSheet() {
  const ConversationsState feed = container_.read(conversationsProvider);
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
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
              self->setFilters(std::nullopt, std::nullopt);
              handle.close();
            });
            return clear;
          };
        }
        engine::Task<std::optional<FilterPick>> choosing = widgets::showAppBottomSheet<FilterPick>(
            modal,
            [self, currentType, currentActor, &t](engine::DialogHandle handle) -> Gtk::Widget* {
              auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
              column->set_margin_start(16);
              column->set_margin_end(16);
              column->set_margin_bottom(16);
              auto* heading =
                  line(t.dashboardDashboardscreenByType(), TextRole::titleSmall, theme::css::kTextPrimary);
              widgets::markHeading(*heading);
              column->pack_start(*heading, Gtk::PACK_SHRINK);
              auto* chips = Gtk::make_managed<Gtk::FlowBox>();
              chips->set_selection_mode(Gtk::SELECTION_NONE);
              chips->set_column_spacing(8);
              chips->set_row_spacing(8);
              for (std::string_view type : kSheetTypes) {
                const std::optional<ConversationKind> kind = conversationKindForType(type);
                auto* chip = Gtk::make_managed<widgets::AppChip>(
                    t, widgets::AppChipOptions{
                           .label = typeLabel(t, std::string(type)),
                           .icon = kind ? glyphOf(conversationKindIcon(*kind)) : widgets::Glyph::phone,
                           .selected = currentType == std::string(type),
                           .onTap = [handle, type] { handle.close(FilterPick{.type = std::string(type)}); }});
                widgets::setAutomationId(*chip, "dashboard.filter.type." + std::string(type));
                chips->add(*chip);
              }
              column->pack_start(*chips, Gtk::PACK_SHRINK);
              auto* actors = Gtk::make_managed<ActorFilterSection>(
                  self->container_, self->texts_, currentActor,
                  [handle](std::string actor) { handle.close(FilterPick{.actor = std::move(actor)}); });
              actors->set_margin_top(8);
              column->pack_start(*actors, Gtk::PACK_SHRINK);
              column->show_all();
              return column;
            },
            std::move(options));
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
  engine::spawn(deleteConversation(id), alive_, "delete conversation");
}

engine::Task<void> DashboardScreen::deleteConversation(std::string id) {
  engine::Task<bool> deleting =
      confirmAndDeleteConversation(*this, texts_, context_.router(), container_, id);
  if (!co_await std::move(deleting)) co_return;
  const json selected = container_.read(selectedConversationProvider);
  if (textAt(selected, "ConversationId") == id)
    container_.read(selectedConversationProvider.notifier()).set(nullptr);
}

bool DashboardScreen::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_F5) {
    container_.invalidate(actorsProvider(kConversationActorsKind));
    container_.read(conversationsProvider.notifier()).refresh();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

}  // namespace velmora::conversations
