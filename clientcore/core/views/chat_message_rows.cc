/*
 * Builds the widgets of a chat exchange and carries out the small actions around them. The bubble
 * for the user's own message takes its text from chatText and its shape from chatBubbleCss; the
 * other functions stand alone and work on a widget or container that the caller passes in. Nothing
 * is kept here between calls: the caller owns the counter label, the scroller and the token that
 * says whether it still lives.
 */
#include "clientcore/core/views/chat_message_rows.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include <utility>

#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {

Gtk::Label* chatText(const std::string& text, theme::TextRole role, std::string_view colour) {
  return makeTextLabel(text, {.role = role, .colour = colour, .startOnly = true});
}

std::string chatBubbleCss(bool mine, bool rtl, bool filled) {
  // CSS lists the radii from the top left clockwise, so the third is the bottom right and the
  // fourth the bottom left. The user's own message left to right gives true == false, hence the
  // sharp bottom right; right to left gives true == true, the bottom left.
  const bool bottomLeftSharp = mine == rtl;
  std::string css =
      bottomLeftSharp ? "border-radius: 18px 18px 18px 4px;" : "border-radius: 18px 18px 4px 18px;";
  css += " padding: 8px 12px;";
  css += filled ? " background: @velmora_tint; color: @velmora_on_tint;"
                : " background: @velmora_surface; border: 1px solid @velmora_divider;";
  return css;
}

Gtk::Box* chatUserBubble(const std::string& text, bool rtl, const std::string& automationId) {
  auto* label = chatText(text, theme::TextRole::bodyLarge);
  label->set_selectable(true);
  label->set_max_width_chars(56);
  auto* bubble = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  bubble->pack_start(*label, Gtk::PACK_SHRINK);
  setWidgetCss(*bubble, chatBubbleCss(true, rtl, true));
  bubble->set_halign(Gtk::ALIGN_END);
  setAutomationId(*bubble, automationId);
  return bubble;
}

Gtk::Button* chatCopyButton(const std::string& tooltip, int size, const std::string& automationId,
                            std::function<void()> onCopy) {
  auto* copy = Gtk::make_managed<Gtk::Button>();
  copy->add(*makeGlyph(Glyph::copy, size));
  copy->get_style_context()->add_class(std::string(theme::css::kIconButton));
  copy->set_tooltip_text(tooltip);
  setAccessibleName(*copy, tooltip);
  setAutomationId(*copy, automationId);
  copy->set_halign(Gtk::ALIGN_START);
  copy->signal_clicked().connect(std::move(onCopy));
  return copy;
}

void copyChatText(engine::ProviderContainer& container, Gtk::Widget& host, const std::string& text,
                  const std::string& done) {
  // Without a clipboard the notice is left out too, so the user is not told of a copy that did not
  // happen.
  if (const std::shared_ptr<engine::platform::Clipboard> clipboard = container.read(clipboardProvider)) {
    clipboard->setText(text);
    AppNotificationOverlay::show(host, done, false, true);
  }
}

void scrollChatToNewest(const engine::AliveToken& owner, Gtk::ScrolledWindow* const& scroller) {
  Glib::signal_timeout().connect_once(
      [&scroller, alive = owner.lifetime()] {
        // The token is tested first: `scroller` refers to a member of the owner, so reading it
        // after the owner has gone would touch freed memory.
        if (alive.expired() || !scroller) return;
        Glib::RefPtr<Gtk::Adjustment> adjustment = scroller->get_vadjustment();
        // The largest useful value is the upper bound less one page: rows 1200 high in a 500 high
        // view scroll to 700.
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
      },
      100);
}

void showChatCounter(Gtk::Label& label, const std::optional<AiTextCounter>& counter) {
  if (!counter) {
    label.hide();
    return;
  }
  label.set_text(counter->text);
  auto style = label.get_style_context();
  // The label is reused from call to call, so both classes come off first; otherwise it would keep
  // the danger colour after dropping below the limit.
  style->remove_class(std::string(theme::css::kDangerText));
  style->remove_class(std::string(theme::css::kTextSecondary));
  style->add_class(std::string(counter->atLimit ? theme::css::kDangerText : theme::css::kTextSecondary));
  label.show();
}

}  // namespace velmora::widgets
