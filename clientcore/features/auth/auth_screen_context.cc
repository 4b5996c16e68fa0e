/*
 * Gives the sign-in screens their common parts: notifications, a header with a back button, fields
 * and buttons, and the placing of a finished form. placeForm puts the form and an optional header
 * builder into a split layout, remembers the form, and arranges for its first usable field to take
 * the focus once the screen is mapped. focusOnShow_ carries whichever focus step is pending, and
 * the destructor cancels it.
 */
#include "clientcore/features/auth/auth_screen_context.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/notification_host.h"

namespace velmora::auth {

// The parameter has been moved from by the time texts_ is set, so texts_ reads context_, which
// must be declared before it. The texts pointer must not be null.
SignInScreenBase::SignInScreenBase(engine::Router& router, AuthScreenContext context)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      router_(router),
      context_(std::move(context)),
      texts_(*context_.texts) {}

SignInSteps& SignInScreenBase::steps() { return context_.container.read(signInStepsProvider.notifier()); }

void SignInScreenBase::showError(const std::string& message) {
  widgets::AppNotificationOverlay::show(*this, message, true);
}

// The flags are positional: showError passes true as the first, a success passes false and then
// true.
void SignInScreenBase::showSuccess(const std::string& message) {
  widgets::AppNotificationOverlay::show(*this, message, false, true);
}

void SignInScreenBase::showFailure(const std::exception_ptr& error) {
  widgets::showApiErrorNotification(*this, texts_, error);
}

// Makes a new back button and header on every call, so the layout's header builder can use it
// again for another placement. An empty backId sets no automation id.
Gtk::Widget* SignInScreenBase::buildHeader(const AuthHeaderPlacement& placement, std::function<void()> onBack,
                                           const std::string& backId) {
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      texts_, widgets::AppBackButtonOptions{
                  .router = &router_, .onPressed = std::move(onBack), .hideUnderTitleBar = true});
  if (!backId.empty()) widgets::setAutomationId(*back, backId);
  return Gtk::make_managed<widgets::AppPageHeader>(
      texts_, widgets::AppPageHeaderOptions{.leading = back, .showBack = true, .primary = !placement.wide});
}

widgets::AutofillField* SignInScreenBase::codeField(std::shared_ptr<widgets::TextController> controller,
                                                    const std::string& label, std::function<void()> onSubmit,
                                                    const std::string& id) {
  return Gtk::make_managed<widgets::AutofillField>(
      context_.texts,
      widgets::AutofillFieldOptions{.controller = std::move(controller),
                                    .contentType = widgets::NativeTextContentType::oneTimeCode,
                                    .label = label,
                                    .prefixIcon = widgets::Glyph::lock,
                                    .onSubmitted = std::move(onSubmit),
                                    .semanticsIdentifier = id});
}

Gtk::Box* SignInScreenBase::formColumn() {
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  form->set_spacing(16);
  return form;
}

AuthButton* SignInScreenBase::addFilledButton(Gtk::Box& form, const std::string& label, const std::string& id,
                                              std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<AuthButton>(label, theme::css::kFilledButton);
  widgets::setAutomationId(*button, id);
  button->signal_clicked().connect(std::move(onPressed));
  form.pack_start(*button, Gtk::PACK_SHRINK);
  return button;
}

// Unlike addFilledButton, this does not pack the button; the caller has to place it. onPressed
// must hold a function, as a click calls it unchecked.
Gtk::Button* SignInScreenBase::textButton(const std::string& label, const std::string& id,
                                          std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::wrapButtonCaption(*button);
  widgets::setAutomationId(*button, id);
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

void SignInScreenBase::placeForm(Gtk::Widget& form, std::function<void()> onBack, std::string backId) {
  // Without onBack the builder stays empty, and the layout gets an empty back action too. The
  // closure keeps copies of onBack and backId because it may be called after placeForm has
  // returned.
  AuthHeaderBuilder header;
  if (onBack) {
    header = [this, onBack, backId](const AuthHeaderPlacement& placement) {
      return buildHeader(placement, onBack, backId);
    };
  }
  auto* layout = Gtk::make_managed<AuthSplitLayout>(form, std::move(header), onBack);
  layout->set_hexpand(true);
  layout->set_vexpand(true);
  pack_start(*layout, Gtk::PACK_EXPAND_WIDGET);
  // The form is what the screen is for: the cursor starts in its first field, not on the back button. A
  // screen that picks another field (the sign-in's password after a filled-in e-mail) does so after this.
  // It does so after the frame that shows the screen: the page stack that reveals a screen moves the focus
  // into it (onwards from wherever it was) once the screen is mapped.
  form_ = &form;
  // placeForm has to run before the screen is mapped, or the focus waits for the next time it is.
  focusOnShow_ = signal_map().connect([this] {
    // The map handler removes itself, so showing the screen again later does not move the focus
    // from here. The same connection then takes over the idle handler.
    focusOnShow_.disconnect();
    focusOnShow_ = Glib::signal_idle().connect([this] {
      // Asked for at idle time, so visibility and sensitivity are judged as they are then. If the
      // screen was hidden again meanwhile, the field is not mapped and gets no focus.
      Gtk::Widget* field = initialFocus();
      if (field && field->get_mapped()) field->grab_focus();
      return false;
    });
  });
}

// The pending handler captures this, and an idle handler belongs to the main loop, not to the
// widget, so without the disconnect it could run after the screen is gone.
SignInScreenBase::~SignInScreenBase() { focusOnShow_.disconnect(); }

// Null until placeForm has stored a form, and also when the form has no usable field.
Gtk::Widget* SignInScreenBase::initialFocus() { return form_ ? firstField(*form_) : nullptr; }

// Searches depth first in the order of get_children. Given a hidden entry, then a row with an
// e-mail and a password entry, both usable, it returns the e-mail entry.
Gtk::Widget* SignInScreenBase::firstField(Gtk::Widget& root) {
  if ((dynamic_cast<Gtk::Entry*>(&root) || dynamic_cast<Gtk::TextView*>(&root)) && root.get_visible() &&
      root.get_can_focus() && root.is_sensitive())
    return &root;
  auto* container = dynamic_cast<Gtk::Container*>(&root);
  // A hidden container ends the search of its branch, since its children can still report
  // themselves visible. An entry that failed the test above is no container and ends here too.
  if (!container || !root.get_visible()) return nullptr;
  for (Gtk::Widget* child : container->get_children()) {
    if (Gtk::Widget* found = firstField(*child)) return found;
  }
  return nullptr;
}

}  // namespace velmora::auth
