/*
 * Builds the widgets that show one recipient's result: the call attempts, the transcript and the
 * answers. The three make functions share no state: each reads the data it is given, builds a tree
 * of managed widgets that belong to the container they are put in, and returns its root. The order
 * of the transcript is settled first in transcriptLines, which touches no widget, and
 * makeJobTranscript then turns each entry into a notice or a bubble. Nothing is updated in place,
 * so a changed result needs a new tree.
 */
#include "clientcore/features/jobs/widgets/job_result_views.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

// The common label of these views, which `part` then loosens. `tabular` is set for attempt
// numbers, lengths, credits and turn offsets, while the date and time leave it off.
Gtk::Label* line(const std::string& text, theme::TextRole role, std::string_view color,
                 bool tabular = false) {
  return widgets::makeDomainLabel(text, role, color, {.tabular = tabular, .maxWidthChars = 0});
}

// A part of a run of parts side by side (a WrapBox): it asks for its whole width, so that the run keeps it
// whole where it fits, and wraps between its words where it does not.
Gtk::Label* part(const std::string& text, theme::TextRole role, std::string_view color,
                 bool tabular = false) {
  Gtk::Label* shown = line(text, role, color, tabular);
  // In GTK -1 means no limit in characters, which undoes the 0 that `line` passed.
  shown->set_max_width_chars(-1);
  shown->set_line_wrap_mode(Pango::WRAP_WORD);
  return shown;
}

// time_point_cast changes the tick but not the clock, so this compiles only while UtcInstant is a
// time of the system clock. Anything finer than that clock's own tick is cut off.
std::chrono::system_clock::time_point wall(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

// A narrow number column stands beside a text column that takes the rest of the width. `t` and
// `attempt` are references that serve only while the row is built, so the click handler must hold
// copies of what it needs.
Gtk::Widget* attemptRow(const AppLocalizations& t, const JobAttempt& attempt,
                        const std::function<void(const std::string&)>& openConversation) {
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(10);
  row->set_margin_bottom(10);
  auto* number = line(i18n::formatCount(scope, attempt.attemptNumber), theme::TextRole::labelSmall,
                      theme::css::kTextSecondary, true);
  // A minimum and not a fixed size: the texts of attempts 1 and 9 start at the same place, and a
  // number that needs more room still gets it.
  number->set_size_request(24, 24);
  number->set_valign(Gtk::ALIGN_START);
  number->set_xalign(0.5);
  row->pack_start(*number, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // A missing and an empty disposition are treated alike. The label is kept because the failure
  // text is compared with it further down.
  const std::string how = attempt.disposition && !attempt.disposition->empty()
                              ? humanizeJobDisposition(t, *attempt.disposition)
                              : t.jobsAttemptsUnknownDisposition();
  auto* first = Gtk::make_managed<widgets::WrapBox>(8, 2);
  first->append(*part(how, theme::TextRole::titleSmall, theme::css::kTextPrimary));
  // A missing, zero or negative length adds no part, and the outcome then stands alone on its
  // line.
  if (attempt.durationSeconds && *attempt.durationSeconds > 0) {
    first->append(*part(i18n::formatCompactDuration(t, std::chrono::seconds(*attempt.durationSeconds)),
                        theme::TextRole::bodySmall, theme::css::kTextSecondary, true));
  }
  column->pack_start(*first, Gtk::PACK_SHRINK);
  auto* when = Gtk::make_managed<widgets::WrapBox>(8, 2);
  when->append(*part(i18n::formatDateTime(scope, wall(attempt.startedAt)), theme::TextRole::bodySmall,
                     theme::css::kTextTertiary));
  // A cost that is not final yet is not shown as if it were.
  if (!attempt.costPending && attempt.costCents && *attempt.costCents > 0) {
    // The amount goes to formatCredits as stored, with no conversion here. An absent, zero or
    // negative one does not get this far.
    when->append(*part(i18n::formatCredits(scope, *attempt.costCents), theme::TextRole::bodySmall,
                       theme::css::kTextTertiary, true));
  }
  column->pack_start(*when, Gtk::PACK_SHRINK);
  // Said once: a failure whose text is the disposition's own label adds nothing.
  if (const std::optional<std::string> why = jobAttemptFailureMessage(t, attempt)) {
    // If the disposition's label and the failure text are both "No answer", the red line is left
    // out. Without a disposition `how` is the text for an unknown outcome, and the failure is then
    // shown whatever it says.
    if (!(attempt.disposition && !attempt.disposition->empty() && *why == how))
      column->pack_start(*line(*why, theme::TextRole::bodySmall, theme::css::kDangerText), Gtk::PACK_SHRINK);
  }
  // Chooses how the row ends: a button when there is a conversation to open, otherwise a note if a
  // recording exists. The note never stands beside the button.
  const bool conversation = attempt.conversationId && !attempt.conversationId->empty();
  if (attempt.recordingS3Key && !attempt.recordingS3Key->empty() && !conversation)
    column->pack_start(
        *line(t.jobsAttemptsRecordingAvailable(), theme::TextRole::bodySmall, theme::css::kTextTertiary),
        Gtk::PACK_SHRINK);
  if (conversation) {
    auto* open = Gtk::make_managed<Gtk::Button>();
    widgets::setGlyphAndLabel(*open, widgets::Glyph::chatCircleText, 16, t.jobsAttemptViewConversation());
    open->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // The id follows the attempt's own number, not its place in the list, so sorting does not
    // change it.
    widgets::setAutomationId(*open,
                             "jobs.attempt." + std::to_string(attempt.attemptNumber) + ".conversation");
    // Copied because `attempt` is an element of a vector local to makeAttemptsTimeline, which is
    // gone by the time of a click.
    const std::string id = *attempt.conversationId;
    // The capture copies the function although the parameter is a reference. An empty function
    // makes the click do nothing.
    open->signal_clicked().connect([openConversation, id] {
      if (openConversation) openConversation(id);
    });
    column->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*open), Gtk::PACK_SHRINK);
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

}  // namespace

// For the turns user, ai, ai and an omittedAfter of 2 this gives: user with speaker, ai with
// speaker, notice, ai with speaker. Without the notice the last turn would name no speaker, since
// the side stays the same.
std::vector<TranscriptLine> transcriptLines(const std::vector<JobTranscriptTurn>& turns,
                                            std::optional<std::int64_t> omittedAfter) {
  std::vector<TranscriptLine> lines;
  // Two role names mean the AI; any other value, an empty one included, falls on the recipient's
  // side.
  const auto isAi = [](const JobTranscriptTurn& turn) {
    return turn.role == "ai" || turn.role == "assistant";
  };
  // Runs one step past the last turn so that an omittedAfter equal to the count still gets its
  // notice; the break then keeps turns[i] in range. With 3 turns, -1 or 5 matches no step and
  // gives no notice, and no turns with 0 give the notice alone.
  for (std::size_t i = 0; i <= turns.size(); ++i) {
    const bool notice = omittedAfter && *omittedAfter >= 0 && static_cast<std::size_t>(*omittedAfter) == i;
    if (notice) lines.push_back({.notice = true});
    if (i == turns.size()) break;
    const bool ai = isAi(turns[i]);
    // The test for i == 0 must stay first: it keeps turns[i - 1] from being read before the start.
    lines.push_back({.turn = i, .ai = ai, .showsSpeaker = i == 0 || notice || ai != isAi(turns[i - 1])});
  }
  return lines;
}

// Works on a sorted copy, so the target keeps its own order. Absent attempts count as none: the
// header and a card without rows are still built.
Gtk::Widget* makeAttemptsTimeline(const AppLocalizations& t, const JobTarget& target,
                                  std::function<void(const std::string& conversationId)> openConversation) {
  std::vector<JobAttempt> attempts = target.attempts.value_or(std::vector<JobAttempt>{});
  // Stable, so attempts with equal numbers stay in the order they came in.
  std::stable_sort(attempts.begin(), attempts.end(), [](const JobAttempt& a, const JobAttempt& b) {
    return a.attemptNumber < b.attemptNumber;
  });
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  Gtk::Widget* count = nullptr;
  // One attempt needs no count; the header is then given a null widget.
  if (attempts.size() >= 2)
    count = part(t.jobsAttemptsCount(static_cast<std::int64_t>(attempts.size())), theme::TextRole::bodySmall,
                 theme::css::kTextTertiary);
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsAttemptsTitle(), count,
                                                                   widgets::Insets{4, 4, 4, 0}),
                     Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> rows;
  bool pending = false;
  for (const JobAttempt& attempt : attempts) {
    rows.push_back(attemptRow(t, attempt, openConversation));
    // Gathered over all attempts, so that one footer stands under the card however many costs are
    // pending.
    pending = pending || attempt.costPending;
  }
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentWithIcons);
  column->pack_start(*card, Gtk::PACK_SHRINK);
  if (pending)
    column->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.prepaidJobCostPending()),
                       Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* makeJobTranscript(const AppLocalizations& t, const JobTargetResult& result,
                               const std::string& recipientName) {
  // Being a named const vector, it lets both arms of the conditional below be the same kind of
  // lvalue, and `turns` refers to the transcript itself without copying it. It has to live as long
  // as `turns`.
  const std::vector<JobTranscriptTurn> none;
  const std::vector<JobTranscriptTurn>& turns = result.transcript ? *result.transcript : none;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  for (const TranscriptLine& at : transcriptLines(turns, result.transcriptOmittedAfter)) {
    if (at.notice) {
      auto* notice = line(t.jobsTranscriptOmitted(), theme::TextRole::bodySmall, theme::css::kTextTertiary);
      notice->set_xalign(0.5);
      notice->set_justify(Gtk::JUSTIFY_CENTER);
      notice->set_margin_top(8);
      notice->set_margin_bottom(4);
      widgets::setAutomationId(*notice, "jobs.transcript.omitted");
      column->pack_start(*notice, Gtk::PACK_SHRINK);
      continue;
    }
    // The index means something only here, past the `continue`: a notice leaves it at 0, which
    // would read a turn that may not exist.
    const JobTranscriptTurn& turn = turns[at.turn];
    // Start and end follow the text direction: the AI is on the right in a left-to-right language
    // and on the left in a right-to-left one.
    const Gtk::Align side = at.ai ? Gtk::ALIGN_END : Gtk::ALIGN_START;
    if (at.showsSpeaker) {
      auto* speaker = line(at.ai ? t.callShareSpeakerAi() : recipientName, theme::TextRole::labelMedium,
                           theme::css::kTextTertiary);
      speaker->set_halign(side);
      // The wider gap sets a new speaker apart from the bubble or notice above; the first turn has
      // less to be parted from.
      speaker->set_margin_top(at.turn > 0 ? 12 : 4);
      column->pack_start(*speaker, Gtk::PACK_SHRINK);
    }
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    inside->pack_start(
        *widgets::makeDomainLabel(turn.text, theme::TextRole::bodyMedium, theme::css::kTextPrimary),
        Gtk::PACK_SHRINK);
    if (turn.offset) {
      inside->pack_start(*line(*turn.offset, theme::TextRole::bodySmall, theme::css::kTextTertiary, true),
                         Gtk::PACK_SHRINK);
    }
    auto* bubble = Gtk::make_managed<widgets::AppCard>(
        *inside,
        widgets::AppCardOptions{
            .padding = widgets::Insets::symmetric(12, 8),
            .radius = 14,
            .color = at.ai ? std::optional(widgets::ThemeColor::role(&theme::AppColors::surfaceSunken))
                           : std::nullopt});
    bubble->set_halign(side);
    // A bubble sits closer to its speaker's name (2) than to an earlier bubble of the same side
    // (4).
    bubble->set_margin_top(at.showsSpeaker ? 2 : 4);
    // Numbered by turn and not by line, so a notice shifts no id: turn 2 keeps its id even when it
    // is the fourth line.
    widgets::setAutomationId(*bubble, "jobs.transcript.turn." + std::to_string(at.turn));
    column->pack_start(*bubble, Gtk::PACK_SHRINK);
  }
  return column;
}

// One row per answer, in the order given; an empty list gives a card without rows.
Gtk::Widget* makeJobAnswers(const AppLocalizations& t, const std::vector<JobQuestionResponse>& answers) {
  std::vector<Gtk::Widget*> rows;
  for (const JobQuestionResponse& answer : answers) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    row->set_margin_start(16);
    row->set_margin_end(16);
    row->set_margin_top(10);
    row->set_margin_bottom(10);
    row->pack_start(*line(answer.question, theme::TextRole::bodySmall, theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
    // An empty response counts as unanswered, like a missing one. The analysis is tested on its
    // own and can therefore stand under a question that was not answered.
    const bool answered = answer.response && !answer.response->empty();
    row->pack_start(*line(answered ? *answer.response : t.jobsResultNotAnswered(),
                          theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                    Gtk::PACK_SHRINK);
    if (answer.analysis && !answer.analysis->empty())
      row->pack_start(*line(*answer.analysis, theme::TextRole::bodySmall, theme::css::kTextSecondary),
                      Gtk::PACK_SHRINK);
    rows.push_back(row);
  }
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
}

}  // namespace velmora::jobs
