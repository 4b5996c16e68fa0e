/*
 * Serves two jobs with one form: with an APIKey in the route's extra it edits that key's scopes,
 * without one it creates a key from a name, an expiry and scopes. The input lives in the screen's
 * fields, and render() rebuilds the column from them, while ticking a scope only refreshes the
 * footer. submit() checks the input, locks the form and awaits save(), which sends the write,
 * reveals a new key and then navigates back. A failure returns to submit(), which shows it and
 * unlocks the form with the input kept.
 */
#include "clientcore/features/integrations/new_api_key_screen.h"

#include <gtkmm/checkbutton.h>

#include <algorithm>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/integrations/state/api_key_scopes.h"
#include "clientcore/features/integrations/state/developer_access_providers.h"
#include "clientcore/features/integrations/state/developer_access_writes.h"
#include "clientcore/features/integrations/state/new_api_key.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::integrations {
namespace {

constexpr const char* kLogger = "NewAPIKeyScreen";

Gtk::Label* wrapped(const std::string& text, std::string_view style) {
  return widgets::makeTextLabel(text, {.colour = style});
}

// The offered lengths have their own wording, and 0 days stands for a key that doesn't expire. Any
// other length gets the general text with its number, so 45 reads as a custom 45 days.
std::string expiryLabel(APIKeyExpiry expiry, const AppLocalizations& t) {
  switch (expiry.days) {
    case 0:
      return t.developerNewKeyExpiryNever();
    case 30:
      return t.developerNewKeyExpiry30d();
    case 90:
      return t.developerNewKeyExpiry90d();
    case 365:
      return t.developerNewKeyExpiry1y();
    default:
      return t.developerNewKeyExpiryCustomDays(expiry.days);
  }
}

// Without a key the title is that of the creation form; a key with an empty name is titled with
// the text for unnamed keys.
std::string editTitle(const std::optional<APIKey>& key, const AppLocalizations& t) {
  if (!key) return t.developerNewKeyTitle();
  return t.mcpServerPermissionsTitle(key->name.empty() ? t.developerScreenUnnamedKey() : key->name);
}

// Compares the lists as sets, ignoring order and repeats: {read, write, read} equals {write,
// read}. The parameters are copies, so sorting them leaves the callers' lists as they are.
bool sameSet(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  return a == b;
}

// The reveal dialog's content: the warning, the key once, "Copy key" and "I’ve saved it".
class RevealContent : public Gtk::Box {
 public:
  RevealContent(const AppLocalizations& texts, std::shared_ptr<SecretClipboard> clipboard,
                const std::string& name, const std::string& key, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), texts_(texts), clipboard_(std::move(clipboard)), key_(key) {
    widgets::setAutomationId(*this, "developer.reveal");
    auto* title = wrapped(texts.developerRevealTitle(), "");
    theme::applyTextRole(*title, theme::TextRole::titleLarge);
    widgets::markHeading(*title);
    pack_start(*title, Gtk::PACK_SHRINK);
    auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    warning->pack_start(*widgets::makeGlyph(widgets::Glyph::warning, 20), Gtk::PACK_SHRINK);
    warning->pack_start(*wrapped(texts.developerRevealWarning(), theme::css::kWarningText),
                        Gtk::PACK_EXPAND_WIDGET);
    pack_start(*Gtk::make_managed<widgets::AppCard>(
                   *warning, widgets::AppCardOptions{.padding = widgets::Insets::all(12)}),
               Gtk::PACK_SHRINK);
    pack_start(*wrapped(name, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    auto* secret = wrapped(key, theme::css::kMonospace);
    // The key can also be selected and copied by hand, without the button.
    secret->set_selectable(true);
    widgets::setAutomationId(*secret, "developer.reveal.key");
    pack_start(*Gtk::make_managed<widgets::AppCard>(
                   *secret, widgets::AppCardOptions{.padding = widgets::Insets::all(12)}),
               Gtk::PACK_SHRINK);
    copy_ = Gtk::make_managed<Gtk::Button>();
    copy_->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
    widgets::setAutomationId(*copy_, "developer.reveal.copy");
    copy_->signal_clicked().connect([this] {
      if (clipboard_) clipboard_->copySecret(key_);
      copied_ = true;
      showCopy();
    });
    showCopy();
    pack_start(*copy_, Gtk::PACK_SHRINK);
    auto* done = Gtk::make_managed<Gtk::Button>(texts.developerRevealDismissButton());
    done->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*done, "developer.reveal.done");
    // The value only closes the dialog; showAPIKeyRevealDialog() waits for the end and doesn't
    // look at the result.
    done->signal_clicked().connect([handle] { handle.close(true); });
    pack_start(*done, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Draws the copy button for the current copied_ value, first from the constructor and again
  // after a click.
  void showCopy() {
    // A GTK button holds a single child, so the old content has to go before add(). On the first
    // call there is none.
    if (Gtk::Widget* old = copy_->get_child()) gtk_widget_destroy(old->gobj());
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->set_halign(Gtk::ALIGN_CENTER);
    content->pack_start(*widgets::makeGlyph(copied_ ? widgets::Glyph::check : widgets::Glyph::copy, 16),
                        Gtk::PACK_SHRINK);
    const std::string label =
        copied_ ? texts_.developerRevealCopiedButton() : texts_.developerRevealCopyButton();
    content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
    copy_->add(*content);
    // The accessible name follows the visible label, so a screen reader also learns that the key
    // was copied.
    widgets::setAccessibleName(*copy_, label);
    content->show_all();
  }

  const AppLocalizations& texts_;
  std::shared_ptr<SecretClipboard> clipboard_;
  std::string key_;
  Gtk::Button* copy_ = nullptr;
  bool copied_ = false;
};

}  // namespace

// Shows the key and finishes when the dialog has closed, so a caller can hold back navigation
// until then. Name and key are taken by value and moved into the content builder.
engine::Task<void> showAPIKeyRevealDialog(const widgets::ModalContext& context,
                                          engine::ProviderContainer& container, std::string name,
                                          std::string key) {
  std::shared_ptr<SecretClipboard> clipboard = container.read(secretClipboardProvider);
  widgets::ModalContent content = [texts = context.texts, clipboard, name = std::move(name),
                                   key = std::move(key)](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<RevealContent>(*texts, clipboard, name, key, handle);
  };
  // A click beside the dialog doesn't close it, so the key can't vanish through a stray click
  // before it has been saved.
  widgets::AppDialogOptions options{.barrierDismissible = false,
                                    .accessibleTitle = context.texts->developerRevealTitle()};
  engine::Task<std::optional<bool>> showing =
      widgets::showAppDialog<bool>(context, std::move(content), options);
  co_await std::move(showing);
}

// The base class is initialised before the members, so the title has to read the route's extra
// itself: key_ isn't set yet. For the same reason the base uses the `texts` parameter before it is
// moved into texts_.
NewAPIKeyScreen::NewAPIKeyScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{
                  .title = editTitle(
                      context.routeState() ? routeExtraOf<APIKey>(context.routeState()->extra) : std::nullopt,
                      *texts),
                  .automationId = "developer.new-key",
                  .fallbackLocation = routes::settingsDeveloper.str()}),
      texts_(std::move(texts)),
      container_(container) {
  if (const std::optional<engine::RouterState>& state = context.routeState()) {
    key_ = routeExtraOf<APIKey>(state->extra);
    // The preset applies to a new key only, and only for exactly sms=1 in the query; sms=true
    // leaves the normal form.
    smsPreset_ = !key_ && state->queryParameter("sms") == std::optional<std::string>("1");
  }
  if (key_) selected_ = key_->scopes;
  if (smsPreset_) {
    // Adds whichever of the two SMS scopes isn't selected yet, so neither is entered twice.
    for (std::string_view wire : {kSmsReadScope, kSmsWriteScope}) {
      if (std::find(selected_.begin(), selected_.end(), wire) == selected_.end())
        selected_.emplace_back(wire);
    }
    name_->setText(texts_->developerNewKeySmsName());
  }
  column().set_spacing(8);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  error_ = wrapped(texts_->developerNewKeyAtLeastOneScope(), theme::css::kDangerText);
  // Marked as a live region so that a screen reader announces the message when it appears, though
  // the focus stays on the button.
  widgets::markLiveRegion(*error_);
  widgets::setAutomationId(*error_, "developer.new-key.scope-error");
  bar->pack_start(*error_, Gtk::PACK_SHRINK);
  submit_ = Gtk::make_managed<widgets::BusyButton>(
      key_ ? texts_->commonSave() : texts_->developerGenerateButton(), theme::css::kFilledButton);
  widgets::setAutomationId(*submit_, "developer.new-key.submit");
  submit_->signal_clicked().connect([this] { engine::spawn(submit(), alive_, "new api key"); });
  bar->pack_start(*submit_, Gtk::PACK_SHRINK);
  footer().pack_start(*bar, Gtk::PACK_EXPAND_WIDGET);
  render();
  show_all();
  // Must follow show_all(), which would otherwise leave the scope error visible on a fresh form.
  updateBar();
}

// Throws away the column's widgets and builds them again from the fields, so widget pointers from
// an earlier pass must not be used afterwards. Name and expiry can be set only for a new key; the
// extra scope section needs an existing key to read from. The footer isn't rebuilt here and needs
// updateBar().
void NewAPIKeyScreen::render() {
  clearColumn();
  Gtk::Box& box = column();
  if (!key_) renderNameAndExpiry(box);
  renderScopeGroups(box);
  if (key_) renderOtherScopes(box);
  box.show_all();
}

void NewAPIKeyScreen::renderNameAndExpiry(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  // The field writes into name_, which outlives it, so the typed text survives each render().
  // While a request is running the field is built disabled.
  nameField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.inboundAgentEmployeeNameLabel(),
                                           .controller = name_,
                                           .hint = t.developerNewKeyNameHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .enabled = !submitting_,
                                           .autofocus = true});
  widgets::setAutomationId(*nameField_, "developer.new-key.name");
  box.pack_start(*nameField_, Gtk::PACK_SHRINK);
  auto* expiresLabel = wrapped(t.developerNewKeyExpiresLabel(), theme::css::kTextSecondary);
  expiresLabel->set_margin_top(8);
  box.pack_start(*expiresLabel, Gtk::PACK_SHRINK);
  std::vector<widgets::AppCapsuleTab> tabs;
  // The first tab stays selected if expiry_ matches none of the offered values.
  int selected = 0;
  for (std::size_t i = 0; i < std::size(kAPIKeyExpiries); ++i) {
    tabs.push_back({expiryLabel(kAPIKeyExpiries[i], t),
                    "developer.new-key.expiry." + std::to_string(kAPIKeyExpiries[i].days)});
    if (kAPIKeyExpiries[i] == expiry_) selected = static_cast<int>(i);
  }
  // Tabs are added in the order of kAPIKeyExpiries, so the reported index can be used on that
  // array directly. Reordering one without the other would store the wrong expiry.
  auto* expiry = Gtk::make_managed<widgets::AppCapsuleTabs>(std::move(tabs), selected, [this](int index) {
    expiry_ = kAPIKeyExpiries[static_cast<std::size_t>(index)];
    render();
  });
  expiry->set_sensitive(!submitting_);
  box.pack_start(*expiry, Gtk::PACK_SHRINK);
}

Gtk::Widget* NewAPIKeyScreen::scopeRow(const std::string& title, const std::string& wire) {
  auto* check = Gtk::make_managed<Gtk::CheckButton>();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->pack_start(*wrapped(title, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
  // A scope without a label of its own uses its wire name as the title; the second line is then
  // left out so the name isn't shown twice.
  if (wire != title) column->pack_start(*wrapped(wire, theme::css::kMonospace), Gtk::PACK_SHRINK);
  check->add(*column);
  check->set_margin_start(12);
  check->set_margin_end(12);
  check->set_margin_top(10);
  check->set_margin_bottom(10);
  check->set_active(std::find(selected_.begin(), selected_.end(), wire) != selected_.end());
  check->set_sensitive(!submitting_);
  widgets::setAccessibleName(*check, title);
  widgets::setAutomationId(*check, "developer.new-key.scope." + wire);
  // Connected only after set_active(), because that call emits the toggled signal too. Otherwise
  // drawing a ticked row would run toggle(), which reorders selected_ and clears the scope error.
  check->signal_toggled().connect([this, check, wire] { toggle(wire, check->get_active()); });
  return check;
}

void NewAPIKeyScreen::renderScopeGroups(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  // With the preset a note replaces the checkboxes, so the two scopes chosen in the constructor
  // can't be changed in this form.
  if (smsPreset_) {
    auto* only = wrapped(t.developerSmsOnlyScopes(), theme::css::kTextSecondary);
    only->set_margin_top(16);
    widgets::setAutomationId(*only, "developer.new-key.sms-only");
    box.pack_start(*only, Gtk::PACK_SHRINK);
  } else {
    for (const APIKeyScopeGroup& group : apiKeyScopeGroups(t)) {
      auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(group.title);
      heading->set_margin_top(12);
      box.pack_start(*heading, Gtk::PACK_SHRINK);
      if (group.subtitle) {
        auto* subtitle = wrapped(*group.subtitle, theme::css::kTextSecondary);
        subtitle->set_margin_start(16);
        box.pack_start(*subtitle, Gtk::PACK_SHRINK);
      }
      std::vector<Gtk::Widget*> rows;
      for (APIKeyScope scope : group.scopes)
        rows.push_back(scopeRow(apiKeyScopeLabel(scope, t), std::string(apiKeyScopeWire(scope))));
      box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 12), Gtk::PACK_SHRINK);
    }
  }
}

// Lists the scopes the key holds that no group shows, so they can be seen and taken away as well.
// It walks the key's stored scopes, not the current selection: a row that was unticked stays after
// a render() and can be ticked again.
void NewAPIKeyScreen::renderOtherScopes(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  std::vector<Gtk::Widget*> rows;
  for (const std::string& wire : key_->scopes) {
    if (isGroupedScope(wire)) continue;
    const std::optional<APIKeyScope> scope = apiKeyScopeOfWire(wire);
    rows.push_back(scopeRow(scope ? apiKeyScopeLabel(*scope, t) : wire, wire));
  }
  // The heading appears only with rows beneath it; a key whose scopes all belong to groups gets no
  // extra section.
  if (!rows.empty()) {
    auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(t.settingsRowPermissions());
    heading->set_margin_top(12);
    box.pack_start(*heading, Gtk::PACK_SHRINK);
    box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 12), Gtk::PACK_SHRINK);
  }
}

// Removes the scope before adding it, so it is held at most once whatever the signals' order.
// Clearing the error flag means that unticking the last scope doesn't bring the message up at
// once; it returns with the next submit().
void NewAPIKeyScreen::toggle(const std::string& wire, bool on) {
  scopeError_ = false;
  std::erase(selected_, wire);
  if (on) selected_.push_back(wire);
  updateBar();
}

// For a new key the button stays usable with incomplete input, since pressing it is what brings up
// the errors. An existing key must still be active and its scopes must differ from the stored
// ones: ticking a scope and unticking it again disables the button.
bool NewAPIKeyScreen::canSubmit() const {
  if (submitting_) return false;
  if (!key_) return true;
  return key_->isActive(container_.read(wallClockProvider)()) && !sameSet(selected_, key_->scopes);
}

void NewAPIKeyScreen::updateBar() {
  // Needs both: a submit without scopes has set the flag, and the selection is still empty.
  error_->set_visible(scopeError_ && selected_.empty());
  submit_->setBusy(submitting_);
  submit_->set_sensitive(canSubmit());
}

engine::Task<void> NewAPIKeyScreen::submit() {
  // Stops a second run that was started before the button was disabled.
  if (submitting_) co_return;
  const utils::UtcInstant now = container_.read(wallClockProvider)();
  // Checked again because the button's state dates from the last updateBar(), and the key may have
  // expired since.
  if (key_ && !key_->isActive(now)) co_return;
  const std::shared_ptr<const AppLocalizations> texts = texts_;
  bool valid = true;
  if (!key_) {
    const std::optional<std::string> problem = apiKeyNameProblem(name_->text(), *texts);
    // Passing no problem clears an error left from an earlier attempt. The field exists only in
    // the creation form, hence the check on key_ around it.
    nameField_->setError(problem);
    valid = !problem;
  }
  // Set before either check can return, so a bad name and a missing scope are shown together.
  if (selected_.empty()) scopeError_ = true;
  updateBar();
  if (!valid || selected_.empty()) co_return;
  // The flag must be set before render(), which reads it to build the inputs disabled; updateBar()
  // then shows the button as busy.
  submitting_ = true;
  render();
  updateBar();
  engine::Task<void> saving = save(texts);
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
  if (saved.failed()) {
    // The log gets a fixed text in place of the error, so no detail of the failed request is
    // written there.
    devError("Failed to save API key", {.name = kLogger, .error = "request failed"});
    // The quota message is meant for creating a key. The same error while saving an existing key
    // goes to the general notification.
    if (!key_ && isApiKeyQuotaExceeded(saved.error())) {
      widgets::AppNotificationOverlay::show(*this, texts->developerNewKeyQuotaExceeded(), true);
    } else {
      widgets::showApiErrorNotification(*this, *texts, saved.error());
    }
  }
  submitting_ = false;
  // Rebuilds the inputs enabled. Name, expiry and scopes come from the fields, so after a failure
  // the user can try again without typing anything anew.
  render();
  updateBar();
}

// Sends the write that fits the mode and navigates only after it has succeeded; a failure leaves
// as an exception for submit() to show.
engine::Task<void> NewAPIKeyScreen::save(std::shared_ptr<const AppLocalizations> texts) {
  engine::ProviderContainer& container = container_;
  std::optional<RevealedKey> created;
  if (key_) {
    // The callback holds a weak handle, so the notifier can ask whether this screen still exists
    // without keeping it alive.
    engine::Task<void> saving =
        container.read(developerAccessWritesProvider.notifier())
            .saveKeyScopes(*key_, selected_, texts, [alive = alive_.weak()] { return alive.alive(); });
    co_await std::move(saving);
  } else {
    engine::Task<RevealedKey> creating = container.read(developerAccessWritesProvider.notifier())
                                             .createKey(expiry_.days, std::string(name_->text()), selected_);
    created = co_await std::move(creating);
  }
  // Set only when a key was created; saved scopes have nothing to reveal.
  if (created) {
    const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
    engine::Task<void> revealing = showAPIKeyRevealDialog(context, container, created->name, created->key);
    // The dialog's task already has its own copy of the key, so this one is dropped before the
    // wait, which lasts as long as the dialog is open.
    created.reset();
    co_await std::move(revealing);
  }
  // For a new key this runs after the dialog has closed, because leaving earlier would take away
  // the page that hosts it.
  BackNavigation::popOrGo(routeContext(), routes::settingsDeveloper.str());
}

}  // namespace velmora::integrations
