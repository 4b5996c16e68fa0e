/*
 * Builds the integrations page from four watched providers, with account cards above a list of MCP
 * server rows, and runs the connect, setting and disconnect flows behind the account buttons. Any
 * change in a watched provider leads to one render, which rebuilds the account part and the footer
 * from scratch but applies only the differences to the server list. The row callbacks read
 * shownApps_ by index, so render replaces that list before the rows are updated. Per-provider
 * flags hold whether a section is expanded and whether a sign-in is starting, while saving and
 * disconnecting are read from the shared writes provider. The flows are coroutines that settle
 * failures into notifications.
 */
#include "clientcore/features/integrations/integrations_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <string_view>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/integrations/state/integration_account_writes.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/integrations/state/mcp_server_actions.h"
#include "clientcore/features/integrations/widgets/integration_authorization_handoff.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::integrations {
namespace {

using namespace std::chrono_literals;

Gtk::Widget* divider() {
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  return line;
}

}  // namespace

// The base is constructed first, so it reads texts before the pointer is moved into texts_, and
// actions_ is given texts_ because texts is empty by then. The refresh and add callbacks capture
// this while container_ and actions_ do not exist yet, so they must only be stored during
// construction, never called.
IntegrationsScreen::IntegrationsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                       engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->mcpServersTitle(),
                                      .automationId = "integrations",
                                      .fallbackLocation = routes::settings.str(),
                                      .onRefresh =
                                          [this] {
                                            container_.invalidate(profileProvider);
                                            container_.invalidate(mcpServersProvider);
                                          },
                                      .actions = {{.label = texts->mcpServersAdd(),
                                                   .icon = widgets::Glyph::plus,
                                                   .onPressed = [this] { actions_.addServer(); },
                                                   .automationId = "integrations.add-server"}}}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      actions_(texts_, container, *this, context.router()) {
  column().set_spacing(8);
  // Shown by render alone: an empty one would still take the column's spacing.
  before_.set_no_show_all(true);
  after_.set_no_show_all(true);
  // The rows are made on request: the callback gets a position and looks it up in shownApps_, so
  // the positions known to this widget and that list have to agree whenever it asks.
  apps_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return appRow(index); });
  // A server's row that scrolls away is handed to the next server's row of its kind, which shows its own
  // server in it.
  apps_->setRecycling([this](std::size_t index) { return appKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindApp(row, index); });
  widgets::setAutomationId(*apps_, "integrations.apps");
  apps_->set_no_show_all(true);
  column().pack_start(before_, Gtk::PACK_SHRINK);
  column().pack_start(*apps_, Gtk::PACK_SHRINK);
  column().pack_start(after_, Gtk::PACK_SHRINK);
  // All four watches ignore the value they are handed and call the same render, which reads the
  // current state itself. A render therefore can't mix a fresh value from one provider with a
  // remembered one from another.
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>&) { render(); });
  engine::watchWidget(ref_, mcpServersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<MCPServer>>&) { render(); });
  engine::watchWidget(ref_, integrationAccountWritesProvider, GTK_WIDGET(gobj()),
                      [this](const IntegrationAccountWritesState&) { render(); });
  engine::watchWidget(ref_, mcpServerActionsProvider, GTK_WIDGET(gobj()),
                      [this](const McpServerActionsState&) { render(); });
  show_all();
}

// Safe to call as often as wanted: it depends only on the providers, flags and actions_, and
// leaves nothing behind in before_ or after_. Pointers to widgets inside those two boxes must not
// be kept across a call, since both are emptied here.
void IntegrationsScreen::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  widgets::clear(before_);
  widgets::clear(after_);
  Gtk::Box& box = before_;
  std::vector<AppLook> looks;
  const BasicProfile* person = profile.valueOrNull();
  // Without any profile value the page shows either the error or the skeletons, and looks stays
  // empty. The diff below then removes every app row, even if the servers have already loaded.
  if (!person) {
    if (profile.hasError()) {
      box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         profile.error(), [this] { container_.invalidate(profileProvider); }, t),
                     Gtk::PACK_SHRINK);
    } else {
      auto* accounts = Gtk::make_managed<widgets::ListRowSkeleton>(3);
      widgets::setAutomationId(*accounts, "integrations.loading");
      box.pack_start(*accounts, Gtk::PACK_SHRINK);
      auto* apps = Gtk::make_managed<widgets::ListRowSkeleton>(1);
      apps->set_margin_top(24);
      box.pack_start(*apps, Gtk::PACK_SHRINK);
    }
  } else {
    // A failed reload keeps the accounts it had on screen, with the failure and its Retry above them.
    if (profile.hasError()) {
      auto* failure = Gtk::make_managed<widgets::RecoveryErrorView>(
          profile.error(), [this] { container_.invalidate(profileProvider); }, t);
      widgets::setAutomationId(*failure, "integrations.failed");
      box.pack_start(*failure, Gtk::PACK_SHRINK);
    }
    box.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.integrationsSectionAccounts()),
                   Gtk::PACK_SHRINK);
    std::vector<Gtk::Widget*> sections;
    for (IntegrationProvider provider : kIntegrationProviders)
      sections.push_back(accountSection(provider, *person));
    // Each account leads with its provider's mark, as each app leads with its icon: both cards divide their
    // rows under the titles.
    box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(sections, widgets::kDividerIndentWithIcons),
                   Gtk::PACK_SHRINK);
    box.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.integrationsAccountsHint()),
                   Gtk::PACK_SHRINK);
    auto* apps = Gtk::make_managed<widgets::AppSectionHeader>(t.integrationsSectionApps());
    apps->set_margin_top(24);
    box.pack_start(*apps, Gtk::PACK_SHRINK);
    // Looks are gathered only once a profile exists, so the apps card never appears before the
    // accounts card above it.
    looks = appLooks();
    after_.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.integrationsAppsHint()),
                      Gtk::PACK_SHRINK);
  }
  // The tiles that look as they did, in the same place of the card, stay.
  std::vector<std::pair<AppLook, widgets::GroupedPlace>> next = widgets::withGroupedPlaces(looks);
  // Rows are matched by key, and each entry pairs the look with its place in the card. With
  // servers a and b the keys are server:a, server:b, add; a failed reload puts retry in front, so
  // server:a moves from index 0 to 1 and is no longer the first row of the card.
  const widgets::RowChanges changes = widgets::rowChanges(
      shownApps_, next, [](const auto& look) { return std::string_view(look.first.key); });
  // The new list has to be in place before apply, because appRow, appKind and rebindApp answer
  // from shownApps_ with the new indexes.
  shownApps_ = std::move(next);
  apps_->apply(changes);
  apps_->set_visible(!shownApps_.empty());
  // Both boxes are excluded from show_all, so their fresh children have to be shown here one by
  // one. A box without children is hidden, as after_ is while there is no profile, and so takes no
  // spacing in the column.
  for (Gtk::Box* slot : {&before_, &after_}) {
    for (Gtk::Widget* child : slot->get_children()) child->show_all();
    slot->set_visible(!slot->get_children().empty());
  }
}

// Returns one account's part of the card: a header tile and, when open, its settings followed by
// the disconnect button. The header of a usable account toggles the section; otherwise it carries
// the connect button and has no tap action.
Gtk::Widget* IntegrationsScreen::accountSection(IntegrationProvider provider, const BasicProfile& profile) {
  const AppLocalizations& t = *texts_;
  const IntegrationAccount account = integrationAccount(provider, profile);
  const Flags& state = flags(provider);
  const IntegrationAccountWritesState writes = ref_.read(integrationAccountWritesProvider);
  const std::string id = std::string("integrations.") + integrationProviderId(provider);
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* glyph = Gtk::make_managed<widgets::ProviderGlyph>(integrationProviderId(provider));

  Gtk::Widget* trailing = nullptr;
  std::function<void()> onTap;
  // The flag alone does not open a section. It is left set when an account stops being usable, so
  // the section stays closed meanwhile and opens again by itself once the account is usable.
  const bool expanded = account.usable() && state.expanded;
  if (account.usable()) {
    trailing = widgets::makeGlyph(expanded ? widgets::Glyph::caretUp : widgets::Glyph::caretDown, 16);
    onTap = [this, provider] {
      flags(provider).expanded = !flags(provider).expanded;
      render();
    };
  } else {
    trailing = connectButton(provider, account);
  }
  auto* header = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.leading = glyph,
                                     .title = integrationProviderName(provider, t),
                                     .subtitle = account.status(t),
                                     .trailing = trailing,
                                     .onTap = onTap,
                                     .subtitleColor = account.lost ? std::optional(widgets::ThemeColor::role(
                                                                         &theme::AppColors::warningText))
                                                                   : std::nullopt});
  widgets::setAutomationId(*header, id);
  section->pack_start(*header, Gtk::PACK_SHRINK);
  if (!expanded) return section;

  section->pack_start(*divider(), Gtk::PACK_SHRINK);
  for (const IntegrationSettingRow& row : integrationSettingRows(provider, profile, t)) {
    if (row.dividerAbove) section->pack_start(*divider(), Gtk::PACK_SHRINK);
    widgets::AppListTileOptions options{.title = row.title, .subtitle = row.subtitle};
    if (row.setting) {
      options.switchValue = row.value;
      // One pending write disables all switches of this provider, not just the one that was
      // flipped; the other providers' switches stay enabled.
      options.enabled = !writes.isUpdating(provider);
      // The setting is copied into the callback, since row is gone after the loop while the switch
      // can be flipped much later. The same holds for the location below.
      options.onSwitchChanged = [this, provider, setting = *row.setting](bool on) {
        engine::spawn(change(provider, setting, on), alive_, "integration setting");
      };
    } else if (row.location) {
      options.chevron = true;
      options.onTap = [this, location = *row.location] { routeContext().router().push(location); };
    }
    auto* tile = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
    // Only switch rows get an id, made of the section's id, a dot and the setting's key. Link rows
    // and plain rows have none.
    if (row.setting) widgets::setAutomationId(*tile, id + "." + std::string(settingKey(*row.setting)));
    section->pack_start(*tile, Gtk::PACK_SHRINK);
  }
  section->pack_start(*divider(), Gtk::PACK_SHRINK);
  section->pack_start(*disconnectButton(provider), Gtk::PACK_SHRINK);
  return section;
}

// The way to connect an account that is not usable: "Connect", or "Reconnect" for a lost one, with a
// spinner while the sign-in starts.
Gtk::Widget* IntegrationsScreen::connectButton(IntegrationProvider provider,
                                               const IntegrationAccount& account) {
  const AppLocalizations& t = *texts_;
  const Flags& state = flags(provider);
  const std::string id = std::string("integrations.") + integrationProviderId(provider);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The spinner is added in front of the label rather than replacing it, so the button keeps its
  // text while it is disabled.
  if (state.connecting) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(16, 16);
    spinner->start();
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  const std::string label = account.lost ? t.commonReconnect() : t.commonConnect();
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  // Several accounts can show the same "Connect" label at once, so the provider's name is added to
  // tell the buttons apart without seeing the row.
  widgets::setAccessibleName(*button, label + " " + integrationProviderName(provider, t));
  widgets::setAutomationId(*button, id + ".connect");
  button->set_sensitive(!state.connecting);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->signal_clicked().connect(
      [this, provider] { engine::spawn(connect(provider), alive_, "integration connect"); });
  return button;
}

// "Disconnect account" under a usable account's settings, a spinner while the disconnect is on its way.
Gtk::Widget* IntegrationsScreen::disconnectButton(IntegrationProvider provider) {
  const AppLocalizations& t = *texts_;
  const IntegrationAccountWritesState writes = ref_.read(integrationAccountWritesProvider);
  const std::string id = std::string("integrations.") + integrationProviderId(provider);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  // This busy state comes from the writes provider and not from the local flags, so disconnect
  // never has to set or clear it.
  if (writes.isDisconnecting(provider)) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(20, 20);
    spinner->start();
    button->add(*spinner);
  } else {
    auto* label = Gtk::make_managed<Gtk::Label>(t.settingsIntegrationsscreenDisconnectAccount());
    label->get_style_context()->add_class(std::string(theme::css::kDangerText));
    button->add(*label);
  }
  // Needed because the busy button holds only a spinner, with no label from which a name could be
  // taken.
  widgets::setAccessibleName(*button, t.settingsIntegrationsscreenDisconnectAccount());
  widgets::setAutomationId(*button, id + ".disconnect");
  button->set_sensitive(!writes.isDisconnecting(provider));
  button->set_halign(Gtk::ALIGN_START);
  button->set_margin_start(8);
  button->set_margin_top(4);
  button->set_margin_bottom(4);
  button->signal_clicked().connect(
      [this, provider] { engine::spawn(disconnect(provider), alive_, "integration disconnect"); });
  return button;
}

// Describes the app rows as plain values for render to compare: an optional retry row, one row per
// server in list order, and the add row, which is always last. During a first load there is no
// list yet, so the result is just the add row; a first load that fails gives retry and add.
std::vector<IntegrationsScreen::AppLook> IntegrationsScreen::appLooks() const {
  const engine::AsyncValue<std::vector<MCPServer>> servers = container_.read(mcpServersProvider);
  std::vector<AppLook> looks;
  // A failed reload keeps the listed apps below the failure row.
  if (servers.hasError()) looks.push_back({.key = "retry"});
  if (const std::vector<MCPServer>* list = servers.valueOrNull()) {
    // The prefix keeps a server's key apart from the fixed keys: a server with the id "add"
    // becomes "server:add". The refreshing and busy states are copied into the look so that a
    // change in either makes it differ from the one on screen.
    for (const MCPServer& server : *list)
      looks.push_back({.key = "server:" + server.serverId,
                       .server = server,
                       .refreshing = actions_.refreshing(server.serverId),
                       .busy = actions_.busy(server.serverId)});
  }
  looks.push_back({.key = "add"});
  return looks;
}

namespace {

// Name under which a server row stores a pointer to its tile. appRow writes it and rebindApp reads
// it; rows without a server never have it.
constexpr const char* kServerTileKey = "velmora-mcp-server-tile";

}  // namespace

// Creates the widget for one entry of shownApps_, or returns null for an index past the end. The
// look decides the type: one with a server gets a server tile, the key "retry" gets the failure
// tile, and whatever remains is treated as the add row, so a new fixed key needs its own branch
// before the last one.
Gtk::Widget* IntegrationsScreen::appRow(std::size_t index) {
  if (index >= shownApps_.size()) return nullptr;
  const AppLocalizations& t = *texts_;
  const auto& [look, place] = shownApps_[index];
  Gtk::Widget* tile = nullptr;
  McpServerTile* server = nullptr;
  if (look.server) {
    tile = server = Gtk::make_managed<McpServerTile>(t, *look.server, actions_);
  } else if (look.key == "retry") {
    auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
    retry->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*retry, "integrations.apps.retry");
    retry->set_valign(Gtk::ALIGN_CENTER);
    retry->signal_clicked().connect([this] { container_.invalidate(mcpServersProvider); });
    tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::warningCircle,
                                       .iconColor = widgets::ThemeColor::role(&theme::AppColors::danger),
                                       .title = t.integrationsMcpLoadFailed(),
                                       .trailing = retry});
  } else {
    auto* add = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = widgets::Glyph::plus,
               .iconColor = widgets::ThemeColor::role(&theme::AppColors::tint),
               .title = t.integrationsAddIntegration(),
               .chevron = true,
               .onTap = [this] { routeContext().router().push(routes::mcpMarketplace); }});
    widgets::setAutomationId(*add, "integrations-add");
    tile = add;
  }
  auto* row = Gtk::make_managed<widgets::GroupedCardRow>(*tile, place);
  // Stored as McpServerTile*, the exact type rebindApp casts back to; storing the Gtk::Widget* in
  // tile instead would make that cast from void* invalid. The pointer is not owning and is good
  // only while the tile lives inside this row.
  if (server) row->set_data(kServerTileKey, server);
  row->show_all();
  return row;
}

// Names the group within which rows can be reused. The place is part of it because the card row
// was built for that place and rebinding changes only the tile: tile kind K at place value 2 gives
// "K.2", which does not match "K.1". An empty string marks a row without a server or an index out
// of range.
std::string IntegrationsScreen::appKind(std::size_t index) const {
  if (index >= shownApps_.size() || !shownApps_[index].first.server) return {};
  const auto& [look, place] = shownApps_[index];
  return McpServerTile::kindOf(*look.server, look.refreshing, *texts_) + "." +
         std::to_string(static_cast<int>(place));
}

// Puts the server at index into an existing row and returns true, or returns false and leaves the
// row untouched.
bool IntegrationsScreen::rebindApp(Gtk::Widget& row, std::size_t index) {
  auto* tile = static_cast<McpServerTile*>(row.get_data(kServerTileKey));
  // The empty kind covers both a bad index and a look without a server, so the access to
  // shownApps_ and its optional below needs no further check. A server's kind is never empty, as
  // it contains at least the dot and the place number.
  if (!tile || appKind(index).empty()) return false;
  tile->rebind(*shownApps_[index].first.server);
  return true;
}

// Outer step of the sign-in: connect calls authorize, which on success calls refreshStatus and
// then showConnectionStatus. An exception from the request or the hand-off ends up here and is
// shown with the connect prefix.
engine::Task<void> IntegrationsScreen::connect(IntegrationProvider provider) {
  // The flag is set before the first suspension, so a second click queued behind the first finds
  // it set and ends here.
  if (flags(provider).connecting) co_return;
  flags(provider).connecting = true;
  render();
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  engine::Task<void> authorizing = authorize(provider);
  const engine::JobOutcome<void> authorized = co_await engine::settle(std::move(authorizing));
  if (authorized.failed()) {
    widgets::showApiErrorNotification(*this, *texts, authorized.error(),
                                      {.prefix = texts->integrationsScreenConnectFailedPrefix()});
  }
  // Also covers a failed authorization request, where authorize throws before it reaches its own
  // reset. Without this the button would keep its spinner and stay disabled.
  flags(provider).connecting = false;
  render();
}

// Asks for the address and state of a sign-in, then hands both to the authorization dialog. Errors
// are not caught here but pass on to connect. The connecting flag is off while the dialog is open
// and is set again by refreshStatus.
engine::Task<void> IntegrationsScreen::authorize(IntegrationProvider provider) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  engine::Task<IntegrationAuthorizationStart> asking =
      ref_.read(integrationAccountWritesProvider.notifier()).requestAuthorization(provider, texts);
  const IntegrationAuthorizationStart start = co_await std::move(asking);
  // The hand-off shows its own dialog over the page.
  flags(provider).connecting = false;
  render();
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> authorizing =
      authorizeIntegration(integrationHandoff(container_, modal), start.authUrl, start.state);
  // A false result ends the flow quietly, with neither a status check nor a notification.
  if (co_await std::move(authorizing)) {
    engine::Task<void> refreshing = refreshStatus(provider);
    co_await std::move(refreshing);
  }
}

// Wraps the status check so that its failure is reported here with the status prefix. Left to
// reach connect, it would be announced as a failed connection although the authorization itself
// had succeeded.
engine::Task<void> IntegrationsScreen::refreshStatus(IntegrationProvider provider) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  flags(provider).connecting = true;
  render();
  engine::Task<void> showing = showConnectionStatus(provider);
  const engine::JobOutcome<void> shown = co_await engine::settle(std::move(showing));
  if (shown.failed()) {
    widgets::showApiErrorNotification(*this, *texts, shown.error(),
                                      {.prefix = texts->integrationsScreenConnectionStatusError()});
  }
  // No render follows because connect, to which control returns through authorize, clears the flag
  // again and renders.
  flags(provider).connecting = false;
}

engine::Task<void> IntegrationsScreen::showConnectionStatus(IntegrationProvider provider) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  // The invalidation has to come before the read below; otherwise future could answer with the
  // profile held from before the sign-in, and the account would be reported as not connected.
  container_.invalidate(profileProvider);
  engine::Task<void> waiting = engine::sleepFor(500ms);
  co_await std::move(waiting);
  engine::Task<BasicProfile> reading = container_.future(profileProvider);
  const BasicProfile profile = co_await std::move(reading);
  const std::string name = integrationProviderName(provider, *texts);
  // The outcome is taken from the profile just read and not from the hand-off's result, so a
  // completed dialog can still end in the "not connected" message.
  if (integrationAccount(provider, profile).connected) {
    widgets::AppNotificationOverlay::show(*this, texts->integrationsScreenProviderConnected(name), false,
                                          true);
  } else {
    widgets::AppNotificationOverlay::show(*this, texts->integrationsScreenProviderNotConnected(name), true);
  }
}

// Saves one switch. The screen keeps no copy of the new value: the switch is drawn from the
// profile at each render, so there is nothing to roll back here on failure.
engine::Task<void> IntegrationsScreen::change(IntegrationProvider provider, IntegrationSetting setting,
                                              bool value) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  engine::Task<void> saving =
      ref_.read(integrationAccountWritesProvider.notifier()).changeSetting(provider, setting, value);
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
  if (saved.failed()) {
    widgets::showApiErrorNotification(*this, *texts, saved.error(),
                                      {.prefix = texts->integrationsScreenSettingsUpdateFailed()});
    co_return;
  }
  // Reached only after a successful save. Turning Google calendar sync on leads straight to the
  // calendar settings; turning it off, or changing another setting, stays on this page.
  if (setting == IntegrationSetting::syncCalendarFromGoogle && value)
    routeContext().router().push(routes::settingsCalendars);
}

// Asks first and writes only on a yes; a declined dialog ends the coroutine before the notifier is
// touched. Afterwards exactly one notification is shown, either the error with its prefix or the
// confirmation.
engine::Task<void> IntegrationsScreen::disconnect(IntegrationProvider provider) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  const std::string name = integrationProviderName(provider, *texts);
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = texts->integrationsScreenDisconnectTitle(name),
                                .message = texts->integrationsScreenDisconnectMessage(name),
                                .confirmLabel = texts->settingsIntegrationsscreenDisconnectAccount(),
                                .destructive = true};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> disconnecting =
      ref_.read(integrationAccountWritesProvider.notifier()).disconnect(provider);
  // Settling turns an exception from the write into a value, so that the failure can be shown to
  // the user instead of leaving the coroutine.
  const engine::JobOutcome<void> disconnected = co_await engine::settle(std::move(disconnecting));
  if (disconnected.failed()) {
    widgets::showApiErrorNotification(*this, *texts, disconnected.error(),
                                      {.prefix = texts->integrationsScreenDisconnectFailedPrefix()});
  } else {
    widgets::AppNotificationOverlay::show(*this, integrationDisconnected(provider, *texts), false, true);
  }
}

}  // namespace velmora::integrations
