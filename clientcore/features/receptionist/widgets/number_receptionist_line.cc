/*
 * Draws the receptionist state of one rented number as a row: an icon, a text and either a button
 * or a progress ring. The constructor subscribes to the provider keyed by the number, and show()
 * rebuilds the row from the values it brings. The button pushes a route or, after a failure,
 * invalidates the provider, so that a new check leads back to show(). The factory at the end hands
 * the row out as a plain Gtk::Widget.
 */
#include "clientcore/features/receptionist/widgets/number_receptionist_line.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {

ReceptionistNumberLine::ReceptionistNumberLine(engine::ProviderContainer& container, engine::Router& router,
                                               std::shared_ptr<const AppLocalizations> texts,
                                               std::string number)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      container_(container),
      router_(router),
      texts_(std::move(texts)),
      number_(std::move(number)),
      ref_(container) {
  widgets::setAutomationId(*this, "numbers.receptionist." + number_);
  // The constructor adds no children itself; the row's content comes from show(), called by this
  // watch with the provider's values.
  engine::watchWidget(ref_, inboundAgentByDIDProvider(number_), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::optional<InboundAgent>>& value) { show(value); });
}

void ReceptionistNumberLine::show(const engine::AsyncValue<std::optional<InboundAgent>>& value) {
  const AppLocalizations& t = *texts_;
  widgets::clear(*this);
  std::string_view iconCss = theme::css::kTextSecondary;
  std::string_view textCss = theme::css::kTextSecondary;
  std::string text;
  std::string action;
  std::function<void()> act;
  // The ring stands for a first check. A reload that still holds an earlier value or error goes on
  // to the branches below and keeps showing that.
  if (value.isLoading() && !value.hasValue() && !value.hasError()) {
    text = t.profileAiReceptionistChecking();
  } else if (value.hasError()) {
    // The error is tested before the value, so a failed refresh shows Retry even if an older
    // receptionist is still held.
    textCss = theme::css::kDangerText;
    text = t.profileAiReceptionistLoadFailed();
    action = t.commonRetry();
    act = [this] { container_.invalidate(inboundAgentByDIDProvider(number_)); };
  } else if (value.hasValue() && value.value()) {
    // A value that holds an empty optional is a check that found no receptionist; it ends in the
    // last branch.
    const InboundAgent& agent = *value.value();
    iconCss = textCss = agent.enabled ? theme::css::kSuccessText : theme::css::kWarningText;
    text = agent.enabled ? t.profileAiReceptionistActive() : t.profileAiReceptionistDisabled();
    action = t.profileAiReceptionistManage();
    // The id is copied into the handler because `agent` refers into `value`, which need not
    // outlive this call.
    act = [this, id = agent.agentId] { router_.push(routes::inboundAgent(id)); };
  } else {
    text = t.profileAiReceptionistNotConfigured();
    action = t.profileAiReceptionistSetUp();
    act = [this] {
      router_.push(routes::withQuery(routes::inboundAgentTemplates.str(), {{"did", number_}}));
    };
  }
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::robot, 20);
  icon->get_style_context()->add_class(std::string(iconCss));
  pack_start(*icon, Gtk::PACK_SHRINK);
  pack_start(*widgets::makeDomainLabel(text, theme::TextRole::bodySmall, textCss, {.maxWidthChars = 0}),
             Gtk::PACK_EXPAND_WIDGET);
  // `act` stays empty during the first check, the one state without anything to press.
  if (act) {
    auto* button = Gtk::make_managed<Gtk::Button>(action);
    button->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*button, "numbers.receptionist." + number_ + ".action");
    button->signal_clicked().connect(act);
    pack_start(*button, Gtk::PACK_SHRINK);
  } else {
    auto* ring = widgets::makeProgressRing(16);
    ring->set_size_request(48, 48);
    pack_start(*ring, Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden, so the new children have to be shown after every rebuild.
  show_all();
}

widgets::NumberReceptionistLineFactory numberReceptionistLineFactory() {
  return [](engine::ProviderContainer& container, engine::Router& router,
            std::shared_ptr<const AppLocalizations> texts, const std::string& number) -> Gtk::Widget* {
    // Managed, so the container the caller puts the line into deletes it.
    return Gtk::make_managed<ReceptionistNumberLine>(container, router, std::move(texts), number);
  };
}

}  // namespace velmora::receptionist
