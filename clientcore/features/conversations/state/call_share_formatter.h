#pragma once

// CallShareFormatter: one conversation with its action items and events as a document to share: plain text
// for the desktop's share facility and for the clipboard's plain form, HTML for its rich form. Every text
// from the record or the items is escaped in the HTML ("&", "<", ">", quotes), so a title or summary from
// the service is shown as text, never as markup.
//
//   ShareDocument doc = formatCallShare(items, record,
//   texts.dashboardConversationDetailCallSummaryFallback(),
//                                       texts, now);
//   clipboard->setHtml(doc.html, doc.plainText);
//
// A record value of another type than the document reads (a "CreatedAt" that is no text, a "Transcript"
// that is no list, a "DurationSeconds" that is no integer, a turn's "Role" or "Text" that is no text, a
// "Title" or "TranscriptSummary" that is no text) throws JsonTypeError; the caller reports it.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

// An action item or event of the call, as the document shows it.
struct ShareItem {
  std::string type;  // "action" or "event"; others are left out
  std::string title;
  bool done = false;                      // an action item's status is "completed"
  std::optional<std::int64_t> eventTime;  // Unix seconds
};

struct ShareDocument {
  std::string subject;
  std::string plainText;
  std::string html;
};

std::string escapeHtml(const std::string& text);

ShareDocument formatCallShare(const std::vector<ShareItem>& items, const nlohmann::json& record,
                              const std::string& fallbackTitle, const AppLocalizations& texts,
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The document of the conversation a detail page shows: the record of `state` once it holds one, else the
// record the page opened with.
ShareDocument formatConversationShare(const std::vector<ShareItem>& items, const ConversationSeed& seed,
                                      const ConversationDetailState& state, const std::string& fallbackTitle,
                                      const AppLocalizations& texts);

// What the share command hands to the desktop: a mail link with the document's subject and plain text,
// which the desktop opens in its mail composer ("mailto:?subject=...&body=...", every value percent-encoded).
std::string shareMailLink(const ShareDocument& document);

}  // namespace velmora::conversations
