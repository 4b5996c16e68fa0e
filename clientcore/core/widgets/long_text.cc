#include "clientcore/core/widgets/long_text.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "engine/async/spawn.h"
#include "engine/router/view/router_view.h"

namespace velmora::widgets {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kBreak = "\u200B";
// How far back from the bound a cut looks for a space to end at.
constexpr std::size_t kCutAtSpaceWithin = 80;

bool joinsPrevious(gunichar c) { return g_unichar_ismark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F); }

// Puts `text` in `view` once the view has its width. A text view lays out the paragraph of its cursor when
// it is realized (before it has a width, so a long paragraph broke at nearly every character) and each shown
// paragraph again at every new width: an empty view takes those for nothing, and the text is laid out once.
void fillOnceLaidOut(Gtk::TextView& view, std::string text) {
  auto placed = std::make_shared<sigc::connection>();
  *placed =
      view.signal_size_allocate().connect([&view, placed, text = std::move(text)](Gtk::Allocation& area) {
        if (area.get_width() <= 1) return;
        // Not inside the allocation: the text changes the view's size, which asks for another one.
        Glib::signal_idle().connect_once(
            sigc::track_obj([&view, text] { view.get_buffer()->set_text(text); }, view));
        placed->disconnect();
      });
}

}  // namespace

ShownText shownTextStart(std::string_view text, std::size_t bound, std::size_t wordBound) {
  ShownText shown;
  std::string valid;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Only the start is ever shown: a bounded prefix is enough to make valid.
    const std::size_t prefix = std::min(text.size(), bound);
    gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(prefix));
    valid = made;
    g_free(made);
    shown.cut = prefix < text.size();
    text = valid;
  }
  std::size_t end = text.size();
  if (text.size() > bound) {
    shown.cut = true;
    end = bound;
    // Back to the start of a character, then to a space near the end when there is one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    for (std::size_t at = end; at > 0 && end - at < kCutAtSpaceWithin; --at) {
      if (text[at - 1] == ' ' || text[at - 1] == '\n') {
        end = at - 1;
        break;
      }
    }
  }
  wordBound = std::max<std::size_t>(wordBound, 1);
  shown.text.reserve(end + end / wordBound * kBreak.size() + kEllipsis.size());
  std::size_t run = 0;
  const char* at = text.data();
  const char* stop = text.data() + end;
  while (at < stop) {
    const char* next = g_utf8_next_char(at);
    const gunichar c = g_utf8_get_char(at);
    if (g_unichar_isspace(c) || c == 0x200B) {
      run = 0;
    } else if (run >= wordBound && !joinsPrevious(c)) {
      shown.text += kBreak;
      run = 1;
    } else {
      ++run;
    }
    shown.text.append(at, static_cast<std::size_t>(next - at));
    at = next;
  }
  if (shown.cut) {
    while (!shown.text.empty() && (shown.text.back() == ' ' || shown.text.back() == '\n'))
      shown.text.pop_back();
    shown.text += kEllipsis;
  }
  return shown;
}

void openWholeText(Gtk::Widget& from, std::string whole, std::string closeText, std::string title) {
  engine::RouterView* view = nullptr;
  for (Gtk::Widget* w = from.get_parent(); w && !view; w = w->get_parent())
    view = dynamic_cast<engine::RouterView*>(w);
  if (!view) return;
  // The dialog frame takes no catalog text of its own: the close button's text comes with the call.
  const ModalContext context{view->router().rootNavigator(), nullptr, from};
  engine::Task<std::optional<bool>> dialog =
      showAppDialog<bool>(context,
                          [whole = std::move(whole),
                           closeText = std::move(closeText)](engine::DialogHandle handle) -> Gtk::Widget* {
                            auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                            auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
                            scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
                            scroller->set_min_content_height(360);
                            auto* text = Gtk::make_managed<Gtk::TextView>();
                            text->set_editable(false);
                            text->set_cursor_visible(false);
                            text->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
                            theme::applyTextRole(*text, theme::TextRole::bodyMedium);
                            // The view lays out lazily, but one paragraph at a time: a huge word must not
                            // fall back to breaking between every character, so it gets break
                            // opportunities as a label's start does.
                            fillOnceLaidOut(*text, shownTextStart(whole, whole.size() + 1).text);
                            scroller->add(*text);
                            box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
                            auto* close = Gtk::make_managed<Gtk::Button>(closeText);
                            theme::setCssClass(*close, theme::css::kTextButton);
                            close->set_halign(Gtk::ALIGN_END);
                            close->signal_clicked().connect([handle] { handle.close(); });
                            box->pack_start(*close, Gtk::PACK_SHRINK);
                            box->show_all();
                            return box;
                          },
                          {.accessibleTitle = std::move(title)});
  engine::spawn(std::move(dialog), "openWholeText");
}

LongText::LongText(const AppLocalizations& texts, std::string text, Gtk::Label& label, bool centred)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      whole_(std::move(text)),
      closeText_(texts.commonClose()),
      label_(label) {
  pack_start(label_, Gtk::PACK_SHRINK);
  showMore_.set_label(texts.commonShowMore());
  showMore_.set_halign(centred ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
  theme::setCssClass(showMore_, theme::css::kTextButton);
  showMore_.signal_clicked().connect(
      [this] { openWholeText(*this, whole_, closeText_, showMore_.get_label()); });
  pack_start(showMore_, Gtk::PACK_SHRINK);
  const bool cut = shownTextStart(whole_).cut;
  showMore_.set_no_show_all(!cut);
  showMore_.set_visible(cut);
}

}  // namespace velmora::widgets
