/*
 * Shows the applications connected to the account and its API keys as two lists on one page. Three
 * watches, on the keys, the grants and the writes in progress, each rebuild the whole column, so
 * no row is updated in place and busy labels come from the state read while building. A row's
 * button spawns a coroutine that asks for confirmation, hands the write to the notifier of
 * developerAccessWritesProvider and reports the outcome. Creating and editing a key happen on
 * another route.
 */
#include "clientcore/features/integrations/developer_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <ctime>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/integrations/state/api_key_scopes.h"
#include "clientcore/features/integrations/state/developer_access_providers.h"
#include "clientcore/features/integrations/state/developer_access_writes.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::integrations {
namespace {

// Gives the year in the device's time zone as tm_year, which counts from 1900: 2025 comes back as
// 125. That is enough for comparing two results, but it must not be shown. localtime_r fills the
// local struct, so no static buffer is shared with other callers.
int localYear(utils::UtcInstant when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(when));
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_year;
}

// Wrapping is on unless a caller turns it off, and may then split a long word. The style is handed
// over as the label's colour option, for kMonospace as well.
Gtk::Label* line(const std::string& text, std::string_view style, bool wrap = true) {
  return widgets::makeTextLabel(
      text,
      {.colour = style, .wrap = wrap ? widgets::LabelWrap::wordsAndCharacters : widgets::LabelWrap::none});
}

// A row of the two lists: title, an optional monospace line, the scope line, the meta items side by side,
// and the trailing actions.
Gtk::Widget* credentialRow(const std::string& title, const std::optional<std::string>& mono,
                           const std::string& scopes, const std::vector<std::string>& meta,
                           Gtk::Widget* trailing, const std::string& id) {
  // The row and its parts are managed widgets: the container they are packed into owns them, so
  // the caller must place the returned row.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(16);
  row->set_margin_end(12);
  row->set_margin_top(12);
  row->set_margin_bottom(12);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* heading = line(title, theme::css::kTextPrimary);
  widgets::setAccessibleName(*heading, title);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  // Applications pass no monospace line; for a key it is the prefix, kept unwrapped so that it
  // stays in one piece.
  if (mono) column->pack_start(*line(*mono, theme::css::kMonospace, false), Gtk::PACK_SHRINK);
  if (!scopes.empty()) column->pack_start(*line(scopes, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (!meta.empty()) {
    auto* items = Gtk::make_managed<widgets::WrapBox>(12, 2);
    // Each item wraps between its words once the row is narrower than it (a long date in Arabic or German).
    for (const std::string& item : meta) {
      Gtk::Label* shown = line(item, theme::css::kTextTertiary);
      // Replaces the word-and-character wrapping that line() has just set, which could cut a date
      // within a word. It has to come after line().
      shown->set_line_wrap_mode(Pango::WRAP_WORD);
      items->append(*shown);
    }
    column->pack_start(*items, Gtk::PACK_SHRINK);
  }
  // The text column takes the spare width, which keeps the trailing actions at the end of the row.
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*trailing, Gtk::PACK_SHRINK);
  }
  widgets::setAutomationId(*row, id);
  return row;
}

// Builds the button for one state only. It needs no way to change label later, because a change of
// the write state rebuilds the rows and calls this again with the new busy value.
Gtk::Button* rowAction(const std::string& label, const std::string& busyLabel, bool busy,
                       const std::string& id, std::function<void()> onPressed) {
  auto* text = Gtk::make_managed<Gtk::Label>(busy ? busyLabel : label);
  text->get_style_context()->add_class(std::string(theme::css::kDangerText));
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*text);
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAccessibleName(*button, busy ? busyLabel : label);
  widgets::setAutomationId(*button, id);
  // While busy the button cannot be clicked, so the same row does not start its action twice. The
  // handler is connected in both states.
  button->set_sensitive(!busy);
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

Gtk::Widget* sectionHeading(const std::string& title, const std::string& body) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(title), Gtk::PACK_SHRINK);
  auto* text = line(body, theme::css::kTextSecondary);
  text->set_margin_bottom(8);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// Leaves the year out when both instants fall in the same local year. With now in March 2025, a
// day in May 2025 is shown without its year and one in December 2024 with it. The time zone
// decides at the turn of the year: 23:30 UTC on 31 December 2024 is already 2025 one hour east of
// UTC.
std::string developerMetaDate(utils::UtcInstant when, utils::UtcInstant now) {
  const auto time = std::chrono::time_point_cast<std::chrono::system_clock::duration>(when);
  return localYear(when) == localYear(now) ? i18n::formatShortDate(time)
                                           : i18n::formatShortDateWithYear(time);
}

// The base class is initialised before the members, so the options can still read the texts that
// texts_ takes over afterwards. The callbacks capture this at a point where container_ is not yet
// bound; they must therefore not run until construction is over. Each of the three watches calls
// render, which reads the current state itself and ignores the value passed in.
DeveloperScreen::DeveloperScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->settingsRowDeveloper(),
                                      .automationId = "developer",
                                      .fallbackLocation = routes::settingsSecurity.str(),
                                      .onRefresh =
                                          [this] {
                                            // A refresh drops both lists, since the keys section
                                            // also waits for the grants.
                                            container_.invalidate(apiKeysProvider);
                                            container_.invalidate(oauthGrantsProvider);
                                          },
                                      .actions = {{.label = texts->developerGenerateButton(),
                                                   .icon = widgets::Glyph::plus,
                                                   .onPressed = [this] { createKey(); },
                                                   .automationId = "developer.create"}}}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  column().set_spacing(8);
  engine::watchWidget(ref_, apiKeysProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<APIKey>>&) { render(); });
  engine::watchWidget(ref_, oauthGrantsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<OAuthGrant>>&) { render(); });
  // The rows only read the write state, so this watch is what turns a row busy and back again.
  engine::watchWidget(ref_, developerAccessWritesProvider, GTK_WIDGET(gobj()),
                      [this](const DeveloperAccessWritesState&) { render(); });
  show_all();
}

// Pushes the route without a key; the Edit button of a row pushes the same route with its key, and
// that is the only difference between creating and editing here.
void DeveloperScreen::createKey() { routeContext().router().push(routes::settingsDeveloperNewKey); }

// Replaces the whole content, so pointers to earlier rows must not be kept across a call. The new
// widgets start hidden in GTK 3, hence the show_all at the end.
void DeveloperScreen::render() {
  clearColumn();
  column().pack_start(*grantsSection(), Gtk::PACK_SHRINK);
  column().pack_start(*keysSection(), Gtk::PACK_SHRINK);
  column().show_all();
}

// Builds the applications section from the current value of the grants. An error does not end the
// method: when a list is present beside it, the error view stands above the list. Without a list
// the section ends after the error view or, when there is no error, after a skeleton row.
Gtk::Widget* DeveloperScreen::grantsSection() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<OAuthGrant>> grants = ref_.read(oauthGrantsProvider);
  // Taken once, so that every date in the section is measured against the same instant.
  const utils::UtcInstant now = container_.read(wallClockProvider)();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->pack_start(*sectionHeading(t.developerConnectedAppsTitle(), t.developerConnectedAppsBody()),
                  Gtk::PACK_SHRINK);
  if (grants.hasError()) {
    box->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                        grants.error(), [this] { container_.invalidate(oauthGrantsProvider); }, t,
                        widgets::RecoveryErrorOptions{.errorTitle = t.developerConnectedAppsLoadFailed(),
                                                      .fallbackMessage = t.commonConnectionErrorRetry()}),
                    Gtk::PACK_SHRINK);
  }
  // Points into the local grants, which therefore has to stay in scope while the rows are built.
  const std::vector<OAuthGrant>* list = grants.valueOrNull();
  if (!list) {
    if (!grants.hasError())
      box->pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(1, false), Gtk::PACK_SHRINK);
    return box;
  }
  if (list->empty()) {
    auto* empty = line(t.developerConnectedAppsEmpty(), theme::css::kTextSecondary);
    widgets::setAutomationId(*empty, "developer.apps.empty");
    box->pack_start(*empty, Gtk::PACK_SHRINK);
    return box;
  }
  std::vector<Gtk::Widget*> rows;
  for (const OAuthGrant& grant : *list) {
    std::vector<std::string> meta{t.developerAppConnectedOn(developerMetaDate(grant.grantedAt, now))};
    if (grant.lastSeenAt) meta.push_back(t.developerKeyLastUsedOn(developerMetaDate(*grant.lastSeenAt, now)));
    // A single session adds nothing to the row; from 2 on the count is shown.
    if (grant.activeCount > 1) meta.push_back(t.developerAppSessions(grant.activeCount));
    // The state holds one id for the whole list, so the row whose client id equals it is the busy
    // one.
    const bool busy = ref_.read(developerAccessWritesProvider).disconnectingGrant == grant.clientId;
    // The handler keeps its own copy of the grant, because the list it came from ends with this
    // method.
    Gtk::Widget* action =
        rowAction(t.developerConnectedAppsDisconnect(), t.developerConnectedAppsDisconnecting(), busy,
                  "developer.app.disconnect." + grant.clientId,
                  [this, grant] { engine::spawn(disconnectGrant(grant), alive_, "disconnect app"); });
    rows.push_back(credentialRow(grant.displayName(), std::nullopt, apiKeyScopeList(grant.scopes, t), meta,
                                 action, "developer.app." + grant.clientId));
  }
  box->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                  Gtk::PACK_SHRINK);
  return box;
}

// Sorts a key into one of three cases, revoked first, then expired, then usable, and that order
// matters: a key that is both revoked and expired counts as revoked. A revoked key has a badge and
// no action, an expired one a badge and Revoke, a usable one Revoke and perhaps Edit.
Gtk::Widget* DeveloperScreen::keyRow(const APIKey& key, utils::UtcInstant now) {
  const AppLocalizations& t = *texts_;
  const std::string name = key.name.empty() ? t.developerScreenUnnamedKey() : key.name;
  std::vector<std::string> meta{t.developerKeyCreatedOn(developerMetaDate(key.createdAt, now))};
  if (key.lastUsedAt) meta.push_back(t.developerKeyLastUsedOn(developerMetaDate(*key.lastUsedAt, now)));
  // At most one closing date is added. A key that expired yesterday gets none, as its badge
  // already tells; one that expires tomorrow shows the date, and a revoked one shows the day of
  // its revocation instead.
  if (key.revokedAt) {
    meta.push_back(t.developerKeyRevokedOn(developerMetaDate(*key.revokedAt, now)));
  } else if (key.expiresAt && !key.isExpired(now)) {
    meta.push_back(t.developerKeyExpiresOn(developerMetaDate(*key.expiresAt, now)));
  }
  auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  trailing->set_halign(Gtk::ALIGN_END);
  const bool busy = ref_.read(developerAccessWritesProvider).revokingKey == key.id;
  // A function and not a finished button, so that one is made only in the branches that place it;
  // a revoked row would otherwise leave a managed button without a parent. The click handler
  // inside copies the key, since the reference may be gone by then.
  const auto revokeAction = [&] {
    return rowAction(t.developerRevokeButton(), t.developerRevokingButton(), busy,
                     "developer.key.revoke." + key.id,
                     [this, key] { engine::spawn(revoke(key), alive_, "revoke key"); });
  };
  if (key.revokedAt) {
    trailing->pack_start(*Gtk::make_managed<widgets::AppStatusBadge>(widgets::AppStatusBadgeOptions{
                             .label = t.developerStatusRevoked(), .neutral = true}),
                         Gtk::PACK_SHRINK);
  } else if (key.isExpired(now)) {
    trailing->pack_start(*Gtk::make_managed<widgets::AppStatusBadge>(widgets::AppStatusBadgeOptions{
                             .label = t.developerStatusExpired(),
                             .color = widgets::ThemeColor::role(&theme::AppColors::warning)}),
                         Gtk::PACK_SHRINK);
    trailing->pack_start(*revokeAction(), Gtk::PACK_SHRINK);
  } else {
    // Side by side, or Revoke under Edit where the row cannot hold both beside the key's lines.
    auto* actions = Gtk::make_managed<widgets::WrapBox>(4, 4);
    // Edit depends on this flag of the key, while Revoke is there for each usable key.
    if (key.conditionalScopeEdit) {
      auto* edit = Gtk::make_managed<Gtk::Button>(t.commonEdit());
      edit->get_style_context()->add_class(std::string(theme::css::kTextButton));
      widgets::setAutomationId(*edit, "developer.key.edit." + key.id);
      // Revocation in progress blocks Edit too, so that a key being revoked is not opened for
      // changes.
      edit->set_sensitive(!busy);
      edit->signal_clicked().connect(
          [this, key] { routeContext().router().push(routes::settingsDeveloperNewKey, key); });
      actions->append(*edit);
    }
    actions->append(*revokeAction());
    trailing->pack_start(*actions, Gtk::PACK_SHRINK);
  }
  return credentialRow(name, t.developerScreenApiKeyPrefix(key.prefix), apiKeyScopeList(key.scopes, t), meta,
                       trailing, "developer.key." + key.id);
}

// Builds the keys section, which holds back both its list and its error until the grants have a
// value or an error. While the grants load, keys that are ready or have failed show just the
// skeleton. Once the grants have settled, failed keys show the error view, with the list below it
// if one is present.
Gtk::Widget* DeveloperScreen::keysSection() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<APIKey>> keys = ref_.read(apiKeysProvider);
  const engine::AsyncValue<std::vector<OAuthGrant>> grants = ref_.read(oauthGrantsProvider);
  const utils::UtcInstant now = container_.read(wallClockProvider)();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_margin_top(16);
  box->pack_start(*sectionHeading(t.developerIntroTitle(), t.developerIntroBody()), Gtk::PACK_SHRINK);
  // Both sections appear together: the keys wait for the apps to have an answer.
  const bool grantsSettled = grants.hasValue() || grants.hasError();
  if (grantsSettled && keys.hasError()) {
    box->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                        keys.error(), [this] { container_.invalidate(apiKeysProvider); }, t,
                        widgets::RecoveryErrorOptions{.errorTitle = t.developerLoadFailedTitle(),
                                                      .fallbackMessage = t.commonConnectionErrorRetry()}),
                    Gtk::PACK_SHRINK);
  }
  // Treating unsettled grants as no list sends the method into the same early return as keys that
  // are still loading.
  const std::vector<APIKey>* list = grantsSettled ? keys.valueOrNull() : nullptr;
  if (!list) {
    // The skeleton is left out only when the error view above already stands in its place.
    if (!grantsSettled || !keys.hasError())
      box->pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(1, true), Gtk::PACK_SHRINK);
    return box;
  }
  // An empty list ends the section with its own create button, which does the same as the plus
  // action of the page.
  if (list->empty()) {
    auto* empty = line(t.developerEmptyTitle(), theme::css::kTextSecondary);
    widgets::setAutomationId(*empty, "developer.keys.empty");
    box->pack_start(*empty, Gtk::PACK_SHRINK);
    auto* create = Gtk::make_managed<Gtk::Button>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::plus, 16), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(t.developerGenerateButton()), Gtk::PACK_SHRINK);
    create->add(*content);
    create->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // The button holds a box with a glyph and a label instead of a plain text label, so its
    // accessible name is set by hand.
    widgets::setAccessibleName(*create, t.developerGenerateButton());
    widgets::setAutomationId(*create, "developer.keys.create");
    create->signal_clicked().connect([this] { createKey(); });
    box->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*create), Gtk::PACK_SHRINK);
    return box;
  }
  std::vector<Gtk::Widget*> current;
  std::vector<Gtk::Widget*> revoked;
  // Splits the keys by revocation alone and keeps their order. Of A usable, B revoked and C
  // expired, A and C go to the first card and B to the second.
  for (const APIKey& key : *list) (key.revokedAt ? revoked : current).push_back(keyRow(key, now));
  if (!current.empty())
    box->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(current, widgets::kDividerIndentPlain),
                    Gtk::PACK_SHRINK);
  // The heading comes with the card, so an account without revoked keys shows neither. If all keys
  // are revoked, this is the only card.
  if (!revoked.empty()) {
    auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(t.developerRevokedSection());
    heading->set_margin_top(16);
    box->pack_start(*heading, Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(revoked, widgets::kDividerIndentPlain),
                    Gtk::PACK_SHRINK);
  }
  return box;
}

// Takes the key by value, because the row that started it can be rebuilt while the dialog is open
// or the write runs. Nothing is sent until the user confirms.
engine::Task<void> DeveloperScreen::revoke(APIKey key) {
  // This copy of the pointer keeps the texts alive across the awaits below.
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  // The same fallback as in keyRow, so the dialog names the key as the row does.
  const std::string name = key.name.empty() ? texts->developerScreenUnnamedKey() : key.name;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = texts->developerRevokeConfirmTitleNamed(name),
                                .message = texts->developerRevokeConfirmBody(key.prefix),
                                .confirmLabel = texts->developerRevokeConfirmButton(),
                                .destructive = true};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> revoking = ref_.read(developerAccessWritesProvider.notifier()).revokeKey(key.id);
  // settle turns a failed write into an outcome, so that it can be shown as a notification here
  // instead of leaving the spawned task as an exception.
  const engine::JobOutcome<void> revoked = co_await engine::settle(std::move(revoking));
  if (revoked.failed()) {
    widgets::showApiErrorNotification(*this, *texts, revoked.error());
  } else {
    widgets::AppNotificationOverlay::show(*this, texts->developerRevokeSuccess(), false, true);
  }
}

// Follows the same steps as revoke: confirm, write, settle, notify. The grant is this coroutine's
// own copy, and its client id is what the write receives, so one call is made for the application
// however many sessions its row counts.
engine::Task<void> DeveloperScreen::disconnectGrant(OAuthGrant grant) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{
      .title = texts->developerConnectedAppsDisconnectConfirmTitle(grant.displayName()),
      .message = texts->developerConnectedAppsDisconnectConfirmBody(grant.displayName()),
      .confirmLabel = texts->developerConnectedAppsDisconnectConfirmButton(),
      .destructive = true};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  // Declining ends the task before the notifier is touched, so the row does not turn busy and no
  // notification appears.
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> disconnecting =
      ref_.read(developerAccessWritesProvider.notifier()).disconnectGrant(grant.clientId);
  const engine::JobOutcome<void> disconnected = co_await engine::settle(std::move(disconnecting));
  if (disconnected.failed()) {
    widgets::showApiErrorNotification(*this, *texts, disconnected.error());
  } else {
    widgets::AppNotificationOverlay::show(*this, texts->developerConnectedAppsDisconnected(), false, true);
  }
}

}  // namespace velmora::integrations
