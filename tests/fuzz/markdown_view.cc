// Reads the whole input as Markdown from the service (an assistant's answer, a help text) into the blocks
// and Pango markup that the kit's Markdown view shows.
//
// Properties: the markup of every paragraph and heading is well formed, uses only the view's elements (i, b,
// s, u, span and the label's a) and parses as Pango markup whose text is exactly the block's text; code
// blocks and rules carry no markup; and the source's text is shown: every letter of a source within the
// size bound appears in the blocks' texts in its order (for sources without the constructs that hide text of
// their own: links and images with their targets, character references and the info string of a fenced code
// block).

#include <glib.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "clientcore/core/utils/markdown_markup.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;
using velmora::utils::MarkdownBlock;
using velmora::utils::MarkdownBlockKind;

namespace {

// Walks the markup with GMarkup, checking its elements and writing it again as Pango markup (the label's
// links become spans, as the label hands them to Pango).
struct Walk {
  std::string pango;
  bool allowed = true;
};

void startElement(GMarkupParseContext*, const char* name, const char** attributes, const char** values,
                  gpointer data, GError**) {
  auto* walk = static_cast<Walk*>(data);
  static constexpr const char* kElements[] = {"markup", "i", "b", "s", "u", "span", "a"};
  bool known = false;
  for (const char* element : kElements) known = known || std::strcmp(name, element) == 0;
  walk->allowed = walk->allowed && known;
  if (std::strcmp(name, "markup") == 0) return;
  if (std::strcmp(name, "a") == 0) {
    walk->allowed =
        walk->allowed && attributes[0] && std::strcmp(attributes[0], "href") == 0 && !attributes[1];
    walk->pango += "<span>";
    return;
  }
  walk->pango += std::string("<") + name;
  for (int i = 0; attributes[i]; ++i) {
    g_autofree char* value = g_markup_escape_text(values[i], -1);
    walk->pango += std::string(" ") + attributes[i] + "=\"" + value + "\"";
  }
  walk->pango += ">";
}

void endElement(GMarkupParseContext*, const char* name, gpointer data, GError**) {
  auto* walk = static_cast<Walk*>(data);
  if (std::strcmp(name, "markup") == 0) return;
  walk->pango += std::strcmp(name, "a") == 0 ? std::string("</span>") : "</" + std::string(name) + ">";
}

void text(GMarkupParseContext*, const char* piece, gsize size, gpointer data, GError**) {
  g_autofree char* escaped = g_markup_escape_text(piece, static_cast<gssize>(size));
  static_cast<Walk*>(data)->pango += escaped;
}

void checkMarkup(const MarkdownBlock& block) {
  const GMarkupParser parser{startElement, endElement, text, nullptr, nullptr};
  Walk walk;
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &walk, nullptr);
  const std::string wrapped = "<markup>" + block.markup + "</markup>";
  const bool formed =
      g_markup_parse_context_parse(context, wrapped.data(), static_cast<gssize>(wrapped.size()), nullptr) &&
      g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  require(formed, "the markup is well formed");
  require(walk.allowed, "the markup uses only the view's elements");
  char* shown = nullptr;
  require(pango_parse_markup(walk.pango.c_str(), -1, 0, nullptr, &shown, nullptr, nullptr),
          "the markup parses as Pango markup");
  const bool same = block.text == shown;
  g_free(shown);
  require(same, "the markup shows exactly the block's text");
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(velmora::fuzz::asText(data, size));
  std::string shown;
  for (const MarkdownBlock& block : velmora::utils::parseMarkdown(source)) {
    if (block.kind == MarkdownBlockKind::paragraph || block.kind == MarkdownBlockKind::heading) {
      checkMarkup(block);
    } else {
      require(block.markup.empty(), "code blocks and rules carry no markup");
    }
    require(g_utf8_validate(block.text.data(), static_cast<gssize>(block.text.size()), nullptr),
            "the text is UTF-8 without NUL");
    shown += block.text;
    shown += '\n';
  }
  const bool hidesText =
      source.find_first_of("[&`") != std::string::npos || source.find("~~~") != std::string::npos;
  if (source.size() <= velmora::utils::kMarkdownMaxBytes && !hidesText) {
    std::size_t at = 0;
    for (char c : source) {
      if (!isLetter(c)) continue;
      at = shown.find(c, at);
      require(at != std::string::npos, "every letter of the source is shown, in its order");
      ++at;
    }
  }
  return 0;
}
