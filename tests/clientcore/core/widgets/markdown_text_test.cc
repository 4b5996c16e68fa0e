// Markdown from the service as the kit draws it: the blocks and markup of each kind of input, hostile input
// (raw HTML, markup of the toolkit, quotes in link targets, entities, invalid UTF-8) always shown as the text
// it is, which link targets may open, and the widget in a real window with its links and pictures.
#include "clientcore/core/widgets/markdown_text.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/log_capture.h"

namespace velmora::widgets {
namespace {

using utils::isOpenableMarkdownLink;
using utils::kMarkdownMaxBytes;
using utils::MarkdownBlock;
using utils::markdownPlainText;
using utils::parseMarkdown;
using Kind = utils::MarkdownBlockKind;

// The text that a label shows for the markup; fails the test when the markup does not parse. Links are the
// label's own element, which it hands to Pango as spans.
std::string shownText(const std::string& markup) {
  const std::string spans = std::regex_replace(
      std::regex_replace(markup, std::regex("<a href=\"[^\"]*\">"), "<span>"), std::regex("</a>"), "</span>");
  char* text = nullptr;
  GError* error = nullptr;
  const bool ok = pango_parse_markup(spans.c_str(), -1, 0, nullptr, &text, nullptr, &error);
  EXPECT_TRUE(ok) << markup << ": " << (error ? error->message : "");
  if (error) g_error_free(error);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

struct Expected {
  Kind kind;
  std::string markup;  // "" for code blocks and rules
  std::string text;
  std::string bullet = "";
  int quoteDepth = 0;
  int level = 0;
};

TEST(MarkdownBlocks, EachKindOfInputAndHostileInputAsText) {
  const struct Case {
    const char* name;
    std::string source;
    std::vector<Expected> blocks;
  } cases[] = {
      {"headings and emphasis",
       "# Title\n\n### Small\n\nSome *em*, **strong** and ~~gone~~",
       {{Kind::heading, "Title", "Title", "", 0, 1},
        {Kind::heading, "Small", "Small", "", 0, 3},
        {Kind::paragraph, "Some <i>em</i>, <b>strong</b> and <s>gone</s>", "Some em, strong and gone"}}},
      {"toolkit markup is text",
       "<b>bold</b> & <span foreground='red'>x</span>",
       {{Kind::paragraph,
         "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;span foreground=&apos;red&apos;&gt;x&lt;/span&gt;",
         "<b>bold</b> & <span foreground='red'>x</span>"}}},
      {"an HTML block is text",
       "<script>alert(1)</script>",
       {{Kind::paragraph, "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"}}},
      {"inline code",
       "Use `a<b` here",
       {{Kind::paragraph, "Use <span font_family=\"monospace\">a&lt;b</span> here", "Use a<b here"}}},
      {"a code block keeps its text", "```\n<i>x</i>\n  y\n```", {{Kind::code, "", "<i>x</i>\n  y"}}},
      {"a link",
       "[site](https://example.com/a?b=1&c=2)",
       {{Kind::paragraph, "<a href=\"https://example.com/a?b=1&amp;c=2\">site</a>", "site"}}},
      {"a quote in a link target stays inside it",
       "[x](<https://e.com/\"onclick=x>)",
       {{Kind::paragraph, "<a href=\"https://e.com/&quot;onclick=x\">x</a>", "x"}}},
      {"a link without a target", "[x]()", {{Kind::paragraph, "<span underline=\"single\">x</span>", "x"}}},
      {"a bare web link",
       "see https://example.com now",
       {{Kind::paragraph, "see <a href=\"https://example.com\">https://example.com</a> now",
         "see https://example.com now"}}},
      {"an image shows its alternative text",
       "![a <b> c](https://e.com/i.png)",
       {{Kind::paragraph, "a &lt;b&gt; c", "a <b> c"}}},
      {"lists",
       "- a\n- b\n\n3. x\n4. y",
       {{Kind::paragraph, "a", "a", "\xE2\x80\xA2"},
        {Kind::paragraph, "b", "b", "\xE2\x80\xA2"},
        {Kind::paragraph, "x", "x", "3."},
        {Kind::paragraph, "y", "y", "4."}}},
      {"a block quote and a rule",
       "> q\n\n***\n\nafter",
       {{Kind::paragraph, "q", "q", "", 1}, {Kind::rule, "", ""}, {Kind::paragraph, "after", "after"}}},
      {"entities",
       "&amp; &#169; &#x1F600; &bogus; &#0;",
       {{Kind::paragraph, "&amp; \xC2\xA9 \xF0\x9F\x98\x80 &amp;bogus; \xEF\xBF\xBD",
         "& \xC2\xA9 \xF0\x9F\x98\x80 &bogus; \xEF\xBF\xBD"}}},
      {"invalid UTF-8 is replaced",
       "ok \xFF\xFE end",
       {{Kind::paragraph, "ok \xEF\xBF\xBD\xEF\xBF\xBD end", "ok \xEF\xBF\xBD\xEF\xBF\xBD end"}}},
      {"an unclosed emphasis stays as written", "**bold", {{Kind::paragraph, "**bold", "**bold"}}},
      // The reader reports the end of spans it never opened and leaves others open when a bare web link
      // runs over their closing marks: the markup still nests and shows the whole text.
      {"emphasis around a bare link that runs over its end",
       "*see http://example.com*~~note~~",
       {{Kind::paragraph, "<i>see <a href=\"http://example.com*~~note\">http://example.com*~~note</a></i>",
         "see http://example.com*~~note"}}},
      {"strong closed twice around a bare link",
       "**a http://x.com/**b** c**",
       {{Kind::paragraph, "<b>a <a href=\"http://x.com/**b\">http://x.com/**b</a></b> c",
         "a http://x.com/**b c"}}},
      {"strikethrough never closed",
       "~~*a https://q.example/x~~y*z~~ **b**",
       {{Kind::paragraph,
         "<s>*a <a href=\"https://q.example/x~~y*z\">https://q.example/x~~y*z</a>~~ <b>b</b></s>",
         "*a https://q.example/x~~y*z~~ b"}}},
      {"a carriage return after a bare link",
       "http://.c(http://.c\r.",
       {{Kind::paragraph, "<a href=\"http://.c(http://.c\">http://.c(http://.c</a> .",
         "http://.c(http://.c ."}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MarkdownBlock> blocks = parseMarkdown(c.source);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE(i);
      const MarkdownBlock& got = blocks[i];
      const Expected& want = c.blocks[i];
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.markup, want.markup);
      EXPECT_EQ(got.text, want.text);
      EXPECT_EQ(got.bullet, want.bullet);
      EXPECT_EQ(got.quoteDepth, want.quoteDepth);
      EXPECT_EQ(got.level, want.level);
      // The markup shows exactly the text: nothing of the source became markup.
      if (got.kind == Kind::paragraph || got.kind == Kind::heading) {
        EXPECT_EQ(shownText(got.markup), got.text);
      }
    }
  }
}

TEST(MarkdownBlocks, InlineCodeTakesThePaletteBackgroundAndLongSourcesAreCut) {
  const std::vector<MarkdownBlock> code = parseMarkdown("`x`", {.codeBackground = "#e8ecf0"});
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].markup, "<span font_family=\"monospace\" background=\"#e8ecf0\">x</span>");
  const std::vector<MarkdownBlock> washed =
      parseMarkdown("`x`", {.codeBackground = "#087e98", .codeBackgroundPercent = 12});
  EXPECT_EQ(washed[0].markup,
            "<span font_family=\"monospace\" background=\"#087e98\" bgalpha=\"12%\">x</span>");
  EXPECT_EQ(shownText(washed[0].markup), "x");

  // A character of two bytes across the cut is left out whole.
  std::string longSource(kMarkdownMaxBytes - 1, 'a');
  longSource += "\xC3\xA9 and more";
  const std::vector<MarkdownBlock> cut = parseMarkdown(longSource);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, std::string(kMarkdownMaxBytes - 1, 'a'));
}

// A summary or a preview shows the text of its Markdown, not the marks: a one-line preview joins the blocks
// with spaces, a whole text with blank lines; a text without Markdown stays as it is.
TEST(MarkdownBlocks, ThePlainTextOfASourceLeavesOutItsMarks) {
  struct Case {
    const char* source;
    const char* separator;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {"Meeting on **Friday at 2:30 PM**.", " ", "Meeting on Friday at 2:30 PM."},
           {"# Outcome\n\nThe _dentist_ moved it.", " ", "Outcome The dentist moved it."},
           {"Two points:\n\n- one\n- two", "\n\n", "Two points:\n\n\u2022 one\n\n\u2022 two"},
           {"Plain words, 3 * 4 = 12", " ", "Plain words, 3 * 4 = 12"},
           {"", " ", ""},
           // Nested marks, and marks that nothing closed (a summary cut short), leave their text only.
           {"***Both*** and **bold _inside_**", " ", "Both and bold inside"},
           {"Meet on **Friday at 2:30 PM", " ", "Meet on Friday at 2:30 PM"},
           {"Booked for Friday** at 3", " ", "Booked for Friday at 3"},
           {"~~cancelled~~ moved to __Monday", " ", "cancelled moved to Monday"},
           // An asterisk that is part of the text stays.
           {"Rated 4.5* by 2 ** 3 callers", " ", "Rated 4.5* by 2 ** 3 callers"},
           {"Press * then #", " ", "Press * then #"},
           {"snake_case_name", " ", "snake_case_name"},
           // Links read as their text; code keeps its characters, marks included.
           {"See [the **guide**](https://example.com/g) or https://example.com", " ",
            "See the guide or https://example.com"},
           {"Type `**kwargs` and `a_b`", " ", "Type **kwargs and a_b"},
           {"```\nx = **y**\n```", " ", "x = **y**"},
           // A one-line reading keeps to one line; a whole text keeps its line breaks.
           {"Line one  \nline two", " ", "Line one line two"},
           {"Line one  \nline two", "\n\n", "Line one\nline two"},
           {"1. **Call** back\n2. Confirm", " ", "1. Call back 2. Confirm"},
       }) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(markdownPlainText(c.source, c.separator), c.text);
  }
}

TEST(MarkdownLinks, OnlyHttpsWithAHostOpens) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {{"https://example.com/a", true},
               {"HTTPS://Example.com", true},
               {"http://example.com", false},
               {"javascript:alert(1)", false},
               {"file:///etc/passwd", false},
               {"https:///path", false},
               {"", false},
               {"/relative", false},
               {"mailto:a@b.c", false}};
  for (const auto& c : cases) EXPECT_EQ(isOpenableMarkdownLink(c.url), c.opens) << c.url;
}

TEST(MarkdownText, AWindowShowsTheBlocksAndOpensOnlyHttpsLinks) {
  const std::string source =
      "## Your answer\n\nRead [the guide](https://example.com/guide) or [this](javascript:alert(1)).\n\n"
      "- first\n- second with `code`\n\n> A quote\n\n```\nlet x = 1;\n```";
  for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    testing::KitTestWindow window(560, 520);
    window.theme().setMode(mode);
    std::vector<std::string> opened;
    auto* text = Gtk::make_managed<MarkdownText>(
        source, MarkdownTextOptions{.openLink = [&](const std::string& url) { opened.push_back(url); }});
    text->set_margin_start(24);
    text->set_margin_end(24);
    text->set_margin_top(24);
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    for (Gtk::Widget* old : page.get_children()) page.remove(*old);
    page.pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    page.show_all();
    window.settle();

    std::vector<std::string> shown;
    for (Gtk::Label* label : text->labels()) shown.push_back(label->get_text());
    EXPECT_EQ(shown, (std::vector<std::string>{"Your answer", "Read the guide or this.", "first",
                                               "second with code", "A quote", "let x = 1;"}));
    EXPECT_TRUE(text->labels()[1]->get_selectable());

    testing::LogCapture log;
    // As a click on each link would: the toolkit's own opener never runs.
    for (const char* uri : {"https://example.com/guide", "javascript:alert(1)"}) {
      gboolean handled = FALSE;
      g_signal_emit_by_name(text->labels()[1]->gobj(), "activate-link", uri, &handled);
      EXPECT_TRUE(handled) << uri;
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/guide"});
    EXPECT_EQ(log.count("A link that is not https was not opened"), 1);

    testing::writeScreenshot(window.window(), "kit",
                             std::string("markdown-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
}

}  // namespace
TEST(MarkdownText, SpansTheReaderLeavesUnbalancedStillShowTheirText) {
  testing::KitTestWindow window(560, 200);
  auto* text = Gtk::make_managed<MarkdownText>("");
  auto& page = dynamic_cast<Gtk::Box&>(window.page());
  page.pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  page.show_all();
  const struct {
    const char* source;
    const char* shown;
  } cases[] = {{"*see http://example.com*~~note~~", "see http://example.com*~~note"},
               {"**a http://x.com/**b** c**", "a http://x.com/**b c"}};
  // The toolkit's warnings, such as the one of markup that does not parse.
  int warnings = 0;
  const guint handler = g_log_set_handler(
      "Gtk", G_LOG_LEVEL_WARNING,
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer n) { ++*static_cast<int*>(n); }, &warnings);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    text->setSource(c.source);
    window.settle();
    ASSERT_EQ(text->labels().size(), 1u);
    EXPECT_EQ(text->labels()[0]->get_text(), c.shown);
  }
  g_log_remove_handler("Gtk", handler);
  EXPECT_EQ(warnings, 0);
}

}  // namespace velmora::widgets
