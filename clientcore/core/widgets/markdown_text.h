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
// parseMarkdown (markdown_markup.h) is the headless half: the blocks and their Pango markup.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/markdown_markup.h"
#include "clientcore/core/widgets/long_text.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

// The most of a source that is drawn (its paragraphs are labels of their own, so it may be longer than a
// label's text); past it the start is drawn, with "Show more" opening the whole source as text when the
// options give the catalog.
inline constexpr std::size_t kShownMarkdownBound = 2 * kShownTextBound;

struct MarkdownTextOptions {
  bool selectable = true;
  // The catalog of "Show more"; without it a long source shows its start only.
  const AppLocalizations* texts = nullptr;
  // Opens an https link; links do nothing (and are logged) while this is empty.
  std::function<void(const std::string& url)> openLink;
};

class MarkdownText : public Gtk::Box {
 public:
  explicit MarkdownText(std::string source, MarkdownTextOptions options = {});

  void setSource(std::string source);
  const std::string& source() const { return source_; }
  // "Show more" under a source that is drawn in part; null otherwise.
  Gtk::Button* showMore() const { return showMore_; }
  // The labels of the paragraphs, headings and code blocks, in reading order.
  const std::vector<Gtk::Label*>& labels() const { return labels_; }

  // What a click on a link with this target does (the labels' handler).
  void activateLink(const std::string& url);

 private:
  void render();
  void addShowMore();

  std::string source_;
  MarkdownTextOptions options_;
  utils::MarkdownMarkupStyle style_;
  std::vector<Gtk::Label*> labels_;
  Gtk::Button* showMore_ = nullptr;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
