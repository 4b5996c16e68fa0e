#pragma once

// One row of the conversations feed: the kind's icon in its tone, the title (or the fallback title), the
// summary's text or the text of its state, the contact and the time, an AI receptionist's outcome badge,
// and a chevron; Delete and the context menu ask to delete it when the row is deletable (the feed's rows,
// not a search's). Also the feed's parts of text and icons that its header and banner share.

#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/conversations/records/conversation_row.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

// The kit's glyph of a capability icon; a chat bubble for one the kit lacks.
widgets::Glyph feedGlyphOf(IconGlyph icon);
// A label of one line (or `lines`, wrapped), ellipsized.
Gtk::Label* feedLine(const std::string& text, theme::TextRole role, std::string_view colour, int lines = 1);

struct FeedRowOptions {
  bool selected = false;
  bool deletable = false;
  ContactNameResolver resolver;
  std::function<void()> onOpen;
  std::function<void()> onDelete;
  // Where the context menu is attached.
  Gtk::Widget* menuHost = nullptr;
};

Gtk::Widget* conversationFeedRow(const AppLocalizations& texts, const ConversationRow& row,
                                 FeedRowOptions options);

// The kind of widget tree a row of `row` has (rows of one kind can show each other's items), or empty for a
// row that is always built anew (an AI receptionist's call with its outcome badge).
std::string conversationFeedRowKind(const ConversationRow& row, bool deletable);
// Makes `widget`, a row that conversationFeedRow built for a row of the same kind, show `row` instead: its
// icon, texts, accessible name and description, selection and actions. False when it is not such a row.
bool rebindConversationFeedRow(Gtk::Widget& widget, const AppLocalizations& texts, const ConversationRow& row,
                               FeedRowOptions options);

}  // namespace velmora::conversations
