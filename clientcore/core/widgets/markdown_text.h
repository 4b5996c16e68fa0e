#pragma once

// MarkdownText: text from the service written in Markdown (CommonMark with strikethrough and bare web links),
// drawn with the kit's type scale: headings in three title sizes, emphasis, inline code in a monospace face
// on a tinted background, code blocks and block quotes in tinted boxes, lists with their bullets or numbers,
// links in the accent colour and underlined. The text is selectable unless the options say otherwise.
//
// The source comes from outside, so it never becomes markup of its own: raw HTML is shown as the text it is,
// every piece of text is escaped before it reaches Pango, images show their alternative text and are never
// fetched, and invalid UTF-8 is replaced. A link opens only when its target is an https address with a host,
// through the options' opener; any other target (none, http, javascript:, a file) does nothing but a log
// line.
//
//   auto* answer = Gtk::make_managed<widgets::MarkdownText>(reply.text, widgets::MarkdownTextOptions{
//       .openLink = [launcher](const std::string& url) { engine::spawn(openHttpsLink(launcher, url)); }});
//
// parseMarkdown is the headless half: the blocks and their Pango markup, for the widget and for tests.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/subscription.h"

namespace velmora::widgets {

enum class MarkdownBlockKind { paragraph, heading, code, rule };

struct MarkdownBlock {
  MarkdownBlockKind kind = MarkdownBlockKind::paragraph;
  // 1 to 6 for a heading.
  int level = 0;
  // How deep the block stands in block quotes and in lists (0: not at all).
  int quoteDepth = 0;
  int listDepth = 0;
  // The bullet ("•") or number ("3.") of a list item, on the item's first block only.
  std::string bullet;
  // Paragraphs and headings: Pango markup in which every text of the source is escaped.
  std::string markup;
  // The plain text: of a code block, the code as written.
  std::string text;
  friend bool operator==(const MarkdownBlock&, const MarkdownBlock&) = default;
};

struct MarkdownMarkupStyle {
  // The background of inline code, "#rrggbb", and its opacity in percent; empty: none.
  std::string codeBackground;
  int codeBackgroundPercent = 100;
};

// The longest source drawn, in bytes; the rest is cut off (at a character boundary).
inline constexpr std::size_t kMarkdownMaxBytes = 200 * 1024;

std::vector<MarkdownBlock> parseMarkdown(std::string_view source, const MarkdownMarkupStyle& style = {});

// Whether a link may be opened: https with a host.
bool isOpenableMarkdownLink(std::string_view url);

struct MarkdownTextOptions {
  bool selectable = true;
  // Opens an https link; links do nothing (and are logged) while this is empty.
  std::function<void(const std::string& url)> openLink;
};

class MarkdownText : public Gtk::Box {
 public:
  explicit MarkdownText(std::string source, MarkdownTextOptions options = {});

  void setSource(std::string source);
  const std::string& source() const { return source_; }
  // The labels of the paragraphs, headings and code blocks, in reading order.
  const std::vector<Gtk::Label*>& labels() const { return labels_; }

  // What a click on a link with this target does (the labels' handler).
  void activateLink(const std::string& url);

 private:
  void render();

  std::string source_;
  MarkdownTextOptions options_;
  MarkdownMarkupStyle style_;
  std::vector<Gtk::Label*> labels_;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
