/*
 * Builds the shared widgets of these pages and puts them together in ConsentPage, which stacks an
 * optional header, a scrolling body and a bar of actions. The body alone takes the spare height,
 * so the bar keeps its place at the foot. Texts pass through onboardingText, which gives them one
 * way of wrapping. Helpers return managed widgets that belong to the container they are packed
 * into, while columns and content boxes are members of their classes.
 */
#include "clientcore/core/views/onboarding_page_kit.h"

#include <gtkmm/separator.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::widgets {

// A maximum of one character keeps the label's natural width small, so a long text does not widen
// the page; hexpand then gives it the width that is there, and it wraps within that.
Gtk::Label* onboardingText(const std::string& value, theme::TextRole role, std::string_view colorClass) {
  Gtk::Label* label = makeTextLabel(value, {.role = role, .colour = colorClass, .maxWidthChars = 1});
  label->set_hexpand(true);
  return label;
}

OnboardingScrollBody::OnboardingScrollBody(int topSpace) {
  // Without horizontal scrolling the column has to fit the window's width, which is why the texts
  // inside must wrap.
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Never a stop of Tab itself (GTK stops on a scroller with nothing to focus inside, an invisible one): the
  // controls inside are.
  set_can_focus(false);
  set_vexpand(true);
  column_.set_margin_top(topSpace);
  column_.set_margin_start(24);
  column_.set_margin_end(24);
  column_.set_margin_bottom(24);
  add(*Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth));
}

// Packs icon, title, body and note in that order, leaving out the icon or note when it is not set.
// The icon is hidden from assistive technology because the title and body carry the meaning.
Gtk::Box* onboardingIntro(OnboardingIntroOptions options) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  if (options.icon) {
    Gtk::Image* icon = widgets::makeGlyph(*options.icon, 40);
    icon->set_halign(Gtk::ALIGN_START);
    icon->get_style_context()->add_class(options.iconClass.empty() ? std::string(theme::css::kTextSecondary)
                                                                   : options.iconClass);
    widgets::hideFromAssistiveTechnology(*icon);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  Gtk::Label* title = onboardingText(options.title, theme::TextRole::headlineSmall, theme::css::kTextPrimary);
  widgets::markHeading(*title);
  title->set_name("onboarding.intro.title");
  box->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*onboardingText(options.body, theme::TextRole::bodyLarge, theme::css::kTextSecondary),
                  Gtk::PACK_SHRINK);
  if (options.note) {
    box->pack_start(*onboardingText(*options.note, theme::TextRole::bodyMedium, theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  }
  return box;
}

OnboardingStatusLine::OnboardingStatusLine(const std::string& value, widgets::Glyph glyph)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
  Gtk::Image* icon = widgets::makeGlyph(glyph, 20);
  // Keeps the icon level with the first line when the text wraps over several.
  icon->set_valign(Gtk::ALIGN_START);
  icon->get_style_context()->add_class(std::string(theme::css::kSuccessText));
  widgets::hideFromAssistiveTechnology(*icon);
  pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label = onboardingText(value, theme::TextRole::bodyMedium, theme::css::kTextPrimary);
  pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  widgets::markLiveRegion(*label);
}

PinnedActionBar::PinnedActionBar() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class(std::string(theme::css::kPageBackground));
  auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  pack_start(*rule, Gtk::PACK_SHRINK);
  column_.set_margin_top(12);
  column_.set_margin_bottom(16);
  column_.set_margin_start(24);
  column_.set_margin_end(24);
  pack_start(
      *Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth),
      Gtk::PACK_SHRINK);
}

// Goes to the inner column, not the bar itself, so that each control gets the column's margins and
// width limit and stays under the rule.
void PinnedActionBar::add(Gtk::Widget& child) { column_.pack_start(child, Gtk::PACK_SHRINK); }

widgets::BusyButton* onboardingButton(const std::string& label, OnboardingButtonKind kind,
                                      const std::string& automationId) {
  auto* button = Gtk::make_managed<widgets::BusyButton>(
      label, kind == OnboardingButtonKind::filled ? theme::css::kFilledButton : theme::css::kTextButton,
      widgets::BusyButtonOptions{.spinnerSize = 20, .disableWhileBusy = true});
  widgets::setAutomationId(*button, automationId);
  widgets::setAccessibleName(*button, label);
  return button;
}

ConsentCheckboxTile::ConsentCheckboxTile(const std::string& label, bool ticked,
                                         std::optional<std::string> subtitle,
                                         const std::string& automationId) {
  // The label is a member set up by hand, with the same one-character width and hexpand as
  // onboardingText, so that it wraps beside the box.
  label_.set_text(label);
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label_.set_max_width_chars(1);
  label_.set_hexpand(true);
  theme::applyTextRole(label_, theme::TextRole::bodyLarge);
  content_.pack_start(label_, Gtk::PACK_SHRINK);
  if (subtitle) {
    Gtk::Label* small = onboardingText(*subtitle, theme::TextRole::labelMedium, theme::css::kAccentText);
    small->set_name(automationId + ".subtitle");
    content_.pack_start(*small, Gtk::PACK_SHRINK);
  }
  content_.set_margin_start(8);
  add(content_);
  // No callback is registered yet at this point, so the initial state is not reported as a change.
  set_active(ticked);
  set_hexpand(true);
  widgets::setAutomationId(*this, automationId);
  widgets::setAccessibleName(*this, label);
  if (subtitle) widgets::setAccessibleDescription(*this, *subtitle);
}

// The base handler runs first, then the callback gets the new state. GTK emits this signal for a
// set_active call that changes the state as well, so code that ticks the box later also reaches
// the callback.
void ConsentCheckboxTile::on_toggled() {
  Gtk::CheckButton::on_toggled();
  if (changed_) changed_(get_active());
}

// The check box is the caller's and is only packed here, so the caller keeps its reference to read
// or watch it. With no statements the card still holds the rule and the box.
Gtk::Widget* consentStatementsCard(const std::vector<std::string>& statements,
                                   ConsentCheckboxTile& checkbox) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  for (const std::string& statement : statements) {
    column->pack_start(*onboardingText(statement, theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                       Gtk::PACK_SHRINK);
  }
  column->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  column->pack_start(checkbox, Gtk::PACK_SHRINK);
  return Gtk::make_managed<widgets::AppCard>(*column);
}

// The top space is chosen before anything is packed: 8 under a header, 40 without one. Packing
// order is the order on screen.
ConsentPage::ConsentPage(Gtk::Widget* header, const std::string& title, const std::string& intro)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), body_(header ? 8 : 40) {
  if (header) pack_start(*header, Gtk::PACK_SHRINK);
  setIntro(title, intro);
  body_.column().pack_start(content_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(body_), Gtk::PACK_EXPAND_WIDGET);
  pack_start(actions_, Gtk::PACK_SHRINK);
}

void ConsentPage::setHeader(Gtk::Widget& header) {
  header_ = &header;
  pack_start(header, Gtk::PACK_SHRINK);
  // pack_start places the header after the body and the actions that the constructor packed, so it
  // has to be moved to the top.
  reorder_child(header, 0);
  body_.column().set_margin_top(8);
}

void ConsentPage::showHeader(bool shown) {
  if (header_) header_->set_visible(shown);
  // With a header set and shown the margin is 8; hidden, or with none set, it is 40, even if shown
  // is true.
  body_.column().set_margin_top(header_ && shown ? 8 : 40);
}

// Builds the whole intro anew, so an icon or note left out of a later call disappears. A pointer
// taken from intro() earlier must not be used after this.
void ConsentPage::setIntro(const std::string& title, const std::string& intro,
                           std::optional<widgets::Glyph> icon, std::optional<std::string> note,
                           std::string iconClass) {
  // Destroying the old box also takes it out of the column; on the constructor's call there is
  // none yet.
  if (intro_) gtk_widget_destroy(GTK_WIDGET(intro_->gobj()));
  intro_ = onboardingIntro({.title = title,
                            .body = intro,
                            .note = std::move(note),
                            .icon = icon,
                            .iconClass = std::move(iconClass)});
  body_.column().pack_start(*intro_, Gtk::PACK_SHRINK);
  // On a later call the content box is already in the column, so the new intro would otherwise
  // land below it.
  body_.column().reorder_child(*intro_, 0);
  // GTK 3 widgets start hidden, and the page may already be on screen when the intro is replaced.
  intro_->show_all();
}

}  // namespace velmora::widgets
