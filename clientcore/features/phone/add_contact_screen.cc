/*
 * A form that creates a contact, or edits the one it was given. Each keystroke runs update(),
 * which sets the save button's state; saving goes from save(), which validates, to run(), which
 * awaits the contacts cache and leaves on success. The back button and Escape both pass through
 * attemptLeave(), which asks before unsaved changes are dropped, while a finished save calls
 * leave() directly. saving_ and leaving_ carry the progress between these steps.
 */
#include "clientcore/features/phone/add_contact_screen.h"

#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::phone {

AddContactScreen::AddContactScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container, std::optional<ServerContact> contact)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      contact_(std::move(contact)) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "contact.form");
  get_style_context()->add_class(std::string(theme::css::kPageBackground));
  // Set before the fields are built, since each field takes its starting text from it. For a new
  // contact it keeps its default value.
  if (contact_) initial_ = contactFormOf(*contact_);
  auto* title = Gtk::make_managed<Gtk::Label>(contact_ ? t.contactEditTitle() : t.contactNewTitle());
  auto* back =
      Gtk::make_managed<widgets::AppBackButton>(t, widgets::AppBackButtonOptions{.onPressed = [this] {
                                                  engine::spawn(attemptLeave(), alive_, "leave contact");
                                                }});
  pack_start(
      *Gtk::make_managed<widgets::AppPageHeader>(
          t, widgets::AppPageHeaderOptions{.title = title, .leading = back, .router = &context_.router()}),
      Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  form->set_halign(Gtk::ALIGN_FILL);
  form->set_margin_start(24);
  form->set_margin_end(24);
  form->set_margin_top(16);
  form->set_margin_bottom(24);
  auto* clamp = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  form->set_size_request(-1, -1);
  clamp->set_halign(Gtk::ALIGN_CENTER);
  clamp->set_valign(Gtk::ALIGN_START);
  clamp->pack_start(*form, Gtk::PACK_EXPAND_WIDGET);
  form->set_hexpand(true);
  clamp->set_size_request(std::min(600, 600), -1);
  // Builds one field, wires it to update() and appends it, so the order of the calls below is the
  // order on the page. onChanged is set here for all four, and a value passed in the options would
  // be overwritten.
  const auto field = [this, form](widgets::AppTextFieldOptions options, const std::string& id,
                                  const std::string& value) {
    options.onChanged = [this](const std::string&) { update(); };
    auto* view = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(options));
    view->controller().setText(value);
    widgets::setAutomationId(*view, id);
    form->pack_start(*view, Gtk::PACK_SHRINK);
    return view;
  };
  // Only a new contact puts the cursor here at once. An existing one opens without drawing the
  // focus into a field.
  firstName_ = field({.label = t.numberRequirementsAddressFirstName(),
                      .inputAction = widgets::InputAction::next,
                      .capitalization = widgets::Capitalization::words,
                      .autofillHints = {"givenName"},
                      .autofocus = !contact_},
                     "contact.firstName", initial_.firstName);
  lastName_ = field({.label = t.numberRequirementsAddressLastName(),
                     .inputAction = widgets::InputAction::next,
                     .capitalization = widgets::Capitalization::words,
                     .autofillHints = {"familyName"}},
                    "contact.lastName", initial_.lastName);
  phone_ = field({.label = t.blockedNumbersPhoneLabel(),
                  .keyboardType = widgets::KeyboardType::phone,
                  .inputAction = widgets::InputAction::next,
                  .autofillHints = {"telephoneNumber"}},
                 "contact.phone", initial_.phone);
  // The last field's submit action saves like the button does. It has to ask canSave() itself,
  // because the button's insensitive state does not stop a key press in a field.
  email_ = field({.label = t.commonEmail(),
                  .keyboardType = widgets::KeyboardType::emailAddress,
                  .inputAction = widgets::InputAction::done,
                  .autofillHints = {"email"},
                  .onSubmitted =
                      [this](const std::string&) {
                        if (canSave()) save();
                      },
                  .autocorrect = false,
                  .suggestions = false},
                 "contact.email", initial_.email);
  saveButton_ = Gtk::make_managed<widgets::BusyButton>(t.commonSave(), theme::css::kFilledButton);
  saveButton_->set_halign(Gtk::ALIGN_END);
  widgets::setAutomationId(*saveButton_, "contact.save");
  saveButton_->signal_clicked().connect([this] {
    if (canSave()) save();
  });
  form->pack_start(*saveButton_, Gtk::PACK_SHRINK);
  scroller->add(*clamp);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // The fields were filled before the button existed, so its first state is worked out here.
  update();
}

// The text as typed, with no trimming. save() validates this form and hands the trimmed one to
// run().
ContactFormFields AddContactScreen::fields() const {
  return {firstName_->text(), lastName_->text(), phone_->text(), email_->text()};
}

void AddContactScreen::update() {
  // The fields are wired to this method and filled while the constructor is still running, before
  // the save button is made.
  if (!saveButton_) return;
  saveButton_->set_sensitive(canSave());
  saveButton_->setBusy(saving_);
}

// Both errors are set before the return, so a missing first name and an invalid email show
// together. Passing nullopt clears the message that an earlier attempt left on a field since
// corrected.
void AddContactScreen::save() {
  const AppLocalizations& t = *texts_;
  const ContactFormErrors errors = contactFormErrors(fields());
  firstName_->setError(errors.firstNameMissing ? std::optional(t.phoneAddcontactscreenFirstNameIsRequired())
                                               : std::nullopt);
  email_->setError(errors.emailInvalid ? std::optional(t.phoneAddcontactscreenPleaseEnterAValidEmailAddres())
                                       : std::nullopt);
  if (errors.any()) return;
  engine::spawn(run(trimmedContactForm(fields())), alive_, "save contact");
}

// Takes the form by value, since a coroutine outlives the call that started it and a reference to
// the caller's temporary would dangle after the first suspension.
engine::Task<void> AddContactScreen::run(ContactFormFields trimmed) {
  const AppLocalizations& t = *texts_;
  // Set and shown before the request starts, so the button is already busy when the coroutine
  // first suspends.
  saving_ = true;
  update();
  // An email or phone left blank is sent as absent, not as an empty string, while the names are
  // passed as they are: a blank last name goes out as "", a blank phone as nullopt.
  ContactsCacheService::ContactForm form{
      .email = trimmed.email.empty() ? std::nullopt : std::optional(trimmed.email),
      .firstName = trimmed.firstName,
      .lastName = trimmed.lastName,
      .phone = trimmed.phone.empty() ? std::nullopt : std::optional(trimmed.phone)};
  // The save is the cache's own work: the list follows it also when this screen has gone meanwhile.
  engine::Task<ServerContact> saving =
      container_.read(contactsCacheProvider.notifier())
          .saveContact(contact_ ? std::optional(contact_->id()) : std::nullopt, std::move(form));
  // A failed save arrives as a value and not as an exception, so saving_ is reset on both
  // outcomes.
  const engine::JobOutcome<ServerContact> answer = co_await engine::settle(std::move(saving));
  saving_ = false;
  // The screen stays open with everything the user typed, and update() takes the button out of its
  // busy state for another try.
  if (answer.failed()) {
    widgets::showApiErrorNotification(*this, t, answer.error());
    update();
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, contact_ ? t.contactUpdated() : t.contactCreated(), false,
                                        true);
  // Skips attemptLeave() on purpose: the fields can still differ from the contact the form was
  // opened with, and the user would be asked to discard what was just saved.
  leave();
}

// An unchanged form leaves without a question. Otherwise only a confirmed discard leaves, and any
// other answer returns to the form with its text intact.
engine::Task<void> AddContactScreen::attemptLeave() {
  if (!hasChanges() || leaving_) {
    leave();
    co_return;
  }
  const AppLocalizations& t = *texts_;
  widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  engine::Task<bool> asked =
      widgets::showAppConfirmDialog(modal, widgets::ConfirmDialog{.title = t.commonDiscardChangesTitle(),
                                                                  .message = t.contactDiscardBody(),
                                                                  .confirmLabel = t.commonDiscard(),
                                                                  .destructive = true,
                                                                  .cancelText = t.commonKeepEditing()});
  if (co_await std::move(asked)) leave();
}

// Navigation waits for the main loop to be idle, because popping the page can destroy this screen
// while its own click handler or coroutine is still on the stack. The callback captures a copy of
// the context and not this, so it stays valid if the screen goes first. The phone page is the
// target when there is nothing to pop.
void AddContactScreen::leave() {
  leaving_ = true;
  Glib::signal_idle().connect_once(
      [context = context_] { BackNavigation::popOrGo(context, routes::phone.str()); });
}

// GTK passes a key press from the focused widget up through its parents, so Escape arrives here
// from any field that did not use it. Returning true ends that passage, so no outer container acts
// on the same press, while other keys go on to the base class.
bool AddContactScreen::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape) {
    engine::spawn(attemptLeave(), alive_, "leave contact");
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

}  // namespace velmora::phone
