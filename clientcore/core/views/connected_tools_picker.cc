/*
 * Lets the user choose which tools of the connected accounts may be used, and hands the result to
 * the caller's save function. load() fetches the saved choice and the catalog together, then
 * render() draws the page from them. Edits go straight into choice_, which the widgets are built
 * from; those that change a card's layout ask rerender() for a new card, while typing leaves the
 * card alone. slots_ and focusables_ hold plain pointers into the current widgets, so they must be
 * renewed whenever those widgets are. done() cleans the choice, checks its length, saves it and
 * leaves the page.
 */
#include "clientcore/core/views/connected_tools_picker.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/when_all.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "connected_tools_picker_screen";

// With `maxLines` 0 the text wraps freely and is not cut; a positive number limits the lines and
// ends a longer text with an ellipsis.
Gtk::Label* wrapped(const std::string& text, std::string_view style, int maxLines = 0) {
  return widgets::makeTextLabel(text, {.colour = style, .maxLines = maxLines, .ellipsize = maxLines > 0});
}

Gtk::Button* textButton(const std::string& label, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  button->set_halign(Gtk::ALIGN_START);
  widgets::setAutomationId(*button, id);
  return button;
}

// An empty result means there is nothing to report, and both callers test for it before adding a
// warning. A status that is not among these three also ends up there.
std::string statusText(const AppLocalizations& t, const ConnectedToolsAccount& account) {
  if (account.status == "reconnect") return t.integrationToolsStatusReconnect();
  if (account.status == "unreachable") return t.integrationToolsStatusUnreachable();
  if (account.status == "off") return t.integrationToolsStatusOff();
  return {};
}

std::string introOf(const AppLocalizations& t, ConnectedToolsAudience audience) {
  switch (audience) {
    case ConnectedToolsAudience::receptionist:
      return t.integrationToolsIntroReceptionist();
    case ConnectedToolsAudience::callTask:
      return t.integrationToolsIntroCallTask();
    case ConnectedToolsAudience::assistant:
      // The assistant's text stands after the switch, so the function returns a text on each path
      // through it.
      break;
  }
  return t.integrationToolsIntroAssistant();
}

// Tells "no loader was given" (nullopt) from "the saved choice is empty" (an empty list). The
// loader is taken by value, so it lives in the coroutine's frame until its task has finished.
engine::Task<std::optional<std::vector<MCPServerSelection>>> loadSaved(
    std::function<engine::Task<std::vector<MCPServerSelection>>()> loader) {
  if (!loader) co_return std::nullopt;
  engine::Task<std::vector<MCPServerSelection>> loading = loader();
  co_return co_await std::move(loading);
}

// The shared pointer is a parameter by value, which keeps the API client alive in the coroutine's
// frame while the request is under way.
engine::Task<nlohmann::json> loadCatalog(std::shared_ptr<ApiClient> api) {
  engine::Task<nlohmann::json> fetching = api->getMcpTools();
  co_return co_await std::move(fetching);
}

struct SavedChoiceAndCatalog {
  // nullopt leaves the initial selection in force; an empty list replaces it with no tools at all.
  std::optional<std::vector<MCPServerSelection>> choice;
  ConnectedToolsCatalog catalog;
};

// The saved choice and the catalog, asked for together; the catalog is read once both have come.
engine::Task<SavedChoiceAndCatalog> loadChoiceAndCatalog(
    std::function<engine::Task<std::vector<MCPServerSelection>>()> loader, std::shared_ptr<ApiClient> api) {
  engine::Task<std::optional<std::vector<MCPServerSelection>>> saved = loadSaved(std::move(loader));
  engine::Task<nlohmann::json> catalog = loadCatalog(std::move(api));
  engine::Task<std::tuple<std::optional<std::vector<MCPServerSelection>>, nlohmann::json>> both =
      engine::whenAll(std::move(saved), std::move(catalog));
  // An exception from either request, or from reading the catalog below, leaves this coroutine and
  // reaches load() as a failed outcome. So a saved choice is not applied without the catalog it is
  // to be shown against.
  auto [choice, body] = co_await std::move(both);
  co_return SavedChoiceAndCatalog{std::move(choice),
                                  ConnectedToolsCatalog::fromJson(engine::JsonReader(body))};
}

}  // namespace

// choice_ is filled from options_ because the `options` parameter has already been moved from.
// Members are initialised in the order of their declaration, so options_ has to stay declared
// before choice_. The frame of the page is built once here; later changes redraw the content of
// column_ and set whether Done can be pressed.
ConnectedToolsPickerScreen::ConnectedToolsPickerScreen(std::shared_ptr<const AppLocalizations> texts,
                                                       RouteContext context,
                                                       engine::ProviderContainer& container,
                                                       ConnectedToolsPickerOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      options_(std::move(options)),
      choice_(options_.initialSelection) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "integration-tools");
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { leave(); }, .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, "integration-tools.back");
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentMcpToolsTitle());
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  auto* doneButton = Gtk::make_managed<Gtk::Button>(t.commonDone());
  doneButton->get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(*doneButton, "integration-tools.done");
  doneButton->signal_clicked().connect([this] {
    // The flag stops a second save from starting while one is running. The token goes along
    // because done() still uses members after its wait.
    if (!saving_) engine::spawn(done(), alive_, "save tool choice");
  });
  done_ = doneButton;
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 t, widgets::AppPageHeaderOptions{.title = title,
                                                  .leading = back,
                                                  .actions = {doneButton},
                                                  .maxWidth = widgets::ConstrainedContent::kPageWidth}),
             Gtk::PACK_SHRINK);
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without sideways scrolling the content has to fit the width of the window, so long texts wrap.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // A GTK 3 scrolled window can take focus by default, which would add a Tab stop with nothing to
  // operate.
  scroll->set_can_focus(false);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*scroll), Gtk::PACK_EXPAND_WIDGET);
  render();
  show_all();
  engine::spawn(load(), alive_, "load tool choice");
}

// Serves both the back button and a finished save. A caller's onLeave replaces the navigation
// entirely; otherwise an empty fallback route is passed on as nullopt, so that it is not taken for
// a route.
void ConnectedToolsPickerScreen::leave() {
  if (options_.onLeave) {
    options_.onLeave();
    return;
  }
  BackNavigation::popOrGo(context_, options_.fallbackRoute.empty()
                                        ? std::nullopt
                                        : std::optional<std::string>(options_.fallbackRoute));
}

// The catalog may bring its own limit per instruction; the default serves while there is no
// catalog.
int ConnectedToolsPickerScreen::instructionLimit() const {
  return catalog_ ? catalog_->limits.instructionChars : kDefaultConnectedToolsLimits.instructionChars;
}

// Runs at the start and again from Retry. The earlier error is cleared and the page drawn before
// the wait, so the skeleton takes the place of the error view. A failure leaves choice_ as it was.
engine::Task<void> ConnectedToolsPickerScreen::load() {
  loading_ = true;
  loadError_ = nullptr;
  render();
  const auto loading = [this] {
    return loadChoiceAndCatalog(options_.loader, container_.read(apiClientProvider));
  };
  // The closure is a named local, so it stays in the coroutine's frame until the wait is over.
  engine::JobOutcome<SavedChoiceAndCatalog> loaded = co_await engine::settle(loading);
  if (loaded.failed()) {
    loadError_ = loaded.error();
    devError("Request failed", {.name = kComponent, .error = getErrorMessage(loadError_, *texts_)});
  } else {
    SavedChoiceAndCatalog both = loaded.take();
    // catalog_ has to be set before loading_ is cleared: render() reads it without a test once
    // there is neither loading nor an error.
    catalog_ = std::move(both.catalog);
    // Without a loader the choice keeps the initial selection from the options.
    if (both.choice) choice_.reset(std::move(*both.choice));
  }
  loading_ = false;
  render();
}

engine::Task<void> ConnectedToolsPickerScreen::done() {
  const AppLocalizations& t = *texts_;
  // The cleaned list is measured and saved, while choice_ keeps what the page shows. After a
  // failed save the user therefore still has the same choice to try again with.
  std::vector<MCPServerSelection> cleaned = cleanToolChoice(choice_.selections());
  const int budget = catalog_ ? catalog_->limits.instructionsTotalChars
                              : kDefaultConnectedToolsLimits.instructionsTotalChars;
  // The limit is on the instructions of the whole choice, which the limit of a single field cannot
  // ensure. A total equal to the budget passes: with a budget of 1000, 1000 is saved and 1001 is
  // refused. The refusal comes before saving_ is set, so Done stays usable.
  if (toolInstructionChars(cleaned) > budget) {
    widgets::AppNotificationOverlay::showValidationError(*this,
                                                         t.integrationToolsInstructionsTooLong(budget));
    co_return;
  }
  saving_ = true;
  updateDone();
  // `cleaned` is captured by reference and moved out when the closure runs. Both live in this
  // coroutine's frame across the wait, and `cleaned` must not be read afterwards.
  const auto saving = [this, &cleaned] { return options_.onSave(std::move(cleaned)); };
  const engine::JobOutcome<void> saved = co_await engine::settle(saving);
  // Reset before the outcome is looked at, so that Done works again after a failure as well.
  saving_ = false;
  updateDone();
  if (saved.failed()) {
    devError("Saving the tool choice failed",
             {.name = kComponent, .error = getErrorMessage(saved.error(), t)});
    widgets::AppNotificationOverlay::show(*this, t.integrationToolsSaveFailed(), true);
    co_return;
  }
  leave();
}

void ConnectedToolsPickerScreen::updateDone() {
  // Done stays off until a load has succeeded; otherwise a press could save the initial selection
  // over a stored choice that has not been read yet. This has to be called after a change to one
  // of the three flags, which render() does for loading and errors and done() does for saving.
  if (done_) done_->set_sensitive(!loading_ && !loadError_ && !saving_);
}

// Draws the whole content anew: for loading, for an error and for a changed set of cards. A change
// inside one card goes through rebuildCard() instead, which leaves the other cards and their focus
// alone.
void ConnectedToolsPickerScreen::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(column_);
  // Both maps point at widgets that have just been taken out of the column, so they are emptied
  // before anything can look them up.
  slots_.clear();
  focusables_.clear();
  updateDone();
  auto* intro = wrapped(introOf(t, options_.audience), theme::css::kTextSecondary);
  column_.pack_start(*intro, Gtk::PACK_SHRINK);
  auto* room = wrapped(t.integrationToolsRoomNote(), theme::css::kTextTertiary);
  widgets::setAutomationId(*room, "integration-tools-room-note");
  column_.pack_start(*room, Gtk::PACK_SHRINK);
  if (loading_) {
    auto* skeleton = Gtk::make_managed<widgets::ReceptionistExpansionCardsSkeleton>(
        widgets::ReceptionistExpansionCardsOptions{.count = 2, .spacing = 12});
    widgets::setAutomationId(*skeleton, "integration-tools.loading");
    column_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (loadError_) {
    column_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                           loadError_, [this] { engine::spawn(load(), alive_, "load tool choice"); }, t,
                           widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentMcpToolsLoadError()}),
                       Gtk::PACK_SHRINK);
  } else {
    // Collects accounts that are still in the choice but no longer in the catalog. They would
    // otherwise stay chosen with no card to remove them by. If the choice names "a" and "b" and
    // the catalog has just "a", then "b" gets a removed card.
    std::vector<std::string> removed;
    for (const MCPServerSelection& selection : choice_.selections())
      if (!catalog_->account(selection.serverId)) removed.push_back(selection.serverId);
    // The empty state needs both lists to be empty: with no accounts but one removed entry, the
    // page shows the card of that entry.
    if (catalog_->accounts.empty() && removed.empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .title = t.inboundAgentMcpToolsEmpty(),
          .message = t.inboundAgentMcpToolsEmptyBody(),
          .actionLabel = t.integrationsAddIntegration(),
          .onAction = [this] { context_.router().push(routes::mcpMarketplace.str()); }});
      widgets::setAutomationId(*empty, "integration-tools.empty");
      column_.pack_start(*empty, Gtk::PACK_SHRINK);
    }
    for (const ConnectedToolsAccount& account : catalog_->accounts) {
      // The slot stays in the column while the card inside it is replaced, so a rebuilt card keeps
      // its place among the others.
      auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      slots_[account.serverId] = slot;
      slot->pack_start(*accountCard(account), Gtk::PACK_SHRINK);
      column_.pack_start(*slot, Gtk::PACK_SHRINK);
    }
    for (const std::string& serverId : removed) column_.pack_start(*removedCard(serverId), Gtk::PACK_SHRINK);
  }
  column_.show_all();
}

// Gives the header line of a card. In choose mode, names the account no longer offers are not
// counted: with three chosen names, one of them gone, and five tools on offer, the text gets 2 and
// 5.
std::string ConnectedToolsPickerScreen::modeSummary(const ConnectedToolsAccount& account) const {
  const AppLocalizations& t = *texts_;
  switch (choice_.mode(account.serverId)) {
    case ToolMode::off:
      return t.integrationToolsNotUsed();
    case ToolMode::all:
      return t.inboundAgentMcpToolsAllAllowed();
    case ToolMode::choose:
      break;
  }
  int chosen = 0;
  // An account without an entry in the choice has no selection, and the count stays 0.
  if (const MCPServerSelection* selection = choice_.selection(account.serverId))
    for (const std::string& name : selection->enabledToolNames)
      if (account.offers(name)) ++chosen;
  return t.inboundAgentMcpToolsAllowedCount(chosen, static_cast<std::int64_t>(account.tools.size()));
}

// Builds a card from the present state of choice_, expanded_ and advancedOpen_, and registers its
// focusable parts under keys that stay the same from one build to the next. rebuildCard() relies
// on those keys to find the part that had the focus.
Gtk::Widget* ConnectedToolsPickerScreen::accountCard(const ConnectedToolsAccount& account) {
  const AppLocalizations& t = *texts_;
  const std::string id = account.serverId;
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  // The entries of the previous build point at replaced widgets, so they go before new ones are
  // added.
  focus.clear();
  const bool open = expanded_.contains(id);
  std::string subtitle = modeSummary(account);
  const std::string status = statusText(t, account);
  if (!status.empty()) subtitle = t.profileNumbersStatusPair(subtitle, status);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* header = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .title = account.label(),
             .subtitle = subtitle,
             .trailing = widgets::makeGlyph(open ? widgets::Glyph::caretUp : widgets::Glyph::caretDown, 16),
             .onTap = [this, id] {
               // erase() returns how many ids it removed, which makes this a toggle. On a closed
               // card it returns 0 and the id is inserted; on an open one it returns 1 and the id
               // is gone.
               if (!expanded_.erase(id)) expanded_.insert(id);
               rerender(id);
             }});
  widgets::setAutomationId(*header, "integration-tools-" + id);
  // The subtitle is also given to the part that is pressed, so assistive technology reads the mode
  // and status along with the title.
  widgets::setAccessibleDescription(header->target(), subtitle);
  focus["header"] = &header->target();
  box->pack_start(*header, Gtk::PACK_SHRINK);
  if (open) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    body->set_margin_start(16);
    body->set_margin_end(16);
    body->set_margin_bottom(16);
    fillBody(*body, account);
    box->pack_start(*body, Gtk::PACK_SHRINK);
  }
  return Gtk::make_managed<widgets::AppCard>(*box,
                                             widgets::AppCardOptions{.padding = widgets::Insets::all(0)});
}

// Fills an open card from top to bottom: status, mode tabs, tools, chosen names that are no longer
// offered, and the advanced part. The mode from packModes() decides how much follows; with off,
// the tabs are the last thing shown.
void ConnectedToolsPickerScreen::fillBody(Gtk::Box& body, const ConnectedToolsAccount& account) {
  const AppLocalizations& t = *texts_;
  const std::string id = account.serverId;
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  const std::string status = statusText(t, account);
  if (!status.empty()) {
    body.pack_start(*wrapped(status, theme::css::kWarningText), Gtk::PACK_SHRINK);
    if (account.needsReconnect()) {
      auto* reconnect = textButton(t.integrationToolsReconnect(), "integration-tools-reconnect-" + id);
      reconnect->signal_clicked().connect([this] { context_.router().push(routes::mcpServers.str()); });
      body.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*reconnect), Gtk::PACK_SHRINK);
    }
  }
  const ToolMode mode = packModes(body, account);
  if (mode == ToolMode::off) return;
  if (mode == ToolMode::all)
    body.pack_start(*wrapped(t.integrationToolsAllNote(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (account.refreshing)
    body.pack_start(*wrapped(t.integrationToolsRefreshing(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (account.tools.empty())
    body.pack_start(*wrapped(t.mcpServerToolCount(0), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  // This pointer leads into choice_ and is used while the card is built. The handlers below change
  // choice_ later, so they capture ids and names instead.
  const MCPServerSelection* selection = choice_.selection(id);
  for (const ConnectedTool& tool : account.tools) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    column->pack_start(*wrapped(tool.name, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
    if (!tool.description.empty())
      column->pack_start(*wrapped(tool.description, theme::css::kTextSecondary, 3), Gtk::PACK_SHRINK);
    const bool on = choice_.enables(id, tool.name);
    if (mode == ToolMode::choose) {
      auto* check = Gtk::make_managed<Gtk::CheckButton>();
      check->add(*column);
      // Set before the toggled handler is connected, because GTK emits that signal for a change
      // made in code too, and building the card would then count as an edit.
      check->set_active(on);
      widgets::setAccessibleName(*check, tool.name);
      if (!tool.description.empty()) widgets::setAccessibleDescription(*check, tool.description);
      widgets::setAutomationId(*check, "integration-tool-" + id + "-" + tool.name);
      check->signal_toggled().connect([this, check, id, name = tool.name] {
        choice_.tick(id, name, check->get_active());
        // A tick changes more than the box: the count in the header, the instruction field and the
        // warnings about needed tools all depend on it.
        rerender(id);
      });
      focus["tool-" + tool.name] = check;
      body.pack_start(*check, Gtk::PACK_SHRINK);
      // Warnings about needed tools belong to a chosen tool in choose mode, where another tool it
      // uses can be off.
      if (on) {
        packNeededTools(body, account, tool.name);
      }
    } else {
      // In the all mode the tools are plain text, since there is nothing to tick one by one.
      column->set_margin_start(4);
      body.pack_start(*column, Gtk::PACK_SHRINK);
    }
    // An enabled tool gets its instruction field in either mode, directly under its name.
    if (on) packInstruction(body, id, tool.name);
  }
  // Chosen names that the account has stopped offering have no checkbox in the loop above, so they
  // are listed here with a button to take them out of the choice.
  if (mode == ToolMode::choose && selection) {
    for (const std::string& name : selection->enabledToolNames) {
      if (account.offers(name)) continue;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      widgets::setAutomationId(*row, "integration-tool-missing-" + id + "-" + name);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      column->pack_start(*wrapped(name, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
      column->pack_start(*wrapped(t.integrationToolsNoLongerOffered(), theme::css::kWarningText),
                         Gtk::PACK_SHRINK);
      row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
      auto* remove = textButton(t.integrationToolsRemove(), "integration-tool-remove-" + id + "-" + name);
      remove->signal_clicked().connect([this, id, name] {
        choice_.removeTool(id, name);
        rerender(id);
      });
      // Pressing Remove takes this row away, so its key is missing after the rebuild and the focus
      // goes to the card's header.
      focus["missing-" + name] = remove;
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      body.pack_start(*row, Gtk::PACK_SHRINK);
    }
  }
  packAdvanced(body, id);
}

// Off, all or chosen tools, for the account; returns the mode shown.
ToolMode ConnectedToolsPickerScreen::packModes(Gtk::Box& body, const ConnectedToolsAccount& account) {
  const AppLocalizations& t = *texts_;
  const std::string id = account.serverId;
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  const ToolMode mode = choice_.mode(id);
  // The position of a tab is used as the value of ToolMode in both directions, so the tabs must
  // stay in the order of the enum: off, all, choose.
  auto* modes = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{
          {t.integrationToolsModeOff(), "integration-tools-mode-" + id + "-off"},
          {t.integrationToolsModeAll(), "integration-tools-mode-" + id + "-all"},
          {t.integrationToolsModeChoose(), "integration-tools-mode-" + id + "-choose"}},
      static_cast<int>(mode), [this, account](int index) {
        // The handler works on its own copy of the account, so it does not depend on the catalog,
        // which a later load replaces.
        choice_.setMode(account, static_cast<ToolMode>(index));
        rerender(account.serverId);
      });
  // The tabs are registered as "mode0", "mode1" and so on, so after a press the focus returns to
  // the same tab of the rebuilt card.
  for (std::size_t i = 0; i < modes->size(); ++i) focus["mode" + std::to_string(i)] = &modes->tab(i);
  body.pack_start(*modes, Gtk::PACK_SHRINK);
  return mode;
}

// When the assistant is to use a chosen tool, in the user's words.
void ConnectedToolsPickerScreen::packInstruction(Gtk::Box& body, const std::string& id,
                                                 const std::string& tool) {
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  const MCPServerSelection* selection = choice_.selection(id);
  const AppLocalizations& t = *texts_;
  // Stays empty when the tool has no instruction yet. Since the text is read from choice_, what
  // was typed survives a rebuild of the card.
  std::string current;
  if (selection)
    if (const auto found = selection->toolInstructions.find(tool); found != selection->toolInstructions.end())
      current = found->second;
  // The length limit is raised to at least 0 before it becomes unsigned; a negative one, such as
  // -1, would turn into a huge number and limit nothing.
  auto* field = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.integrationToolsWhenToUse(),
                                           .controller = std::make_shared<widgets::TextController>(current),
                                           .hint = t.integrationToolsWhenToUseHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 3,
                                           .minLines = 1,
                                           .inputFormatters = {widgets::lengthLimitFormatter(
                                               static_cast<std::size_t>(std::max(0, instructionLimit())))},
                                           .onChanged = [this, id, tool](const std::string& text) {
                                             // Stores the text without a rerender: a new card at
                                             // each keystroke would replace the field being typed
                                             // in.
                                             choice_.setInstruction(id, tool, text);
                                           }});
  widgets::setAutomationId(*field, "integration-tool-note-" + id + "-" + tool);
  field->set_margin_start(28);
  focus["note-" + tool] = field;
  body.pack_start(*field, Gtk::PACK_SHRINK);
}

// The tools a chosen tool uses that are off, each with its Turn on.
void ConnectedToolsPickerScreen::packNeededTools(Gtk::Box& body, const ConnectedToolsAccount& account,
                                                 const std::string& toolName) {
  const std::string id = account.serverId;
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  for (const std::string& named : account.toolsNamedBy(toolName)) {
    // Needed tools that are already on give no warning. If a chosen tool names "a" and "b" and "a"
    // is on, one row appears, for "b".
    if (choice_.enables(id, named)) continue;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(28);
    widgets::setAutomationId(*row, "integration-tool-needs-" + id + "-" + toolName + "-" + named);
    auto* icon = widgets::makeGlyph(widgets::Glyph::warning, 16);
    icon->get_style_context()->add_class(std::string(theme::css::kWarningText));
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*wrapped(texts_->integrationToolsUsesOff(named), theme::css::kWarningText),
                    Gtk::PACK_EXPAND_WIDGET);
    auto* turnOn =
        textButton(texts_->integrationToolsTurnOn(), "integration-tool-turn-on-" + id + "-" + named);
    turnOn->signal_clicked().connect([this, id, named] {
      // Does the same as ticking the needed tool's own checkbox; the rebuild then drops this row
      // and shows that tool as chosen.
      choice_.tick(id, named, true);
      rerender(id);
    });
    // The key holds both names, because two chosen tools may need the same one and each has its
    // own row. After the press the key is gone, and the focus moves to the header.
    focus["turn-on-" + toolName + "-" + named] = turnOn;
    row->pack_start(*turnOn, Gtk::PACK_SHRINK);
    body.pack_start(*row, Gtk::PACK_SHRINK);
  }
}

// The tool name prefix, behind its Advanced toggle.
void ConnectedToolsPickerScreen::packAdvanced(Gtk::Box& body, const std::string& id) {
  const AppLocalizations& t = *texts_;
  std::map<std::string, Gtk::Widget*>& focus = focusables_[id];
  const MCPServerSelection* selection = choice_.selection(id);
  // Advanced: the tool name prefix.
  const bool advanced = advancedOpen_.contains(id) || (selection && !selection->aliasPrefix.empty());
  // The section counts as open when the user opened it or when a prefix is already set, so a saved
  // prefix is not hidden behind a closed toggle.
  auto* toggle = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.integrationToolsAdvanced(),
                                     .trailing = widgets::makeGlyph(
                                         advanced ? widgets::Glyph::caretUp : widgets::Glyph::caretDown, 16),
                                     .onTap =
                                         [this, id, advanced] {
                                           if (advanced) {
                                             advancedOpen_.erase(id);
                                             // Closing also clears the prefix. If it stayed, the
                                             // test above would find it and the section would be
                                             // open again in the rebuilt card.
                                             choice_.setAliasPrefix(id, {});
                                           } else {
                                             advancedOpen_.insert(id);
                                           }
                                           rerender(id);
                                         },
                                     .padding = widgets::Insets::symmetric(0, 8)});
  widgets::setAutomationId(*toggle, "integration-tools-advanced-" + id);
  focus["advanced"] = &toggle->target();
  body.pack_start(*toggle, Gtk::PACK_SHRINK);
  if (advanced) {
    // Remembers a section that was opened by its prefix alone. Without this, deleting the prefix
    // and then ticking a tool would rebuild the card with the section closed.
    advancedOpen_.insert(id);
    // Takes at most 32 characters and writes them to choice_ without a rebuild, so the field keeps
    // its cursor while the user types.
    auto* alias = Gtk::make_managed<widgets::AppTextField>(
        texts_,
        widgets::AppTextFieldOptions{
            .label = t.inboundAgentMcpToolsAlias(),
            .controller = std::make_shared<widgets::TextController>(selection ? selection->aliasPrefix : ""),
            .helper = t.integrationToolsAliasHelp(),
            .inputFormatters = {widgets::lengthLimitFormatter(32)},
            .onChanged = [this, id](const std::string& text) { choice_.setAliasPrefix(id, text); },
            .autocorrect = false});
    widgets::setAutomationId(*alias, "integration-tools-alias-" + id);
    focus["alias"] = alias;
    body.pack_start(*alias, Gtk::PACK_SHRINK);
  }
}

// Stands for an account that is in the choice but not in the catalog, so its id is the one name
// there is to show. The card has no slot and takes no part in rebuildCard().
Gtk::Widget* ConnectedToolsPickerScreen::removedCard(const std::string& serverId) {
  const AppLocalizations& t = *texts_;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*wrapped(t.integrationToolsRemovedIntegration(), theme::css::kTextPrimary),
                  Gtk::PACK_SHRINK);
  box->pack_start(*wrapped(serverId, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  auto* remove = textButton(t.integrationToolsRemove(), "integration-tools-remove-" + serverId);
  // Several such cards can be on the page with the same button label; the description adds the id
  // that tells them apart.
  widgets::setAccessibleDescription(*remove, t.integrationToolsRemovedIntegration() + ", " + serverId);
  remove->signal_clicked().connect([this, serverId] {
    choice_.remove(serverId);
    render();
  });
  box->pack_start(*remove, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*box);
  widgets::setAutomationId(*card, "integration-tools-removed-" + serverId);
  return card;
}

// Puts the rebuild off until the main loop is idle, because the calls come from handlers of
// widgets that the rebuild replaces, and those must finish first. The id is taken by value, as the
// caller's string belongs to such a handler. track_obj ties the callback to this page, so it does
// not run once the page has gone.
void ConnectedToolsPickerScreen::rerender(std::string serverId) {
  Glib::signal_idle().connect_once(
      sigc::track_obj([this, serverId = std::move(serverId)] { rebuildCard(serverId); }, *this));
}

// Replaces one card and brings the keyboard focus back to the part that had it, so that someone
// working by keyboard is not thrown out of the card at each change.
void ConnectedToolsPickerScreen::rebuildCard(const std::string& serverId) {
  const auto slot = slots_.find(serverId);
  // The page may have been redrawn between the request and this idle call. Without a slot, a
  // catalog or the account, a full render takes over.
  if (slot == slots_.end() || !catalog_) return render();
  const ConnectedToolsAccount* account = catalog_->account(serverId);
  if (!account) return render();
  std::string focused;
  // The focus has to be looked up before the old widgets go. A ticked tool "search" is found as
  // "tool-search", and the checkbox registered under that key in the new card receives the focus.
  for (const auto& [key, widget] : focusables_[serverId]) {
    if (widget->has_focus()) {
      focused = key;
    } else if (auto* window = dynamic_cast<Gtk::Window*>(widget->get_toplevel())) {
      // A composite such as a text field does not hold the focus itself; a widget inside it does.
      // So the window's focused widget is also checked for lying within the registered one.
      if (Gtk::Widget* inner = window->get_focus(); inner && inner->is_ancestor(*widget)) focused = key;
    }
  }
  widgets::clear(*slot->second);
  slot->second->pack_start(*accountCard(*account), Gtk::PACK_SHRINK);
  slot->second->show_all();
  // The focus was outside this card, so it stays where it is.
  if (focused.empty()) return;
  std::map<std::string, Gtk::Widget*>& now = focusables_[serverId];
  if (const auto found = now.find(focused); found != now.end()) {
    // For a text field the focus goes to its editable part, so that typing can go on.
    if (auto* field = dynamic_cast<widgets::AppTextField*>(found->second))
      field->editable().grab_focus();
    else
      found->second->grab_focus();
  } else if (const auto header = now.find("header"); header != now.end())
    header->second->grab_focus();
}

}  // namespace velmora
