/*
 * Fills the model and voice combo boxes from one service's catalogue and reports what the user
 * picks. Each answer of the catalogue is kept in catalogue_ and followed by the picker's render(),
 * which builds the entries and hands them to fill(). A change by the user travels the other way,
 * from the field's changed signal to picked(), which stores the value in options_ before it calls
 * onChanged, so that the next render selects it again. After a failure the model picker also shows
 * a retry row, whose button invalidates the provider that both watch.
 */
#include "clientcore/core/views/ai_model_pickers.h"

#include <gtkmm/cellrenderertext.h>

#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {

namespace {

void styleLabel(Gtk::Label& label, const std::string& text) {
  label.set_text(text);
  label.set_xalign(0);
  label.get_style_context()->add_class(std::string(theme::css::kFieldLabel));
  theme::applyTextRole(label, theme::TextRole::labelLarge);
}

}  // namespace

// Each entry's value becomes its row id, so `active` is matched against values and not labels.
// When no entry has that value, nothing is selected.
void fillPickerField(Gtk::ComboBoxText& field, const std::vector<PickerEntry>& entries,
                     const std::string& active) {
  field.remove_all();
  for (const PickerEntry& entry : entries) field.append(entry.value, entry.label);
  field.set_active_id(active);
  for (Gtk::CellRenderer* cell : field.get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
      text->property_single_paragraph_mode() = true;
    }
  }
}

AIModelOptionsRetry::AIModelOptionsRetry(const AppLocalizations& texts, engine::ProviderContainer& container,
                                         std::string service)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      container_(container),
      ref_(container),
      service_(std::move(service)),
      text_(texts.aiModelOptionsLoadFailed()),
      retry_(texts.commonRetry()) {
  text_.set_xalign(0);
  text_.set_line_wrap(true);
  text_.get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  theme::applyTextRole(text_, theme::TextRole::bodySmall);
  retry_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  retry_.signal_clicked().connect([this] { container_.invalidate(aiModelOptionsProvider(service_)); });
  widgets::setAutomationId(retry_, "ai-models.retry");
  pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(retry_, Gtk::PACK_SHRINK);
  // The provider is looked up with service_, since the `service` parameter has already been moved
  // from.
  engine::watchWidget(ref_, aiModelOptionsProvider(service_), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AIModelsResponse>& value) {
                        retry_.set_sensitive(!value.isLoading());
                      });
}

AIPickerField::AIPickerField(std::shared_ptr<const AppLocalizations> texts,
                             engine::ProviderContainer& container, const std::string& label,
                             const char* automationId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
      texts_(std::move(texts)),
      ref_(container),
      catalogue_(engine::AsyncValue<AIModelsResponse>::loading()) {
  styleLabel(label_, label);
  field_.set_hexpand(true);
  widgets::setAccessibleName(field_, label);
  widgets::setAutomationId(field_, automationId);
  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(field_, Gtk::PACK_SHRINK);
  // Refilling the combo box changes its selection too, so filling_ tells that apart from a pick by
  // the user.
  field_.signal_changed().connect([this] {
    if (!filling_) picked(field_.get_active_id());
  });
}

// render() is pure virtual here and reads the derived picker's options_, so an answer arriving
// during this class's constructor would find neither in place.
void AIPickerField::watchCatalogue(const std::string& service) {
  engine::watchWidget(ref_, aiModelOptionsProvider(service), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AIModelsResponse>& value) {
                        catalogue_ = value;
                        render();
                      });
}

void AIPickerField::fill(std::vector<PickerEntry> entries, const std::string& active) {
  entries_ = std::move(entries);
  filling_ = true;
  fillPickerField(field_, entries_, active);
  filling_ = false;
}

const AIModelsResponse* AIPickerField::loaded() const {
  // The error is tested first, so a failed catalogue gives null whatever valueOrNull() would
  // return.
  return catalogue_.hasError() ? nullptr : catalogue_.valueOrNull();
}

// The base is built first and only reads the label, so `options` is still whole when it is moved
// into options_ afterwards.
AIModelDropdown::AIModelDropdown(std::shared_ptr<const AppLocalizations> texts,
                                 engine::ProviderContainer& container, AIModelDropdownOptions options)
    : AIPickerField(std::move(texts), container, options.label, "ai-models.model"),
      container_(container),
      options_(std::move(options)) {
  watchCatalogue(options_.service);
}

void AIModelDropdown::render() {
  fill(aiModelEntries(*texts_, loaded(), options_.value, options_.inherited), options_.value);
  // The row appears with the first failure and stays through the reload that follows: after Retry
  // the catalogue is loading, so neither branch runs and the row remains with its button disabled.
  // A further failure keeps the same row, and only an answer that is neither an error nor loading
  // removes it.
  if (catalogue_.hasError() && !retry_) {
    retry_ = Gtk::make_managed<AIModelOptionsRetry>(*texts_, container_, options_.service);
    pack_start(*retry_, Gtk::PACK_SHRINK);
    retry_->show_all();
  } else if (!catalogue_.hasError() && retry_ && !catalogue_.isLoading()) {
    gtk_widget_destroy(GTK_WIDGET(retry_->gobj()));
    // The managed row is gone once its GTK widget is destroyed. The pointer must be cleared with
    // it, because the next failure tests it and retryRow() hands it out.
    retry_ = nullptr;
  }
}

void AIModelDropdown::picked(const std::string& value) {
  options_.value = value;
  if (options_.onChanged) options_.onChanged(value);
}

AIVoiceDropdown::AIVoiceDropdown(std::shared_ptr<const AppLocalizations> texts,
                                 engine::ProviderContainer& container, AIVoiceDropdownOptions options)
    : AIPickerField(std::move(texts), container, options.label, "ai-models.voice"),
      options_(std::move(options)) {
  watchCatalogue(options_.service);
}

// Model and voice are both replaced before the one render, so the list is never built from a new
// model with the old voice. onChanged is not called, since fill() keeps its own changes from
// picked().
void AIVoiceDropdown::update(std::string model, std::string voice) {
  options_.model = std::move(model);
  options_.voice = std::move(voice);
  render();
}

void AIVoiceDropdown::render() {
  fill(aiVoiceEntries(*texts_, loaded(), options_.model, options_.inherited, options_.voice), options_.voice);
}

void AIVoiceDropdown::picked(const std::string& value) {
  options_.voice = value;
  if (options_.onChanged) options_.onChanged(value);
}

}  // namespace velmora
