/*
 * Renders one tool activity as a title, a detail, a single line or a glyph. The plain and the
 * display functions share the builders titleOf, detailOf and lineOf and differ only in the
 * function they pass for shaping outside texts. Titles come from a table keyed by the activity's
 * kind, which stores pointers to getters of AppLocalizations instead of strings, so the wording
 * depends on the texts object given with each call. lineOf joins what the other two builders
 * return, except for web searches that have hosts.
 */
#include "clientcore/core/views/state/tool_activity_presenter.h"

#include <functional>
#include <map>

#include "clientcore/core/views/state/outside_text.h"

namespace velmora {
namespace {

using L = AppLocalizations;

// The kinds that share their running and failed titles.
ToolActivityPresenter job(ToolActivityText done) {
  return {ToolGlyph::briefcase, done, &L::transcriptToolRunningJobs, &L::transcriptToolFailedJobs};
}
// Only the done title differs between the kinds built here; the glyph is the same for all of them.
ToolActivityPresenter note(ToolActivityText done) {
  return {ToolGlyph::note, done, &L::transcriptToolRunningNotes, &L::transcriptToolFailedNotes};
}
// Kinds that open a message pass the open envelope. Drafting and sending have running and failed
// titles of their own and are therefore written out in the table.
ToolActivityPresenter email(ToolActivityText done, ToolGlyph glyph = ToolGlyph::envelope) {
  return {glyph, done, &L::transcriptToolRunningEmail, &L::transcriptToolFailedEmail};
}

// Has the same titles as the "connected_tool" entry, which differs by its glyph. Lives as long as
// the program, so a reference to it can be handed out.
const ToolActivityPresenter kFallback{ToolGlyph::wrench, &L::transcriptToolOther,
                                      &L::transcriptToolRunningOther, &L::transcriptToolFailedOther};

// Each entry lists glyph, done, running, failed. The three titles have one type, so swapping them
// still compiles. Of two entries under the same key only one would be kept, without an error. The
// std::less<> comparator lets find take a string_view without building a string. "call_ended" uses
// one title for all three states, so its text does not change with the outcome.
const std::map<std::string, ToolActivityPresenter, std::less<>>& presenters() {
  static const std::map<std::string, ToolActivityPresenter, std::less<>> table{
      {"action_created",
       {ToolGlyph::squareCheck, &L::transcriptToolActionCreated, &L::transcriptToolRunningActionsWrite,
        &L::transcriptToolFailedActionCreated}},
      {"action_updated",
       {ToolGlyph::squareCheck, &L::transcriptToolActionUpdated, &L::transcriptToolRunningActionsWrite,
        &L::transcriptToolFailedActionUpdated}},
      {"action_search",
       {ToolGlyph::listChecks, &L::transcriptToolActionSearch, &L::transcriptToolRunningActions,
        &L::transcriptToolFailedActions}},
      {"event_created",
       {ToolGlyph::calendarPlus, &L::transcriptToolEventCreated, &L::transcriptToolRunningCalendarWrite,
        &L::transcriptToolFailedEventCreated}},
      {"event_updated",
       {ToolGlyph::calendarCheck, &L::transcriptToolEventUpdated, &L::transcriptToolRunningCalendarWrite,
        &L::transcriptToolFailedEventUpdated}},
      {"event_deleted",
       {ToolGlyph::calendarCross, &L::transcriptToolEventDeleted, &L::transcriptToolRunningCalendarWrite,
        &L::transcriptToolFailedEventDeleted}},
      {"event_search",
       {ToolGlyph::calendarBlank, &L::transcriptToolEventSearch, &L::transcriptToolRunningCalendar,
        &L::transcriptToolFailedCalendar}},
      {"conversation_read",
       {ToolGlyph::speechBubbleText, &L::transcriptToolConversationRead,
        &L::transcriptToolRunningConversations, &L::transcriptToolFailedConversations}},
      {"conversation_question",
       {ToolGlyph::speechBubbleText, &L::transcriptToolConversationQuestion,
        &L::transcriptToolRunningConversations, &L::transcriptToolFailedConversations}},
      {"conversation_search",
       {ToolGlyph::speechBubbles, &L::transcriptToolConversationSearch,
        &L::transcriptToolRunningConversations, &L::transcriptToolFailedConversations}},
      {"contact_search",
       {ToolGlyph::addressBook, &L::transcriptToolContactSearch, &L::transcriptToolRunningContacts,
        &L::transcriptToolFailedContacts}},
      {"email_lookup", email(&L::transcriptToolEmailLookup)},
      {"email_search", email(&L::transcriptToolEmailSearch)},
      {"email_read", email(&L::transcriptToolEmailRead, ToolGlyph::envelopeOpen)},
      {"email_question", email(&L::transcriptToolEmailQuestion, ToolGlyph::envelopeOpen)},
      {"email_draft",
       {ToolGlyph::notePencil, &L::transcriptToolEmailDraft, &L::transcriptToolRunningEmailDraft,
        &L::transcriptToolFailedEmailDraft}},
      {"email_sent",
       {ToolGlyph::paperPlaneTilted, &L::transcriptToolEmailSent, &L::transcriptToolRunningEmailSend,
        &L::transcriptToolFailedEmailSent}},
      {"note_lookup", note(&L::transcriptToolNoteLookup)},
      {"note_search", note(&L::transcriptToolNoteSearch)},
      {"note_read", note(&L::transcriptToolNoteRead)},
      {"note_question", note(&L::transcriptToolNoteQuestion)},
      {"job_template_lookup",
       {ToolGlyph::clipboardText, &L::transcriptToolJobTemplateLookup, &L::transcriptToolRunningJobs,
        &L::transcriptToolFailedJobs}},
      {"job_created",
       {ToolGlyph::briefcase, &L::transcriptToolJobCreated, &L::transcriptToolRunningJobsWrite,
        &L::transcriptToolFailedJobCreated}},
      {"job_request", job(&L::transcriptToolJobRequest)},
      {"job_lookup", job(&L::transcriptToolJobLookup)},
      {"job_status", job(&L::transcriptToolJobStatus)},
      {"job_cancelled",
       {ToolGlyph::briefcase, &L::transcriptToolJobCancelled, &L::transcriptToolRunningJobsWrite,
        &L::transcriptToolFailedJobCancelled}},
      {"job_search", job(&L::transcriptToolJobSearch)},
      {"web_search",
       {ToolGlyph::globe, &L::transcriptWebSearchTitle, &L::transcriptToolRunningWeb,
        &L::transcriptToolFailedWeb}},
      {"tool_lookup",
       {ToolGlyph::plugs, &L::transcriptToolLookup, &L::transcriptToolRunningLookup,
        &L::transcriptToolFailedLookup}},
      {"connected_tool",
       {ToolGlyph::plugsConnected, &L::transcriptToolOther, &L::transcriptToolRunningOther,
        &L::transcriptToolFailedOther}},
      {"time_check",
       {ToolGlyph::clock, &L::transcriptToolTimeCheck, &L::transcriptToolRunningTimeCheck,
        &L::transcriptToolFailedTimeCheck}},
      {"call_ended",
       {ToolGlyph::phoneHangUp, &L::transcriptToolCallEnded, &L::transcriptToolCallEnded,
        &L::transcriptToolCallEnded}},
  };
  return table;
}

using Shaped = std::function<std::string(std::string_view)>;

std::string plain(std::string_view text) { return std::string(text); }
// Binds the default length limit: a pointer to isolatedOutsideText would not carry its default
// argument and could not serve as a Shaped. The limit thus holds for each name or host on its own,
// not for the whole line.
std::string isolated(std::string_view text) { return isolatedOutsideText(text); }

// Shapes each host by itself and puts the separators outside, so that in the display form a
// right-to-left host cannot reorder its neighbours. Without hosts the result is empty; both
// callers test for that first.
std::string joinedHosts(const TranscriptToolActivity& activity, const Shaped& shape) {
  std::string out;
  for (const std::string& host : activity.hosts()) {
    if (!out.empty()) out += ", ";
    out += shape(host);
  }
  return out;
}

std::string titleOf(const AppLocalizations& texts, const TranscriptToolActivity& activity,
                    const Shaped& shape) {
  const ToolActivityOutcome outcome = activity.outcome();
  // These titles take the account name as an argument, which the getters in the table cannot, so
  // they are chosen before the lookup. With an empty account the activity falls through to the
  // table and reads as an unnamed tool.
  if (activity.kind() == "connected_tool" && !activity.account().empty()) {
    const std::string name = shape(activity.account());
    if (outcome == ToolActivityOutcome::running) return texts.transcriptToolRunningConnected(name);
    if (outcome == ToolActivityOutcome::failed) return texts.transcriptToolFailedConnected(name);
    // Reached for every outcome other than running and failed, so an empty result still reads as
    // done; the detail says that nothing was found.
    return texts.transcriptToolConnected(name);
  }
  const ToolActivityPresenter& presenter = toolActivityPresenter(activity.kind());
  // The parentheses are needed, because a call binds tighter than the .* operator.
  if (outcome == ToolActivityOutcome::running) return (texts.*presenter.running)();
  if (outcome == ToolActivityOutcome::failed) return (texts.*presenter.failed)();
  return (texts.*presenter.done)();
}

std::optional<std::string> detailOf(const AppLocalizations& texts, const TranscriptToolActivity& activity,
                                    const Shaped& shape) {
  const ToolActivityOutcome outcome = activity.outcome();
  // A running or failed activity has no detail, so its line is the title alone.
  if (outcome != ToolActivityOutcome::ok && outcome != ToolActivityOutcome::empty) return std::nullopt;
  // Stands before the tests of outcome and count: a web search with hosts shows them even when its
  // outcome is empty or its count is 0.
  if (activity.isWebSearch() && !activity.hosts().empty()) return joinedHosts(activity, shape);
  if (outcome == ToolActivityOutcome::empty) return texts.transcriptToolNothingFound();
  // The count is optional, and an absent one does not equal 0. So a count of 0 reads as nothing
  // found, 3 reads as "3 found", and no count gives no detail.
  if (activity.count() == 0) return texts.transcriptToolNothingFound();
  if (activity.count()) return texts.transcriptToolFound(*activity.count());
  return std::nullopt;
}

std::string lineOf(const AppLocalizations& texts, const TranscriptToolActivity& activity,
                   const Shaped& shape) {
  // The sources text replaces title and detail together, so the hosts appear once. A running
  // search takes the path below and shows its running title, even if hosts are already known.
  if (activity.isWebSearch() && activity.outcome() != ToolActivityOutcome::running &&
      !activity.hosts().empty()) {
    return texts.transcriptWebSearchWithSources(joinedHosts(activity, shape));
  }
  std::string line = titleOf(texts, activity, shape);
  // The separator is added only together with a detail, so a line never ends in a dangling dot.
  if (std::optional<std::string> detail = detailOf(texts, activity, shape)) line += " · " + *detail;
  return line;
}

}  // namespace

// The reference points to the static table or to the fallback, so callers may keep it. The lookup
// is exact and case-sensitive.
const ToolActivityPresenter& toolActivityPresenter(std::string_view kind) {
  const auto& table = presenters();
  const auto found = table.find(kind);
  return found == table.end() ? kFallback : found->second;
}

// Only the account of a connected tool passes through the shaping; the other titles are the same
// in the plain and the display form.
std::string toolActivityTitle(const AppLocalizations& texts, const TranscriptToolActivity& activity) {
  return titleOf(texts, activity, plain);
}

std::optional<std::string> toolActivityDetail(const AppLocalizations& texts,
                                              const TranscriptToolActivity& activity) {
  return detailOf(texts, activity, plain);
}

std::string toolActivityLine(const AppLocalizations& texts, const TranscriptToolActivity& activity) {
  return lineOf(texts, activity, plain);
}

// The failed test comes first and overrides the glyph of the kind. Running and empty activities
// keep the glyph of their kind.
ToolGlyph toolActivityGlyph(const TranscriptToolActivity& activity) {
  if (activity.outcome() == ToolActivityOutcome::failed) return ToolGlyph::warning;
  return toolActivityPresenter(activity.kind()).glyph;
}

std::string toolActivityDisplayTitle(const AppLocalizations& texts, const TranscriptToolActivity& activity) {
  return titleOf(texts, activity, isolated);
}

// Differs from toolActivityDetail only when hosts are listed; the count and the nothing-found text
// contain no outside text.
std::optional<std::string> toolActivityDisplayDetail(const AppLocalizations& texts,
                                                     const TranscriptToolActivity& activity) {
  return detailOf(texts, activity, isolated);
}

// Isolates the account or each host, not the line as a whole, so the words and separators around
// them keep the direction of the row.
std::string toolActivityDisplayLine(const AppLocalizations& texts, const TranscriptToolActivity& activity) {
  return lineOf(texts, activity, isolated);
}

}  // namespace velmora
