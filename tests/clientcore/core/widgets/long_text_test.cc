// A service's long text in real widgets under Xvfb: the label holds only a bounded start with a break
// opportunity inside every long word, "Show more" stands under a text that was cut (only then), and it opens
// the whole text in a read-only text view. Pictures in build/screenshots/long_text/.

#include "clientcore/core/widgets/long_text.h"

#include <gtest/gtest.h>
#include <gtkmm/textview.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::testing {
namespace {

std::string prose(std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += "The caller asked about the opening hours and a delivery on Friday. ";
  out.resize(bytes);
  return out;
}

template <typename W>
void collect(Gtk::Widget& root, std::vector<W*>& found) {
  if (auto* one = dynamic_cast<W*>(&root)) found.push_back(one);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) collect(*child, found);
  }
}

template <typename W>
std::vector<W*> all(Gtk::Widget& root) {
  std::vector<W*> found;
  collect(root, found);
  return found;
}

// The longest run of characters in `text` without a space or a zero-width space.
std::size_t longestRun(const std::string& text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char* at = text.c_str(); *at; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    run = (g_unichar_isspace(c) || c == 0x200B) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

class LongTextTest : public ::testing::Test {
 protected:
  PageTestWindow window{1024, 720};
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

TEST_F(LongTextTest, ALongTextShowsItsStartAndShowMoreOpensTheWhole) {
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  };
  const std::vector<Case> cases{
      {"prose of 100 KB", prose(100 * 1024), true},
      {"a word of 100 KB", std::string(100 * 1024, 'x'), true},
      {"a word of 100 KB in a script of three bytes",
       [] {
         std::string word;
         while (word.size() < 100 * 1024) word += "\u4E2D";
         return word;
       }(),
       true},
      {"a short text", "Booked for Friday morning.", false},
      {"a text just at the bound",
       [] {
         std::string text = prose(widgets::kShownTextBound);
         text.back() = '.';
         return text;
       }(),
       false},
  };
  // A plain text in a label, and the same as the Markdown of a summary or a reply.
  for (const Case& c : cases) {
    for (const bool markdown : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (markdown ? " as Markdown" : ""));
      Gtk::Widget* shown = nullptr;
      if (markdown) {
        shown = Gtk::make_managed<widgets::MarkdownText>(c.text,
                                                         widgets::MarkdownTextOptions{.texts = texts.get()});
      } else {
        auto* label = Gtk::make_managed<Gtk::Label>(widgets::shownTextStart(c.text).text);
        label->set_line_wrap(true);
        label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
        shown = Gtk::make_managed<widgets::LongText>(*texts, c.text, *label);
      }
      ASSERT_NE(shown, nullptr);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      box->pack_start(*shown, Gtk::PACK_SHRINK);
      window.show(box);
      std::string label;
      for (Gtk::Label* one : all<Gtk::Label>(*box)) {
        if (one->get_text() != texts->commonShowMore()) label += one->get_text();
      }
      std::vector<Gtk::Button*> more;
      for (Gtk::Button* one : all<Gtk::Button>(*box)) {
        if (one->get_label() == texts->commonShowMore() && one->get_visible() && one->get_mapped())
          more.push_back(one);
      }
      const std::size_t bound = markdown ? widgets::kShownMarkdownBound : widgets::kShownTextBound;
      EXPECT_LE(label.size(), bound + bound / 10);
      // The ellipsis that ends a cut start may follow a run of the full length.
      EXPECT_LE(longestRun(label), (markdown ? widgets::kShownLinkBound : widgets::kShownWordBound) + 1);
      EXPECT_EQ(more.size(), c.cut ? 1u : 0u);
      if (!c.cut) {
        if (!markdown) {
          EXPECT_EQ(label, c.text);
        }
        continue;
      }
      if (more.empty()) continue;
      if (std::string(c.name) == "prose of 100 KB" && !markdown)
        writeScreenshot(window.window(), "long_text", "prose_cut");
      more.front()->clicked();
      Gtk::Widget* sheet = window.topModal();
      ASSERT_NE(sheet, nullptr);
      const std::vector<Gtk::TextView*> views = all<Gtk::TextView>(*sheet);
      ASSERT_EQ(views.size(), 1u);
      EXPECT_FALSE(views.front()->get_editable());
      // The whole text, with only the invisible break opportunities of its huge words added.
      std::string whole = views.front()->get_buffer()->get_text();
      for (std::size_t at; (at = whole.find("\u200B")) != std::string::npos;) whole.erase(at, 3);
      EXPECT_EQ(whole, c.text);
      if (std::string(c.name) == "prose of 100 KB" && !markdown)
        writeScreenshot(window.window(), "long_text", "prose_whole");
      window.router().rootNavigator().closeAll();
      window.settle();
    }
  }
}

// Every width a text view holding text is laid out at, in order. A text view lays out the paragraph of its
// cursor when it is realized, at the width it has then, and each paragraph it shows again at every new
// width: for one long paragraph each is the cost of the whole text. It follows every text view put in a
// parent while it lives.
class TextViewWidths {
 public:
  TextViewWidths()
      : signal_(g_signal_lookup("parent-set", GTK_TYPE_WIDGET)),
        hook_(g_signal_add_emission_hook(signal_, 0, &TextViewWidths::placed, this, nullptr)) {}
  TextViewWidths(const TextViewWidths&) = delete;
  TextViewWidths& operator=(const TextViewWidths&) = delete;
  ~TextViewWidths() {
    g_signal_remove_emission_hook(signal_, hook_);
    for (sigc::connection& one : followed_) one.disconnect();
  }

  const std::vector<int>& widths() const { return widths_; }

 private:
  static gboolean placed(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<TextViewWidths*>(data);
    auto* view = count > 0
                     ? dynamic_cast<Gtk::TextView*>(Glib::wrap(GTK_WIDGET(g_value_get_object(&values[0]))))
                     : nullptr;
    if (!view) return TRUE;
    self->followed_.push_back(
        view->signal_realize().connect([self, view] { self->note(*view, view->get_allocated_width()); }));
    self->followed_.push_back(view->signal_size_allocate().connect(
        [self, view](Gtk::Allocation& area) { self->note(*view, area.get_width()); }));
    return TRUE;
  }

  void note(Gtk::TextView& view, int width) {
    if (view.get_buffer()->size() == 0) return;
    if (widths_.empty() || widths_.back() != width) widths_.push_back(width);
  }

  std::vector<int> widths_;
  std::vector<sigc::connection> followed_;
  guint signal_;
  gulong hook_;
};

// The whole text is laid out at one width while its dialog opens, whatever the window's size: every
// further width lays a long paragraph out whole once more, which held the window for seconds.
TEST_F(LongTextTest, TheWholeTextIsLaidOutAtOneWidthWhileItsDialogOpens) {
  const std::string text = prose(100 * 1024);
  for (const auto& [width, height] : {std::pair{1024, 720}, std::pair{420, 800}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PageTestWindow shownIn{width, height};
    auto* label = Gtk::make_managed<Gtk::Label>(widgets::shownTextStart(text).text);
    label->set_line_wrap(true);
    auto* shown = Gtk::make_managed<widgets::LongText>(*texts, text, *label);
    shownIn.show(shown);
    TextViewWidths laidOut;
    shown->showMore().clicked();
    Gtk::Widget* sheet = shownIn.topModal();
    ASSERT_NE(sheet, nullptr);
    shownIn.settle();
    const std::vector<Gtk::TextView*> views = all<Gtk::TextView>(*sheet);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front()->get_buffer()->get_text(), text);
    std::string widths;
    for (int one : laidOut.widths()) widths += std::to_string(one) + " ";
    EXPECT_EQ(laidOut.widths().size(), 1u) << "laid out at the widths " << widths;
    shownIn.router().rootNavigator().closeAll();
    shownIn.settle();
  }
}

}  // namespace
}  // namespace velmora::testing
