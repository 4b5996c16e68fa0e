/*
 * Turns a choice on a server's row into a coroutine that asks what it needs, hands the request to
 * the notifier behind mcpServerActionsProvider and tells the outcome in a snackbar. run() and
 * addServer() start that work on the alive token; perform() and showSheet() catch failures, so the
 * steps beneath them let theirs pass upward. The menu's sign-in, the reconnect button, a saved
 * permission choice and a newly created OAuth server share one path, linkOAuth(). Tiles hold no
 * busy or refresh flag of their own: they ask for it through McpServerActions when built and at
 * each rebind().
 */
#include "clientcore/features/integrations/mcp_server_tools.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/integrations/state/mcp_server_actions.h"
#include "clientcore/features/integrations/widgets/integration_authorization_handoff.h"
#include "clientcore/features/integrations/widgets/mcp_scope_selector.h"
#include "clientcore/features/integrations/widgets/mcp_server_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::integrations {
namespace {

// Marks the log entries that fail() writes.
constexpr const char* kComponent = "mcp_servers_screen";

// The permission editor: the scope selector on a working choice, "Cancel" and "Save and sign in".
class PermissionsSheet : public Gtk::Box {
 public:
  // Edits a choice without sending anything: the sheet's result is the list of scopes, and
  // editPermissions() does the saving once the sheet has closed.
  PermissionsSheet(const AppLocalizations& texts, std::vector<McpScopeOption> options,
                   std::vector<std::string> initial, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), handle_(handle) {
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(24);
    // A reported choice is handed straight back to the selector, so that selected() is up to date
    // when the save button reads it. The callback goes through selector_, which is assigned only
    // when make_managed returns, so it must not run while the selector is still being constructed.
    selector_ = Gtk::make_managed<McpScopeSelector>(
        texts, std::move(options), std::move(initial),
        [this](std::vector<std::string> chosen) { selector_->setSelected(std::move(chosen)); });
    pack_start(*selector_, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = Gtk::make_managed<Gtk::Button>(texts.commonCancel());
    cancel->get_style_context()->add_class(std::string(theme::css::kTextButton));
    cancel->get_style_context()->add_class(std::string(theme::css::kDialogCancel));
    // Closing without a value leaves the awaiting editPermissions() with an empty optional, and it
    // stops there.
    cancel->signal_clicked().connect([this] { handle_.close(); });
    auto* save = Gtk::make_managed<Gtk::Button>(texts.mcpServerPermissionsSave());
    save->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*save, "mcp.permissions.save");
    // Closing with a value is what tells saving from cancelling. The list is read at the click,
    // not when the handler is connected.
    save->signal_clicked().connect([this] { handle_.close(selector_->selected()); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*save, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  engine::DialogHandle handle_;
  McpScopeSelector* selector_ = nullptr;
};

}  // namespace

// Warning and text are decided apart. The text takes the first case that holds: refreshing,
// unreachable, sign-in needed, tool count. A server with a health error that also lacks its
// sign-in reads as unreachable and still offers to reconnect; while its tools are refreshed the
// text says so, the warning stays and the reconnect offer goes.
McpServerStatus mcpServerStatus(const MCPServer& server, bool refreshing, const AppLocalizations& texts) {
  const bool unreachable = !server.lastHealthError.empty();
  const bool needsSignIn = server.isOAuth() && !server.oauthConnected();
  McpServerStatus status{.warning = unreachable || needsSignIn,
                         .offersReconnect = needsSignIn && !refreshing};
  if (refreshing) {
    status.text = texts.mcpServerRefreshingTools();
  } else if (unreachable) {
    status.text = texts.mcpServerUnreachable();
  } else if (needsSignIn) {
    status.text = texts.mcpServerOAuthNeedsAuth();
  } else {
    status.text = texts.mcpServerToolCount(static_cast<std::int64_t>(server.lastDiscoveredTools.size()));
  }
  return status;
}

// Container, host and router are kept as references and must outlive this object; the texts are
// shared.
McpServerActions::McpServerActions(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, Gtk::Widget& host,
                                   engine::Router& router)
    : texts_(std::move(texts)), container_(container), host_(host), router_(router) {}

// The server is taken by value because the work outlasts the click: the tile that started it may
// be rebound to another server while a dialog is open or a request is on its way.
void McpServerActions::run(McpServerAction action, MCPServer server) {
  engine::spawn(perform(action, std::move(server)), alive_, "mcp server action");
}

// Goes to showSheet() without perform(), since showSheet() reports a failed save itself. No server
// given means the sheet adds one.
void McpServerActions::addServer() { engine::spawn(showSheet(std::nullopt), alive_, "mcp server sheet"); }

// Reads the state at the moment of the call. A tile therefore shows a change only after it is
// bound again.
bool McpServerActions::refreshing(const std::string& serverId) const {
  return container_.read(mcpServerActionsProvider).refreshingTools(serverId);
}

bool McpServerActions::busy(const std::string& serverId) const {
  return container_.read(mcpServerActionsProvider).busy(serverId);
}

McpServerActionsNotifier& McpServerActions::work() {
  return container_.read(mcpServerActionsProvider.notifier());
}

void McpServerActions::snack(const std::string& text) { widgets::AppNotificationOverlay::show(host_, text); }

// The two texts differ on purpose: the message from getErrorMessage() goes to the log, and only
// the public one reaches the screen.
void McpServerActions::fail(const std::exception_ptr& error) {
  devError("Request failed", {.name = kComponent, .error = getErrorMessage(error, *texts_)});
  snack(getPublicErrorMessage(error, *texts_));
}

engine::Task<void> McpServerActions::perform(McpServerAction action, MCPServer server) {
  engine::Task<void> acting = act(action, std::move(server));
  // settle() turns a thrown failure into an outcome that can be inspected, so that the failure
  // ends in fail() instead of leaving the spawned coroutine.
  const engine::JobOutcome<void> acted = co_await engine::settle(std::move(acting));
  if (acted.failed()) fail(acted.error());
}

// Awaits the chosen step to its end, so a failure inside it reaches perform(). Editing is the
// exception: showSheet() has already reported a failed save, so it is not shown a second time.
engine::Task<void> McpServerActions::act(McpServerAction action, MCPServer server) {
  switch (action) {
    case McpServerAction::edit: {
      engine::Task<void> editing = showSheet(server);
      co_await std::move(editing);
      break;
    }
    case McpServerAction::refreshTools: {
      engine::Task<void> refreshing = refreshTools(server.serverId);
      co_await std::move(refreshing);
      break;
    }
    case McpServerAction::signIn: {
      engine::Task<void> linking = linkOAuth(server.serverId);
      co_await std::move(linking);
      break;
    }
    case McpServerAction::permissions: {
      engine::Task<void> editing = editPermissions(server);
      co_await std::move(editing);
      break;
    }
    case McpServerAction::remove: {
      engine::Task<void> removing = remove(server);
      co_await std::move(removing);
      break;
    }
  }
}

engine::Task<void> McpServerActions::remove(MCPServer server) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{router_.rootNavigator(), texts_, host_};
  widgets::ConfirmDialog dialog{.title = t.mcpServerDeleteConfirmTitle(),
                                .message = t.mcpServerDeleteConfirmBodyAll(),
                                .confirmLabel = t.mcpServerRemoveConfirm(),
                                .destructive = true};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  // Any answer but a confirmation ends here, before a request is made.
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> removing = work().remove(server.serverId);
  co_await std::move(removing);
}

engine::Task<void> McpServerActions::refreshTools(std::string serverId) {
  // The tile shows the refresh from the notifier's state, which this screen watches.
  engine::Task<std::optional<std::size_t>> discovering = work().refreshTools(std::move(serverId));
  const std::optional<std::size_t> count = co_await std::move(discovering);
  // Tests whether there is a count, not whether it is above zero: a refresh that finds 0 tools
  // still gets its snackbar, while an empty result shows nothing.
  if (count) snack(texts_->mcpServerToolCount(static_cast<std::int64_t>(*count)));
}

engine::Task<void> McpServerActions::editPermissions(MCPServer server) {
  const AppLocalizations& t = *texts_;
  std::vector<McpScopeOption> options;
  engine::Task<McpCatalog> reading = container_.future(mcpCatalogProvider);
  // A catalog that can't be read is not reported as a failure. It leaves the options empty, just
  // as a server without a catalog entry or an entry without scopes does, and all three end in the
  // same snackbar below.
  engine::JobOutcome<McpCatalog> catalog = co_await engine::settle(std::move(reading));
  if (!catalog.failed()) {
    if (const McpCatalogProvider* entry = catalog.value().find(server.catalogId))
      options = entry->availableScopes;
  }
  if (options.empty()) {
    snack(t.mcpServerPermissionsNone());
    co_return;
  }
  // The sheet starts from the scopes stored with the server. Without OAuth data, or with an empty
  // scope list, it starts from the default selection among the offered options instead.
  std::vector<std::string> initial = server.oauth ? server.oauth->scopes : std::vector<std::string>{};
  if (initial.empty()) initial = defaultScopeSelection(options);
  const widgets::ModalContext context{router_.rootNavigator(), texts_, host_};
  // The builder owns its copies of the lists and a share of the texts, so it doesn't depend on
  // this coroutine's locals.
  widgets::ModalContent content = [texts = texts_, options,
                                   initial](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<PermissionsSheet>(*texts, options, initial, handle);
  };
  widgets::BottomSheetOptions sheet{.maxHeightFactor = 0.85,
                                    .title = t.mcpServerPermissionsTitle(server.title())};
  engine::Task<std::optional<std::vector<std::string>>> asking =
      widgets::showAppBottomSheet<std::vector<std::string>>(context, std::move(content), std::move(sheet));
  const std::optional<std::vector<std::string>> chosen = co_await std::move(asking);
  if (!chosen) co_return;
  // The choice is saved before the sign-in starts because linkOAuth() gets only the server's id,
  // not the scopes. If saving fails, the exception skips the sign-in.
  engine::Task<void> saving = work().saveScopes(server.serverId, *chosen);
  co_await std::move(saving);
  engine::Task<void> linking = linkOAuth(server.serverId);
  co_await std::move(linking);
}

// Gets the sign-in address and state from the notifier, lets the hand-off run the browser part,
// and then tells the result that the completion left behind.
engine::Task<void> McpServerActions::linkOAuth(std::string serverId) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  engine::Task<SignInStart> starting = work().startSignIn(serverId, texts);
  const SignInStart start = co_await std::move(starting);
  // The completion is the notifier's, so that a code handed over lands even when this screen goes meanwhile.
  auto connected = std::make_shared<std::optional<bool>>();
  const widgets::ModalContext modal{router_.rootNavigator(), texts_, host_};
  IntegrationHandoff handoff = integrationHandoff(container_, modal);
  // Captures the container, the id and the shared result but not `this`, so the completion doesn't
  // touch these actions. The container has to outlive it.
  handoff.complete = [&container = container_, serverId, connected](std::string state,
                                                                    std::string code) -> engine::Task<void> {
    engine::Task<bool> completing = container.read(mcpServerActionsProvider.notifier())
                                        .completeSignIn(serverId, std::move(state), std::move(code));
    *connected = co_await std::move(completing);
  };
  engine::Task<bool> authorizing = authorizeIntegration(std::move(handoff), start.url, start.state);
  const bool completed = co_await std::move(authorizing);
  // The shared result has three states. Empty means the completion stored nothing, and the method
  // ends silently, as it does when the hand-off returns false. True shows the connected text,
  // false the one that says it is not connected yet.
  if (!completed || !*connected) co_return;
  snack(**connected ? texts->mcpServerOAuthConnected() : texts->mcpServerOAuthNotYet());
}

// Serves both adding and editing: an empty `edit` opens the sheet for a new server, otherwise it
// is given the existing one.
engine::Task<void> McpServerActions::showSheet(std::optional<MCPServer> edit) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{router_.rootNavigator(), texts_, host_};
  widgets::ModalContent content = [texts = texts_, edit](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<McpServerSheet>(texts, edit, handle);
  };
  widgets::BottomSheetOptions sheet{.title = edit ? t.mcpServersEditTitle() : t.mcpServersAdd()};
  engine::Task<std::optional<McpServerPayload>> asking =
      widgets::showAppBottomSheet<McpServerPayload>(context, std::move(content), std::move(sheet));
  const std::optional<McpServerPayload> payload = co_await std::move(asking);
  // A dismissed sheet gives no payload; a payload without an address is treated the same, and
  // nothing is sent.
  if (!payload || payload->url.empty()) co_return;
  // `edit` may be moved from only here, after the title and the content builder have used it.
  engine::Task<void> saving = saveServer(std::move(edit), *payload);
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
  if (saved.failed()) fail(saved.error());
}

engine::Task<void> McpServerActions::saveServer(std::optional<MCPServer> edit, McpServerPayload payload) {
  std::optional<std::string> editedId;
  if (edit) editedId = edit->serverId;
  // Worked out before the payload is moved into save(). A new server with "oauth_bearer" goes on
  // to sign in; an edited one with the same mode does not, and signs in from its row instead.
  const bool signsIn = !edit && payload.authMode == "oauth_bearer";
  engine::Task<std::optional<MCPServer>> saving = work().save(std::move(editedId), std::move(payload));
  const std::optional<MCPServer> created = co_await std::move(saving);
  // The sign-in needs the id given to the new server, so without a returned server or with an
  // empty id the work ends after saving.
  if (!signsIn || !created || created->serverId.empty()) co_return;
  engine::Task<void> linking = linkOAuth(created->serverId);
  co_await std::move(linking);
}

// Builds a key from what the constructor's branches depend on: reconnect button, warning colour,
// and the menu's OAuth items. A catalog server in "oauth_bearer" mode that must sign in gives
// "mcp.rwc", and "mcp.-wc" while it refreshes; a healthy server in another mode gives "mcp.---". A
// new part that only some tiles have must be reflected here too.
std::string McpServerTile::kindOf(const MCPServer& server, bool refreshing, const AppLocalizations& texts) {
  const McpServerStatus status = mcpServerStatus(server, refreshing, texts);
  std::string kind = "mcp.";
  kind += status.offersReconnect ? 'r' : '-';
  kind += status.warning ? 'w' : '-';
  kind += server.authMode == "oauth_bearer" ? (server.catalogId.empty() ? 'o' : 'c') : '-';
  return kind;
}

// Creates the parts that are fixed for the tile's kind and leaves what belongs to the single
// server to rebind(). Texts and actions are kept as references and must outlive the tile.
McpServerTile::McpServerTile(const AppLocalizations& texts, const MCPServer& server,
                             McpServerActions& actions)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), texts_(texts), actions_(actions), server_(server) {
  const McpServerStatus status = mcpServerStatus(server, actions.refreshing(server.serverId), texts);
  auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  trailing->set_valign(Gtk::ALIGN_CENTER);
  if (status.offersReconnect) {
    reconnect_ = Gtk::make_managed<Gtk::Button>(texts.commonReconnect());
    reconnect_->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
    // Reads server_ at the click, so after a rebind() the button acts on the server now shown.
    reconnect_->signal_clicked().connect([this] { actions_.run(McpServerAction::signIn, server_); });
    trailing->pack_start(*reconnect_, Gtk::PACK_SHRINK);
  }
  more_ = Gtk::make_managed<Gtk::MenuButton>();
  more_->set_image(*widgets::makeGlyph(widgets::Glyph::dotsThree, 16));
  more_->get_style_context()->add_class(std::string(theme::css::kIconButton));
  more_->set_tooltip_text(texts.commonMore());
  widgets::setAccessibleName(*more_, texts.commonMore());
  auto* menu = Gtk::make_managed<Gtk::Popover>(*more_);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_margin_top(6);
  items->set_margin_bottom(6);
  // Used only during construction, so it may capture by reference. The click handler inside
  // outlives it and therefore copies the action and the menu pointer.
  const auto item = [&](const std::string& label, McpServerAction action, const char* id, bool danger) {
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    button->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // The button's child is reached with a checked cast, so a child that isn't a label is left
    // unstyled.
    if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child())) {
      text->set_xalign(0);
      if (danger) text->get_style_context()->add_class(std::string(theme::css::kDangerText));
    }
    button->signal_clicked().connect([this, action, menu] {
      // The menu closes before the action starts, so it isn't left open over the sheet or dialog
      // that may follow.
      menu->popdown();
      actions_.run(action, server_);
    });
    items->pack_start(*button, Gtk::PACK_SHRINK);
    // Keeps only the id's front part, such as "mcp.server.edit."; for a server "s1" rebind() makes
    // it "mcp.server.edit.s1".
    items_.emplace_back(button, std::string("mcp.server.") + id + ".");
    return button;
  };
  item(texts.commonEdit(), McpServerAction::edit, "edit", false);
  item(texts.mcpServerActionDiscover(), McpServerAction::refreshTools, "refresh", false);
  if (server.authMode == "oauth_bearer") {
    // Created without a label because the wording depends on whether the server is signed in;
    // rebind() fills it in.
    signIn_ = item(std::string(), McpServerAction::signIn, "sign-in", false);
    if (!server.catalogId.empty())
      item(texts.mcpServerActionPermissions(), McpServerAction::permissions, "permissions", false);
  }
  item(texts.integrationToolsRemove(), McpServerAction::remove, "remove", true);
  items->show_all();
  menu->add(*items);
  more_->set_popover(*menu);
  trailing->pack_start(*more_, Gtk::PACK_SHRINK);

  tile_ = Gtk::make_managed<widgets::AppListTile>(
      texts, widgets::AppListTileOptions{
                 .icon = widgets::Glyph::plugs,
                 .iconColor = widgets::ThemeColor::tone(AppIconTone::blue),
                 .title = server.title(),
                 .subtitle = status.text,
                 .trailing = trailing,
                 .subtitleColor =
                     status.warning ? std::optional(widgets::ThemeColor::role(&theme::AppColors::warningText))
                                    : std::nullopt});
  pack_start(*tile_, Gtk::PACK_EXPAND_WIDGET);
  // Has to come last: rebind() uses the tile, the menu button and the item list built above.
  rebind(server);
}

// Expects a server of the same kind, since it adds and removes no parts. The reconnect button and
// the sign-in item are null in kinds that lack them and are skipped.
void McpServerTile::rebind(const MCPServer& server) {
  server_ = server;
  const std::string& id = server.serverId;
  const McpServerStatus status = mcpServerStatus(server, actions_.refreshing(id), texts_);
  tile_->rebind(server.title(), status.text, widgets::Glyph::plugs, {});
  widgets::setAutomationId(*tile_, "mcp.server." + id);
  if (reconnect_) widgets::setAutomationId(*reconnect_, "mcp-reconnect-" + id);
  widgets::setAutomationId(*more_, "mcp.server.more." + id);
  // While an action of this server is on its way its menu can't be opened, which keeps a second
  // one from being started there.
  more_->set_sensitive(!actions_.busy(id));
  if (signIn_)
    signIn_->set_label(server.oauthConnected() ? texts_.mcpServerActionReauthorize()
                                               : texts_.mcpServerActionAuthorize());
  for (const auto& [button, prefix] : items_) widgets::setAutomationId(*button, prefix + id);
}

}  // namespace velmora::integrations
