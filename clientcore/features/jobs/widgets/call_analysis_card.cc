/*
 * Turns a call analysis into a card by walking its tree of values. makeCallAnalysisCard picks
 * between one paragraph for raw text and one row per field; for the rows, AnalysisView::value()
 * chooses a layout by kind and depth and calls itself through members() and elements() for what is
 * nested. Whatever is not laid out as structure ends in scalarText(), where the caller's wording
 * is tried before the general one.
 */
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

// Objects and lists are laid out as structure down to this depth; deeper ones read as one text.
constexpr int kStructuredDepth = 2;

// Lives for the building of one card. It keeps a reference to the texts, so it must not outlive
// them; the widgets it returns hold no pointer back to it.
class AnalysisView {
 public:
  AnalysisView(const AppLocalizations& texts, CallAnalysisValueLabel valueLabel)
      : texts_(texts),
        valueLabel_(std::move(valueLabel)),
        tag_(i18n::localeTagOf(widgets::formatScopeOf(texts))) {}

  // Takes a child that is already built, so the caller decides how deep the value is laid out.
  Gtk::Widget* labeled(const std::string& label, std::string_view color, Gtk::Widget& child) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    column->pack_start(*widgets::makeDomainLabel(label, theme::TextRole::bodySmall, color), Gtk::PACK_SHRINK);
    column->pack_start(child, Gtk::PACK_SHRINK);
    return column;
  }

  // `depth` counts the containers already opened. An object at 0 is laid out, an object inside it
  // at 1 as well, and one inside that, at 2, falls through to text. `key` is the nearest name
  // above the value and is used for its wording.
  Gtk::Widget* value(const CallAnalysisValue& value, int depth, const std::optional<std::string>& key) {
    if (value.kind == CallAnalysisValue::Kind::object && depth < kStructuredDepth)
      return members(value, depth);
    if (value.kind == CallAnalysisValue::Kind::list && depth < kStructuredDepth) {
      // A list of one shows its element directly, without a lone bullet, and costs no level: a
      // single object in a list at depth 1 is still laid out, whereas at depth + 1 it would read
      // as text.
      if (value.items.size() == 1) return this->value(value.items.front(), depth, key);
      return elements(value, depth, key);
    }
    return text(scalarText(value, key));
  }

 private:
  // An object's values under their names, indented from the start edge behind a rule, so that the nesting
  // reads at a glance.
  Gtk::Widget* members(const CallAnalysisValue& object, int depth) {
    auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const CallAnalysisValue& inner : object.items) {
      // The inner key serves twice, humanized as the visible label and raw for looking up the
      // value's wording.
      entries->pack_start(*labeled(humanizeJobToken(inner.key), theme::css::kTextTertiary,
                                   *value(inner, depth + 1, inner.key)),
                          Gtk::PACK_SHRINK);
    }
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    row->set_margin_start(4);
    auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
    row->pack_start(*rule, Gtk::PACK_SHRINK);
    row->pack_start(*entries, Gtk::PACK_EXPAND_WIDGET);
    return row;
  }

  // A list's elements: bullets for plain values, blocks when containers are among them.
  Gtk::Widget* elements(const CallAnalysisValue& list, int depth, const std::optional<std::string>& key) {
    // One container among the elements switches the whole list to blocks, so plain values beside
    // it lose their bullets too. Blocks get the wider spacing, 12 instead of 4, to stay apart.
    const bool scalars = !list.holdsContainers();
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, scalars ? 4 : 12);
    for (const CallAnalysisValue& element : list.items) {
      if (!scalars) {
        // Elements have no name of their own here, so they inherit the list's key for their
        // wording.
        column->pack_start(*value(element, depth + 1, key), Gtk::PACK_SHRINK);
        continue;
      }
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* bullet = Gtk::make_managed<Gtk::Label>("•");
      // Keeps the bullet beside the first line when the text wraps.
      bullet->set_valign(Gtk::ALIGN_START);
      bullet->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      widgets::hideFromAssistiveTechnology(*bullet);
      line->pack_start(*bullet, Gtk::PACK_SHRINK);
      line->pack_start(*text(scalarText(element, key)), Gtk::PACK_EXPAND_WIDGET);
      column->pack_start(*line, Gtk::PACK_SHRINK);
    }
    return column;
  }

  Gtk::Widget* text(const std::string& shown) {
    return widgets::makeLongText(texts_, shown, theme::TextRole::bodyMedium, theme::css::kTextPrimary);
  }

  // The caller's wording is asked just for text values that have a key, with the text trimmed;
  // when it answers nullopt, the general wording is used. Containers below the structured depth
  // come here as well and go straight to shownText().
  std::string scalarText(const CallAnalysisValue& value, const std::optional<std::string>& key) {
    if (value.kind == CallAnalysisValue::Kind::text && key && valueLabel_) {
      if (std::optional<std::string> named = valueLabel_(*key, utils::trimmedCopy(value.text))) return *named;
    }
    return value.shownText(texts_, tag_);
  }

  const AppLocalizations& texts_;
  CallAnalysisValueLabel valueLabel_;
  std::string tag_;
};

}  // namespace

Gtk::Widget* makeCallAnalysisCard(const AppLocalizations& texts, const CallAnalysis& analysis,
                                  CallAnalysisValueLabel valueLabel) {
  if (analysis.isEmpty()) return nullptr;
  // Raw text takes precedence: when it is set, the fields are not looked at.
  if (analysis.rawText) {
    return Gtk::make_managed<widgets::AppCard>(
        *widgets::makeLongText(texts, *analysis.rawText, theme::TextRole::bodyMedium,
                               theme::css::kTextPrimary, {.maxWidthChars = 0}));
  }
  AnalysisView view(texts, std::move(valueLabel));
  std::vector<Gtk::Widget*> rows;
  for (const CallAnalysisField& field : analysis.fields) {
    // A field without a key is passed as nullopt, so the caller's wording is not asked about an
    // empty name, and the value then stands in its row without a label.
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
