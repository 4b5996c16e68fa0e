// The share formatter's table: the plain text and the HTML of one conversation, with the fallback title,
// the speakers, blank turns, action items and events, and markup from the service escaped.

#include "clientcore/features/conversations/state/call_share_formatter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;

// The search minds case and looks for an exact run of bytes, so a row can prove a piece absent as
// well as present.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CallShareFormatter, FormatsPlainTextAndEscapedHtml) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // The title holds markup and the summary quotes, so the two outputs must differ. User is
  // expected as You, IVR as AI and a turn without a Role as Unknown. No-break, ideographic and em
  // spaces are trimmed like ASCII ones, which is why the second turn reads Hello.
  const json record = {{"Title", "Tea <b>&</b> cake"},
                       {"TranscriptSummary", "Booked for \"two\""},
                       {"CreatedAt", "2026-06-03T14:30:00Z"},
                       {"Actor", "+14155550100"},
                       {"Transcript",
                        {{{"Role", "User"}, {"Text", " Hi "}},
                         {{"Role", "IVR"}, {"Text", "\u3000Hello\u00A0"}},
                         {{"Role", "Caller"}, {"Text", "   "}},
                         {{"Role", "Caller"}, {"Text", "\u00A0\u2003"}},
                         {{"Text", "Who?"}}}}};
  // Kind, title, done flag and an optional time in Unix seconds. An event without a time still
  // gets a line, with "(No date)", while the kind "note" leaves no trace in either output.
  const std::vector<ShareItem> items = {{"action", "Send <menu>", true, std::nullopt},
                                        {"event", "Dentist", false, std::nullopt},
                                        {"event", "Fitting", false, 1780497000},  // 2026-06-03 14:30Z
                                        {"note", "ignored", false, std::nullopt}};
  const ShareDocument doc = formatCallShare(items, record, "Conversation summary", *texts);
  // The record's own title wins over the fallback argument, and the subject keeps its markup raw
  // because it is not HTML.
  EXPECT_EQ(doc.subject, "Tea <b>&</b> cake");
  // False asserts absence, so raw markup must stay out of the HTML and entities out of the text.
  // The date parts stop after the year, leaving what follows unchecked. "Caller" is found nowhere
  // because both turns with that role are blank: a blank turn takes its speaker with it.
  const struct {
    const char* part;
    bool inText;
    bool inHtml;
  } cases[] = {
      {"Tea <b>&</b> cake\n", true, false},
      {"<h1 style=\"margin-bottom: 5px;\">Tea &lt;b&gt;&amp;&lt;/b&gt; cake</h1>", false, true},
      {"Summary\nBooked for \"two\"\n\n", true, false},
      {"Booked for &quot;two&quot;", false, true},
      {"\u2611 Send <menu>\n", true, false},
      {"text-decoration: line-through; color: #888;\">\u2611 Send &lt;menu&gt;</li>", false, true},
      {"\u2022 Dentist (No date)\n", true, false},
      {"<li>Dentist <em>(No date)</em></li>", false, true},
      // The conversation's date names the month in full, an event's date in short; both with the year.
      {"Tea <b>&</b> cake\nJune 3, 2026 ", true, false},
      {"\u2022 Fitting (Jun 3, 2026 ", true, false},
      {"<em>(Jun 3, 2026 ", false, true},
      {"You: Hi\n\n", true, false},
      {"AI: Hello\n\n", true, false},
      {"Unknown: Who?\n\n", true, false},
      {"<strong>You:</strong> Hi</p>", false, true},
      {"ignored", false, false},
      {"Caller", false, false},
      {" \u2022 +14155550100\n\u2500\u2500\u2500", true, false},
      {"\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\nShared from Velmora", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has(doc.plainText, c.part), c.inText) << c.part << "\n" << doc.plainText;
    EXPECT_EQ(has(doc.html, c.part), c.inHtml) << c.part << "\n" << doc.html;
  }

  const ShareDocument bare = formatCallShare({}, json::object(), "Conversation summary", *texts);
  EXPECT_EQ(bare.subject, "Conversation summary");
  // The lower-case "summary" of the fallback title does not match here, so this line is about the
  // section heading alone.
  EXPECT_FALSE(has(bare.plainText, "Summary\n"));
  EXPECT_TRUE(has(bare.plainText, "\u2500\n\n\u2500"))
      << "no sections between the separators: " << bare.plainText;
  // A member of the wrong type fails the whole call instead of being skipped: a text in place of
  // the turns, then a fraction as the duration.
  EXPECT_THROW(formatCallShare({}, {{"Transcript", "text"}}, "x", *texts), std::exception);
  EXPECT_THROW(formatCallShare({}, {{"DurationSeconds", 1.5}}, "x", *texts), std::exception);

  // The mail link carries the text as data: "&", "#" and new lines never become link structure.
  EXPECT_EQ(shareMailLink({.subject = "Tom & Jerry #1", .plainText = "a=b\nc?"}),
            "mailto:?subject=Tom%20%26%20Jerry%20%231&body=a%3Db%0Ac%3F");
}

}  // namespace
}  // namespace velmora::conversations
