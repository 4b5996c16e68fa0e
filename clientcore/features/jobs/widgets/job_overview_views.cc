/*
 * Builds the widgets that sum up a job: fact rows, the overview card, outcome shares, collected
 * fields and failure reasons. The public make functions turn counts and optional values into text
 * through the small helpers at the top, then return GTK-managed widgets for the caller to place;
 * three of them can return null, which the caller must check. makeAggregatedFieldCard picks one of
 * four body builders by the field's kind. makeJobFactRow rests on FactRow, a container that
 * measures its two children to choose between one line and two. Nothing is kept between calls.
 */
#include "clientcore/features/jobs/widgets/job_overview_views.h"

#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "clientcore/features/jobs/widgets/outcome_bar.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kDash = "\u2013";
constexpr std::size_t kFrequencyRows = 5;
constexpr std::size_t kSamples = 3;
constexpr std::size_t kSampleLength = 200;

// Changes the resolution alone, to the one the date formatters here are called with; the instant
// stays on the same clock and is not shifted to a time zone.
std::chrono::system_clock::time_point wall(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

Gtk::Label* text(const std::string& shown, theme::TextRole role, std::string_view color,
                 bool tabular = false) {
  return widgets::makeDomainLabel(shown, role, color, {.tabular = tabular, .maxWidthChars = 0});
}

// Sets the margins on the widget itself and hands the same widget back, so no wrapper is added.
// Margins lie outside a size request: a row that asks for a height of 48 takes 10 + 48 + 10 = 68
// in its card.
Gtk::Widget* padded(Gtk::Widget& inner) {
  inner.set_margin_start(16);
  inner.set_margin_end(16);
  inner.set_margin_top(10);
  inner.set_margin_bottom(10);
  return &inner;
}

std::string percentText(const AppLocalizations& t, std::int64_t count, std::int64_t total) {
  return t.commonPercentValue(i18n::formatCount(widgets::formatScopeOf(t), percentOf(count, total)));
}

// The least width of 40 and the alignment to the end keep the percentages of rows below each other
// in one column, whatever their number of digits.
Gtk::Label* percentLabel(const AppLocalizations& t, std::int64_t count, std::int64_t total) {
  Gtk::Label* shown =
      text(percentText(t, count, total), theme::TextRole::bodyMedium, theme::css::kTextSecondary, true);
  shown->set_xalign(1);
  shown->set_size_request(40, -1);
  return shown;
}

// The clamp keeps a fraction outside 0 to 1 from reaching GTK. Screen readers skip the bar,
// because the same figures are given as text beside it or in the row's accessible name.
Gtk::ProgressBar* bar(double fraction) {
  auto* shown = Gtk::make_managed<Gtk::ProgressBar>();
  shown->set_fraction(std::clamp(fraction, 0.0, 1.0));
  shown->set_valign(Gtk::ALIGN_CENTER);
  widgets::hideFromAssistiveTechnology(*shown);
  return shown;
}

// A UTF-16 length of at most 200: the first 199 units and an ellipsis.
std::string truncatedSample(const std::string& sample) {
  std::size_t units = 0;
  std::size_t i = 0;
  std::size_t cut = std::string::npos;
  while (i < sample.size()) {
    const unsigned char lead = static_cast<unsigned char>(sample[i]);
    // The lead byte tells how many bytes the UTF-8 character takes, and stepping by whole
    // characters keeps a cut from falling inside one. A four-byte character needs a surrogate pair
    // in UTF-16, so it counts as two units.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = length == 4 ? 2 : 1;
    // Marks the first character that would leave no room for the ellipsis. With 201 ASCII letters
    // the mark falls at byte 199, giving 199 letters and the ellipsis. An emoji after 198 units
    // would reach 200, which is over 199, so it is dropped whole and the result is 199 units long.
    if (units + width > kSampleLength - 1 && cut == std::string::npos) cut = i;
    units += width;
    i += length;
  }
  // A sample of exactly 200 units has a mark as well, yet comes back whole: whether a cut is
  // needed is known only once all units are counted.
  if (units <= kSampleLength) return sample;
  return sample.substr(0, cut) + "\u2026";
}

std::string numberText(const AppLocalizations& t, std::optional<double> value) {
  // A missing value, a NaN and an infinity all read as the dash, so the rounding below works on
  // finite numbers.
  if (!value || !std::isfinite(*value)) return std::string(kDash);
  // Rounds to two decimals: 2.3456 becomes 234.56, then 235, then 2.35.
  const double rounded = std::round(*value * 100.0) / 100.0;
  return formatCollectedNumber(t, rounded, i18n::localeTagOf(widgets::formatScopeOf(t)))
      .value_or(std::string(kDash));
}

void frequencyBody(const AppLocalizations& t, const AggregatedField& field, Gtk::Box& body) {
  std::vector<std::pair<std::string, std::int64_t>> entries = field.frequency.value_or(decltype(entries){});
  // Most frequent first. The stable sort leaves values with equal counts in the order they came
  // in, so the rows do not swap places between two builds from the same data.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // The total takes in the entries past the fifth row too, so the shares shown are of all answers.
  // Counts of 4, 2, 1, 1, 1 and 1 add up to 10: the first bar stands at 0.4, five rows appear, and
  // the line below them speaks of 1 more entry.
  std::int64_t total = 0;
  for (const auto& [value, count] : entries) total += count;
  for (std::size_t i = 0; i < std::min(entries.size(), kFrequencyRows); ++i) {
    const auto& [value, count] = entries[i];
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Label* name =
        text(isolatedOutsideText(value), theme::TextRole::bodyMedium, theme::css::kTextPrimary);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*text(i18n::formatCount(widgets::formatScopeOf(t), count), theme::TextRole::bodyMedium,
                          theme::css::kTextSecondary, true),
                    Gtk::PACK_SHRINK);
    Gtk::ProgressBar* share = bar(total < 1 ? 0.0 : static_cast<double>(count) / static_cast<double>(total));
    share->set_size_request(80, -1);
    row->pack_start(*share, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*percentLabel(t, count, total), Gtk::PACK_SHRINK);
    // The row is read out as one phrase of value, count and share. It takes the plain value, while
    // the visible label has it passed through isolatedOutsideText.
    widgets::setAccessibleName(*row, value + " " + i18n::formatCount(widgets::formatScopeOf(t), count) + " " +
                                         percentText(t, count, total));
    body.pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (entries.size() > kFrequencyRows)
    body.pack_start(
        *text(t.jobsAggregatedMoreEntries(static_cast<std::int64_t>(entries.size() - kFrequencyRows)),
              theme::TextRole::bodySmall, theme::css::kTextTertiary),
        Gtk::PACK_SHRINK);
}

void numericBody(const AppLocalizations& t, const AggregatedField& field, Gtk::Box& body) {
  auto* stats = Gtk::make_managed<widgets::WrapBox>(24, 8);
  // All three figures keep their place even when one is missing; numberText then puts a dash under
  // its label.
  const std::pair<std::string, std::optional<double>> shown[] = {{t.jobsAggregatedStatMin(), field.min},
                                                                 {t.jobsAggregatedStatAvg(), field.avg},
                                                                 {t.jobsAggregatedStatMax(), field.max}};
  for (const auto& [label, value] : shown) {
    auto* stat = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    stat->pack_start(*text(label, theme::TextRole::bodySmall, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    stat->pack_start(
        *text(numberText(t, value), theme::TextRole::titleMedium, theme::css::kTextPrimary, true),
        Gtk::PACK_SHRINK);
    stats->append(*stat);
  }
  body.pack_start(*stats, Gtk::PACK_SHRINK);
}

void booleanBody(const AppLocalizations& t, const AggregatedField& field, Gtk::Box& body) {
  // The bar shows the share of yes answers: 3 yes and 1 no give 0.75. Without any answer the
  // division is skipped and the bar stays empty, with the legend still showing both counts.
  const std::int64_t total = field.trueCount + field.falseCount;
  body.pack_start(*bar(total < 1 ? 0.0 : static_cast<double>(field.trueCount) / static_cast<double>(total)),
                  Gtk::PACK_SHRINK);
  auto* legend = Gtk::make_managed<widgets::WrapBox>(16, 4);
  legend->append(*text("\u25CF " + t.jobsAggregatedYesCount(field.trueCount), theme::TextRole::bodyMedium,
                       theme::css::kTextPrimary, true));
  legend->append(*text("\u25CB " + t.jobsAggregatedNoCount(field.falseCount), theme::TextRole::bodyMedium,
                       theme::css::kTextPrimary, true));
  body.pack_start(*legend, Gtk::PACK_SHRINK);
}

void sampleBody(const AppLocalizations& t, const AggregatedField& field, Gtk::Box& body) {
  const std::vector<std::string> samples = field.samples.value_or(std::vector<std::string>{});
  if (samples.empty()) {
    body.pack_start(
        *text(t.jobsAggregatedNoSamples(), theme::TextRole::bodyMedium, theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
    return;
  }
  for (std::size_t i = 0; i < std::min(samples.size(), kSamples); ++i) {
    // Cut first, then isolated, so that whatever isolatedOutsideText adds is neither counted
    // towards the length nor cut off.
    const std::string cut = truncatedSample(samples[i]);
    Gtk::Label* quoted = text(t.jobsAggregatedQuotedSample(isolatedOutsideText(cut)),
                              theme::TextRole::bodyMedium, theme::css::kTextPrimary);
    widgets::setAccessibleName(*quoted, t.jobsAggregatedQuotedSample(cut));
    body.pack_start(*quoted, Gtk::PACK_SHRINK);
  }
  // The samples at hand can be fewer than the answers given, so the larger number counts. With 5
  // samples and a totalCount of 12, three are quoted and 9 more are announced; with a totalCount
  // of 0 the 5 samples themselves leave 2 more.
  const std::int64_t rest = std::max(field.totalCount, static_cast<std::int64_t>(samples.size())) -
                            static_cast<std::int64_t>(kSamples);
  if (rest > 0)
    body.pack_start(
        *text(t.jobsAggregatedMoreEntries(rest), theme::TextRole::bodySmall, theme::css::kTextTertiary),
        Gtk::PACK_SHRINK);
}

// A label and its value on one line, the value at the end, while the label keeps its natural width and the
// value's longest word fits beside it; else the value under the label, at the start. Neither is ever given
// less than its longest word, so a narrow window wraps them between words, never inside one.
class FactRow : public Gtk::Container {
 public:
  static constexpr int kSpacing = 12;
  static constexpr int kLineSpacing = 2;

  // The children are attached with set_parent, since on_add is left empty: the row holds exactly
  // these two and takes no others later. It has no window of its own and lives in its parent's.
  FactRow(Gtk::Widget& label, Gtk::Widget& value) : label_(&label), value_(&value) {
    set_has_window(false);
    set_redraw_on_allocate(false);
    label_->set_parent(*this);
    value_->set_parent(*this);
  }
  ~FactRow() override {
    // Each set_parent needs its unparent. A child that has already left through on_remove is null
    // here and is skipped.
    for (Gtk::Widget* child : {label_, value_})
      if (child) child->unparent();
  }

 protected:
  void on_add(Gtk::Widget*) override {}
  void on_remove(Gtk::Widget* child) override {
    if (!child || (child != label_ && child != value_)) return;
    (child == label_ ? label_ : value_) = nullptr;
    child->unparent();
    queue_resize();
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // The loop walks over copies of the two pointers, so a callback that removes the child it is
    // handed does not upset the walk.
    for (Gtk::Widget* child : {label_, value_})
      if (child) callback(GTK_WIDGET(child->gobj()), data);
  }
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    // The minimum is that of the stacked form, the natural width that of a single line. A label of
    // 50 to 80 and a value of 60 to 200 give a minimum of 60 and a natural width of 80 + 12 + 200
    // = 292.
    const Widths w = widths();
    minimum = std::max(w.labelMin, w.valueMin);
    natural = w.labelNat + kSpacing + w.valueNat;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = layout(width).height;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // Without a given width the height is worked out for the natural width, at which label and
    // value share one line.
    int ignored = 0, width = 0;
    get_preferred_width_vfunc(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    if (!label_ || !value_) return;
    // Worked out anew for the width really given, by the same function that answered the height
    // request, so both agree on whether the row is stacked.
    const Layout at = layout(allocation.get_width());
    const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
    // x from the start edge, mirrored in a right-to-left layout.
    const auto place = [&](Gtk::Widget& child, int x, int y, int width, int height) {
      // In a row 300 wide, a label 80 wide at x = 0 lands at 300 - 0 - 80 = 220 when read from
      // right to left, which puts it at the right edge.
      const int left = rtl ? allocation.get_width() - x - width : x;
      child.size_allocate(Gtk::Allocation(allocation.get_x() + left, allocation.get_y() + y, width, height));
    };
    // The row may get more height than its text needs. Stacked lines of 18 + 2 + 18 = 38 in a
    // height of 48 start at (48 - 38) / 2 = 5, so the pair is centred as a block. Side by side,
    // both children get the full height and their own vertical alignment centres them.
    const int height = std::max(allocation.get_height(), at.height);
    if (at.stacked) {
      const int top = (height - at.height) / 2;
      place(*label_, 0, top, allocation.get_width(), at.labelHeight);
      place(*value_, 0, top + at.labelHeight + kLineSpacing, at.valueWidth, at.valueHeight);
    } else {
      place(*label_, 0, 0, at.labelWidth, height);
      place(*value_, allocation.get_width() - at.valueWidth, 0, at.valueWidth, height);
    }
  }

 private:
  struct Widths {
    int labelMin = 0, labelNat = 0, valueMin = 0, valueNat = 0;
  };
  struct Layout {
    bool stacked = false;
    int labelWidth = 0, labelHeight = 0, valueWidth = 0, valueHeight = 0, height = 0;
  };
  Widths widths() const {
    Widths w;
    if (label_) label_->get_preferred_width(w.labelMin, w.labelNat);
    if (value_) value_->get_preferred_width(w.valueMin, w.valueNat);
    return w;
  }
  // The one place that decides between the two forms; measuring and allocating both go through it.
  // With a child gone it returns zeros, and on_size_allocate places nothing.
  Layout layout(int width) const {
    Layout at;
    if (!label_ || !value_) return at;
    const Widths w = widths();
    int ignored = 0;
    // The label counts with its natural width, the value with its longest word. For 80 and 60 the
    // line needs 80 + 12 + 60 = 152, so a width of 150 stacks them and 152 does not.
    at.stacked = w.labelNat + kSpacing + w.valueMin > width;
    if (at.stacked) {
      at.labelWidth = width;
      // Stacked, the value takes its natural width up to the row's width, though never less than
      // its longest word.
      at.valueWidth = std::max(std::min(w.valueNat, width), w.valueMin);
    } else {
      at.labelWidth = w.labelNat;
      // What is left beside the label is at least valueMin, as the test above has made sure. At a
      // width of 200 with a label of 80, a value that would like 150 gets 108 and wraps.
      at.valueWidth = std::min(w.valueNat, width - w.labelNat - kSpacing);
    }
    label_->get_preferred_height_for_width(at.labelWidth, ignored, at.labelHeight);
    value_->get_preferred_height_for_width(at.valueWidth, ignored, at.valueHeight);
    at.height = at.stacked ? at.labelHeight + kLineSpacing + at.valueHeight
                           : std::max(at.labelHeight, at.valueHeight);
    return at;
  }

  Gtk::Widget* label_;
  Gtk::Widget* value_;
};

}  // namespace

Gtk::Widget* makeJobFactRow(const std::string& label, const std::string& value, bool tabular,
                            std::string_view valueCss, Gtk::Widget* badge) {
  // Our own texts and formatted values: each asks for its whole width and wraps between words only.
  Gtk::Label* name = text(label, theme::TextRole::bodyMedium, theme::css::kTextSecondary);
  Gtk::Label* shown = text(value, theme::TextRole::titleSmall,
                           valueCss.empty() ? theme::css::kTextPrimary : valueCss, tabular);
  for (Gtk::Label* part : {name, shown}) {
    // FactRow depends on these settings: without a cap in characters the natural width is that of
    // the whole text, and wrapping at words makes the longest word the minimum width.
    part->set_max_width_chars(-1);
    part->set_line_wrap_mode(Pango::WRAP_WORD);
    part->set_valign(Gtk::ALIGN_CENTER);
  }
  // The badge shares a WrapBox with the value, so FactRow measures both as one child and the badge
  // can move below the value when space is short.
  auto* end = Gtk::make_managed<widgets::WrapBox>(8, 4);
  end->append(*shown);
  if (badge) end->append(*badge);
  end->set_valign(Gtk::ALIGN_CENTER);
  auto* row = Gtk::make_managed<FactRow>(*name, *end);
  row->set_size_request(-1, 48);
  widgets::setAccessibleName(*row, label + " " + value);
  return padded(*row);
}

std::string jobCallRange(const AppLocalizations& t, utils::UtcInstant start,
                         std::optional<utils::UtcInstant> end) {
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  const std::string first = i18n::formatDateTime(scope, wall(start));
  // An end before the start gives a negative difference and is caught here as well, so a range
  // never runs backwards.
  if (!end || *end - start < std::chrono::minutes(1)) return first;
  // The days are compared in local time: calls at 23:58 and 00:03 fall on two dates, and the end
  // is then written with its date although only five minutes have passed.
  const i18n::LocalDate a = i18n::localDateOf(wall(start));
  const i18n::LocalDate b = i18n::localDateOf(wall(*end));
  return first + std::string(kDash) +
         (a == b ? i18n::formatClockTime(scope, wall(*end)) : i18n::formatDateTime(scope, wall(*end)));
}

Gtk::Widget* makeJobOverviewCard(const AppLocalizations& t, const JobOverviewCardOptions& o) {
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  std::vector<Gtk::Widget*> rows;
  // Without totalTargets the other recipient counts are ignored, whatever they hold. The rows
  // appear in the order they are pushed.
  if (o.totalTargets) {
    rows.push_back(makeJobFactRow(t.jobsOverviewFinished(),
                                  t.jobsOverviewFinishedValue(o.finishedTargets, *o.totalTargets), true));
    // A count of 0 passes an empty class, which makeJobFactRow turns into the primary text colour;
    // the success and danger colours start at 1.
    rows.push_back(makeJobFactRow(t.jobsFilterSuccessful(), i18n::formatCount(scope, o.successful), true,
                                  o.successful >= 1 ? theme::css::kSuccessText : std::string_view{}));
    rows.push_back(makeJobFactRow(t.jobsFilterFailed(), i18n::formatCount(scope, o.failed), true,
                                  o.failed >= 1 ? theme::css::kDangerText : std::string_view{}));
    rows.push_back(makeJobFactRow(t.targetStatusInProgress(), i18n::formatCount(scope, o.inProgress), true));
    rows.push_back(makeJobFactRow(t.jobsFilterPending(), i18n::formatCount(scope, o.pending), true));
  }
  // Zero credits are left out just like unknown ones, and the call time below follows the same
  // rule.
  if (o.creditsUsed && *o.creditsUsed > 0)
    rows.push_back(makeJobFactRow(t.jobsCreditsUsed(), i18n::formatCount(scope, *o.creditsUsed), true));
  if (o.callTimeSeconds && *o.callTimeSeconds > 0)
    rows.push_back(makeJobFactRow(
        t.jobsTotalTime(), i18n::formatCompactDuration(t, std::chrono::seconds(*o.callTimeSeconds)), true));
  if (o.firstCallAt)
    rows.push_back(makeJobFactRow(t.jobsCallsPlaced(), jobCallRange(t, *o.firstCallAt, o.lastCallAt), true));
  // A pending cost or a note is enough to keep the section: it then has its heading and footers
  // but no card.
  if (rows.empty() && !o.costPending && !o.note) return nullptr;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsOverviewTitle(), nullptr,
                                                                   widgets::Insets{4, 8, 4, 0}),
                     Gtk::PACK_SHRINK);
  if (!rows.empty()) {
    auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
    widgets::setAutomationId(*card, "jobs.detail.overview");
    column->pack_start(*card, Gtk::PACK_SHRINK);
  }
  if (o.costPending)
    column->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.prepaidJobCostPending()),
                       Gtk::PACK_SHRINK);
  if (o.note) column->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(*o.note), Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* makeOutcomesBreakdown(const AppLocalizations& t,
                                   const std::vector<std::pair<std::string, std::int64_t>>& outcomes,
                                   const std::optional<std::vector<JobOutcome>>& possibleOutcomes,
                                   const std::function<std::string(const std::string&)>& labelFor) {
  std::int64_t total = 0;
  for (const auto& [outcome, count] : outcomes) total += count;
  // A total of 0 is turned away here, so the shares below have a total to be taken of.
  if (outcomes.empty() || total == 0) return nullptr;
  std::vector<std::pair<std::string, std::int64_t>> sorted = outcomes;
  // Sorts a copy, largest count first, with ties in the order given. The bar's segments and the
  // rows are both built from it, so they follow the same order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // An outcome that possibleOutcomes does not list, or a missing list, counts as no success and
  // gets the neutral colour.
  const auto succeeds = [&](const std::string& outcome) {
    bool success = false;
    for (const JobOutcome& known : possibleOutcomes.value_or(std::vector<JobOutcome>{})) {
      if (known.outcome == outcome) success = known.isSuccess;  // the last of one id wins
    }
    return success;
  };
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Label* title = text(t.jobsOverviewOutcomes(), theme::TextRole::titleSmall, theme::css::kTextPrimary);
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  std::vector<OutcomeBar::Segment> segments;
  for (const auto& [outcome, count] : sorted) segments.push_back({count, succeeds(outcome)});
  auto* bar = Gtk::make_managed<OutcomeBar>(std::move(segments));
  widgets::setAutomationId(*bar, "jobs.detail.outcomes.bar");
  column->pack_start(*bar, Gtk::PACK_SHRINK);
  for (const auto& [outcome, count] : sorted) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    const bool success = succeeds(outcome);
    Gtk::Label* dot = text("\u25CF", theme::TextRole::bodySmall,
                           success ? theme::css::kSuccessText : theme::css::kTextTertiary);
    widgets::hideFromAssistiveTechnology(*dot);
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    // The caller's wording goes first; without a labelFor the id itself is made readable.
    const std::string label = labelFor ? labelFor(outcome) : humanizeJobToken(outcome);
    row->pack_start(*text(label, theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                    Gtk::PACK_EXPAND_WIDGET);
    const std::string shownCount = i18n::formatCount(widgets::formatScopeOf(t), count);
    row->pack_start(*text(shownCount, theme::TextRole::bodyMedium, theme::css::kTextSecondary, true),
                    Gtk::PACK_SHRINK);
    row->pack_start(*percentLabel(t, count, total), Gtk::PACK_SHRINK);
    widgets::setAccessibleName(*row, label + " " + shownCount + " " + percentText(t, count, total));
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*column);
  widgets::setAutomationId(*card, "jobs.detail.outcomes");
  return card;
}

Gtk::Widget* makeAggregatedFieldCard(const AppLocalizations& t, const std::string& fieldKey,
                                     const AggregatedField& field) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label* title = text(isolatedOutsideText(humanizeJobToken(fieldKey)), theme::TextRole::titleSmall,
                           theme::css::kTextPrimary);
  widgets::markHeading(*title);
  head->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  if (field.totalCount > 0)
    head->pack_end(*text(t.jobsAggregatedAnswerCount(field.totalCount), theme::TextRole::bodySmall,
                         theme::css::kTextTertiary),
                   Gtk::PACK_SHRINK);
  column->pack_start(*head, Gtk::PACK_SHRINK);
  // The order of the tests matters for a field that meets more than one: the first match decides
  // the body. A field of none of the three kinds shows its sample answers.
  if (field.isFrequency()) {
    frequencyBody(t, field, *column);
  } else if (field.isNumeric()) {
    numericBody(t, field, *column);
  } else if (field.isBoolean()) {
    booleanBody(t, field, *column);
  } else {
    sampleBody(t, field, *column);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*column);
  widgets::setAutomationId(*card, "jobs.detail.aggregated." + fieldKey);
  return card;
}

Gtk::Widget* makeFailureBreakdownCard(const AppLocalizations& t, const JobResultsOverview& results) {
  // The second test keeps the shares below from being taken of 0 attempts.
  if (results.failures.empty() || results.failedAttempts == 0) return nullptr;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Label* title = text(t.jobsOverviewWhyFailed(), theme::TextRole::titleSmall, theme::css::kTextPrimary);
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  // The reasons keep the order they have in results; nothing is sorted here, unlike in the outcome
  // breakdown.
  for (const JobResultsOverview::Count& one : results.failures) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Label* dot = text("\u25CF", theme::TextRole::bodySmall, theme::css::kDangerText);
    widgets::hideFromAssistiveTechnology(*dot);
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    row->pack_start(*text(one.label, theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                    Gtk::PACK_EXPAND_WIDGET);
    const std::string count = i18n::formatCount(widgets::formatScopeOf(t), one.count);
    row->pack_start(*text(count, theme::TextRole::bodyMedium, theme::css::kTextSecondary, true),
                    Gtk::PACK_SHRINK);
    // The share is of all failed attempts as results counts them, not of the sum of the listed
    // reasons, so the percentages need not add up to 100.
    row->pack_start(*percentLabel(t, one.count, results.failedAttempts), Gtk::PACK_SHRINK);
    widgets::setAccessibleName(
        *row, one.label + " " + count + " " + percentText(t, one.count, results.failedAttempts));
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*column);
  widgets::setAutomationId(*card, "jobs.detail.why_failed");
  return card;
}

}  // namespace velmora::jobs
