/*
 * Shows the catalog of MCP servers, narrows it by search text and category, and takes a picked
 * entry through to a connection. The watch on the catalog provider runs render(), which rebuilds
 * the column, while typing and chip taps run renderList(), which refills only the chips and rows.
 * query_ and category_ belong to the screen and so outlast the widgets drawn from them. A tap
 * starts connect(), which opens ConnectSheet if the entry needs input and leaves the request and
 * any browser sign-in to connectEntry(); failures there return to connect(), which reports them.
 */
#include "clientcore/features/integrations/mcp_marketplace_screen.h"

#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/remote_picture.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/integrations/state/integration_authorization.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/integrations/state/mcp_server_actions.h"
#include "clientcore/features/integrations/widgets/integration_authorization_handoff.h"
#include "clientcore/features/integrations/widgets/mcp_scope_selector.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::integrations {
namespace {

constexpr const char* kComponent = "mcp_marketplace_screen";

// The entry's logo (24 by 24, fitted) on a rounded square, or its initial (its first character, upper case)
// on a 24 px square of its own until the logo has arrived, when it has none, or when it fails; hidden from
// assistive technology, the row's title names the entry.
Gtk::Widget* avatar(const std::string& name, const std::string& iconUrl,
                    std::shared_ptr<images::RemoteImageLoader> loader) {
  std::string initial;
  const std::string trimmedName = utils::trimmedCopy(name);
  // g_utf8_get_char() is undefined on invalid UTF-8, so a blank or malformed name leaves the
  // initial empty instead of being decoded.
  if (!trimmedName.empty() && g_utf8_validate(trimmedName.c_str(), -1, nullptr)) {
    const gunichar first = g_utf8_get_char(trimmedName.c_str());
    // g_unichar_to_utf8() writes at most six bytes and adds no terminator; the zero-filled buffer
    // supplies it. For "élan" the first character becomes "É", two bytes followed by zeros, so
    // taking the first byte alone would not do.
    char buffer[8] = {};
    g_unichar_to_utf8(g_unichar_toupper(first), buffer);
    initial = buffer;
  }
  // The stand-in takes the logo's place and size, so that rows with and without a logo look alike.
  auto* label = Gtk::make_managed<Gtk::Label>(initial);
  label->get_style_context()->add_class(std::string(theme::css::kLogoMonogram));
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  auto* logo = Gtk::make_managed<widgets::RemotePicture>(
      std::move(loader),
      widgets::RemotePicture::Options{
          .source = iconUrl, .width = 24, .height = 24, .fit = widgets::RemotePicture::Fit::contain},
      *label);
  // The inset of 8 on each side brings the 24 px picture to 24 + 2 * 8 = 40 px, before anything
  // the card's style adds.
  auto* card =
      Gtk::make_managed<widgets::AppCard>(*logo, widgets::AppCardOptions{.padding = widgets::Insets::all(8)});
  card->set_valign(Gtk::ALIGN_CENTER);
  widgets::hideFromAssistiveTechnology(*card);
  return card;
}

// The sheet's answer as the user left it: inputs by key, the token and the chosen scopes.
// connect() passes it through connectPayload() to get what the request takes. The token stays
// empty and the scopes stay empty when the entry has no such part.
struct ConnectPayload {
  std::map<std::string, std::string> inputs;
  std::string token;
  std::vector<std::string> scopes;
};

// The connect sheet: the entry's description and documentation link, one field per input, the token, the
// scope selector, and "Cancel" and "Connect".
class ConnectSheet : public Gtk::Box {
 public:
  // Builds the parts from top to bottom in call order, so reordering the calls reorders the sheet.
  // The parts read texts_ and entry_, which the initializer list has filled by then. The token
  // field and the scope selector exist only for entries that ask for them, which is why their
  // pointers may stay null.
  ConnectSheet(std::shared_ptr<const AppLocalizations> texts, McpCatalogProvider entry,
               std::shared_ptr<engine::platform::UrlLauncher> launcher, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(std::move(texts)),
        entry_(std::move(entry)),
        handle_(handle) {
    widgets::setAutomationId(*this, "mcp.connect.sheet");
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(24);
    addAbout(std::move(launcher));
    for (const McpCatalogInput& input : entry_.inputs) addInput(input);
    if (entry_.needsToken()) addToken();
    if (!entry_.availableScopes.empty()) addScopes();
    addButtons();
    show_all();
  }

 private:
  // The entry's description and its documentation link.
  void addAbout(std::shared_ptr<engine::platform::UrlLauncher> launcher) {
    const AppLocalizations& t = *texts_;
    if (!entry_.description.empty()) {
      auto* description = Gtk::make_managed<Gtk::Label>(entry_.description);
      description->set_xalign(0);
      description->set_line_wrap(true);
      description->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      pack_start(*description, Gtk::PACK_SHRINK);
    }
    // Only an https address with a host is opened.
    if (!entry_.docsUrl.empty() && isIntegrationAuthorizationUrl(entry_.docsUrl)) {
      auto* more = Gtk::make_managed<Gtk::Button>();
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      content->pack_start(*Gtk::make_managed<Gtk::Label>(t.mcpMarketplaceLearnMore()), Gtk::PACK_SHRINK);
      content->pack_start(*widgets::makeGlyph(widgets::Glyph::arrowSquareOut, 14), Gtk::PACK_SHRINK);
      more->add(*content);
      more->get_style_context()->add_class(std::string(theme::css::kTextButton));
      widgets::setAccessibleName(*more, t.mcpMarketplaceLearnMore());
      widgets::setAccessibleDescription(*more, t.commonOpensOutsideApp());
      widgets::setAutomationId(*more, "mcp.connect.docs");
      // The handler holds its own launcher pointer and a copy of the address, since the parameter
      // is gone by the time of a click. With no launcher the click ends in a notification instead
      // of a launch.
      more->signal_clicked().connect([this, launcher, url = entry_.docsUrl] {
        if (!launcher) return widgets::showLinkFailureNotification(*this, *texts_);
        engine::spawn(launcher->launch(url), "catalog documentation");
      });
      pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*more), Gtk::PACK_SHRINK);
    } else if (!entry_.docsUrl.empty()) {
      // The rest of the sheet still works without the link. The log line says only that a link was
      // dropped and leaves its address out.
      devWarn("A catalog documentation link that is not https is not offered", kComponent);
    }
  }

  // One field per input the entry asks for, with its suffix beside it.
  void addInput(const McpCatalogInput& input) {
    // An input without a label shows its key, so the field is never drawn nameless unless the key
    // is empty too.
    widgets::AppTextFieldOptions options{.label = input.label.empty() ? input.key : input.label};
    if (!input.placeholder.empty()) options.hint = input.placeholder;
    if (!input.help.empty()) options.helper = input.help;
    // The kind changes only the keyboard offered; the text itself is not checked as an address
    // here.
    if (input.kind == "url") options.keyboardType = widgets::KeyboardType::url;
    options.autocorrect = false;
    const std::string key = input.key;
    // values_ gains a key only once its field reports a change, so an untouched input is absent
    // from the map rather than present and empty. The lookup in fields_ tolerates a change that
    // comes before the field is stored below. Editing removes the error that submit() may have
    // set.
    options.onChanged = [this, key](const std::string& text) {
      values_[key] = text;
      if (auto found = fields_.find(key); found != fields_.end()) found->second->setError(std::nullopt);
    };
    auto* field = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    widgets::setAutomationId(*field, "mcp.connect.input." + key);
    // The input's key links the widget to its value, and submit() finds the field by it to show an
    // error. Keys therefore have to be unique within an entry: two inputs with one key would share
    // a value and a place in this map.
    fields_[key] = field;
    if (!input.suffix.empty()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
      auto* suffix = Gtk::make_managed<Gtk::Label>(input.suffix);
      suffix->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      row->pack_start(*suffix, Gtk::PACK_SHRINK);
      pack_start(*row, Gtk::PACK_SHRINK);
    } else {
      pack_start(*field, Gtk::PACK_SHRINK);
    }
  }

  void addToken() {
    const AppLocalizations& t = *texts_;
    // The label follows how the entry sends its secret: an API key for a custom header, a bearer
    // token otherwise. The text is masked, and autocorrection and suggestions are off so that the
    // keyboard does not alter it.
    widgets::AppTextFieldOptions options{
        .label = entry_.isCustomHeader() ? t.mcpMarketplaceApiKey() : t.mcpServerBearerToken(),
        .password = true,
        .autocorrect = false,
        .suggestions = false};
    if (!entry_.bearerHelp.empty()) options.helper = entry_.bearerHelp;
    // tokenField_ is assigned just after these options are complete, so this callback relies on
    // the field reporting changes only once it has been constructed.
    options.onChanged = [this](const std::string& text) {
      token_ = text;
      tokenField_->setError(std::nullopt);
    };
    tokenField_ = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    widgets::setAutomationId(*tokenField_, "mcp.connect.token");
    pack_start(*tokenField_, Gtk::PACK_SHRINK);
  }

  void addScopes() {
    const AppLocalizations& t = *texts_;
    // The defaults go into scopes_ before the selector is made, so submitting without touching the
    // selector sends the same scopes it displays.
    scopes_ = defaultScopeSelection(entry_.availableScopes);
    selector_ = Gtk::make_managed<McpScopeSelector>(t, entry_.availableScopes, scopes_,
                                                    [this](std::vector<std::string> chosen) {
                                                      // scopes_ is what submit() sends. The selector
                                                      // reports a choice and is then set from scopes_,
                                                      // which keeps the display and the answer the same.
                                                      scopes_ = std::move(chosen);
                                                      selector_->setSelected(scopes_);
                                                    });
    pack_start(*selector_, Gtk::PACK_SHRINK);
  }

  void addButtons() {
    const AppLocalizations& t = *texts_;
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = Gtk::make_managed<Gtk::Button>(t.commonCancel());
    cancel->get_style_context()->add_class(std::string(theme::css::kTextButton));
    cancel->get_style_context()->add_class(std::string(theme::css::kDialogCancel));
    // Closing without a payload leaves connect() with an empty optional, and it stops there
    // without a request.
    cancel->signal_clicked().connect([this] { handle_.close(); });
    auto* connect = Gtk::make_managed<Gtk::Button>(t.commonConnect());
    connect->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*connect, "mcp.connect.submit");
    connect->signal_clicked().connect([this] { submit(); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*connect, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
  }

  // Closes the sheet with the answer only when the check passes. Otherwise the sheet stays open
  // with what was typed, and all the missing parts are marked in one go: with two inputs and the
  // token left out, three fields show the error.
  void submit() {
    const McpConnectCheck check = checkConnectSheet(entry_, values_, token_);
    // at() throws for an unknown key, so the check may name only keys of entry_.inputs, for which
    // addInput() has stored a field.
    for (const std::string& key : check.missingInputs)
      fields_.at(key)->setError(texts_->numberRequirementsFieldRequired());
    if (tokenField_ && check.tokenMissing) tokenField_->setError(texts_->numberRequirementsFieldRequired());
    if (!check.valid()) return;
    // The payload's type has to match the one connect() gives to showAppBottomSheet(), which waits
    // for this answer.
    handle_.close(ConnectPayload{values_, token_, scopes_});
  }

  std::shared_ptr<const AppLocalizations> texts_;
  McpCatalogProvider entry_;
  engine::DialogHandle handle_;
  std::map<std::string, std::string> values_;
  // These pointers do not own the fields; the managed widgets belong to the boxes they are packed
  // into.
  std::map<std::string, widgets::AppTextField*> fields_;
  std::string token_;
  widgets::AppTextField* tokenField_ = nullptr;
  std::vector<std::string> scopes_;
  McpScopeSelector* selector_ = nullptr;
};

}  // namespace

// The title is read from texts while the base class is being built, which happens before texts_
// takes the pointer over. The callback ignores the value it is handed, because render() reads the
// provider itself and can then also be called from elsewhere, as the empty list's action does.
MCPMarketplaceScreen::MCPMarketplaceScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->integrationsAddIntegration(),
                                      .automationId = "mcp.marketplace",
                                      .fallbackLocation = routes::settingsIntegrations.str()}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  column().set_spacing(12);
  engine::watchWidget(ref_, mcpCatalogProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<McpCatalog>&) { render(); });
  show_all();
}

// Rebuilds the whole column for the catalog's present state: error with retry, loading, empty
// catalog, or the search field with chips and list. The search field is made anew here, so input
// that changes only the rows goes to renderList() and leaves the field, with its focus and cursor,
// alone.
void MCPMarketplaceScreen::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<McpCatalog> catalog = ref_.read(mcpCatalogProvider);
  clearColumn();
  // The old column is gone, so the pointers into it are dropped. A null list_ also makes
  // renderList() return at once, which matters in the branches below that leave before a new list
  // exists.
  search_ = nullptr;
  list_ = nullptr;
  Gtk::Box& box = column();
  // The new field starts from query_, so a rebuild keeps the search. Text typed while the catalog
  // loads is kept the same way: "git" goes into query_, renderList() finds no list yet and
  // returns, and the render after loading shows "git" and filters by it.
  const auto searchField = [this, &t, &box] {
    search_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.mcpMarketplaceSearchHint(),
                                             .controller = std::make_shared<widgets::TextController>(query_),
                                             .inputAction = widgets::InputAction::search,
                                             .clearButton = true,
                                             .autofocus = true,
                                             .onChanged =
                                                 [this](const std::string& text) {
                                                   query_ = text;
                                                   renderList();
                                                 },
                                             .prefixIcon = widgets::Glyph::magnifyingGlass,
                                             .autocorrect = false});
    widgets::setAutomationId(*search_, "mcp.marketplace.search");
    box.pack_start(*search_, Gtk::PACK_SHRINK);
  };
  // The value is asked for first, so an error is shown only when there is no catalog to draw; a
  // state with both still shows the entries.
  if (!catalog.hasValue()) {
    if (catalog.hasError()) {
      box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         catalog.error(), [this] { container_.invalidate(mcpCatalogProvider); }, t,
                         widgets::RecoveryErrorOptions{.errorTitle = t.mcpMarketplaceLoadError()}),
                     Gtk::PACK_SHRINK);
    } else {
      searchField();
      auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(5, false);
      widgets::setAutomationId(*skeleton, "mcp.marketplace.loading");
      box.pack_start(*skeleton, Gtk::PACK_SHRINK);
    }
    box.show_all();
    return;
  }
  // A catalog with no entries at all offers a reload. This differs from a search that matches
  // nothing, which renderList() answers with a way to clear the filters.
  if (catalog.value().providers.empty()) {
    auto* empty = Gtk::make_managed<widgets::EmptyState>(
        widgets::EmptyStateOptions{.icon = widgets::Glyph::plugs,
                                   .title = t.mcpMarketplaceCatalogEmpty(),
                                   .actionLabel = t.commonRetry(),
                                   .onAction = [this] { container_.invalidate(mcpCatalogProvider); }});
    box.pack_start(*empty, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  searchField();
  // chips_ stays null for a catalog with fewer than two categories, and renderList() then skips
  // the chips. It must be settled before the renderList() call below, which would otherwise fill a
  // box from the previous column.
  chips_ = nullptr;
  if (catalog.value().categories.size() >= 2) {
    chips_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Many categories scroll sideways within one row instead of widening the page; -1 leaves the
    // width to the layout and 48 is the least height.
    scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroll->set_size_request(-1, 48);
    scroll->add(*chips_);
    box.pack_start(*scroll, Gtk::PACK_SHRINK);
  }
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box.pack_start(*list_, Gtk::PACK_SHRINK);
  renderList();
  box.show_all();
}

// Refills the chips and rows from the catalog, query_ and category_. It runs at the end of
// render() and again on each search change and chip tap, so it clears what it filled before.
void MCPMarketplaceScreen::renderList() {
  if (!list_) return;
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<McpCatalog> catalog = ref_.read(mcpCatalogProvider);
  if (!catalog.hasValue()) return;
  // The chips are remade along with the rows because each one gets its selected state when it is
  // built. Tapping another category stores it in category_, and this pass marks the new chip and
  // unmarks the old one.
  if (chips_) {
    widgets::clear(*chips_);
    const auto chip = [this, &t](const std::string& label, const std::string& category,
                                 const std::string& id) {
      auto* made = Gtk::make_managed<widgets::AppChip>(
          t, widgets::AppChipOptions{
                 .label = label, .selected = category_ == category, .onTap = [this, category] {
                   category_ = category;
                   renderList();
                 }});
      widgets::setAutomationId(*made, id);
      chips_->pack_start(*made, Gtk::PACK_SHRINK);
    };
    chip(t.mcpMarketplaceCategoryAll(), "", "mcp.marketplace.category.all");
    for (const std::string& category : catalog.value().categories)
      chip(category, category, "mcp.marketplace.category." + category);
    chips_->show_all();
  }
  widgets::clear(*list_);
  // The result holds pointers to entries rather than copies, so catalog has to stay in scope until
  // the rows are built.
  const std::vector<const McpCatalogProvider*> entries =
      filterCatalog(catalog.value().providers, query_, category_);
  if (entries.empty()) {
    list_->pack_start(*Gtk::make_managed<widgets::EmptyState>(
                          widgets::EmptyStateOptions{.icon = widgets::Glyph::plugs,
                                                     .title = t.mcpMarketplaceEmpty(),
                                                     .actionLabel = t.mcpMarketplaceClearSearch(),
                                                     .onAction =
                                                         [this] {
                                                           query_.clear();
                                                           category_.clear();
                                                           // The full render() is needed here: the search field
                                                           // keeps its own text, and only a field rebuilt from
                                                           // the cleared query_ shows that the search is gone.
                                                           render();
                                                         }}),
                      Gtk::PACK_SHRINK);
    list_->show_all();
    return;
  }
  std::vector<Gtk::Widget*> rows;
  for (const McpCatalogProvider* entry : entries) {
    widgets::AppListTileOptions options{
        .leading = avatar(entry->name, entry->iconUrl, container_.read(remoteImageLoaderProvider)),
        .title = entry->name};
    if (!entry->tagline.empty()) options.subtitle = entry->tagline;
    // An entry that cannot be connected yet stays in the list and stays tappable, but the tap
    // explains what is lacking instead of starting connect(). It has a text at its end where the
    // others have a chevron.
    if (entry->available) {
      options.chevron = true;
      // The handler outlives this call and its local catalog, so it keeps a copy of the entry
      // rather than the pointer.
      options.onTap = [this, copy = *entry] {
        // connecting_ is read at the time of the tap, so a second tap while a request or sign-in
        // is running does nothing. The coroutine uses the screen again after it has been
        // suspended, hence the alive_ token passed along.
        if (!connecting_) engine::spawn(connect(copy), alive_, "catalog connect");
      };
    } else {
      auto* unavailable = Gtk::make_managed<Gtk::Label>(t.mcpMarketplaceRequiresSetup());
      unavailable->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      options.trailing = unavailable;
      options.onTap = [this] {
        widgets::AppNotificationOverlay::show(*this, texts_->mcpMarketplaceRequiresSetupBody());
      };
    }
    auto* row = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
    widgets::setAutomationId(*row, "mcp.marketplace.entry." + entry->id);
    rows.push_back(row);
  }
  list_->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  list_->show_all();
}

// Runs one connection from tap to result. The entry is taken by value, because the coroutine's
// frame must own it across the waits; a reference to the tap handler's copy could end when the
// list is rebuilt. An entry that needs no input skips the sheet and goes on with a default
// payload.
engine::Task<void> MCPMarketplaceScreen::connect(McpCatalogProvider entry) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  McpConnectPayload payload;
  if (entry.needsInput()) {
    widgets::ModalContent content = [texts, entry, launcher = container_.read(urlLauncherProvider)](
                                        engine::DialogHandle handle) -> Gtk::Widget* {
      return Gtk::make_managed<ConnectSheet>(texts, entry, launcher, handle);
    };
    widgets::BottomSheetOptions sheet{.maxHeightFactor = 0.85,
                                      .title = texts->mcpMarketplaceConnectTitle(entry.name)};
    engine::Task<std::optional<ConnectPayload>> asking =
        widgets::showAppBottomSheet<ConnectPayload>(context, std::move(content), std::move(sheet));
    const std::optional<ConnectPayload> given = co_await std::move(asking);
    // No answer means the sheet was closed without submitting. Nothing has been sent and
    // connecting_ is not yet set, so there is nothing to undo.
    if (!given) co_return;
    payload = connectPayload(entry, given->inputs, given->token, given->scopes);
  }
  // The flag covers connectEntry(), including its browser sign-in, but not the time spent in the
  // sheet.
  connecting_ = true;
  engine::Task<void> connecting = connectEntry(entry, std::move(payload));
  // settle() turns a failure into an outcome instead of letting it leave the coroutine here.
  // Without it an error would skip the reset below, and the rows would ignore taps from then on.
  const engine::JobOutcome<void> connected = co_await engine::settle(std::move(connecting));
  connecting_ = false;
  // After a failure the page stays open, so the entry can be tapped again; the notification names
  // the entry that failed.
  if (connected.failed()) {
    devError("Request failed", {.name = kComponent, .error = getErrorMessage(connected.error(), *texts)});
    widgets::showApiErrorNotification(*this, *texts, connected.error(),
                                      {.prefix = texts->mcpMarketplaceConnectFailed(entry.name)});
    co_return;
  }
  // Connected, or the sign-in was left unfinished: either way the marketplace closes.
  BackNavigation::popOrGo(routeContext(), routes::settingsIntegrations.str());
}

// Sends the request and, if the service asks for it, runs the sign-in. It catches nothing itself:
// an error from the request, the hand-off or the final read goes to connect(). A normal return
// covers three endings, namely connected, signed in but not confirmed, and sign-in left
// unfinished, and connect() closes the page after each.
engine::Task<void> MCPMarketplaceScreen::connectEntry(McpCatalogProvider entry, McpConnectPayload payload) {
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  engine::Task<McpCatalogConnectResult> connecting =
      container_.read(mcpServerActionsProvider.notifier()).connectCatalogEntry(entry, std::move(payload));
  const McpCatalogConnectResult result = co_await std::move(connecting);
  if (!result.needsSignIn()) {
    widgets::AppNotificationOverlay::show(*this, texts->mcpMarketplaceConnected(entry.name));
    co_return;
  }
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> authorizing =
      authorizeIntegration(integrationHandoff(container_, modal), result.authorizeUrl, result.state);
  const bool completed = co_await std::move(authorizing);
  // This comes before the check of completed, so the server list is read afresh even when the
  // sign-in was left unfinished.
  container_.invalidate(mcpServersProvider);
  if (!completed) co_return;
  // Completing the hand-off is not taken as proof of a connection. The server is read again and
  // its own state picks the message: connected, or not signed in yet.
  engine::Task<MCPServer> reading =
      container_.read(mcpServerActionsProvider.notifier()).readServer(result.serverId);
  const MCPServer server = co_await std::move(reading);
  widgets::AppNotificationOverlay::show(*this, server.oauthConnected()
                                                   ? texts->mcpMarketplaceConnected(entry.name)
                                                   : texts->mcpServerOAuthNotYet());
}

}  // namespace velmora::integrations
