/*
 * Builds the form section for what follows a call and writes the user's changes into the agent
 * being edited. The switches and the number choice copy the editor's current agent, change one
 * member of its OutcomeWiring and pass the copy to edited(). Two blocks are rebuilt in place:
 * renderOwnerNumber() follows the registered numbers and the SMS switch, renderSecret() the
 * visibility of the secret. The Show button and the number choice put their rebuild off to an idle
 * callback, since it removes the very widget whose signal is running.
 */
#include "clientcore/features/receptionist/widgets/outcome_section.h"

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

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/receptionist/state/owner_text_numbers.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {

std::string webhookSecretMask(std::string_view secret) {
  // Counted in characters, not bytes: the service's secrets are ASCII, but nothing here depends on that.
  const auto length =
      static_cast<std::size_t>(g_utf8_strlen(secret.data(), static_cast<gssize>(secret.size())));
  std::string mask;
  // A secret of 3 characters gives 8 bullets, one of 20 gives 20 and one of 64 gives 32. An empty
  // one would give 8 as well, but renderSecret() leaves the value out in that case.
  for (std::size_t i = 0; i < std::clamp<std::size_t>(length, 8, 32); ++i) mask += "\u2022";
  return mask;
}

// Lays out the SMS switch, the owner's number, the action item switch, the webhook field and the
// secret, in that order. The editor's agent is dereferenced at once, so it has to be loaded before
// the section is made.
OutcomeSection::OutcomeSection(InboundAgentForm& form, std::function<void()> onRegenerate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form), onRegenerate_(std::move(onRegenerate)) {
  const AppLocalizations& t = *texts_;
  // An agent without wiring is shown with the defaults of OutcomeWiring; this local copy does not
  // change the agent.
  const OutcomeWiring outcome = editor().agent()->outcomeWiring.value_or(OutcomeWiring{});
  Gtk::Box* content = this;
  // `member` names the flag a row controls, so one lambda serves both switches. The row's handler
  // keeps `this` and `member` by value, because the references captured here end with the
  // constructor.
  const auto toggleRow = [&](const std::string& title, bool value, const std::string& id,
                             bool OutcomeWiring::*member) {
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = title,
                                       .padding = widgets::Insets::symmetric(0, 4),
                                       .switchValue = value,
                                       .onSwitchChanged = [this, member](bool on) {
                                         // The agent is read at the moment of the switch, not kept
                                         // from the constructor, so edits made in other fields
                                         // meanwhile are not overwritten.
                                         InboundAgent next = *editor().agent();
                                         OutcomeWiring wiring = next.outcomeWiring.value_or(OutcomeWiring{});
                                         wiring.*member = on;
                                         next.outcomeWiring = wiring;
                                         edited(std::move(next));
                                         // The SMS switch also decides whether the number block is
                                         // visible. This comes after edited(), because
                                         // renderOwnerNumber() reads the flag from the editor's
                                         // agent.
                                         if (member == &OutcomeWiring::notifyOwnerSMS) renderOwnerNumber();
                                       }});
    widgets::setAutomationId(*tile, "inbound_agent.outcome." + id);
    content->pack_start(*tile, Gtk::PACK_SHRINK);
  };
  toggleRow(t.inboundAgentOutcomeNotifySms(), outcome.notifyOwnerSMS, "sms", &OutcomeWiring::notifyOwnerSMS);
  // The number that gets the summaries, while they are texted; it follows the registered numbers.
  ownerNumberBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  widgets::setAutomationId(*ownerNumberBox_, "receptionist-owner-number-field");
  content->pack_start(*ownerNumberBox_, Gtk::PACK_SHRINK);
  // The value passed in is ignored: renderOwnerNumber() reads the provider itself, which lets the
  // SMS switch and the number choice call it too.
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(ownerNumberBox_->gobj()),
                      [this](const engine::AsyncValue<RegisteredNumbersData>&) { renderOwnerNumber(); });
  toggleRow(t.inboundAgentOutcomeCreateActionItem(), outcome.createActionItem, "action_item",
            &OutcomeWiring::createActionItem);
  content->pack_start(*field(
                          t.inboundAgentOutcomeWebhookLabel(), outcome.webhook, "webhook",
                          [](InboundAgent& a, const std::string& text) {
                            // An agent without wiring gets one here, so the first webhook typed
                            // has a place to be stored.
                            OutcomeWiring wiring = a.outcomeWiring.value_or(OutcomeWiring{});
                            wiring.webhook = text;
                            a.outcomeWiring = wiring;
                          },
                          editor_fields::webhook, 1, t.inboundAgentOutcomeWebhookHint()),
                      Gtk::PACK_SHRINK);
  secretBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->pack_start(*secretBox_, Gtk::PACK_SHRINK);
  renderSecret();
}

// Rebuilds the block from the editor's agent and state. Without a secret the value, Show and Copy
// are left out, while the title, the helper text and Regenerate stay.
void OutcomeSection::renderSecret() {
  if (!secretBox_) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*secretBox_);
  // Kept so that a caller can compare it with the editor's current state and tell whether
  // Regenerate was drawn under the other one.
  secretShownRegenerating_ = editor().state().regenerating;
  const std::string secret =
      editor().agent()->outcomeWiring ? editor().agent()->outcomeWiring->webhookSecret : std::string();
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeWebhookSecret());
  title->set_xalign(0);
  secretBox_->pack_start(*title, Gtk::PACK_SHRINK);
  if (!secret.empty()) {
    // Shown to the user on request; never written to a log.
    auto* value = Gtk::make_managed<Gtk::Label>(form_.secretVisible ? secret : webhookSecretMask(secret));
    value->set_xalign(0);
    // The mask cannot be selected: bullets copied by hand would look like a secret and be none.
    value->set_selectable(form_.secretVisible);
    value->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    value->get_style_context()->add_class(std::string(theme::css::kMonospace));
    widgets::setAutomationId(*value, "inbound_agent.outcome.secret");
    secretBox_->pack_start(*value, Gtk::PACK_SHRINK);
  }
  auto* helper = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeWebhookSecretHelper());
  helper->set_xalign(0);
  helper->set_line_wrap(true);
  helper->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  secretBox_->pack_start(*helper, Gtk::PACK_SHRINK);
  // The three actions wrap onto a second run where a compact window has no room for them side by side.
  auto* actions = Gtk::make_managed<widgets::WrapBox>(8, 4);
  // The first of the row starts at the texts' edge above it.
  const auto place = [actions](Gtk::Button& button) {
    // With a secret the first button is Show; without one it is Regenerate, which then gets the
    // aligned start.
    if (actions->children().empty()) {
      actions->append(*Gtk::make_managed<widgets::ColumnStartButton>(button));
    } else {
      actions->append(button);
    }
  };
  if (!secret.empty()) {
    auto* show = labelledButton(form_.secretVisible ? t.inboundAgentSecretHide() : t.inboundAgentSecretShow(),
                                theme::css::kTextButton, "inbound_agent.outcome.secret_show",
                                form_.secretVisible ? widgets::Glyph::eyeSlash : widgets::Glyph::eye);
    show->signal_clicked().connect([this] {
      form_.secretVisible = !form_.secretVisible;
      // renderSecret() removes the clicked button, so it waits until the click is over. track_obj
      // drops the callback if the section is destroyed before it runs.
      Glib::signal_idle().connect_once(sigc::track_obj([this] { renderSecret(); }, *this));
    });
    place(*show);
    // Copied as every secret is: taken off the clipboard again after a minute unless replaced.
    auto* copy = labelledButton(t.inboundAgentOutcomeWebhookSecretCopy(), theme::css::kTextButton,
                                "inbound_agent.outcome.secret_copy", widgets::Glyph::copy);
    // The secret is captured by value, so Copy gives the real text also while the row shows the
    // mask.
    copy->signal_clicked().connect([this, secret] {
      // The notice depends on the result, so the user is not told of a copy that did not take
      // place.
      if (container_.read(secretClipboardProvider)->copySecret(secret)) {
        widgets::AppNotificationOverlay::show(*this, texts_->inboundAgentOutcomeWebhookSecretCopied(), false,
                                              true);
      } else {
        devWarn("No clipboard on this desktop; the webhook secret was not copied",
                "inbound_agent_detail_screen");
      }
    });
    place(*copy);
  }
  auto* regenerate =
      labelledButton(t.inboundAgentOutcomeWebhookSecretRegenerate(), theme::css::kTextButton,
                     "inbound_agent.outcome.secret_regenerate", widgets::Glyph::arrowClockwise);
  // Off while a new secret is being made or the editor is busy. The state is taken at drawing
  // time, so a change of either needs another renderSecret() to be seen.
  regenerate->set_sensitive(!editor().state().regenerating && !editor().busy());
  regenerate->signal_clicked().connect([this] {
    if (onRegenerate_) onRegenerate_();
  });
  place(*regenerate);
  secretBox_->pack_start(*actions, Gtk::PACK_SHRINK);
  secretBox_->show_all();
}

// Builds the choice with the empty id for "Automatic" first. With A stored but not verified and B
// and C verified, the entries are Automatic, A marked as unverified, B and C; with B stored they
// are Automatic, B and C.
Gtk::ComboBoxText* OutcomeSection::ownerNumberChoice(const std::string& current, bool loaded,
                                                     const std::vector<ProfileRegisteredNumber>& owners,
                                                     bool notVerified) {
  const AppLocalizations& t = *texts_;
  std::vector<PickerEntry> entries{{"", t.inboundAgentOutcomeSmsPhoneAutomatic()}};
  // Before the numbers are loaded the stored one is listed plainly, so the choice has an entry to
  // show. Once they are loaded it is added here only if unverified; a verified one comes from the
  // loop below and would otherwise appear twice.
  if (!current.empty() && (!loaded || notVerified)) {
    const std::string shown = PhoneNumberService::formatForDisplayLtr(current);
    entries.push_back({current, notVerified ? t.inboundAgentOutcomeSmsPhoneUnverifiedOption(shown) : shown});
  }
  // Precondition: each owner has a phoneE164, as it is dereferenced here and serves as the entry's
  // id.
  for (const ProfileRegisteredNumber& owner : owners)
    entries.push_back({*owner.phoneE164, PhoneNumberService::ltrIsolate(
                                             PhoneNumberService::formatForDisplay(*owner.phoneE164))});
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  combo->set_hexpand(true);
  // Filled before the change signal is connected, so setting the stored choice does not count as
  // an edit.
  fillPickerField(*combo, entries, current);
  combo->set_sensitive(loaded);
  widgets::setAccessibleName(*combo, t.inboundAgentOutcomeSmsPhone());
  widgets::setAutomationId(*combo, "receptionist-owner-number:" + current);
  combo->signal_changed().connect([this, combo] {
    // A row number below 0 means that no entry is active, so there is no choice to store.
    if (combo->get_active_row_number() < 0 || !editor().agent()) return;
    const std::string chosen = combo->get_active_id().raw();
    InboundAgent next = *editor().agent();
    OutcomeWiring changed = next.outcomeWiring.value_or(OutcomeWiring{});
    // Picking the number already stored ends here, without an edit and without a rebuild.
    if (changed.notifyOwnerSMSPhone == chosen) return;
    changed.notifyOwnerSMSPhone = chosen;
    next.outcomeWiring = changed;
    edited(std::move(next), editor_fields::smsPhone);
    // After the change signal: the block is built again around the new choice.
    Glib::signal_idle().connect_once(sigc::track_obj([this] { renderOwnerNumber(); }, *this));
  });
  return combo;
}

// Chooses between four views: hidden while summaries are not texted, a retry row when nothing
// could be loaded, the verify row alone when there is neither a verified nor a stored number, and
// otherwise the label, the choice and a note.
void OutcomeSection::renderOwnerNumber() {
  if (!ownerNumberBox_ || !editor().agent()) return;
  const AppLocalizations& t = *texts_;
  widgets::clear(*ownerNumberBox_);
  // Reset along with the widgets, so ownerNumberCombo() gives null, not the removed choice, after
  // one of the early returns below.
  ownerNumberCombo_ = nullptr;
  const OutcomeWiring wiring = editor().agent()->outcomeWiring.value_or(OutcomeWiring{});
  if (!wiring.notifyOwnerSMS) {
    ownerNumberBox_->hide();
    return;
  }
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  // `loaded` is obtained from `numbers`, so that local has to live as long as the pointer is used.
  const RegisteredNumbersData* loaded = numbers.valueOrNull();
  // An error alone does not bring up the retry row: numbers that are still held from an earlier
  // load go on being offered.
  if (!loaded && numbers.hasError()) {
    auto* retry = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{.icon = widgets::Glyph::arrowClockwise,
                                    .title = t.inboundAgentOutcomeSmsPhoneLoadFailed(),
                                    .onTap = [this] { container_.invalidate(registeredNumbersProvider); }});
    widgets::setAutomationId(*retry, "receptionist-owner-number-retry");
    ownerNumberBox_->pack_start(*retry, Gtk::PACK_SHRINK);
    ownerNumberBox_->show_all();
    return;
  }
  const std::string current = wiring.notifyOwnerSMSPhone;
  const std::vector<ProfileRegisteredNumber> owners =
      loaded ? ownerTextNumbers(loaded->registeredNumbers) : std::vector<ProfileRegisteredNumber>{};
  // Stays false until the numbers are loaded, so a stored number is not called unverified merely
  // because the list has not arrived.
  const bool notVerified =
      loaded && !current.empty() && !isOwnerTextNumber(loaded->registeredNumbers, current);
  const auto verifyRow = [&]() -> Gtk::Widget* {
    auto* verify = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::warningCircle,
                                       .iconColor = widgets::ThemeColor::role(&theme::AppColors::warning),
                                       .title = t.inboundAgentOutcomeSmsPhoneNoneTitle(),
                                       .subtitle = t.inboundAgentOutcomeSmsPhoneNoneBody(),
                                       .chevron = true,
                                       .onTap = [this] { form_.push(routes::profileTab(2)); }});
    widgets::setAutomationId(*verify, "receptionist-owner-number-verify");
    return verify;
  };
  // A choice with "Automatic" as its sole entry would offer nothing. A stored number keeps the
  // choice in view, so that the user can still go back to "Automatic".
  if (loaded && owners.empty() && current.empty()) {
    ownerNumberBox_->pack_start(*verifyRow(), Gtk::PACK_SHRINK);
    ownerNumberBox_->show_all();
    return;
  }
  auto* label = Gtk::make_managed<Gtk::Label>(t.inboundAgentOutcomeSmsPhone());
  label->set_xalign(0);
  theme::setCssClass(*label, theme::css::kFieldLabel);
  theme::applyTextRole(*label, theme::TextRole::labelLarge);
  ownerNumberBox_->pack_start(*label, Gtk::PACK_SHRINK);
  ownerNumberCombo_ = ownerNumberChoice(current, loaded != nullptr, owners, notVerified);
  ownerNumberBox_->pack_start(*ownerNumberCombo_, Gtk::PACK_SHRINK);
  // An error the editor holds for this field comes first; the unverified notice fills in when
  // there is none.
  std::optional<std::string> error = editor().errorOf(editor_fields::smsPhone);
  if (!error && notVerified) error = t.inboundAgentOutcomeSmsPhoneUnverified();
  auto* note = Gtk::make_managed<Gtk::Label>(error ? *error : t.inboundAgentOutcomeSmsPhoneHelper());
  note->set_xalign(0);
  note->set_line_wrap(true);
  note->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // The line limit works together with wrapping and ellipsizing, so all three are set. An error
  // may take four lines, the helper text three.
  note->set_lines(error ? 4 : 3);
  note->set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(*note, theme::TextRole::bodySmall);
  theme::setCssClass(*note, error ? theme::css::kDangerText : theme::css::kTextSecondary);
  widgets::setAutomationId(*note,
                           error ? "receptionist-owner-number-error" : "receptionist-owner-number-helper");
  ownerNumberBox_->pack_start(*note, Gtk::PACK_SHRINK);
  // Reached with a number stored, since the case without one returned above. If A is stored and no
  // number is verified, the choice lists Automatic and A, and this row leads to verifying one.
  if (loaded && owners.empty()) ownerNumberBox_->pack_start(*verifyRow(), Gtk::PACK_SHRINK);
  ownerNumberBox_->show_all();
}

}  // namespace velmora::receptionist
