#pragma once

// The parts of a recipient's result on the job detail page that stand on their own: the call attempts in
// attempt order (each with its outcome, length, time, credits, the reason it failed and the way to its
// conversation), the transcript as a conversation of two sides with the notice where the service left turns
// out, and the answers to the mission's questions.

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

// The notice stands before the turn at `omittedAfter` (after the last one when it equals their count); a
// speaker is named on a new side and on the first turn after the notice.
struct TranscriptLine {
  bool notice = false;
  std::size_t turn = 0;  // of the result's turns, when not a notice
  bool ai = false;
  bool showsSpeaker = false;
};
std::vector<TranscriptLine> transcriptLines(const std::vector<JobTranscriptTurn>& turns,
                                            std::optional<std::int64_t> omittedAfter);

Gtk::Widget* makeAttemptsTimeline(const AppLocalizations& t, const JobTarget& target,
                                  std::function<void(const std::string& conversationId)> openConversation);
Gtk::Widget* makeJobTranscript(const AppLocalizations& t, const JobTargetResult& result,
                               const std::string& recipientName);
Gtk::Widget* makeJobAnswers(const AppLocalizations& t, const std::vector<JobQuestionResponse>& answers);

}  // namespace velmora::jobs
