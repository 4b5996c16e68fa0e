#pragma once

// The parts that the assistant's chat screen and the ask-AI panel build their message rows from, so that a
// question, an answer and the composer's counter look and behave alike in both: wrapping texts, the
// speech bubbles with the corner under the speaker (mirrored right to left), the copy button under an
// answer and the copy itself, and the count of what is left to type.
//
//   rows->pack_start(*chatUserBubble(message.text, rtl, "aiChat.row.user"), Gtk::PACK_SHRINK);

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {

// A managed label of `text` in `role` (and the colour class, when one is given) that wraps at words, or
// anywhere in a long word, and starts at the line's start.
Gtk::Label* chatText(const std::string& text, theme::TextRole role, std::string_view colour = {});

// The CSS of a bubble: corner radius 18 except 4 at the corner under the speaker (the end side for the
// user's own messages, the start side for the other's), the tint when `filled`, else the surface with a
// divider border.
std::string chatBubbleCss(bool mine, bool rtl, bool filled);

// A managed bubble of the user's own message: selectable text, at most 56 characters wide, tinted, at the
// end of the line.
Gtk::Box* chatUserBubble(const std::string& text, bool rtl, const std::string& automationId);

// A managed icon button with the copy glyph of `size`, at the start of the line, whose tooltip and
// accessible name are `tooltip`.
Gtk::Button* chatCopyButton(const std::string& tooltip, int size, const std::string& automationId,
                            std::function<void()> onCopy);

// Puts `text` on the clipboard and tells so over `host` with `done`; nothing where there is no clipboard.
void copyChatText(engine::ProviderContainer& container, Gtk::Widget& host, const std::string& text,
                  const std::string& done);

// Scrolls the exchange to its newest message shortly, once the rows just added are laid out. `scroller` is
// the owner's own member, read when the time comes (a render replaces the scroller, or leaves none); nothing
// happens once `owner` has gone.
void scrollChatToNewest(const engine::AliveToken& owner, Gtk::ScrolledWindow* const& scroller);

// Shows the counter of what is left to type (in the danger colour at the limit), or hides it when there is
// none to show.
void showChatCounter(Gtk::Label& label, const std::optional<AiTextCounter>& counter);

}  // namespace velmora::widgets
