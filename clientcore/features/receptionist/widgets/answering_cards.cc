/*
 * Builds two cards of the receptionist editor: one with the answering switch, the number button
 * and the recording switch, and one with the preview text and a call button. The first takes its
 * values from the form's current receptionist when it is built. Answering and assigning go to the
 * callbacks in the options, while recording is written straight into the form as an edit. The
 * widgets made here are managed, so the container they are put in owns them.
 */
#include "clientcore/features/receptionist/widgets/answering_cards.h"

#include <gtkmm/label.h>

#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"

namespace velmora::receptionist {

Gtk::Widget* answeringCard(InboundAgentForm& form, AnsweringCardOptions options) {
  const AppLocalizations& t = *form.texts();
  // The texts and the receptionist are dereferenced without a check, so the form must have both
  // before this card is built.
  const InboundAgent& agent = *form.editor().agent();
  std::vector<Gtk::Widget*> rows;
  // The missing number is tested first, so a receptionist without one shows the draft text even if
  // its enabled flag is set.
  const std::string subtitle =
      !agent.hasNumber() ? t.inboundAgentDraftNoNumberSubtitle()
      : agent.enabled
          ? t.inboundAgentEnabledOnSubtitle(PhoneNumberService::formatForDisplayLtr(agent.didPhoneE164))
          : t.inboundAgentEnabledOffSubtitle();
  auto* answer = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.inboundAgentEnabledTitle(),
                                     .subtitle = subtitle,
                                     .switchValue = agent.enabled,
                                     .onSwitchChanged = std::move(options.onSwitch),
                                     .enabled = agent.hasNumber() && !form.editor().busy()});
  widgets::setAutomationId(*answer, "inbound_agent.enable.answer");
  rows.push_back(answer);
  // The assign button exists only while there is no number, which is also when the switch above
  // cannot be used.
  if (!agent.hasNumber()) {
    auto* assign = labelledButton(t.inboundAgentAssignPhoneNumber(), theme::css::kOutlinedButton,
                                  "inbound_agent.enable.assign", widgets::Glyph::phone);
    assign->set_halign(Gtk::ALIGN_END);
    assign->set_margin_top(12);
    assign->set_margin_bottom(12);
    assign->set_margin_end(12);
    assign->set_sensitive(options.assignable);
    assign->signal_clicked().connect(std::move(options.onAssign));
    rows.push_back(assign);
  }
  // An unset recordCalls shows as on. The handler keeps a reference to the form, so the form must
  // outlive the card.
  auto* record = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = t.inboundAgentRecordCalls(),
                                     .switchValue = agent.recordCalls.value_or(true),
                                     .onSwitchChanged = [&form](bool on) {
                                       // The receptionist is read again at the moment of the
                                       // switch, so edits made since the card was built are kept;
                                       // only recordCalls changes in the copy.
                                       InboundAgent next = *form.editor().agent();
                                       next.recordCalls = on;
                                       form.edited(std::move(next));
                                     }});
  widgets::setAutomationId(*record, "inbound_agent.enable.record");
  rows.push_back(record);
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
}

// The call button comes from the caller, who also connects its click. It must have no parent yet,
// because GTK does not pack a widget that already sits in another container.
Gtk::Widget* receptionistPreviewCard(const AppLocalizations& t, Gtk::Button& callButton) {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentPreviewReadyTitle());
  title->set_xalign(0);
  // Wrapping lets longer translations run over several lines instead of widening the card.
  title->set_line_wrap(true);
  theme::applyTextRole(*title, theme::TextRole::titleMedium);
  widgets::markHeading(*title);
  content->pack_start(*title, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Label>(t.inboundAgentPreviewReadyBody());
  body->set_xalign(0);
  body->set_line_wrap(true);
  body->set_margin_top(4);
  body->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*body, Gtk::PACK_SHRINK);
  callButton.set_margin_top(16);
  content->pack_start(callButton, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*content);
  widgets::setAutomationId(*card, "inbound_agent.first_run_preview");
  return card;
}

}  // namespace velmora::receptionist
