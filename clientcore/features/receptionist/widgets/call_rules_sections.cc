/*
 * Builds the parts of the editor that deal with calls, all working on the one agent held by the
 * form's editor. Buttons, combo boxes and switches take the current agent, make a changed copy and
 * pass it to edited(), while text fields give field() a function that writes their text into an
 * agent. The constructors dereference the editor's agent without a test, so it must be loaded
 * before a section is made. Knowledge and routing can draw themselves again through render();
 * limits, escalation and tools read the agent once, when they are built. A redraw that would
 * destroy the widget whose signal is running is put off to the idle loop.
 */
#include "clientcore/features/receptionist/widgets/call_rules_sections.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/features/receptionist/state/receptionist_tools.h"

namespace velmora::receptionist {
namespace {

// Takes ASCII digits only, whatever the locale, and accepts a negative char, for which
// std::isdigit would be undefined.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The active id is set before the caller connects its handler, so filling the box does not count
// as an edit. An id that matches no option leaves the new box without a selection.
Gtk::ComboBoxText* choice(const std::vector<std::pair<std::string, std::string>>& options,
                          const std::string& active, const std::string& id, const std::string& name) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  for (const auto& [value, label] : options) combo->append(value, label);
  combo->set_active_id(active);
  widgets::setAutomationId(*combo, id);
  widgets::setAccessibleName(*combo, name);
  return combo;
}

}  // namespace

// The hint and the add button stay for the life of the section; only the box between them is
// emptied and filled again by render().
KnowledgeSection::KnowledgeSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  Gtk::Box* content = this;
  auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentKBHint());
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*hint, Gtk::PACK_SHRINK);
  knowledgeRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  content->pack_start(*knowledgeRows_, Gtk::PACK_SHRINK);
  auto* add = labelledButton(t.inboundAgentKBAdd(), theme::css::kOutlinedButton, "inbound_agent.kb.add",
                             widgets::Glyph::plus);
  add->set_halign(Gtk::ALIGN_START);
  // The new entry goes at the end with empty texts. The rows can be drawn again at once here,
  // because this button lies outside the box that render() clears.
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor().agent();
    next.knowledgeBase.push_back(FAQEntry{});
    edited(std::move(next));
    render();
  });
  content->pack_start(*add, Gtk::PACK_SHRINK);
  render();
}

void KnowledgeSection::render() {
  // render() is public, and there is nothing to fill until the constructor has made the box for
  // the rows.
  if (!knowledgeRows_) return;
  const AppLocalizations& t = *texts_;
  // Every row is made anew from its entry, so that after a removal no field keeps the text of another row.
  widgets::clear(*knowledgeRows_);
  // The reference is good only while the rows are being built. The handlers below therefore keep
  // the index and look the entry up again in the agent they are given.
  const std::vector<FAQEntry>& entries = editor().agent()->knowledgeBase;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    const std::string n = std::to_string(index);
    row->pack_start(*field(t.inboundAgentKBQuestion(), entries[index].question, "kb_question." + n,
                           [index](InboundAgent& a, const std::string& text) {
                             // Between a removal and the redraw a row can carry an index past the
                             // end of the list, so its text is dropped rather than written out of
                             // bounds.
                             if (index < a.knowledgeBase.size()) a.knowledgeBase[index].question = text;
                           }),
                    Gtk::PACK_SHRINK);
    row->pack_start(*field(
                        t.inboundAgentKBAnswer(), entries[index].answer, "kb_answer." + n,
                        [index](InboundAgent& a, const std::string& text) {
                          if (index < a.knowledgeBase.size()) a.knowledgeBase[index].answer = text;
                        },
                        nullptr, 3),
                    Gtk::PACK_SHRINK);
    auto* remove = labelledButton(t.inboundAgentKBRemove(), theme::css::kTextButton,
                                  "inbound_agent.kb.remove." + n, widgets::Glyph::trash);
    remove->set_halign(Gtk::ALIGN_END);
    // With three entries, pressing remove on row 1 leaves two, and the old entry 2 now has index
    // 1. Until the redraw gives the rows new numbers, a press on the former row 2 finds index 2
    // outside the list and removes nothing.
    remove->signal_clicked().connect([this, index] {
      InboundAgent next = *editor().agent();
      if (index < next.knowledgeBase.size()) next.knowledgeBase.erase(next.knowledgeBase.begin() + index);
      edited(std::move(next));
      // The pressed button is inside the rows that render() destroys, so the redraw waits until
      // its click handler has returned. track_obj drops the pending call if the section is
      // destroyed first.
      Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*row, "inbound_agent.kb.row." + n);
    knowledgeRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  knowledgeRows_->show_all();
}

RoutingSection::RoutingSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  render();
}

// Makes the combo box that decides which fields render() adds below it. The empty id stands for a
// mode that has not been set.
Gtk::Widget* RoutingSection::modeChoice(const InboundAgentRouting& routing) {
  const AppLocalizations& t = *texts_;
  std::vector<std::pair<std::string, std::string>> modes{
      {"", t.inboundAgentRoutingUnconfigured()},
      {routing_modes::alwaysAi, t.inboundAgentRoutingAlwaysAi()},
      {routing_modes::listedCallersAi, t.inboundAgentRoutingListedCallers()},
      {routing_modes::timeBased, t.inboundAgentRoutingTimeBased()},
      {routing_modes::noAnswerFallback, t.inboundAgentRoutingNoAnswerFallback()}};
  // Offered only to an agent that already has this mode, so its setting can be shown and kept.
  // Once another mode is chosen, the redraw leaves the option out.
  if (routing.mode == routing_modes::ringFirst)
    modes.emplace_back(routing_modes::ringFirst, t.inboundAgentRoutingRingFirst());
  // A stored mode that is not in the list is displayed as unconfigured. The agent itself keeps the
  // stored value until the user makes a choice, since only the handler below writes it.
  const bool known =
      std::any_of(modes.begin(), modes.end(), [&](const auto& m) { return m.first == routing.mode; });
  auto* mode =
      choice(modes, known ? routing.mode : "", "inbound_agent.routing.mode", t.inboundAgentSectionRouting());
  mode->signal_changed().connect([this, mode] {
    InboundAgent next = *editor().agent();
    // The whole routing is copied and just its mode replaced, so the window, seconds and number
    // lists of other modes survive. Going from time based to another mode and back finds the same
    // answer window.
    InboundAgentRouting changed = next.routing.value_or(InboundAgentRouting{});
    changed.mode = mode->get_active_id();
    next.routing = changed;
    edited(std::move(next));
    // The redraw clears the combo box that is sending this signal, so it has to wait for the idle
    // loop.
    Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
  });
  return mode;
}

// Only the fields of the current mode are made, followed by the two number lists that apply in
// every mode. Run it again after the mode changes; edits to the other fields need no redraw.
void RoutingSection::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*this);
  // An agent without routing is drawn from a default one. This is a local copy, so merely showing
  // the section adds no routing to the agent.
  const InboundAgentRouting routing = editor().agent()->routing.value_or(InboundAgentRouting{});
  pack_start(*modeChoice(routing), Gtk::PACK_SHRINK);
  // Turns an edit of the routing into the edit of an agent that field() expects. If the agent has
  // no routing yet, the first text typed starts from a default one and stores it, leaving the
  // other members at their defaults.
  const auto setRouting = [](std::function<void(InboundAgentRouting&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      InboundAgentRouting changed = a.routing.value_or(InboundAgentRouting{});
      apply(changed, text);
      a.routing = changed;
    };
  };
  if (routing.mode == routing_modes::timeBased) {
    auto* window =
        choice({{"out_of_hours", t.inboundAgentRoutingWindowOutOfHours()},
                {"in_hours", t.inboundAgentRoutingWindowInHours()},
                {"always", t.inboundAgentRoutingWindowAlways()}},
               routing.answerWindow, "inbound_agent.routing.window", t.inboundAgentRoutingAnswerWindow());
    // No field of the section depends on the window, so this handler stores the choice without a
    // redraw.
    window->signal_changed().connect([this, window] {
      InboundAgent next = *editor().agent();
      InboundAgentRouting changed = next.routing.value_or(InboundAgentRouting{});
      changed.answerWindow = window->get_active_id();
      next.routing = changed;
      edited(std::move(next));
    });
    pack_start(*window, Gtk::PACK_SHRINK);
  }
  // Both modes share the one noAnswerSeconds value, so it carries over when the user moves between
  // them.
  if (routing.mode == routing_modes::noAnswerFallback || routing.mode == routing_modes::ringFirst) {
    pack_start(*field(t.inboundAgentRoutingNoAnswerSeconds(),
                      routing.noAnswerSeconds > 0 ? std::to_string(routing.noAnswerSeconds) : "",
                      "no_answer_seconds", setRouting([](InboundAgentRouting& r, const std::string& text) {
                        // Exactly one entry of at most four digits counts, so the highest value is
                        // 9999 and std::stoll cannot overflow. Two entries, a fifth digit or a
                        // leftover letter store 0, which the field shows as empty the next time it
                        // is made.
                        const std::vector<std::string> digits = splitListField(text, ListField::phones);
                        r.noAnswerSeconds = digits.size() == 1 && digits[0].size() <= 4 &&
                                                    std::all_of(digits[0].begin(), digits[0].end(), isDigit)
                                                ? std::stoll(digits[0])
                                                : 0;
                      })),
               Gtk::PACK_SHRINK);
  }
  // The list is only hidden in the other modes: its numbers stay in the routing and return with
  // this mode.
  if (routing.mode == routing_modes::listedCallersAi) {
    pack_start(*field(t.inboundAgentListedCallerNumbers(), joinedEntries(routing.aiCallerPhones),
                      "ai_callers", setRouting([](InboundAgentRouting& r, const std::string& text) {
                        r.aiCallerPhones = splitListField(text, ListField::aiCallers);
                      }),
                      editor_fields::aiCallers, 1, std::nullopt, t.inboundAgentListedCallerHelp()),
               Gtk::PACK_SHRINK);
  }
  pack_start(*field(t.inboundAgentRoutingWhitelistLabel(), joinedEntries(routing.whitelistPhones),
                    "whitelist", setRouting([](InboundAgentRouting& r, const std::string& text) {
                      r.whitelistPhones = splitListField(text, ListField::phones);
                    }),
                    editor_fields::whitelist, 1, t.inboundAgentRoutingWhitelistHint(),
                    t.inboundAgentRoutingWhitelistHelper()),
             Gtk::PACK_SHRINK);
  pack_start(*field(t.inboundAgentRoutingBlacklistLabel(), joinedEntries(routing.blacklistPhones),
                    "blacklist", setRouting([](InboundAgentRouting& r, const std::string& text) {
                      r.blacklistPhones = splitListField(text, ListField::phones);
                    }),
                    editor_fields::blacklist, 1, t.inboundAgentRoutingBlacklistHint()),
             Gtk::PACK_SHRINK);
  // Widgets made in code start hidden, so the new children need this after each redraw as well as
  // the first time.
  show_all();
}

// The fields get their first texts here and are never rebuilt, so a later change of the limits
// from elsewhere does not reach them through this class.
LimitsSection::LimitsSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  const InboundConstraints limits = editor().agent()->constraints.value_or(InboundConstraints{});
  Gtk::Box* content = this;
  // The same wrapping as setRouting, for the constraints: each edit starts from the agent's
  // current limits, so the three fields do not overwrite one another.
  const auto setLimits = [](std::function<void(InboundConstraints&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      InboundConstraints changed = a.constraints.value_or(InboundConstraints{});
      apply(changed, text);
      a.constraints = changed;
    };
  };
  content->pack_start(
      *field(t.inboundAgentConstraintsMaxDuration(),
             limits.maxDurationSeconds != 0 ? std::to_string(limits.maxDurationSeconds) : "", "max_duration",
             setLimits([](InboundConstraints& c, const std::string& text) {
               const std::string trimmed = utils::trimmedCopy(text);
               // A minus sign is let through at the front, but not alone. Nine characters at most
               // keep std::stoll far from overflow, so it cannot throw here. "600" gives 600, "-5"
               // gives -5, and "10 min" or a number of ten digits gives -1, while an empty field
               // gives 0.
               const bool number =
                   !trimmed.empty() && trimmed.size() <= 9 &&
                   std::all_of(trimmed.begin() + (trimmed[0] == '-' ? 1 : 0), trimmed.end(), isDigit) &&
                   trimmed != "-";
               // Anything that is no whole number is out of range, so that validation names it.
               c.maxDurationSeconds = trimmed.empty() ? 0 : number ? std::stoll(trimmed) : -1;
             }),
             editor_fields::maxDuration, 1, std::nullopt, t.inboundAgentConstraintsMaxDurationHint()),
      Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentConstraintsDoNotShare(), joinedEntries(limits.doNotShare),
                             "do_not_share", setLimits([](InboundConstraints& c, const std::string& text) {
                               c.doNotShare = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentConstraintsDoNotShareHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentConstraintsDoNotDiscuss(), joinedEntries(limits.doNotDiscuss),
                             "do_not_discuss", setLimits([](InboundConstraints& c, const std::string& text) {
                               c.doNotDiscuss = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentConstraintsDoNotDiscussHint()),
                      Gtk::PACK_SHRINK);
}

// Like the limits, this section is filled once. An agent without escalation rules shows the
// default ones, and they are stored in it only when something is edited.
EscalationSection::EscalationSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  const EscalationRules rules = editor().agent()->escalationRules.value_or(EscalationRules{});
  Gtk::Box* content = this;
  // Starts from the rules the agent has at the time of the edit, so typing keywords keeps the VIP
  // numbers and the switch as they are.
  const auto setRules = [](std::function<void(EscalationRules&, const std::string&)> apply) {
    return [apply = std::move(apply)](InboundAgent& a, const std::string& text) {
      EscalationRules changed = a.escalationRules.value_or(EscalationRules{});
      apply(changed, text);
      a.escalationRules = changed;
    };
  };
  auto* onRequest = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.inboundAgentEscalationOnRequest(),
                                     .padding = widgets::Insets::symmetric(0, 4),
                                     .switchValue = rules.escalateOnRequest,
                                     .onSwitchChanged = [this](bool on) {
                                       // The agent is read again on each toggle. Using the rules
                                       // copied above would undo keywords or numbers typed since
                                       // the section was built.
                                       InboundAgent next = *editor().agent();
                                       EscalationRules changed =
                                           next.escalationRules.value_or(EscalationRules{});
                                       changed.escalateOnRequest = on;
                                       next.escalationRules = changed;
                                       edited(std::move(next));
                                     }});
  widgets::setAutomationId(*onRequest, "inbound_agent.escalation.on_request");
  content->pack_start(*onRequest, Gtk::PACK_SHRINK);
  content->pack_start(*field(t.inboundAgentEscalationKeywords(), joinedEntries(rules.urgentKeywords),
                             "urgent_keywords", setRules([](EscalationRules& r, const std::string& text) {
                               r.urgentKeywords = splitListField(text, ListField::texts);
                             }),
                             nullptr, 1, t.inboundAgentEscalationKeywordsHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(
      *field(t.inboundAgentEscalationVip(), joinedEntries(rules.vipNumbers), "vip",
             setRules([](EscalationRules& r, const std::string& text) {
               r.vipNumbers = splitListField(text, ListField::phones);
             }),
             editor_fields::vip, 1, t.inboundAgentEscalationVipHint(), t.inboundAgentEscalationVipHelper()),
      Gtk::PACK_SHRINK);
}

// The ticks and the tile's choice are taken from the agent as it is now; neither is refreshed here
// when the agent changes later.
ToolsSection::ToolsSection(InboundAgentForm& form, std::function<void()> onOpenPicker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), FormPart(form), onOpenPicker_(std::move(onOpenPicker)) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  const std::vector<std::string> enabled = tools::enabledTools(agent);
  Gtk::Box* content = this;
  for (std::string_view tool : tools::toggledTools()) {
    const std::string label = tools::toolLabel(t, tool);
    const std::string description = tools::toolDescription(t, tool);
    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = Gtk::make_managed<Gtk::Label>(label);
    title->set_xalign(0);
    title->set_line_wrap(true);
    text->pack_start(*title, Gtk::PACK_SHRINK);
    // A tool without a description gets neither a second line nor an accessible description, which
    // would otherwise be an empty one.
    if (!description.empty()) {
      auto* subtitle = Gtk::make_managed<Gtk::Label>(description);
      subtitle->set_xalign(0);
      subtitle->set_line_wrap(true);
      theme::applyTextRole(*subtitle, theme::TextRole::bodySmall);
      subtitle->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      text->pack_start(*subtitle, Gtk::PACK_SHRINK);
    }
    // The stylesheet spaces the box from its label on the left only; right to left the label needs the gap.
    if (Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL) text->set_margin_start(8);
    auto* check = Gtk::make_managed<Gtk::CheckButton>();
    check->add(*text);
    // Ticked before the handler is connected, so showing the present state does not mark the agent
    // as edited.
    check->set_active(std::find(enabled.begin(), enabled.end(), tool) != enabled.end());
    widgets::setAccessibleName(*check, label);
    if (!description.empty()) widgets::setAccessibleDescription(*check, description);
    widgets::setAutomationId(*check, "inbound_agent.tool." + std::string(tool));
    // The name is copied into a string because the handler outlives the loop's string_view.
    check->signal_toggled().connect([this, check, name = std::string(tool)] {
      // A toggle may come when the editor no longer holds an agent, and then there is nothing to
      // change.
      if (!editor().agent()) return;
      edited(tools::withBuiltInTool(*editor().agent(), name, check->get_active()));
    });
    content->pack_start(*check, Gtk::PACK_SHRINK);
  }
  auto* tile = Gtk::make_managed<widgets::IntegrationToolsTile>(
      ref_, texts_,
      widgets::IntegrationToolsTileOptions{.choice = tools::connectedToolsChoice(agent),
                                           .onTap =
                                               [this] {
                                                 // The picker callback is optional, and without one a
                                                 // tap does nothing.
                                                 if (onOpenPicker_) onOpenPicker_();
                                               },
                                           .title = t.inboundAgentMcpToolsTitle(),
                                           .padding = widgets::Insets::symmetric(0, 12)});
  widgets::setAutomationId(*tile, "receptionist-integration-tools-summary");
  // Kept only for tile(): the box owns the managed tile, so the pointer is good as long as the
  // section is.
  tile_ = tile;
  content->pack_start(*tile, Gtk::PACK_SHRINK);
}

}  // namespace velmora::receptionist
