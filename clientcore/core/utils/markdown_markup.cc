#include "clientcore/core/utils/markdown_markup.h"

#include <glib.h>
#include <md4c.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::utils {
namespace {

constexpr const char* kLogName = "MarkdownText";

std::string escaped(std::string_view text) {
  g_autofree char* out = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  return out;
}

// A character reference of the source ("&amp;", "&#169;", "&#x1F600;") as UTF-8; the reference itself when it
// names nothing known.
std::string decodeEntity(std::string_view entity) {
  if (entity.size() > 3 && entity[1] == '#') {
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    const std::string digits(entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)));
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (end && *end == '\0' && !digits.empty() && code > 0 && code <= 0x10FFFF && g_unichar_validate(code)) {
      char buffer[8] = {};
      const int length = g_unichar_to_utf8(static_cast<gunichar>(code), buffer);
      return std::string(buffer, static_cast<std::size_t>(length));
    }
    return "\xEF\xBF\xBD";
  }
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {{"&amp;", "&"},
                                                                             {"&lt;", "<"},
                                                                             {"&gt;", ">"},
                                                                             {"&quot;", "\""},
                                                                             {"&apos;", "'"},
                                                                             {"&nbsp;", "\xC2\xA0"},
                                                                             {"&copy;", "\xC2\xA9"},
                                                                             {"&reg;", "\xC2\xAE"},
                                                                             {"&hellip;", "\xE2\x80\xA6"},
                                                                             {"&mdash;", "\xE2\x80\x94"},
                                                                             {"&ndash;", "\xE2\x80\x93"},
                                                                             {"&euro;", "\xE2\x82\xAC"}};
  for (const auto& [name, value] : kNamed) {
    if (entity == name) return std::string(value);
  }
  return std::string(entity);
}

// An attribute of a span (a link's target) as plain text.
std::string attributeText(const MD_ATTRIBUTE& attribute) {
  std::string out;
  if (!attribute.text || attribute.size == 0) return out;
  for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
    const MD_OFFSET from = attribute.substr_offsets[i];
    const MD_OFFSET to = attribute.substr_offsets[i + 1];
    const std::string_view piece(attribute.text + from, to - from);
    switch (attribute.substr_types[i]) {
      case MD_TEXT_ENTITY:
        out += decodeEntity(piece);
        break;
      case MD_TEXT_NULLCHAR:
        out += "\xEF\xBF\xBD";
        break;
      default:
        out += piece;
    }
  }
  return out;
}

struct ListLevel {
  bool ordered = false;
  unsigned next = 1;
};

// Emphasis marks in the text of a plain reading: "*", "_" and "~" outside code stand in as these private
// characters until the block ends, so that a run of marks that nothing closed ("**Friday at 2:30" of a
// summary cut short) can be told from the code and from an asterisk that is part of the text ("3 * 4").
constexpr std::string_view kMarkStandIns[] = {"\xEE\x80\x80", "\xEE\x80\x81", "\xEE\x80\x82"};
constexpr char kMarks[] = {'*', '_', '~'};

bool isSpaceOrEdge(const std::string& text, std::size_t at, bool before) {
  if (before ? at == 0 : at >= text.size()) return true;
  const char c = text[before ? at - 1 : at];
  return c == ' ' || c == '\n' || c == '\t';
}

// The marks of a plain reading put back: a run of two or more beside a word is a mark nothing closed and
// goes; a single one, or a run between spaces, is part of the text.
std::string settleMarks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    int mark = -1;
    for (int m = 0; m < 3; ++m)
      if (text.compare(i, kMarkStandIns[m].size(), kMarkStandIns[m]) == 0) mark = m;
    if (mark < 0) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    std::size_t run = 0;
    while (text.compare(end, kMarkStandIns[mark].size(), kMarkStandIns[mark]) == 0) {
      end += kMarkStandIns[mark].size();
      ++run;
    }
    const bool besideAWord = !isSpaceOrEdge(text, i, true) || !isSpaceOrEdge(text, end, false);
    if (run < 2 || !besideAWord) out.append(run, kMarks[mark]);
    i = end;
  }
  return out;
}

class Builder {
 public:
  explicit Builder(const MarkdownMarkupStyle& style, bool plain = false) : style_(style), plain_(plain) {}

  std::vector<MarkdownBlock> blocks;

  int enterBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_QUOTE:
        finish();
        ++quoteDepth_;
        break;
      case MD_BLOCK_UL:
        finish();
        lists_.push_back({false, 1});
        break;
      case MD_BLOCK_OL:
        finish();
        lists_.push_back({true, static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start});
        break;
      case MD_BLOCK_LI:
        finish();
        if (!lists_.empty()) {
          ListLevel& list = lists_.back();
          pendingBullet_ = list.ordered ? std::to_string(list.next++) + "." : "\xE2\x80\xA2";
        }
        break;
      case MD_BLOCK_HR:
        finish();
        start(MarkdownBlockKind::rule);
        finish();
        break;
      case MD_BLOCK_H:
        finish();
        start(MarkdownBlockKind::heading);
        current_->level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        break;
      case MD_BLOCK_CODE:
        finish();
        start(MarkdownBlockKind::code);
        break;
      case MD_BLOCK_P:
        finish();
        start(MarkdownBlockKind::paragraph);
        break;
      case MD_BLOCK_TR:
        // Tables are not enabled; should one appear, each row becomes a line of its own.
        finish();
        start(MarkdownBlockKind::paragraph);
        break;
      default:
        break;
    }
    return 0;
  }

  int leaveBlock(MD_BLOCKTYPE type) {
    switch (type) {
      case MD_BLOCK_QUOTE:
        finish();
        if (quoteDepth_ > 0) --quoteDepth_;
        break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL:
        finish();
        if (!lists_.empty()) lists_.pop_back();
        break;
      case MD_BLOCK_LI:
      case MD_BLOCK_H:
      case MD_BLOCK_CODE:
      case MD_BLOCK_P:
      case MD_BLOCK_TR:
        finish();
        break;
      default:
        break;
    }
    return 0;
  }

  int enterSpan(MD_SPANTYPE type, void* detail) {
    switch (type) {
      case MD_SPAN_EM:
        open(type, "<i>");
        break;
      case MD_SPAN_STRONG:
        open(type, "<b>");
        break;
      case MD_SPAN_DEL:
        open(type, "<s>");
        break;
      case MD_SPAN_U:
        open(type, "<u>");
        break;
      case MD_SPAN_CODE:
        ++codeSpans_;
        if (style_.codeBackground.empty()) {
          open(type, "<span font_family=\"monospace\">");
        } else if (style_.codeBackgroundPercent >= 100) {
          open(type, "<span font_family=\"monospace\" background=\"" + style_.codeBackground + "\">");
        } else {
          open(type, "<span font_family=\"monospace\" background=\"" + style_.codeBackground +
                         "\" bgalpha=\"" + std::to_string(std::max(1, style_.codeBackgroundPercent)) +
                         "%\">");
        }
        break;
      case MD_SPAN_A: {
        const std::string href = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
        // A link without a target looks like a link and does nothing.
        open(type, href.empty() ? std::string("<span underline=\"single\">")
                                : "<a href=\"" + escaped(href) + "\">");
        break;
      }
      case MD_SPAN_IMG:
        // The picture is never fetched: its alternative text stands in its place.
        break;
      default:
        break;
    }
    return 0;
  }

  // md4c may report the end of a span that it never opened, or the end of an outer span while an inner one
  // (a bare web link that ran over the emphasis' closing mark) is still open: only a span that is open is
  // closed, and the spans opened inside it are closed with it and opened again after it.
  int leaveSpan(MD_SPANTYPE type) {
    if (type == MD_SPAN_CODE && codeSpans_ > 0) --codeSpans_;
    return close(type), 0;
  }

  int text(MD_TEXTTYPE type, std::string_view piece) {
    if (!current_) start(MarkdownBlockKind::paragraph);
    switch (type) {
      case MD_TEXT_NULLCHAR:
        append("\xEF\xBF\xBD");
        break;
      case MD_TEXT_BR:
        append("\n");
        break;
      case MD_TEXT_SOFTBR:
        append(current_->kind == MarkdownBlockKind::code ? "\n" : " ");
        break;
      case MD_TEXT_ENTITY:
        append(decodeEntity(piece));
        break;
      case MD_TEXT_NORMAL:
        if (plain_ && codeSpans_ == 0 && current_->kind != MarkdownBlockKind::code) {
          append(standInMarks(piece));
          break;
        }
        append(piece);
        break;
      default:
        append(piece);
    }
    return 0;
  }

  void finish() {
    if (!current_) return;
    // Spans left open by a malformed source are closed, so that the markup always parses.
    while (!openTags_.empty()) close(openTags_.back().type);
    if (current_->kind == MarkdownBlockKind::code && !current_->text.empty() &&
        current_->text.back() == '\n') {
      current_->text.pop_back();
    }
    if (plain_) current_->text = settleMarks(current_->text);
    blocks.push_back(std::move(*current_));
    current_.reset();
  }

 private:
  static std::string standInMarks(std::string_view piece) {
    std::string out;
    for (const char c : piece) {
      const char* mark = std::find(std::begin(kMarks), std::end(kMarks), c);
      if (mark == std::end(kMarks)) {
        out += c;
      } else {
        out += kMarkStandIns[mark - std::begin(kMarks)];
      }
    }
    return out;
  }

  void start(MarkdownBlockKind kind) {
    current_ = std::make_unique<MarkdownBlock>();
    current_->kind = kind;
    current_->quoteDepth = quoteDepth_;
    current_->listDepth = static_cast<int>(lists_.size());
    current_->bullet = std::exchange(pendingBullet_, std::string());
  }

  // The reader ends lines at "\r" itself, yet after a bare web link it can hand one on inside a text: it is
  // dropped (the line end already made its break), as a label's markup would read it as a line break.
  void append(std::string_view piece) {
    std::string clean;
    if (piece.find('\r') != std::string_view::npos) {
      std::remove_copy(piece.begin(), piece.end(), std::back_inserter(clean), '\r');
      piece = clean;
    }
    current_->text += piece;
    if (current_->kind != MarkdownBlockKind::code) current_->markup += escaped(piece);
  }

  void open(MD_SPANTYPE type, std::string tag) {
    if (!current_) start(MarkdownBlockKind::paragraph);
    if (current_->kind == MarkdownBlockKind::code) return;
    current_->markup += tag;
    openTags_.push_back({type, std::move(tag)});
  }

  void close(MD_SPANTYPE type) {
    if (!current_ || current_->kind == MarkdownBlockKind::code) return;
    const auto innermost = std::find_if(openTags_.rbegin(), openTags_.rend(),
                                        [type](const OpenTag& tag) { return tag.type == type; });
    if (innermost == openTags_.rend()) return;
    const auto at = std::prev(innermost.base());
    std::vector<OpenTag> inner(std::next(at), openTags_.end());
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) current_->markup += closingOf(it->tag);
    current_->markup += closingOf(at->tag);
    openTags_.erase(at, openTags_.end());
    for (OpenTag& tag : inner) {
      current_->markup += tag.tag;
      openTags_.push_back(std::move(tag));
    }
  }

  static std::string closingOf(const std::string& tag) {
    if (tag.rfind("<a ", 0) == 0) return "</a>";
    if (tag.rfind("<span", 0) == 0) return "</span>";
    return "</" + tag.substr(1);
  }

  struct OpenTag {
    MD_SPANTYPE type;
    std::string tag;
  };

  const MarkdownMarkupStyle& style_;
  // A plain reading: only the blocks' texts count, and marks that nothing closed are left out of them.
  bool plain_ = false;
  int codeSpans_ = 0;
  std::unique_ptr<MarkdownBlock> current_;
  std::vector<OpenTag> openTags_;
  std::vector<ListLevel> lists_;
  std::string pendingBullet_;
  int quoteDepth_ = 0;
};

}  // namespace

namespace {

std::vector<MarkdownBlock> readMarkdown(std::string_view source, const MarkdownMarkupStyle& style,
                                        bool plain) {
  if (source.size() > kMarkdownMaxBytes) {
    std::size_t cut = kMarkdownMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(source[cut]) & 0xC0) == 0x80) --cut;
    source = source.substr(0, cut);
  }
  g_autofree char* valid = g_utf8_make_valid(source.data(), static_cast<gssize>(source.size()));
  const std::string_view text(valid);

  Builder builder(style, plain);
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEURLAUTOLINKS;
  parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
    return static_cast<Builder*>(self)->enterBlock(type, detail);
  };
  parser.leave_block = [](MD_BLOCKTYPE type, void*, void* self) {
    return static_cast<Builder*>(self)->leaveBlock(type);
  };
  parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
    return static_cast<Builder*>(self)->enterSpan(type, detail);
  };
  parser.leave_span = [](MD_SPANTYPE type, void*, void* self) {
    return static_cast<Builder*>(self)->leaveSpan(type);
  };
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* piece, MD_SIZE size, void* self) {
    return static_cast<Builder*>(self)->text(type, std::string_view(piece, size));
  };
  if (md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &builder) != 0) {
    // md4c gives up only when out of memory: what it built so far is still shown.
    devWarn("Markdown could not be read to its end", kLogName);
  }
  builder.finish();
  return std::move(builder.blocks);
}

}  // namespace

std::vector<MarkdownBlock> parseMarkdown(std::string_view source, const MarkdownMarkupStyle& style) {
  return readMarkdown(source, style, false);
}

bool isOpenableMarkdownLink(std::string_view url) {
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  const bool ok = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && host && *host;
  g_uri_unref(uri);
  return ok;
}

std::string markdownPlainText(std::string_view source, std::string_view separator) {
  std::string text;
  // A one-line reading keeps to one line: the line breaks inside a block become spaces.
  const bool oneLine = separator.find('\n') == std::string_view::npos;
  for (const MarkdownBlock& block : readMarkdown(source, {}, true)) {
    if (block.kind == MarkdownBlockKind::rule || block.text.empty()) continue;
    if (!text.empty()) text += separator;
    if (!block.bullet.empty()) text += block.bullet + " ";
    std::string shown = block.text;
    if (oneLine) std::replace(shown.begin(), shown.end(), '\n', ' ');
    text += shown;
  }
  return text;
}

}  // namespace velmora::utils
