#pragma once

// The headless half of MarkdownText (core/widgets): Markdown from the service (CommonMark with strikethrough
// and bare web links) read into blocks, each with its plain text and, for paragraphs and headings, the Pango
// markup a label shows. Every text of the source is escaped; the spans of the markup always nest, whatever
// order the Markdown reader reports them in, so the markup always parses and shows exactly the block's text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::utils {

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

// The text a reader sees of the Markdown, without its marks ("**Friday**" reads "Friday"): the blocks'
// plain texts joined by `separator` (a space for a one-line preview, a blank line for a whole text). Each
// list item keeps its bullet or number, a link its text, code its characters as written. Marks that
// nothing closes (a summary cut short after "**Friday") are left out too; a single "*" or "_", or a run
// standing between spaces ("3 * 4"), is text and stays. With a separator of one line the result is one
// line. The one plain form of the service's Markdown: every preview, share and single-line summary uses it.
std::string markdownPlainText(std::string_view source, std::string_view separator = " ");

// Whether a link may be opened: https with a host.
bool isOpenableMarkdownLink(std::string_view url);

}  // namespace velmora::utils
