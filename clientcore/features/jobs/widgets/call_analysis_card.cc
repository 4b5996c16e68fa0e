#include "clientcore/features/jobs/widgets/call_analysis_card.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

using Json = nlohmann::ordered_json;

// Objects and lists are laid out as structure down to this depth; deeper ones read as one text.
constexpr int kStructuredDepth = 2;

class AnalysisView {
 public:
  AnalysisView(const AppLocalizations& texts, CallAnalysisValueLabel valueLabel)
      : texts_(texts),
        valueLabel_(std::move(valueLabel)),
        tag_(i18n::localeTagOf(widgets::formatScopeOf(texts))) {}

  Gtk::Widget* labeled(const std::string& label, std::string_view color, Gtk::Widget& child) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    column->pack_start(*widgets::makeDomainLabel(label, theme::TextRole::bodySmall, color), Gtk::PACK_SHRINK);
    column->pack_start(child, Gtk::PACK_SHRINK);
    return column;
  }

  Gtk::Widget* value(const Json& value, int depth, const std::optional<std::string>& key) {
    if (value.is_object() && depth < kStructuredDepth) {
      auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      for (const auto& [name, inner] : value.items()) {
        if (!CallAnalysis::hasContent(inner)) continue;
        entries->pack_start(
            *labeled(humanizeJobToken(name), theme::css::kTextTertiary, *this->value(inner, depth + 1, name)),
            Gtk::PACK_SHRINK);
      }
      // Indented from the start edge behind a rule, so that the nesting reads at a glance.
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      row->set_margin_start(4);
      auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
      row->pack_start(*rule, Gtk::PACK_SHRINK);
      row->pack_start(*entries, Gtk::PACK_EXPAND_WIDGET);
      return row;
    }
    if (value.is_array() && depth < kStructuredDepth) {
      std::vector<const Json*> kept;
      bool scalars = true;
      for (const Json& element : value) {
        if (!CallAnalysis::hasContent(element)) continue;
        kept.push_back(&element);
        if (element.is_object() || element.is_array()) scalars = false;
      }
      if (kept.size() == 1) return this->value(*kept.front(), depth, key);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, scalars ? 4 : 12);
      for (const Json* element : kept) {
        if (!scalars) {
          column->pack_start(*this->value(*element, depth + 1, key), Gtk::PACK_SHRINK);
          continue;
        }
        auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* bullet = Gtk::make_managed<Gtk::Label>("•");
        bullet->set_valign(Gtk::ALIGN_START);
        bullet->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
        widgets::hideFromAssistiveTechnology(*bullet);
        line->pack_start(*bullet, Gtk::PACK_SHRINK);
        line->pack_start(*text(scalarText(*element, key)), Gtk::PACK_EXPAND_WIDGET);
        column->pack_start(*line, Gtk::PACK_SHRINK);
      }
      return column;
    }
    return text(scalarText(value, key));
  }

 private:
  Gtk::Label* text(const std::string& shown) {
    return widgets::makeDomainLabel(shown, theme::TextRole::bodyMedium, theme::css::kTextPrimary);
  }

  std::string scalarText(const Json& value, const std::optional<std::string>& key) {
    if (value.is_string() && key && valueLabel_) {
      if (std::optional<std::string> named =
              valueLabel_(*key, utils::trimmedCopy(value.get_ref<const std::string&>())))
        return *named;
    }
    const nlohmann::json plain(value);
    if (std::optional<std::string> formatted = formatCollectedValue(texts_, plain, tag_)) return *formatted;
    return value.is_string() ? value.get<std::string>() : value.dump();
  }

  const AppLocalizations& texts_;
  CallAnalysisValueLabel valueLabel_;
  std::string tag_;
};

}  // namespace

Gtk::Widget* makeCallAnalysisCard(const AppLocalizations& texts, const CallAnalysis& analysis,
                                  CallAnalysisValueLabel valueLabel) {
  if (analysis.isEmpty()) return nullptr;
  if (analysis.rawText) {
    return Gtk::make_managed<widgets::AppCard>(*widgets::makeDomainLabel(
        *analysis.rawText, theme::TextRole::bodyMedium, theme::css::kTextPrimary, {.maxWidthChars = 0}));
  }
  AnalysisView view(texts, std::move(valueLabel));
  std::vector<Gtk::Widget*> rows;
  for (const CallAnalysisField& field : analysis.fields) {
    Gtk::Widget* shown =
        view.value(field.value, 0, field.key.empty() ? std::nullopt : std::optional<std::string>(field.key));
    Gtk::Widget* row = field.key.empty()
                           ? shown
                           : view.labeled(humanizeJobToken(field.key), theme::css::kTextSecondary, *shown);
    row->set_margin_start(16);
    row->set_margin_end(16);
    row->set_margin_top(12);
    row->set_margin_bottom(12);
    rows.push_back(row);
  }
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
}

}  // namespace velmora::jobs
