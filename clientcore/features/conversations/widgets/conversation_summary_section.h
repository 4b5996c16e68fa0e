#pragma once

// The summary section of a conversation's detail: the heading "Summary" with copy and share beside it, and
// the card with the summary (Markdown, as the service writes it), or the text of its state: in progress
// (with a clock), unavailable (with a warning mark) or none. Also the detail's plain text label.

#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

// A wrapping label of `text` in `role` and `colour`, starting at the line's start.
Gtk::Label* detailTextLabel(const std::string& text, theme::TextRole role, std::string_view colour);

struct SummarySectionHooks {
  std::function<void()> onCopy;
  std::function<void()> onShare;
  // A link of the summary.
  std::function<void(const std::string& url)> openLink;
};

Gtk::Widget* conversationSummarySection(const AppLocalizations& texts, const ConversationDetail& record,
                                        SummarySectionHooks hooks);

}  // namespace velmora::conversations
