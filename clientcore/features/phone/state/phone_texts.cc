/*
 * Turns call history items into the localized words of their rows and gathers the rows under day
 * headings. A row's detail line takes a status or type name and joins the duration to it when
 * there is one. Day texts compare local calendar dates, not elapsed hours, and grouping reuses the
 * heading text as its key. Nothing here keeps state: the current time comes in as an argument.
 */
#include "clientcore/features/phone/state/phone_texts.h"

#include <map>
#include <optional>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"

namespace velmora::phone {
namespace {

using Clock = std::chrono::system_clock;

// The local calendar date of an instant (none for one past what the system clock holds), in the zone the
// date texts use.
std::optional<i18n::LocalDate> localDayOf(utils::UtcInstant at) {
  // The conversion to the system clock comes first because an instant outside its range has no
  // local date to compute.
  const std::optional<Clock::time_point> time = utils::systemTimeOf(at);
  if (!time) return std::nullopt;
  return i18n::localDateOf(*time);
}

}  // namespace

std::string callStatusName(const AppLocalizations& t, const CallHistoryItem& item) {
  // Statuses are matched exactly, case included. One that is not listed here falls through to the
  // call's type, so a row still gets a name.
  if (item.status == "completed") return t.callHistoryStatusCompleted();
  if (item.status == "missed") return t.callHistoryStatusMissed();
  if (item.status == "answered") return t.callHistoryStatusAnswered();
  if (item.status == "initiated") return t.callHistoryStatusOngoing();
  return callTypeName(t, item);
}

std::string callTypeName(const AppLocalizations& t, const CallHistoryItem& item) {
  const std::optional<ConversationKind> kind = conversationKindForType(item.conversationType);
  if (kind) {
    switch (*kind) {
      case ConversationKind::outgoingCall:
        return t.callHistoryTypeOutboundCall();
      case ConversationKind::incomingCall:
        return t.callHistoryTypeInboundCall();
      case ConversationKind::missedCall:
        return t.callHistoryStatusMissed();
      case ConversationKind::voicemail:
        return t.callHistoryTypeVoicemail();
      case ConversationKind::campaignCall:
        return t.conversationTypeJobCall();
      case ConversationKind::aiAssistant:
        return t.profileSpeakWithAi();
      case ConversationKind::aiReceptionist:
        return t.firstRunCapabilityAiReceptionist();
      case ConversationKind::recording:
        return t.voipServiceCallerVoiceMemo();
      case ConversationKind::textMessage:
      case ConversationKind::aiChat:
        break;
    }
  }
  // Reached when the conversation type maps to no kind, and for the two text kinds, which have no
  // call name of their own. The direction alone then decides the name.
  return item.isInbound() ? t.callHistoryTypeInboundCall() : t.callHistoryTypeOutboundCall();
}

std::string callDurationText(const AppLocalizations& t, const CallHistoryItem& item) {
  // Zero and negative lengths both give the empty text, which callRowDetail takes as the sign to
  // leave the duration out.
  if (item.durationSeconds <= 0) return {};
  return i18n::formatCompactDuration(t, std::chrono::seconds(item.durationSeconds));
}

std::string callRowDetail(const AppLocalizations& t, const CallHistoryItem& item) {
  const std::string kind = item.isMissed() ? callStatusName(t, item) : callTypeName(t, item);
  const std::string duration = callDurationText(t, item);
  return duration.empty() ? kind : t.profileNumbersStatusPair(kind, duration);
}

bool sameLocalDay(utils::UtcInstant a, utils::UtcInstant b) { return localDayOf(a) == localDayOf(b); }

std::string callDayHeading(const AppLocalizations& t, utils::UtcInstant at, Clock::time_point now) {
  const std::optional<i18n::LocalDate> day = localDayOf(at);
  const i18n::LocalDate today = i18n::localDateOf(now);
  // An instant without a local date equals neither today nor yesterday, so it goes on to the form
  // with the year.
  if (day == today) return t.commonToday();
  // Calendar days: a change of daylight-saving time never skips yesterday.
  if (day == i18n::addDays(today, -1)) return t.commonYesterday();
  const auto time = std::chrono::time_point_cast<Clock::duration>(at);
  const std::string tag = t.localeName();
  return day && day->year == today.year ? i18n::formatShortDate(time, tag)
                                        : i18n::formatShortDateWithYear(time, tag);
}

std::vector<std::pair<std::string, std::vector<std::size_t>>> groupCallsByDay(
    const AppLocalizations& t, const std::vector<CallHistoryItem>& items, Clock::time_point now) {
  std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string heading = callDayHeading(t, items[i].createdAt, now);
    // groups.size() is the position the new group will take, so it must be read before the push
    // below. Headings Today, Yesterday, Today give two groups holding the indices 0, 2 and 1: a
    // later item joins its earlier group even when the items are not sorted.
    const auto [found, added] = index.try_emplace(heading, groups.size());
    if (added) groups.push_back({heading, {}});
    groups[found->second].second.push_back(i);
  }
  return groups;
}

}  // namespace velmora::phone
