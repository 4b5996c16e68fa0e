/*
 * Collects a regulatory address in a form and has the country's notifier create it. The
 * constructor builds the inputs from one table and records them in fields_, which save() later
 * walks both to validate and to fill the draft. The save button and a submit from the last input
 * both start save(), so saving_ keeps a second request from starting, and showSaving() turns that
 * flag into the button's look. Success closes the sheet with the new id, while failure clears the
 * flag so that the user can try again.
 */
#include "clientcore/features/numbers/widgets/number_requirements_address_sheet.h"

#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/features/numbers/state/number_requirements_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

NumberRequirementsAddressSheet::NumberRequirementsAddressSheet(std::shared_ptr<const AppLocalizations> texts,
                                                               engine::ProviderContainer& container,
                                                               std::string country,
                                                               engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      ref_(container),
      country_(std::move(country)),
      handle_(handle) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "numbers.addressSheet");
  // The sheet frame gives its content no inset of its own.
  set_margin_start(24);
  set_margin_end(24);
  set_margin_bottom(24);
  // The order here is the order on screen and in the draft. The keys are string literals, so the
  // raw pointers copied into fields_ stay valid after this local table is gone.
  const struct {
    const char* key;
    std::string label;
    bool required;
    const char* autofill;
  } rows[] = {
      {"first_name", t.numberRequirementsAddressFirstName(), true, "givenName"},
      {"last_name", t.numberRequirementsAddressLastName(), true, "familyName"},
      {"business_name", t.numberRequirementsAddressBusinessName(), false, "organizationName"},
      {"street_address", t.numberRequirementsAddressStreet(), true, "streetAddressLine1"},
      {"extended_address", t.numberRequirementsAddressExtended(), false, "streetAddressLine2"},
      {"locality", t.numberRequirementsAddressCity(), true, "addressCity"},
      {"administrative_area", t.numberRequirementsAddressState(), false, "addressState"},
      {"postal_code", t.numberRequirementsAddressPostalCode(), false, "postalCode"},
  };
  const std::size_t count = sizeof rows / sizeof rows[0];
  for (std::size_t i = 0; i < count; ++i) {
    // With eight rows, i is 7 for the postal code: it alone gets the done action, no automatic
    // capitals and a submit that saves. A row added at the end would take over that role.
    const bool last = i + 1 == count;
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = rows[i].label,
                    .inputAction = last ? widgets::InputAction::done : widgets::InputAction::next,
                    .capitalization = last ? widgets::Capitalization::none : widgets::Capitalization::words,
                    .autofillHints = {rows[i].autofill},
                    .autofocus = i == 0,
                    .onSubmitted = [this, last](const std::string&) {
                      if (last) engine::spawn(save(), alive_, "regulatory address");
                    }});
    widgets::setAutomationId(*field, std::string("numbers.addressSheet.") + rows[i].key);
    pack_start(*field, Gtk::PACK_SHRINK);
    fields_.push_back({rows[i].key, rows[i].required, field});
  }
  save_.get_style_context()->add_class(std::string(theme::css::kFilledButton));
  widgets::setAutomationId(save_, "numbers.addressSheet.save");
  save_.signal_clicked().connect([this] { engine::spawn(save(), alive_, "regulatory address"); });
  // saving_ is still false, so this gives the button its first label; without the call it would be
  // empty.
  showSaving();
  pack_start(save_, Gtk::PACK_SHRINK);
  show_all();
}

void NumberRequirementsAddressSheet::showSaving() {
  const AppLocalizations& t = *texts_;
  // A Gtk::Button holds a single child, so the old content must go before add() below.
  if (save_.get_child()) save_.remove();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (saving_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  const std::string label = saving_ ? t.numberRequirementsSavingAddress() : t.numberRequirementsSaveAddress();
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  content->set_halign(Gtk::ALIGN_CENTER);
  save_.add(*content);
  // The child is a box with a label inside, so the name is set on the button itself and follows
  // the state.
  widgets::setAccessibleName(save_, label);
  save_.set_sensitive(!saving_);
  save_.show_all();
}

engine::Task<void> NumberRequirementsAddressSheet::save() {
  // The insensitive button stops clicks but not a submit from the last field, so the flag is
  // checked here too.
  if (saving_) co_return;
  bool valid = true;
  RegulatoryAddressDraft address{.fields = {}, .countryCode = country_};
  // The loop goes on after a missing value, so that all of them are marked at once and marks from
  // an earlier try are cleared. A text of spaces trims to empty: missing for the required
  // "locality", but sent as an empty value for the optional "postal_code".
  for (const Field& f : fields_) {
    const std::string value = utils::trimmedCopy(f.field->text());
    const bool missing = f.required && value.empty();
    f.field->setError(missing ? std::optional<std::string>(texts_->numberRequirementsFieldRequired())
                              : std::nullopt);
    valid = valid && !missing;
    address.fields.emplace_back(f.key, value);
  }
  if (!valid) co_return;
  // Set before the first suspension, so that two quick submits cannot both pass the check at the
  // top.
  saving_ = true;
  showSaving();
  // The country's notifier creates it, so that it is created also when the sheet closes meanwhile.
  NumberRequirementsNotifier& requirements = ref_.read(numberRequirementsProvider(country_).notifier());
  engine::Task<RegulatoryAddress> sending = requirements.createAddress(std::move(address));
  engine::JobOutcome<RegulatoryAddress> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    // Reset before showSaving(), which reads it; otherwise the button would stay disabled with its
    // spinner. On success the flag stays set, so nothing more is sent while the sheet closes.
    saving_ = false;
    showSaving();
    co_return;
  }
  handle_.close(outcome.value().addressId);
}

}  // namespace velmora::numbers
