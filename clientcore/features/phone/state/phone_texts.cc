#include "clientcore/features/phone/state/phone_texts.h"

#include <glib.h>

#include <map>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/utils/local_time_zone.h"

namespace velmora::phone {
namespace {

using Clock = std::chrono::system_clock;

// The local calendar date of an instant, as a number that orders days.
std::int64_t localDay(std::int64_t unixSeconds) {
  GDateTime* at = utils::localDateTimeFromUnix(unixSeconds);
  if (!at) return 0;
  const std::int64_t day = static_cast<std::int64_t>(g_date_time_get_year(at)) * 10000 +
                           g_date_time_get_month(at) * 100 + g_date_time_get_day_of_month(at);
  const int year = g_date_time_get_year(at);
  g_date_time_unref(at);
  (void)year;
  return day;
}

std::int64_t secondsOf(utils::UtcInstant at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::int64_t secondsOf(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

}  // namespace

std::string callStatusName(const AppLocalizations& t, const CallHistoryItem& item) {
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
  return item.isInbound() ? t.callHistoryTypeInboundCall() : t.callHistoryTypeOutboundCall();
}

std::string callDurationText(const AppLocalizations& t, const CallHistoryItem& item) {
  if (item.durationSeconds <= 0) return {};
  return i18n::formatCompactDuration(t, std::chrono::seconds(item.durationSeconds));
}

std::string callRowDetail(const AppLocalizations& t, const CallHistoryItem& item) {
  const std::string kind = item.isMissed() ? callStatusName(t, item) : callTypeName(t, item);
  const std::string duration = callDurationText(t, item);
  return duration.empty() ? kind : t.profileNumbersStatusPair(kind, duration);
}

bool sameLocalDay(utils::UtcInstant a, utils::UtcInstant b) {
  return localDay(secondsOf(a)) == localDay(secondsOf(b));
}

std::string callDayHeading(const AppLocalizations& t, utils::UtcInstant at, Clock::time_point now) {
  const std::int64_t day = localDay(secondsOf(at));
  const std::int64_t today = localDay(secondsOf(now));
  if (day == today) return t.commonToday();
  // Yesterday: the local date of the noon before today's, so a change of daylight-saving time never skips it.
  GDateTime* local = utils::localDateTimeFromUnix(secondsOf(now));
  std::int64_t yesterday = 0;
  if (local) {
    GDateTime* noon = utils::newLocalDateTime(g_date_time_get_year(local), g_date_time_get_month(local),
                                              g_date_time_get_day_of_month(local), 12, 0, 0);
    if (noon) {
      yesterday = localDay(g_date_time_to_unix(noon) - 24 * 3600);
      g_date_time_unref(noon);
    }
    g_date_time_unref(local);
  }
  if (day == yesterday) return t.commonYesterday();
  const auto time = std::chrono::time_point_cast<Clock::duration>(at);
  const std::string tag = t.localeName();
  return day / 10000 == today / 10000 ? i18n::formatShortDate(time, tag)
                                      : i18n::formatShortDateWithYear(time, tag);
}

std::vector<std::pair<std::string, std::vector<std::size_t>>> groupCallsByDay(
    const AppLocalizations& t, const std::vector<CallHistoryItem>& items, Clock::time_point now) {
  std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string heading = callDayHeading(t, items[i].createdAt, now);
    const auto [found, added] = index.try_emplace(heading, groups.size());
    if (added) groups.push_back({heading, {}});
    groups[found->second].second.push_back(i);
  }
  return groups;
}

}  // namespace velmora::phone
