/*
 * Draws the receptionists from two watched providers, the agent list and the service availability;
 * a change in either runs render, which reads both afresh. Render merges the loaded records with
 * the switch state kept per receptionist in rows_, compares the outcome with shown_ and hands the
 * difference to the row list. That list gets its widgets from entryRow or refills one through
 * rebindRow, and both look up shown_ by index. Turning a switch on opens the editor and reloads
 * afterwards; turning it off runs switchOff, which marks the row busy, sends the write and
 * reloads.
 */
#include "clientcore/features/receptionist/inbound_agents_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <string_view>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_writes.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {
namespace {

constexpr const char* kComponent = "inbound_agents_list_screen";
constexpr const char* kBuildPage = "/build/ai_receptionist";
constexpr const char* kIntegrations = "/settings/integrations";

// The button holds a box of icon and label instead of a plain GTK label, so the accessible name is
// set by hand. The click is left for the caller to connect.
Gtk::Button* filledButton(const std::string& label, widgets::Glyph icon, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->pack_start(*widgets::makeGlyph(icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  widgets::setAccessibleName(*button, label);
  widgets::setAutomationId(*button, id);
  return button;
}

}  // namespace

std::string receptionistTitle(const AppLocalizations& t, const InboundAgent& agent) {
  if (!agent.businessName().empty()) return agent.businessName();
  if (agent.hasNumber()) return PhoneNumberService::formatForDisplayLtr(agent.didPhoneE164);
  return t.inboundAgentDetailTitle();
}

// The base class is initialized before the members, so the options can still read texts here; it
// is moved into texts_ only afterwards.
InboundAgentsListScreen::InboundAgentsListScreen(std::shared_ptr<const AppLocalizations> texts,
                                                 RouteContext context, engine::ProviderContainer& container)
    : AppPage(
          *texts, context,
          widgets::AppPageOptions{
              .title = texts->inboundAgentsTitle(),
              .automationId = "inbound_agents.list",
              .fallbackLocation = kBuildPage,
              .onRefresh = [this] { reload(); },
              .overflow = {{texts->recordingOptOutsTitle(), widgets::Glyph::record,
                            [this] { routeContext().router().push(routes::inboundAgentRecordingOptOuts); }},
                           {texts->mcpServersTitle(), widgets::Glyph::plugs,
                            [this] { routeContext().router().push(kIntegrations); }}},
              .footerAlign = Gtk::ALIGN_END}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  column().set_spacing(16);
  // Shown by render alone: an empty slot would still take the column's spacing.
  top_.set_no_show_all(true);
  column().pack_start(top_, Gtk::PACK_SHRINK);
  list_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return entryRow(index); });
  // A row that scrolls away is handed to the next receptionist's row of its kind, which shows its own
  // receptionist and switch in it.
  list_->setRecycling([this](std::size_t index) { return rowKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  widgets::setAutomationId(*list_, "inbound_agents.list.rows");
  // Keeps the show_all at the end of the constructor from revealing an empty list; render alone
  // decides its visibility.
  list_->set_no_show_all(true);
  column().pack_start(*list_, Gtk::PACK_SHRINK);
  engine::watchWidget(ref_, inboundAgentsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<InboundAgent>>&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  show_all();
}

void InboundAgentsListScreen::reload() { container_.invalidate(inboundAgentsProvider); }

// With reloadAfter the list is invalidated once the editor closes, whatever result it closes with,
// since the receptionist may have been changed there.
void InboundAgentsListScreen::openEditor(const std::string& agentId, bool reloadAfter) {
  engine::Router& router = routeContext().router();
  const std::string location = routes::inboundAgent(agentId);
  if (!reloadAfter) {
    router.push(location);
    return;
  }
  engine::ProviderContainer* container = &container_;
  // The coroutine gets its values as parameters, not captures: parameters live in the coroutine's
  // frame, while captures would go with the temporary lambda at the first suspension.
  engine::spawn(
      [](engine::Router& router, std::string location,
         engine::ProviderContainer* container) -> engine::Task<void> {
        engine::Task<std::optional<bool>> closed = router.pushForResult<bool>(location);
        co_await std::move(closed);
        container->invalidate(inboundAgentsProvider);
      }(router, location, container),
      alive_, "receptionist editor");
}

// Fills top_ and the footer from scratch on each call, but changes the rows only by difference.
// Without a loaded value, looks stays empty and the rows go away.
void InboundAgentsListScreen::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<InboundAgent>> value = ref_.read(inboundAgentsProvider);
  // Availability decides only what the empty state says and whether adding is offered; existing
  // receptionists are listed either way.
  const bool available = ref_.read(serviceAvailabilityProvider).isAvailable("receptionist");
  widgets::clear(top_);
  widgets::clear(footer());
  std::vector<RowLook> looks;
  // The skeleton is for a first load only: during a reload that still has the former value or an
  // error, that stays on screen instead.
  if (value.isLoading() && !value.hasValue() && !value.hasError()) {
    auto* skeleton = Gtk::make_managed<widgets::ReceptionistRowsSkeleton>(widgets::ReceptionistRowsOptions{
        .count = 4,
        .dividerIndent = 16,
        .lines = 1,
        .trailing = [] { return static_cast<Gtk::Widget*>(Gtk::make_managed<Gtk::Switch>()); },
        .semanticsLabel = t.profileAiReceptionistChecking()});
    widgets::setAutomationId(*skeleton, "inbound_agents.list.loading");
    top_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  }
  // An error and a value can be present together, so this is not an alternative to the list below:
  // a failed reload shows the error above the last known rows.
  if (value.hasError()) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { reload(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentsLoadError()});
    widgets::setAutomationId(*error, "inbound_agents.list.error");
    top_.pack_start(*error, Gtk::PACK_SHRINK);
  }
  if (const std::vector<InboundAgent>* agents = value.valueOrNull()) {
    // After a failed reload only the error shows for an empty list: one out of date claims nothing.
    if (agents->empty() && !value.hasError()) {
      widgets::EmptyStateOptions empty{.title = t.inboundAgentsEmptyHeadline()};
      if (available) {
        empty.message = t.inboundAgentsEmptyBody();
        empty.actionLabel = t.inboundAgentsAddFromTemplate();
        empty.actionIcon = widgets::Glyph::plus;
        empty.onAction = [this] { routeContext().router().push(routes::inboundAgentTemplates); };
      } else {
        empty.message = t.prepaidServiceUnavailable();
      }
      auto* state = Gtk::make_managed<widgets::EmptyState>(std::move(empty));
      widgets::setAutomationId(*state, "inbound_agents.list.empty");
      top_.pack_start(*state, Gtk::PACK_SHRINK);
    } else if (!agents->empty()) {
      // Building a new map drops the state of receptionists that are no longer in the list.
      std::map<std::string, RowState> kept;
      for (const InboundAgent& agent : *agents) {
        RowState state = rows_.count(agent.agentId) ? rows_[agent.agentId] : RowState{};
        // A new record drops the shown switch value unless a switch-off is still on its way.
        if (!state.busy && state.shown && !(*state.shown == agent)) state.pending.reset();
        // Stored only after the comparison above, which needs the record of the previous render to
        // tell whether a new one has arrived.
        state.shown = agent;
        kept[agent.agentId] = state;
        looks.push_back({agent, state.busy, state.pending});
      }
      rows_ = std::move(kept);
      if (available) {
        auto* add =
            filledButton(t.inboundAgentsAddFromTemplate(), widgets::Glyph::plus, "inbound_agents.list.add");
        add->signal_clicked().connect(
            [this] { routeContext().router().push(routes::inboundAgentTemplates); });
        footer().pack_start(*add, Gtk::PACK_SHRINK);
      }
    }
  }
  // The rows whose receptionist and switch look as they did, in the same place of the card, stay.
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> next = widgets::withGroupedPlaces(looks);
  const widgets::RowChanges changes = widgets::rowChanges(
      shown_, next, [](const auto& look) { return std::string_view(look.first.agent.agentId); });
  // Must come after the comparison, which needs the old rows, and before apply, since the row
  // callbacks read shown_ by the new indexes.
  shown_ = std::move(next);
  list_->apply(changes);
  list_->set_visible(!shown_.empty());
  // show_all on top_ itself would do nothing because of its no-show-all flag, so the children are
  // shown one by one.
  for (Gtk::Widget* child : top_.get_children()) child->show_all();
  top_.set_visible(!top_.get_children().empty());
  footer().show_all();
}

// Kept with the row's widget and used by the switch's handler through a reference, so it has to
// stay at one address for as long as the switch can signal. The tile and the switch are managed by
// GTK, not owned here.
struct InboundAgentsListScreen::RowParts {
  std::string kind;
  InboundAgent agent;
  widgets::AppListTile* tile = nullptr;
  Gtk::Switch* toggle = nullptr;
  // While the row is bound, the switch's changes are the row's own, not the user's.
  bool binding = false;
};

namespace {

constexpr const char* kPartsKey = "velmora-receptionist-row";

}  // namespace

// For example, a place whose enum value is 1 gives "receptionist.1". An index past the end gives
// an empty kind.
std::string InboundAgentsListScreen::rowKind(std::size_t index) const {
  if (index >= shown_.size()) return {};
  // Rows of one place in the card have the same corners and divider; everything else is bound.
  return "receptionist." + std::to_string(static_cast<int>(shown_[index].second));
}

Gtk::Widget* InboundAgentsListScreen::entryRow(std::size_t index) {
  if (index >= shown_.size()) return nullptr;
  // The parts come first because row connects the switch's handler to them; they are attached to
  // the finished card row under the key that rebindRow looks them up by.
  auto* parts = new RowParts{.kind = rowKind(index), .agent = shown_[index].first.agent};
  Gtk::Widget* tile = row(*parts);
  bindRow(*parts, index);
  auto* made = Gtk::make_managed<widgets::GroupedCardRow>(*tile, shown_[index].second);
  widgets::keepRowParts(*made, kPartsKey, parts);
  made->show_all();
  return made;
}

// Returns false, leaving the widget untouched, when it carries no parts, the index is past the
// end, or the place there calls for another kind of row.
bool InboundAgentsListScreen::rebindRow(Gtk::Widget& row, std::size_t index) {
  auto* parts = widgets::rowPartsOf<RowParts>(row, kPartsKey);
  if (!parts || index >= shown_.size() || parts->kind != rowKind(index)) return false;
  bindRow(*parts, index);
  return true;
}

// Makes the widgets and connects the switch once for the row's whole life. The handler therefore
// reads parts.agent when the switch changes, so a reused row acts on the receptionist it shows
// now. The title and subtitle given here last only until bindRow sets them.
Gtk::Widget* InboundAgentsListScreen::row(RowParts& parts) {
  const AppLocalizations& t = *texts_;
  parts.toggle = Gtk::make_managed<Gtk::Switch>();
  parts.toggle->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Switch* toggle = parts.toggle;
  toggle->property_active().signal_changed().connect([this, toggle, &parts] {
    if (parts.binding) return;
    const InboundAgent agent = parts.agent;
    const bool on = toggle->get_active();
    const RowState& now = rows_[agent.agentId];
    // Goes on only if the switch differs from what the row should show and no write is running.
    // With enabled true and no pending value, moving to off gives false against true and
    // continues; with pending already false it stops here.
    if (on == now.pending.value_or(agent.enabled) || now.busy) return;
    if (on) {
      // Enabling is the editor's: priced and confirmed there. The switch shows the reloaded value.
      parts.binding = true;
      // Setting the value signals at once and enters this handler again; the binding flag makes
      // that inner call return immediately.
      toggle->set_active(false);
      parts.binding = false;
      openEditor(agent.agentId, true);
      return;
    }
    // The rows are rebuilt by the switch-off: not from inside this switch's own signal.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, agent] { engine::spawn(switchOff(agent), alive_, "switch receptionist off"); }, *this));
  });
  parts.tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::phone,
                                     .title = receptionistTitle(t, parts.agent),
                                     .subtitle = std::string(),
                                     .trailing = toggle});
  return parts.tile;
}

// Serves new and reused rows alike, so everything that varies by receptionist must be set here;
// whatever is left out would still show the previous one.
void InboundAgentsListScreen::bindRow(RowParts& parts, std::size_t index) {
  const AppLocalizations& t = *texts_;
  const RowLook& look = shown_[index].first;
  const InboundAgent& agent = look.agent;
  parts.agent = agent;
  const std::string title = receptionistTitle(t, agent);
  const std::string subtitle =
      agent.hasNumber()
          ? t.inboundAgentNumberAndRouting(PhoneNumberService::formatForDisplayLtr(agent.didPhoneE164),
                                           routingLabel(t, agent))
          : t.inboundAgentNoNumberYet();
  parts.binding = true;
  // A pending value wins over the record: enabled true with pending false shows off.
  parts.toggle->set_active(look.pending.value_or(agent.enabled));
  parts.binding = false;
  // A receptionist without a number can't be switched from the list, nor can one whose switch-off
  // is still running.
  parts.toggle->set_sensitive(agent.hasNumber() && !look.busy);
  widgets::setAccessibleName(*parts.toggle, t.inboundAgentsActiveSwitchLabel(title));
  widgets::setAutomationId(*parts.toggle, "inbound_agents.list.switch." + agent.agentId);
  // The tap holds its own copy of the id, because agent refers into shown_, which the next render
  // replaces.
  parts.tile->rebind(title, subtitle, widgets::Glyph::phone,
                     [this, id = agent.agentId] { openEditor(id, false); });
  widgets::setAutomationId(*parts.tile, "inbound_agents.list.row." + agent.agentId);
}

// Takes the receptionist by value so that it outlives the wait. It is started from an idle
// callback tied to the page, which does nothing if the page is destroyed first.
engine::Task<void> InboundAgentsListScreen::switchOff(InboundAgent agent) {
  rows_[agent.agentId].busy = true;
  rows_[agent.agentId].pending = false;
  // Shows the switch off and insensitive before the request is sent.
  render();
  engine::Task<bool> sending = ref_.read(receptionistWritesProvider.notifier()).switchOff(agent.agentId);
  // Settling turns an exception from the write into an outcome, so the row can be restored below.
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed()) {
    devError("Request failed", {.name = kComponent, .error = engine::describeException(outcome.error())});
    // The state is looked up by id again after the wait, because a render in the meantime may have
    // replaced the map. Clearing pending lets the switch fall back to the record's enabled value.
    rows_[agent.agentId].busy = false;
    rows_[agent.agentId].pending.reset();
    render();
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), *texts_), true);
    co_return;
  }
  // Pending stays false on purpose: the record at hand still says enabled true, so the switch
  // would jump back on. Once the reload brings a record with enabled false, it differs from the
  // stored one, render clears pending, and the switch stays off by the record itself.
  rows_[agent.agentId].busy = false;
  reload();
  render();
}

}  // namespace velmora::receptionist
