/*
 * Turns the type and category strings of the usage history into localized texts, with plain
 * functions that keep no state. The comparisons are exact, case included, and a string that
 * matches none ends in a general text rather than an error. historyTypeLabel() is the base for
 * types: historyFilterName() and conversationTypeName() word some of them differently and pass
 * others on to it.
 */
#include "clientcore/features/profile/state/usage_history_texts.h"

#include <chrono>

#include "clientcore/core/i18n/number_format_helpers.h"

namespace velmora::profile {

std::string historyTypeLabel(const AppLocalizations& t, std::string_view type) {
  if (type == "ai_talk") return t.profileSpeakWithAi();
  if (type == "voice_notes") return t.profileHistoryTypeRecording();
  if (type == "voice_mail") return t.conversationTypeVoicemail();
  if (type == "outbound_calls") return t.callHistoryTypeOutboundCall();
  if (type == "inbound_calls") return t.callHistoryTypeInboundCall();
  if (type == "job_calls") return t.conversationTypeJobCall();
  if (type == "inbound_ai_answered") return t.firstRunCapabilityAiReceptionist();
  if (type == "sms_outbound") return t.conversationTypeSmsSent();
  if (type == "sms_inbound") return t.conversationTypeSmsReceived();
  return t.conversationTypeUsage();
}

// Only the types with a separate filter wording are listed here; "sms_inbound", for one, falls
// through to the row label, and so does an unknown type.
std::string historyFilterName(const AppLocalizations& t, const std::optional<std::string>& type) {
  if (!type) return t.profileScreenFilterAllTypes();
  if (*type == "voice_notes") return t.conversationTypeVoiceNotes();
  if (*type == "outbound_calls") return t.conversationTypeOutboundCalls();
  if (*type == "inbound_calls") return t.conversationTypeInboundCalls();
  if (*type == "job_calls") return t.conversationTypeJobCalls();
  return historyTypeLabel(t, *type);
}

std::string conversationTypeName(const AppLocalizations& t, std::string_view type) {
  if (type == "voice_notes") return t.voipServiceCallerVoiceMemo();
  // historyTypeLabel() has a different text for an unknown type, so it is asked only for types in
  // kUsageHistoryTypes and the rest get the call text.
  for (std::string_view known : kUsageHistoryTypes) {
    if (type == known) return historyTypeLabel(t, type);
  }
  return t.usageHistoryTypeCall();
}

std::string consumptionCategoryLabel(const AppLocalizations& t, std::string_view category) {
  if (category == "call") return t.usageHistoryTypeCall();
  if (category == "recording") return t.usageHistoryTypeRecording();
  if (category == "ai_speaking") return t.usageHistoryTypeAiSpeaking();
  if (category == "voice_notes") return t.voipServiceCallerVoiceMemo();
  if (category == "voicemail") return t.conversationTypeVoicemail();
  if (category == "sms_outbound") return t.conversationTypeSmsSent();
  if (category == "sms_inbound") return t.conversationTypeSmsReceived();
  if (category == "reminder") return t.usageHistoryTypeReminder();
  if (category == "analysis") return t.usageHistoryTypeAnalysis();
  if (category == "transcription_realtime") return t.usageHistoryTypeTranscription();
  if (category == "web_search") return t.usageHistoryTypeWebSearch();
  return t.usageHistoryTypeUsage();
}

std::string bundleLabel(const AppLocalizations& t, std::string_view category) {
  if (category == "recording" || category == "voice_notes") return t.usageHistoryBundleRecording();
  if (category == "ai_speaking") return t.usageHistoryBundleAi();
  // This covers every other category, so "call", "web_search" and an unknown one all give the
  // minutes text.
  return t.usageHistoryBundleMinutes();
}

std::optional<std::string> aiModelLabel(const AppLocalizations& t, const ConsumptionItem& item) {
  if (item.modelName.empty()) return std::nullopt;
  if (item.providerName.empty()) return item.modelName;
  return t.profileNumbersStatusPair(item.modelName, item.providerName);
}

// Seconds win over a count: an item with 90 seconds and a count of 3 shows the duration alone.
// With 0 seconds and a count of 2, "web_search" gives searches and any other category messages;
// with both at 0 the text is empty.
std::string amountLabel(const AppLocalizations& t, const ConsumptionItem& item) {
  if (item.amountSeconds > 0) return i18n::formatCompactDuration(t, std::chrono::seconds(item.amountSeconds));
  if (item.amountCount >= 1) {
    return item.category == "web_search" ? t.usageHistoryWebSearchCount(item.amountCount)
                                         : t.commonMessageCount(item.amountCount);
  }
  return {};
}

}  // namespace velmora::profile
