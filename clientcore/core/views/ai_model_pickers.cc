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

const AIModelsResponse* loadedOf(const engine::AsyncValue<AIModelsResponse>& value) {
  return value.hasError() ? nullptr : value.valueOrNull();
}

}  // namespace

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
  engine::watchWidget(ref_, aiModelOptionsProvider(service_), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AIModelsResponse>& value) {
                        retry_.set_sensitive(!value.isLoading());
                      });
}

AIModelDropdown::AIModelDropdown(std::shared_ptr<const AppLocalizations> texts,
                                 engine::ProviderContainer& container, AIModelDropdownOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      options_(std::move(options)),
      catalogue_(engine::AsyncValue<AIModelsResponse>::loading()) {
  styleLabel(label_, options_.label);
  field_.set_hexpand(true);
  widgets::setAccessibleName(field_, options_.label);
  widgets::setAutomationId(field_, "ai-models.model");
  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(field_, Gtk::PACK_SHRINK);
  field_.signal_changed().connect(sigc::mem_fun(*this, &AIModelDropdown::picked));
  engine::watchWidget(ref_, aiModelOptionsProvider(options_.service), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AIModelsResponse>& value) {
                        catalogue_ = value;
                        render();
                      });
}

void AIModelDropdown::render() {
  entries_ = aiModelEntries(*texts_, loadedOf(catalogue_), options_.value, options_.inherited);
  filling_ = true;
  fillPickerField(field_, entries_, options_.value);
  filling_ = false;
  if (catalogue_.hasError() && !retry_) {
    retry_ = Gtk::make_managed<AIModelOptionsRetry>(*texts_, container_, options_.service);
    pack_start(*retry_, Gtk::PACK_SHRINK);
    retry_->show_all();
  } else if (!catalogue_.hasError() && retry_ && !catalogue_.isLoading()) {
    gtk_widget_destroy(GTK_WIDGET(retry_->gobj()));
    retry_ = nullptr;
  }
}

void AIModelDropdown::picked() {
  if (filling_) return;
  const std::string id = field_.get_active_id();
  options_.value = id;
  if (options_.onChanged) options_.onChanged(id);
}

AIVoiceDropdown::AIVoiceDropdown(std::shared_ptr<const AppLocalizations> texts,
                                 engine::ProviderContainer& container, AIVoiceDropdownOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
      texts_(std::move(texts)),
      ref_(container),
      options_(std::move(options)),
      catalogue_(engine::AsyncValue<AIModelsResponse>::loading()) {
  styleLabel(label_, options_.label);
  field_.set_hexpand(true);
  widgets::setAccessibleName(field_, options_.label);
  widgets::setAutomationId(field_, "ai-models.voice");
  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(field_, Gtk::PACK_SHRINK);
  field_.signal_changed().connect(sigc::mem_fun(*this, &AIVoiceDropdown::picked));
  engine::watchWidget(ref_, aiModelOptionsProvider(options_.service), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AIModelsResponse>& value) {
                        catalogue_ = value;
                        render();
                      });
}

void AIVoiceDropdown::update(std::string model, std::string voice) {
  options_.model = std::move(model);
  options_.voice = std::move(voice);
  render();
}

void AIVoiceDropdown::render() {
  entries_ =
      aiVoiceEntries(*texts_, loadedOf(catalogue_), options_.model, options_.inherited, options_.voice);
  filling_ = true;
  fillPickerField(field_, entries_, options_.voice);
  filling_ = false;
}

void AIVoiceDropdown::picked() {
  if (filling_) return;
  const std::string name = field_.get_active_id();
  options_.voice = name;
  if (options_.onChanged) options_.onChanged(name);
}

}  // namespace velmora
